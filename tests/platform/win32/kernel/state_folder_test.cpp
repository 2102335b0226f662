// The folders of window announcements and named mutexes are removed by the
// last process that leaves them, however it ends, and a process that starts
// while the last one goes still gets a folder that stays.
#include "platform/win32/kernel/last_error.h"
#include "platform/win32/kernel/mutex.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/kernel/state_folder.h"
#include "platform/win32/kernel/window_announce.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vls::win32::AnnounceTopLevelWindow;
using vls::win32::FindAnnouncedWindow;

// Every process of these tests is a forked child: a process leaves its
// folders only once, at its end.
class StateFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        Keep("XDG_RUNTIME_DIR");
        Keep("VEILSTRAND_CONFIG");
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        setenv("VEILSTRAND_CONFIG", (config_.path() / "settings").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : kept_) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
    }

    bool Empty() const { return std::filesystem::is_empty(runtime_.path()); }
    std::string Listing() const
    {
        std::string text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime_.path()))
            text += entry.path().string() + "\n";
        return text;
    }

private:
    void Keep(const char* name)
    {
        const char* value = std::getenv(name);
        kept_.emplace_back(name, value ? value : "");
    }

    vls::test::TempDir runtime_;
    vls::test::TempDir config_;
    std::vector<std::pair<std::string, std::string>> kept_;
};

enum class Ending { Exit, LeaveThenExitAtOnce, Killed };

// A program with a window and a named mutex of its own, until the parent
// writes to `go`.
pid_t StartProgram(const char* title, int ready, int go)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    const bool ok = AnnounceTopLevelWindow("Program", title) != 0 && CreateMutexA(nullptr, FALSE, title) != nullptr;
    char byte = ok ? 'y' : 'n';
    if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1)
        _exit(2);
    if (byte == 'x') {
        vls::win32::LeaveStateFolders();
        _exit(0);
    }
    std::exit(0);
}

bool Ready(int ready)
{
    char byte = 0;
    return read(ready, &byte, 1) == 1 && byte == 'y';
}

void End(pid_t child, Ending ending, int go)
{
    if (ending == Ending::Killed)
        kill(child, SIGKILL);
    const char byte = ending == Ending::LeaveThenExitAtOnce ? 'x' : 'e';
    if (ending != Ending::Killed) {
        ASSERT_EQ(write(go, &byte, 1), 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

TEST_F(StateFolders, TheLastProgramOutRemovesThemHoweverTheOthersEnd)
{
    const Ending endings[] = {Ending::Exit, Ending::LeaveThenExitAtOnce, Ending::Killed};
    for (const Ending first : endings) {
        for (const Ending last : {Ending::Exit, Ending::LeaveThenExitAtOnce}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(first)) + " then " + std::to_string(static_cast<int>(last)));
            int ready[2];
            int goOne[2];
            int goTwo[2];
            ASSERT_EQ(pipe(ready), 0);
            ASSERT_EQ(pipe(goOne), 0);
            ASSERT_EQ(pipe(goTwo), 0);
            const pid_t one = StartProgram("one", ready[1], goOne[0]);
            ASSERT_TRUE(Ready(ready[0]));
            const pid_t two = StartProgram("two", ready[1], goTwo[0]);
            ASSERT_TRUE(Ready(ready[0]));
            End(one, first, goOne[1]);
            // The other one still runs: its window is announced where it
            // was. (Looked at from outside: a search would join the folder.)
            EXPECT_NE(Listing().find("/windows/" + std::to_string(two) + "-"), std::string::npos) << Listing();
            End(two, last, goTwo[1]);
            EXPECT_TRUE(Empty()) << Listing();
            for (const int fd : {ready[0], ready[1], goOne[0], goOne[1], goTwo[0], goTwo[1]})
                close(fd);
        }
    }
}

// Programs that start and end at once, side by side, race the last one out
// of the folder and each other's searches: each still finds a folder to
// announce its window in and finds it again, and none is left at the end.
TEST_F(StateFolders, ProgramsStartingAsTheLastOneGoesAlwaysHaveAFolder)
{
    constexpr int kWorkers = 6;
    constexpr int kProgramsEach = 40;
    pid_t workers[kWorkers];
    for (pid_t& worker : workers) {
        worker = fork();
        if (worker != 0)
            continue;
        int failed = 0;
        for (int i = 0; i < kProgramsEach; ++i) {
            const pid_t program = fork();
            if (program == 0) {
                const std::string title = "p" + std::to_string(getpid());
                const bool ok = !vls::win32::RuntimeFolder().empty() && AnnounceTopLevelWindow("Racer", title.c_str()) != 0 &&
                                FindAnnouncedWindow("Racer", title.c_str()).has_value();
                std::exit(ok ? 0 : 1);
            }
            int status = 0;
            waitpid(program, &status, 0);
            failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        _exit(failed > 0 ? 1 : 0);
    }
    for (const pid_t worker : workers) {
        int status = 0;
        waitpid(worker, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a program found no folder";
    }
    EXPECT_TRUE(Empty()) << Listing();
}

} // namespace
