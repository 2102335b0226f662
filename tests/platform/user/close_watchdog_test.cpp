// The watchdog behind close signals, in child processes of their own: a
// program held where no loop runs ends as the signal would end it, saying
// why; a program that works on past the watchdog's time is left to reach
// its loop and take the request there.
#include "platform/user/close_signals.h"
#include "platform/user/user_control.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct ChildRun {
    pid_t pid = -1;
    std::string errorsPath;
};

// Starts `body` in a child with its standard error in a file; the body's
// close signal comes after the child has taken the signals as its own.
ChildRun StartChild(const std::function<void()>& body)
{
    ChildRun run;
    char path[] = "/tmp/vls-watchdog-XXXXXX";
    const int errors = mkstemp(path);
    run.errorsPath = path;
    run.pid = fork();
    if (run.pid == 0) {
        dup2(errors, STDERR_FILENO);
        vls::user::InstallCloseSignals();
        raise(SIGTERM);
        body();
        _exit(3);
    }
    close(errors);
    return run;
}

// The child's exit status, or -signal when a signal ended it.
int Finish(const ChildRun& run, std::string& errors)
{
    int status = 0;
    waitpid(run.pid, &status, 0);
    std::ifstream file(run.errorsPath);
    errors.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    unlink(run.errorsPath.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace

TEST(CloseWatchdog, EndsAHeldProgramButLeavesABusyOneToItsLoop)
{
    const auto start = Clock::now();
    // Held: asleep, as in an open that never returns.
    const ChildRun held = StartChild([] {
        for (;;)
            pause();
    });
    // Busy past the watchdog's time, then in its loop: the request is there.
    const ChildRun busy = StartChild([] {
        const auto until = Clock::now() + std::chrono::milliseconds(vls::user::kUnansweredCloseMs + 1500);
        volatile unsigned spin = 0;
        while (Clock::now() < until)
            spin = spin + 1;
        MSG m{};
        bool asked = false;
        while (!asked && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            asked = m.message == WM_QUIT || m.message == WM_CLOSE;
        _exit(asked ? 0 : 4);
    });
    std::string heldErrors;
    EXPECT_EQ(Finish(held, heldErrors), -SIGTERM);
    const auto heldTook = Clock::now() - start;
    EXPECT_GE(heldTook, std::chrono::milliseconds(vls::user::kUnansweredCloseMs));
    EXPECT_LT(heldTook, std::chrono::milliseconds(vls::user::kUnansweredCloseMs + 3000));
    EXPECT_NE(heldErrors.find(": no answer to SIGTERM for 3 seconds: the program is held in a call that does not "
                              "return, and ends now.\n"),
              std::string::npos)
        << heldErrors;
    std::string busyErrors;
    EXPECT_EQ(Finish(busy, busyErrors), 0) << busyErrors;
    EXPECT_EQ(busyErrors.find("no answer"), std::string::npos) << busyErrors;
}
