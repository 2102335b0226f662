#include "platform/win32/kernel/quiet_library.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace vls::win32 {
namespace {

std::mutex gLock;
int gDepth = 0;
// A copy of the real standard error, made at the first quiet stretch and
// refreshed at each; it is never closed, so a signal handler that read it
// never writes to a descriptor that has come to mean another file since.
int gKept = -1;
// gKept while a stretch lasts, else -1.
std::atomic<int> gQuietOwn{-1};

bool Quiet()
{
    std::fflush(stderr);
    if (gKept < 0)
        gKept = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
    else if (dup3(STDERR_FILENO, gKept, O_CLOEXEC) < 0)
        return false;
    if (gKept < 0)
        return false;
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0)
        return false;
    gQuietOwn.store(gKept);
    const bool sent = dup2(nowhere, STDERR_FILENO) == STDERR_FILENO;
    close(nowhere);
    if (!sent)
        gQuietOwn.store(-1);
    return sent;
}

void Restore()
{
    std::fflush(stderr);
    dup2(gKept, STDERR_FILENO);
    gQuietOwn.store(-1);
}

}  // namespace

QuietStandardError::QuietStandardError()
{
    const std::lock_guard guard(gLock);
    if (gDepth++ == 0)
        quieted_ = Quiet();
}

QuietStandardError::~QuietStandardError()
{
    const std::lock_guard guard(gLock);
    --gDepth;
    if (quieted_)
        Restore();
}

int OwnStandardError()
{
    const int own = gQuietOwn.load();
    return own >= 0 ? own : STDERR_FILENO;
}

}  // namespace vls::win32
