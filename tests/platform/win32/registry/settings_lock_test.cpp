// The settings lock held by another process (one stopped with Ctrl+Z while
// it writes the settings): waited for in steps with word of it, then given
// up, the settings read and no change written; given up at once on a close
// request. Each case runs in a child of its own, as a program's run.
#include "platform/win32/kernel/close_request.h"
#include "platform/win32/registry/registry.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kGameKey = "Software\\Quarrybend\\Veilstrand";

// Another process that holds the settings lock for a while, or (given no
// time) until it is ended.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& folder, std::chrono::milliseconds holdFor = {})
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open((folder / "user.reg.lock").c_str(), O_RDWR | O_CREAT, 0600);
            flock(fd, LOCK_EX);
            (void)!write(ready[1], "x", 1);
            if (holdFor.count() > 0) {
                usleep(static_cast<useconds_t>(holdFor.count() * 1000));
                _exit(0);
            }
            for (;;)
                pause();
        }
        char c = 0;
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        close(ready[1]);
    }
    ~LockHolder() { Release(); }
    void Release()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

struct ChildRun {
    int status = -1;
    std::string errors;
    std::chrono::milliseconds took{0};
};

// Runs `body` in a child with its standard error in a file; the body's
// result is its exit status.
template <typename Body>
ChildRun InAChild(const std::filesystem::path& folder, Body body)
{
    const std::string errorsPath = (folder / "stderr.txt").string();
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errors, STDERR_FILENO);
        _exit(body());
    }
    ChildRun run;
    int status = 0;
    waitpid(child, &status, 0);
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    std::ifstream file(errorsPath);
    run.errors.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Reads the one value, tries to change it twice; 0 when the value read is
// 7 and neither change was kept.
int ReadAndTryToChange()
{
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, kGameKey, &key) != ERROR_SUCCESS)
        return 1;
    DWORD value = 0, size = sizeof value;
    if (RegQueryValueExA(key, "Gamma", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        value != 7)
        return 2;
    const DWORD changed = 9;
    for (int i = 0; i < 2; ++i)
        if (RegSetValueExA(key, "Gamma", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&changed), 4) == ERROR_SUCCESS)
            return 3;
    RegCloseKey(key);
    return 0;
}

TEST(SettingsLock, HeldByAnotherProcessItIsGivenUpAndTheSettingsAreReadOnly)
{
    const vls::test::ScopedConfig config;
    const std::string settings = "REGEDIT4\n\n[Software\\Quarrybend\\Veilstrand]\n\"Gamma\"=dword:00000007\n";
    std::ofstream(config.path() / "user.reg") << settings;
    const std::string lock = (config.path() / "user.reg.lock").string();

    struct Case {
        const char* what;
        bool asked;  // a close request came before
        std::chrono::milliseconds least;
        std::chrono::milliseconds most;
        const char* givenUp;
    };
    const Case cases[] = {
        {"waited for to the limit", false, 2900ms, 6000ms, " for 3 seconds; its settings are read, but no change is kept.\n"},
        {"given up on a close request", true, 0ms, 1500ms, " as the program closes; its settings are read, but no change is kept.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockHolder holder(config.path());
        const std::string who = "another process (process " + std::to_string(holder.pid()) + ")";
        const ChildRun run = InAChild(config.path(), [&] {
            if (c.asked)
                vls::win32::NoteCloseRequest();
            return ReadAndTryToChange();
        });
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_GE(run.took, c.least);
        EXPECT_LE(run.took, c.most);
        EXPECT_EQ(Count(run.errors, "waiting for the settings lock " + lock + ", which " + who + " holds"), c.asked ? 0 : 1)
            << run.errors;
        EXPECT_EQ(Count(run.errors, "its settings lock " + lock + " is held by " + who + c.givenUp), 1) << run.errors;
        holder.Release();
        std::ifstream file(config.path() / "user.reg");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), settings);
    }

    // Held for a moment only: waited for without a word, and the change kept.
    LockHolder moment(config.path(), 300ms);
    const ChildRun run = InAChild(config.path(), [] {
        HKEY key = nullptr;
        const DWORD changed = 9;
        return RegOpenKeyA(HKEY_CURRENT_USER, kGameKey, &key) == ERROR_SUCCESS &&
                       RegSetValueExA(key, "Gamma", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&changed), 4) ==
                           ERROR_SUCCESS
                   ? 0
                   : 1;
    });
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    std::ifstream file(config.path() / "user.reg");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()).find("dword:00000009"),
              std::string::npos);
}

}  // namespace
