#include "platform/win32/kernel/open_file.h"

#include "platform/win32/kernel/file_problem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace vls::win32 {
namespace {

// VEILSTRAND_TRACE_OPENS names a file to which every path offered to the
// open is appended, one a line, "r " or "w " before it: a list of what a run
// touches, for tests that put other kinds of names in each place.
void Trace(const std::string& path, int flags)
{
    static std::once_flag once;
    static int traceFd = -1;
    std::call_once(once, [] {
        if (const char* const file = std::getenv("VEILSTRAND_TRACE_OPENS"); file && *file)
            traceFd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    });
    if (traceFd < 0)
        return;
    std::string line = (flags & (O_WRONLY | O_RDWR)) ? "w " : "r ";
    if (path.empty() || path[0] != '/') {
        char folder[PATH_MAX];
        if (getcwd(folder, sizeof folder))
            line += std::string(folder) + "/";
    }
    line += path + "\n";
    // One write with O_APPEND: lines of processes sharing the file stay whole.
    if (write(traceFd, line.data(), line.size()) < 0) {
    }
}

// Says once per name, on standard error, what stands where a file was
// looked for: the caller only learns that the open failed, and may go on
// without the file, so this is where the user learns what to remove.
void SayRefused(const std::string& path, int flags, int error)
{
    static std::mutex lock;
    static std::set<std::string> said;
    {
        const std::lock_guard guard(lock);
        if (!said.insert(path).second)
            return;
    }
    std::string why = FileProblem(path, (flags & (O_WRONLY | O_RDWR)) ? W_OK : R_OK);
    if (why.empty())
        why = std::strerror(error);
    std::fprintf(stderr, "%s: %s: %s; it is passed over.\n", program_invocation_short_name, path.c_str(),
        why.c_str());
}

// Non-blocking, so the open of a FIFO returns at once (or fails, for a
// writer without a reader); the caller's look at what was opened then
// refuses it. A file is made only where no name stands: O_CREAT alone would
// follow a link to nothing and make its target, wherever it points.
int OpenWithoutWaiting(const std::string& path, int flags, mode_t mode)
{
    const int base = (flags & ~(O_TRUNC | O_CREAT | O_EXCL)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (!(flags & O_CREAT) || (flags & O_EXCL))
        return open(path.c_str(), base | (flags & (O_CREAT | O_EXCL)), mode);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = open(path.c_str(), base, mode);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = open(path.c_str(), base | O_CREAT | O_EXCL, mode);
        if (made >= 0 || errno != EEXIST)
            return made;
        struct stat link {};
        if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && stat(path.c_str(), &link) != 0) {
            errno = ENOENT;
            return -1;
        }
        // Made by someone else meanwhile: open what is there now.
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, mode_t mode)
{
    Trace(path, flags);
    const int fd = OpenWithoutWaiting(path, flags, mode);
    struct stat info {};
    if (fd < 0) {
        // A FIFO without a reader or a socket, opened for writing; a folder
        // opened for writing; a link to nothing; a file that may not be
        // read or written. A name that is simply not there is the caller's
        // to judge.
        const int error = errno == ENXIO ? EACCES : errno;
        if ((error == EACCES || error == EPERM || error == EISDIR || error == ENOENT) && lstat(path.c_str(), &info) == 0)
            SayRefused(path, flags, error);
        errno = error;
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        close(fd);
        SayRefused(path, flags, error);
        errno = error;
        return -1;
    }
    if ((flags & O_TRUNC) && (flags & (O_WRONLY | O_RDWR)) && ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!(flags & O_CLOEXEC))
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
    return fd;
}

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::uint64_t limit)
{
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::vector<std::uint8_t>> bytes;
    if (fstat(fd, &info) != 0) {
    } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
        errno = EFBIG;
    } else {
        bytes.emplace(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        // A file cut short meanwhile gives what it still holds.
        bytes->resize(done);
    }
    const int error = errno;
    close(fd);
    errno = error;
    return bytes;
}

std::string WhyNotReadWhole(const std::string& path, std::uint64_t limit, const std::string& kind,
    const std::string& otherwise)
{
    if (std::string problem = FileProblem(path, R_OK); !problem.empty())
        return problem;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) > limit)
        return TooLongReason(static_cast<std::uint64_t>(info.st_size), limit, kind);
    return otherwise;
}

std::string TooLongReason(std::uint64_t size, std::uint64_t limit, const std::string& kind)
{
    return "it is " + std::to_string(size) + " bytes long, more than any " + kind + " (" + std::to_string(limit) + ")";
}

bool NameTaken(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace vls::win32
