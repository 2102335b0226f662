/*
 * Writes a line to the real standard error after the program's short name, and also to standard
 * output when that is a regular file other than standard error's. It uses only fstat and write,
 * and restores errno afterwards.
 */
#include "platform/win32/kernel/last_words.h"

#include "platform/win32/kernel/quiet_library.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace vls::win32 {
namespace {

// A program whose standard output goes to a file logs there; a terminal or a
// pipe already shows standard error.
bool StandardOutputIsLog()
{
    struct stat out {};
    struct stat err {};
    if (fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode))
        return false;
    // If both streams point to the same file, this returns false, so the line is written there
    // only once. If standard error cannot be examined, standard output still counts as the log.
    return fstat(OwnStandardError(), &err) != 0 || err.st_dev != out.st_dev || err.st_ino != out.st_ino;
}

void WriteAll(int fd, const char* text)
{
    // Partial writes advance through the text, and EINTR retries. Any other failure or a zero-byte
    // write drops the rest silently.
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = write(fd, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void SayLastWords(const char* line)
{
    const int savedErrno = errno;
    if (StandardOutputIsLog())
        WriteAll(STDOUT_FILENO, line);
    errno = savedErrno;
    SayOnStandardError(line);
}

void SayOnStandardError(const char* line)
{
    const int savedErrno = errno;
    const int errors = OwnStandardError();
    WriteAll(errors, program_invocation_short_name);
    WriteAll(errors, ": ");
    WriteAll(errors, line);
    errno = savedErrno;
}

void SayToUser(const char* line)
{
    // Flushing first keeps buffered log text ahead of this line, which bypasses stdio.
    std::fflush(stdout);
    SayLastWords(line);
}

}  // namespace vls::win32
