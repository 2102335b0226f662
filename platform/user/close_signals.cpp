// Close signals: counted by the handler, taken by the message loop, and
// watched over while the loop has not taken them.
//
// The watchdog is a timer whose signal looks at how much the loop's thread
// has run since the last look. Everything here runs in signal handlers or
// must be safe against them: atomics, clock_gettime, timer_settime, write.
#include "platform/user/close_signals.h"
#include "platform/user/user_control.h"

#include "platform/win32/kernel/last_words.h"
#include "platform/win32/kernel/state_folder.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <unistd.h>

namespace vls::user {
namespace {

constexpr long kTickMs = 250;
static_assert(kUnansweredCloseMs == 3000, "the last words name the time");
// The watchdog's own ticks may run on the loop's thread: they cost
// microseconds, a thread that works costs far more in a tick.
constexpr long long kRunningNsPerTick = 2'000'000;

std::atomic<int> g_closeSignals{0};
// Set once the window manager has its backend; a signal before that is only
// counted, and the first look at the queue turns it into a close request.
std::atomic<backend::Backend*> g_signalBackend{nullptr};
// The signal whose request waits for the loop; 0 when none waits.
std::atomic<int> g_waitingSignal{0};

timer_t g_watchdog{};
bool g_haveWatchdog = false;
clockid_t g_loopClock{};
std::atomic<long long> g_lastRunNs{0};
std::atomic<long> g_stillMs{0};

long long LoopRunNs()
{
    timespec now{};
    clock_gettime(g_loopClock, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void SetWatchdog(long periodMs)
{
    itimerspec period{};
    period.it_value.tv_sec = periodMs / 1000;
    period.it_value.tv_nsec = (periodMs % 1000) * 1'000'000;
    period.it_interval = period.it_value;
    timer_settime(g_watchdog, 0, &period, nullptr);
}

const char* NameOf(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "SIGTERM";
    }
}

void Append(char* line, std::size_t size, const char* text)
{
    const std::size_t used = std::strlen(line);
    std::size_t add = std::strlen(text);
    if (used + add >= size)
        add = size - used - 1;
    std::memcpy(line + used, text, add);
    line[used + add] = 0;
}

// The loop cannot take the request: the program ends as it would have ended
// without a handler for the signal.
[[noreturn]] void EndUnanswered(int signal)
{
    char line[256] = "";
    Append(line, sizeof line, "no answer to ");
    Append(line, sizeof line, NameOf(signal));
    Append(line, sizeof line, " for 3 seconds: the program is held in a call that does not return, and ends now.\n");
    win32::SayLastWords(line);
    win32::LeaveStateFolders();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), signal);
    _exit(128 + signal);  // not reached: the signal ends the process first
}

void OnWatchdog(int)
{
    const int signal = g_waitingSignal.load();
    if (signal == 0 || g_closeSignals.load() == 0) {
        SetWatchdog(0);  // taken meanwhile
        return;
    }
    const long long run = LoopRunNs();
    const long long ran = run - g_lastRunNs.exchange(run);
    if (ran > kRunningNsPerTick) {
        g_stillMs.store(0);  // working, and will reach its loop
        return;
    }
    if (g_stillMs.fetch_add(kTickMs) + kTickMs >= static_cast<long>(kUnansweredCloseMs))
        EndUnanswered(signal);
}

void OnCloseSignal(int signal)
{
    g_closeSignals.fetch_add(1);
    if (g_waitingSignal.exchange(signal) == 0 && g_haveWatchdog) {
        g_lastRunNs.store(LoopRunNs());
        g_stillMs.store(0);
        SetWatchdog(kTickMs);
    }
    if (backend::Backend* const backend = g_signalBackend.load())
        backend->Wake();
}

// The timer's signal: the last real-time one, which neither the C library
// nor the libraries we stand on take for themselves.
void StartWatchdog()
{
    g_haveWatchdog = false;
    if (pthread_getcpuclockid(pthread_self(), &g_loopClock) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnWatchdog;
    sigemptyset(&action.sa_mask);
    // Calls that the tick lands in go on as if nothing happened.
    action.sa_flags = SA_RESTART;
    sigaction(SIGRTMAX, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGRTMAX;
    g_haveWatchdog = timer_create(CLOCK_MONOTONIC, &event, &g_watchdog) == 0;
}

}  // namespace

bool TakeCloseSignals(backend::Backend& backend)
{
    g_signalBackend.store(&backend);
    // In this order a signal between the two is either taken here or arms
    // the watchdog afresh, whose first tick then finds it taken.
    g_waitingSignal.store(0);
    if (g_closeSignals.exchange(0) == 0)
        return false;
    if (g_haveWatchdog)
        SetWatchdog(0);
    return true;
}

void InstallCloseSignals()
{
    // Once per process: a child forked after the parent installed them has
    // the handlers but neither the parent's timer nor its thread, and gets
    // a watchdog of its own when it installs them.
    static pid_t installedIn = 0;
    if (installedIn == getpid())
        return;
    installedIn = getpid();
    // The thread that installs them is the one that runs the message loop.
    StartWatchdog();
    // The window manager itself need not be up: a program installs these
    // first thing, so a signal in its first moments is kept, not fatal.
    // SIGHUP (the terminal closed) is a close request like the others.
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // The handler stays: a signal repeated while the program shuts down only
    // counts again, so the one orderly shut-down always finishes.
    action.sa_flags = SA_RESTART;
    sigset_t closeSignals;
    sigemptyset(&closeSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&closeSignals, signal);
        // A shell starts a background job with SIGINT ignored, and nohup
        // ignores SIGHUP: what the parent ignored stays ignored for the
        // whole run. Setting it ignored again drops one held meanwhile.
        // SIGTERM is always a close request.
        struct sigaction inherited {};
        sigaction(signal, nullptr, &inherited);
        if (signal != SIGTERM && inherited.sa_handler == SIG_IGN) {
            sigaction(signal, &inherited, nullptr);
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
    // A parent, or the program's own starter, may have left them blocked;
    // one sent meanwhile is pending and arrives now, as a close request.
    pthread_sigmask(SIG_UNBLOCK, &closeSignals, nullptr);
}

}  // namespace vls::user
