// The watchdog behind close signals, in child processes of their own: a
// program held where no loop comes round, before or after it took the
// request, says what it waits for and ends as the signal would end it; a
// program that works on past the watchdog's time in steps is left to reach
// its loop and take the request there.
#include "platform/user/close_signals.h"
#include "platform/user/user_control.h"
#include "platform/user/winuser.h"
#include "platform/win32/kernel/close_request.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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

// Whether the child's message queue has the close request now.
bool TakesTheRequest()
{
    MSG m{};
    bool asked = false;
    while (!asked && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        asked = m.message == WM_QUIT || m.message == WM_CLOSE;
    return asked;
}

// Blocks for good opening a FIFO nobody opens for writing: a call that does
// not return, as an open of a device or a call to a server that stopped.
void OpenForGood(const std::string& fifo) { open(fifo.c_str(), O_RDONLY); }

TEST(CloseWatchdog, EndsAProgramHeldBeforeOrAfterItTookTheRequestButLeavesOneThatComesRound)
{
    char folder[] = "/tmp/vls-watchdog-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/device";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto start = Clock::now();
    // Held before its loop took the request.
    const ChildRun held = StartChild([&] { OpenForGood(fifo); });
    // Took the request, then held in its shut-down.
    const ChildRun heldClosing = StartChild([&] {
        if (!TakesTheRequest())
            _exit(5);
        OpenForGood(fifo);
    });
    // Works past the watchdog's time in steps that will reach its loop, and
    // its loop takes the request there.
    const ChildRun working = StartChild([] {
        const auto until = Clock::now() + std::chrono::milliseconds(vls::user::kUnansweredCloseMs + 1500);
        while (Clock::now() < until) {
            const auto step = Clock::now() + std::chrono::milliseconds(200);
            volatile unsigned spin = 0;
            while (Clock::now() < step)
                spin = spin + 1;
            vls::win32::NoteLoopTurn();
        }
        _exit(TakesTheRequest() ? 0 : 4);
    });
    struct Held {
        const ChildRun* run;
        const char* saidAtOnce;
    };
    const std::string waits = fifo + " to open (openat).\n";
    for (const Held& h : {Held{&held, ": SIGTERM not answered yet: the program waits for "},
                          Held{&heldClosing, ": the close after SIGTERM waits for "}}) {
        std::string errors;
        EXPECT_EQ(Finish(*h.run, errors), -SIGTERM) << errors;
        const auto took = Clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(vls::user::kUnansweredCloseMs));
        EXPECT_LT(took, std::chrono::milliseconds(vls::user::kUnansweredCloseMs + 3000));
        // First what it waits for, then that it ends.
        const size_t said = errors.find(h.saidAtOnce + waits);
        const size_t ends = errors.find(": no answer to SIGTERM for 3 seconds: the program is held in a call that does "
                                        "not return, and ends now.\n");
        EXPECT_NE(said, std::string::npos) << errors;
        EXPECT_NE(ends, std::string::npos) << errors;
        EXPECT_LT(said, ends) << errors;
    }
    std::string workingErrors;
    EXPECT_EQ(Finish(working, workingErrors), 0) << workingErrors;
    EXPECT_EQ(workingErrors.find("SIGTERM"), std::string::npos) << workingErrors;
    unlink(fifo.c_str());
    rmdir(folder);
}
