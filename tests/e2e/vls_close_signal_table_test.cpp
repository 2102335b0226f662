// A close signal at any moment of the engine's run, from its exec on, with
// the parent's signal state left at default or set to ignore: the engine
// shuts down in order, or goes on where the parent ignored the signal, as a
// Unix program does. The cases run side by side, so each start meets a busy
// machine.
#include "tests/support/demo_data.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kShutDownLines = "Destroying Kestrune object...\nDestroying window...\n-- Shut down successful.\n";

struct Case {
    int signal;
    bool parentIgnores;
    int moment;  // milliseconds after the exec
};

std::string Describe(const Case& c)
{
    std::ostringstream text;
    text << strsignal(c.signal) << (c.parentIgnores ? ", ignored by the parent" : ", parent default") << ", at "
         << c.moment << " ms";
    return text.str();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the process has its own say over `signal` yet: holds it blocked or
// catches it (bits of its status).
bool Holds(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    unsigned long long bits = 0;
    while (std::getline(status, line))
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigCgt:", 0) == 0)
            bits |= std::stoull(line.substr(7), nullptr, 16);
    return (bits >> (signal - 1)) & 1;
}

// Forks are one at a time: a child forked by another case must not hold this
// case's exec pipe open.
std::mutex g_forkLock;

class SignalledRun {
public:
    explicit SignalledRun(const Case& c) : case_(c)
    {
        vls::test::CopyDemoArchive(work_.path());
        // Made before the fork: the child of a threaded test may only make
        // async-signal-safe calls.
        environment_ = {"VEILSTRAND_BACKEND=headless", "VEILSTRAND_CONFIG=" + config_.path().string(),
            "XDG_RUNTIME_DIR=" + runtime_.path().string(), "SDL_AUDIODRIVER=dummy"};
        for (char** variable = environ; *variable; ++variable) {
            const std::string name(*variable, std::strcspn(*variable, "="));
            if (name.rfind("VEILSTRAND_", 0) != 0 && name != "XDG_RUNTIME_DIR" && name != "SDL_AUDIODRIVER")
                environment_.emplace_back(*variable);
        }
    }

    // Starts the engine and returns when its exec has happened.
    void Start()
    {
        std::vector<char*> envp;
        for (std::string& variable : environment_)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = VLS_PROGRAM_PATH;
        char* argv[] = {program.data(), nullptr};
        const std::string errors = (config_.path() / "stderr.txt").string();
        const std::string work = work_.path().string();
        int execPipe[2];
        std::unique_lock lock(g_forkLock);
        ASSERT_EQ(pipe2(execPipe, O_CLOEXEC), 0);
        pid_ = fork();
        if (pid_ == 0) {
            for (const int signal : {SIGINT, SIGTERM, SIGHUP})
                ::signal(signal, case_.parentIgnores ? SIG_IGN : SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            const int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (errorFd < 0 || dup2(errorFd, STDERR_FILENO) < 0 || chdir(work.c_str()) != 0)
                _exit(120);
            execve(argv[0], argv, envp.data());
            _exit(121);
        }
        close(execPipe[1]);
        lock.unlock();
        char byte = 0;
        while (read(execPipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        execAt_ = Clock::now();
        close(execPipe[0]);
    }

    void SignalAt(int moment)
    {
        std::this_thread::sleep_until(execAt_ + std::chrono::milliseconds(moment));
        heldWhenSent_ = Holds(pid_, case_.signal);
        kill(pid_, case_.signal);
    }

    // The exit status, -signal when killed, or nothing while it runs.
    std::optional<int> Poll()
    {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == 0)
            return std::nullopt;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    int Wait(std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (const std::optional<int> status = Poll())
                return *status;
            std::this_thread::sleep_for(5ms);
        }
        return -1000;
    }

    ~SignalledRun()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // What went wrong in this case, empty when nothing did.
    std::string Play()
    {
        std::ostringstream failures;
        Start();
        if (pid_ <= 0)
            return "no process";
        SignalAt(case_.moment);
        // The starter blocks the close signals with its first instruction;
        // only a signal sent in the moment before that takes its default.
        const bool inheritedIgnore = case_.parentIgnores && case_.signal != SIGTERM;
        if (case_.moment >= 50 && !heldWhenSent_ && !inheritedIgnore)
            failures << "the signal was neither held nor caught " << case_.moment << " ms after the exec; ";
        const bool lostBeforeStart = !heldWhenSent_ && case_.parentIgnores;
        if (inheritedIgnore || lostBeforeStart) {
            // Lost or ignored: the engine goes on. A second one later, in the
            // main loop, is ignored as well where the parent's ignore holds
            // for the whole run; a SIGTERM, which the engine always takes once
            // it runs, closes it in order (a busy machine may delay the exec
            // past the moment of the first).
            std::this_thread::sleep_until(execAt_ + 1500ms);
            if (const auto status = Poll())
                return failures.str() + "ended with " + std::to_string(*status) + " on an ignored signal";
            kill(pid_, case_.signal);
            if (inheritedIgnore) {
                std::this_thread::sleep_for(150ms);
                if (const auto status = Poll())
                    return failures.str() + "ended with " + std::to_string(*status) + " on a second ignored signal";
                kill(pid_, SIGTERM);
            }
        }
        const int status = Wait(60s);
        const std::filesystem::path logPath = work_.path() / "kestrune.log";
        const std::string log = std::filesystem::exists(logPath) ? work_.read("kestrune.log") : "";
        std::error_code error;
        if (!std::filesystem::is_empty(runtime_.path(), error))
            failures << "its state folder was left behind; ";
        if (!heldWhenSent_ && !case_.parentIgnores && status == -case_.signal) {
            // Before the first instruction: the default action, and no log.
            if (std::filesystem::exists(logPath))
                failures << "ended by the signal's default action after writing a log: " << log;
            return failures.str();
        }
        if (status != 0)
            failures << "exit status " << status << "; ";
        if (!EndsWith(log, kShutDownLines) || log.find("-- Shut down successful.") != log.rfind("-- Shut down successful."))
            failures << "no orderly shut-down in the log: " << log << "; standard error: "
                     << config_.read("stderr.txt");
        return failures.str();
    }

private:
    Case case_;
    vls::test::TempDir work_;
    vls::test::TempDir config_;
    vls::test::TempDir runtime_;
    std::vector<std::string> environment_;
    pid_t pid_ = -1;
    Clock::time_point execAt_;
    bool heldWhenSent_ = false;
};

TEST(VlsCloseSignals, EveryMomentAndParentStateEndsInOrderOrAsTheParentAsked)
{
    std::vector<Case> cases;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        for (const bool parentIgnores : {false, true})
            for (const int moment : {0, 1, 5, 20, 50, 120, 250, 500, 1000})
                cases.push_back({signal, parentIgnores, moment});
    // Eight at a time: enough to load the machine as a user's busy desktop
    // would, few enough to keep the table within some tens of seconds.
    constexpr size_t kSideBySide = 8;
    std::vector<std::string> failures(cases.size());
    for (size_t first = 0; first < cases.size(); first += kSideBySide) {
        std::vector<std::future<void>> running;
        for (size_t i = first; i < std::min(cases.size(), first + kSideBySide); ++i)
            running.push_back(std::async(std::launch::async, [&, i] {
                SignalledRun run(cases[i]);
                failures[i] = run.Play();
            }));
        for (std::future<void>& one : running)
            one.get();
    }
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(failures[i], "") << Describe(cases[i]);
}

}  // namespace
