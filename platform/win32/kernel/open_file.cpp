#include "platform/win32/kernel/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

}  // namespace

int OpenRegularFile(const std::string& path, int flags, mode_t mode)
{
    Trace(path, flags);
    // Non-blocking, so the open of a FIFO returns at once (or fails, for a
    // writer without a reader); the look at what was opened then refuses it.
    const int fd = open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == ENXIO)
            errno = EACCES;
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        close(fd);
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
