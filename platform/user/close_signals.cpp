// Close signals: counted by the handler, taken by the message loop, and
// watched over from the first one until the process ends.
//
// The watchdog is a thread of its own, asleep until the first signal, that
// then looks four times a second at whether the main loop came round. Being
// another thread, it sees what the loop's thread sleeps in, and it never
// interrupts a call of the program. The signal handler only counts and
// wakes: atomics, sem_post and the backend's wake.
#include "platform/user/close_signals.h"
#include "platform/user/user_control.h"

#include "platform/win32/kernel/close_request.h"
#include "platform/win32/kernel/last_words.h"
#include "platform/win32/kernel/state_folder.h"
#include "platform/win32/kernel/thread_wait.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vls::user {
namespace {

constexpr long kTickMs = 250;
static_assert(kUnansweredCloseMs == 3000, "the last words name the time");

// Close signals the loop has not taken yet.
std::atomic<int> g_closeSignals{0};
// Set once the window manager has its backend; a signal before that is only
// counted, and the first look at the queue turns it into a close request.
std::atomic<backend::Backend*> g_signalBackend{nullptr};
// The first close signal: the watchdog runs from then on and names it.
std::atomic<int> g_firstSignal{0};
// The program's own exit is done: no watchdog is armed any more.
std::atomic<bool> g_exitDone{false};

sem_t g_wakeWatchdog;
bool g_haveWatchdog = false;
pid_t g_loopThread = 0;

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

// The loop cannot take the request, or the close cannot end: the program
// ends as it would have ended without a handler for the signal.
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

// Says what holds the loop, while there is still time to go on: the call
// the loop's thread sleeps in and what it waits on.
void SayWhatHolds(int signal, const char* waits)
{
    char line[512] = "";
    if (g_closeSignals.load() == 0) {
        Append(line, sizeof line, "the close after ");
        Append(line, sizeof line, NameOf(signal));
        Append(line, sizeof line, " waits for ");
    } else {
        Append(line, sizeof line, NameOf(signal));
        Append(line, sizeof line, " not answered yet: the program waits for ");
    }
    Append(line, sizeof line, waits);
    Append(line, sizeof line, ".\n");
    win32::SayOnStandardError(line);
}

// Sleeps until the first close signal, then watches the loop until the
// process ends.
void* Watch(void*)
{
    while (sem_wait(&g_wakeWatchdog) != 0) {
    }
    const int signal = g_firstSignal.load();
    std::uint64_t lastTurns = win32::LoopTurns();
    long stillMs = 0;
    // What the loop's thread sleeps in at this look and the last; said once
    // a stop when the same call holds it at two looks, so a start that is
    // busy, passing through calls, is not said to wait for one of them.
    char waits[320] = "";
    char waitedBefore[320] = "";
    bool said = false;
    for (;;) {
        const timespec tick{0, kTickMs * 1'000'000};
        nanosleep(&tick, nullptr);
        if (g_exitDone.load())
            break;
        const std::uint64_t turns = win32::LoopTurns();
        if (turns != lastTurns) {
            lastTurns = turns;
            stillMs = 0;  // came round: a request waiting now is taken on this turn or the next
            said = false;
            waitedBefore[0] = 0;
            continue;
        }
        stillMs += kTickMs;
        win32::DescribeThreadWait(g_loopThread, waits, sizeof waits);
        if (!said && stillMs >= static_cast<long>(kHeldWordMs) && waits[0] && std::strcmp(waits, waitedBefore) == 0) {
            said = true;
            SayWhatHolds(signal, waits);
        }
        std::memcpy(waitedBefore, waits, sizeof waits);
        if (stillMs >= static_cast<long>(kUnansweredCloseMs))
            EndUnanswered(signal);
    }
    // The exit goes on without it; it sleeps until the process is gone.
    for (;;)
        pause();
}

void OnCloseSignal(int signal)
{
    g_closeSignals.fetch_add(1);
    win32::NoteCloseRequest();
    int none = 0;
    if (g_firstSignal.compare_exchange_strong(none, signal) && g_haveWatchdog)
        sem_post(&g_wakeWatchdog);
    if (backend::Backend* const backend = g_signalBackend.load())
        backend->Wake();
}

// Once the program's own exit is done, only the C library's end is left.
// Registered first thing, this runs after every exit handler the program
// and its libraries register later; a sanitizer's leak check, registered
// before it, then runs as long as it needs.
void StandDownAtExit() { g_exitDone.store(true); }

void StartWatchdog()
{
    g_loopThread = static_cast<pid_t>(syscall(SYS_gettid));
    g_firstSignal.store(0);
    g_exitDone.store(false);
    g_haveWatchdog = false;
    if (sem_init(&g_wakeWatchdog, 0, 0) != 0)
        return;
    // The thread takes no signal of its own: close signals go to the
    // program's threads, and it interrupts nothing.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t watchdog;
    g_haveWatchdog = pthread_create(&watchdog, &attributes, Watch, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    std::atexit(StandDownAtExit);
}

}  // namespace

bool TakeCloseSignals(backend::Backend& backend)
{
    g_signalBackend.store(&backend);
    win32::NoteLoopTurn();
    return g_closeSignals.exchange(0) != 0;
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
