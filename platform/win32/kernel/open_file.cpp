#include "platform/win32/kernel/open_file.h"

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

const char* KindOf(mode_t mode)
{
    return S_ISDIR(mode) ? "a folder" : S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket"
        : S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : "not a regular file";
}

// Says once per name, on standard error, what stands where a file was
// looked for: the caller only learns that the open failed, and may go on
// without the file, so this is where the user learns what to remove.
void SayRefused(const std::string& path, mode_t mode)
{
    static std::mutex lock;
    static std::set<std::string> said;
    {
        const std::lock_guard guard(lock);
        if (!said.insert(path).second)
            return;
    }
    std::fprintf(stderr, "%s: %s is %s, not a file: it is passed over.\n", program_invocation_short_name,
        path.c_str(), KindOf(mode));
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, mode_t mode)
{
    Trace(path, flags);
    // Non-blocking, so the open of a FIFO returns at once (or fails, for a
    // writer without a reader); the look at what was opened then refuses it.
    const int fd = open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    struct stat info {};
    if (fd < 0) {
        // A FIFO without a reader or a socket, opened for writing; or a
        // folder opened for writing.
        const int error = errno == ENXIO ? EACCES : errno;
        if ((error == EACCES || error == EISDIR) && stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            SayRefused(path, info.st_mode);
        errno = error;
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        close(fd);
        SayRefused(path, info.st_mode);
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

bool NameTaken(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace vls::win32
