/*
 * Describes for a user what a thread of this process is blocked in, using raw system calls and no
 * C library formatting. DescribeThreadWait reads the thread's current system call and its first
 * three arguments from /proc, then names what that call waits on. For open calls the path is
 * copied out of this process's memory. For polls the pollfd array is read the same way, and an X
 * server connection among its descriptors is preferred. For most descriptor calls the peer address
 * or the /proc descriptor link names the descriptor. Line builds the bounded text throughout and
 * keeps it NUL-terminated whenever it has room.
 */
#include "platform/win32/kernel/thread_wait.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <arpa/inet.h>
#include <cstddef>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vls::win32 {
namespace {

// A bounded text being built without the C library's formatting, which is
// not safe in a signal handler.
class Line {
public:
    // With size zero nothing is ever written; otherwise the text starts empty, so a caller that
    // adds nothing still gets a valid empty string.
    Line(char* out, std::size_t size) : out_(out), size_(size)
    {
        if (size_ > 0)
            out_[0] = 0;
    }
    Line& Add(const char* text)
    {
        // Copies until the text ends or only the byte for the terminator is left: with size 8 at
        // most 7 characters are kept, and the rest are dropped without notice.
        while (*text && used_ + 1 < size_)
            out_[used_++] = *text++;
        if (size_ > 0)
            out_[used_] = 0;
        return *this;
    }
    Line& Add(long long number)
    {
        // 24 bytes hold the 20 digits of the largest unsigned 64-bit value, a sign and the
        // terminator.
        char digits[24];
        int at = sizeof digits - 1;
        digits[at] = 0;
        const bool negative = number < 0;
        // Negating in unsigned arithmetic keeps the smallest long long from overflowing:
        // -9223372036854775808 becomes 9223372036854775808.
        unsigned long long rest = negative ? 0ull - static_cast<unsigned long long>(number) : number;
        // Digits are written from the end backwards, so 305 stores '5', '0', '3' and the text
        // starts at the last index written; the do-while still gives "0" for zero.
        do {
            digits[--at] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (negative)
            digits[--at] = '-';
        return Add(digits + at);
    }

private:
    char* out_;
    std::size_t size_;
    // Characters written so far, never more than size_ - 1 when size_ is nonzero.
    std::size_t used_ = 0;
};

// Reads memory of this process without trusting the address: a bad one
// fails instead of faulting inside a signal handler.
bool ReadOwnMemory(std::uintptr_t address, void* into, std::size_t size)
{
    // process_vm_readv aimed at this process's own pid goes through the kernel, which returns an
    // error for an unmapped address instead of raising SIGSEGV; a short read counts as failure.
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// The system call a thread sleeps in and its first arguments, from
// /proc/self/task/<tid>/syscall ("<number> 0x<arg0> 0x<arg1> ..."). False
// when the thread runs or the file cannot be read.
bool ReadSyscall(pid_t tid, long& number, std::uintptr_t (&args)[3])
{
    char path[64];
    // The path is built with Line instead of snprintf; any tid fits in the 64 bytes.
    Line(path, sizeof path).Add("/proc/self/task/").Add(static_cast<long long>(tid)).Add("/syscall");
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[256];
    ssize_t got = 0;
    // Retries a read cut short by a signal; one read of at most 255 bytes is taken as the whole
    // file.
    do
        got = read(fd, text, sizeof text - 1);
    while (got < 0 && errno == EINTR);
    close(fd);
    if (got <= 0)
        return false;
    // The buffer kept one byte free, so the text can be terminated and the parsers below stop at
    // its end.
    text[got] = 0;
    const char* at = text;
    // The kernel writes a negative number when the thread is blocked outside a system call; the
    // sign is skipped so the digits parse, and the case is refused below.
    const bool negative = *at == '-';
    if (negative)
        ++at;
    // A file that does not start with a digit, such as "running", means the thread is not sleeping
    // in a call.
    if (*at < '0' || *at > '9')
        return false;  // "running"
    number = 0;
    while (*at >= '0' && *at <= '9')
        number = number * 10 + (*at++ - '0');
    if (negative)
        return false;  // held outside a system call: nothing to name
    // Each of the next three fields is parsed as hex, after any spaces and an optional 0x prefix;
    // a missing field stops at once and stays 0. For "7 0x55d0 0x3 0xffffffff" the number is 7 and
    // the arguments are 0x55d0, 3 and 0xffffffff.
    for (std::uintptr_t& arg : args) {
        arg = 0;
        while (*at == ' ')
            ++at;
        if (at[0] == '0' && at[1] == 'x')
            at += 2;
        for (;; ++at) {
            const char c = *at;
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                break;
            arg = arg * 16 + static_cast<std::uintptr_t>(digit);
        }
    }
    return true;
}

// The display a connection to an X server serves, from the server's
// address: its socket "/tmp/.X11-unix/X<n>" (in the file system or the
// abstract namespace), or TCP port 6000 + n. -1 for any other peer.
int XDisplayOf(const sockaddr_storage& peer, socklen_t length)
{
    // For a Unix socket only the bytes the kernel reported count as the path, which also covers
    // abstract names that carry no terminator.
    if (peer.ss_family == AF_UNIX) {
        const auto& unix = reinterpret_cast<const sockaddr_un&>(peer);
        const std::size_t size = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
        static constexpr char kPrefix[] = "/tmp/.X11-unix/X";
        const char* path = unix.sun_path;
        std::size_t left = size;
        // An abstract socket's name starts with a NUL byte; skipping that byte lets one prefix
        // match both kinds.
        if (left > 0 && path[0] == 0) {  // abstract
            ++path;
            --left;
        }
        // The name must be longer than the prefix, so a bare "/tmp/.X11-unix/X" with no number is
        // not taken as display 0.
        if (left <= sizeof kPrefix - 1 || std::strncmp(path, kPrefix, sizeof kPrefix - 1) != 0)
            return -1;
        int display = 0;
        // Reads digits after the prefix up to the first non-digit or the reported end:
        // "/tmp/.X11-unix/X12" gives 12.
        for (std::size_t i = sizeof kPrefix - 1; i < left && path[i] >= '0' && path[i] <= '9'; ++i)
            display = display * 10 + (path[i] - '0');
        return display;
    }
    if (peer.ss_family == AF_INET || peer.ss_family == AF_INET6) {
        const int port = ntohs(peer.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in&>(peer).sin_port
                                                          : reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
        // Only ports 6000 to 6099 count: port 6001 is display 1, while 5999 or 6100 is no X
        // server.
        return port >= 6000 && port < 6100 ? port - 6000 : -1;
    }
    return -1;
}

// What a descriptor leads to, as a user knows it; true when it is a
// connection to an X server.
bool AddConnection(Line& line, int fd)
{
    // getpeername is told how much room there is; on return `length` holds the address's real
    // size, which bounds the path below.
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        // An X server is named by its display, and this is the only case that returns true, which
        // AddPolled uses to prefer it.
        if (const int display = XDisplayOf(peer, length); display >= 0) {
            line.Add("the X server of display :").Add(static_cast<long long>(display));
            return true;
        }
        const auto& unix = reinterpret_cast<const sockaddr_un&>(peer);
        // A Unix socket in the file system, whose path does not start with NUL, is named by its
        // path; the buffer starts zeroed and has one byte beyond sun_path, so a path that fills
        // sun_path still ends in NUL.
        if (peer.ss_family == AF_UNIX && length > offsetof(sockaddr_un, sun_path) + 1 && unix.sun_path[0] != 0) {
            char path[sizeof unix.sun_path + 1] = "";
            std::memcpy(path, unix.sun_path, length - offsetof(sockaddr_un, sun_path));
            line.Add("the socket ").Add(path);
            return false;
        }
    }
    // Otherwise the descriptor's /proc link names it: a file's path, or text such as
    // "socket:[123]" for sockets and pipes.
    char path[48];
    Line(path, sizeof path).Add("/proc/self/fd/").Add(static_cast<long long>(fd));
    char target[256];
    const ssize_t length2 = readlink(path, target, sizeof target - 1);
    // With no link to read, the bare descriptor number is all that can be said.
    if (length2 <= 0) {
        line.Add("descriptor ").Add(static_cast<long long>(fd));
        return false;
    }
    target[length2] = 0;
    // Sockets and pipes are named only by their kind; the number in their link means nothing to a
    // user.
    if (std::strncmp(target, "socket:", 7) == 0)
        line.Add("a socket");
    else if (std::strncmp(target, "pipe:", 5) == 0)
        line.Add("a pipe");
    else
        line.Add(target);
    return false;
}

// What a poll waits on: an X server among its descriptors, else the first.
void AddPolled(Line& line, std::uintptr_t fds, std::uintptr_t count)
{
    // Looks at the first 8 pollfd entries at most, copied through ReadOwnMemory because the array
    // address comes from another thread's arguments.
    pollfd polled[8];
    const std::size_t n = count < 8 ? count : 8;
    // A zero count or an unreadable array leaves a fixed phrase instead of an empty text.
    if (n == 0 || !ReadOwnMemory(fds, polled, n * sizeof(pollfd))) {
        line.Add("nothing it names");
        return;
    }
    // Each candidate is built in its own buffer, so descriptors that are not X connections leave
    // nothing in `line`.
    for (std::size_t i = 0; i < n; ++i) {
        char name[128];
        Line named(name, sizeof name);
        if (polled[i].fd >= 0 && AddConnection(named, polled[i].fd)) {
            line.Add(name);
            return;
        }
    }
    // With no X server among them the first entry is described instead; a negative descriptor
    // there ends up as "descriptor -1".
    AddConnection(line, polled[0].fd);
}

// Short names of the calls DescribeThreadWait knows, or null for any other. poll and open are
// guarded because some architectures have only ppoll and openat.
const char* CallName(long number)
{
    switch (number) {
#ifdef SYS_poll
    case SYS_poll: return "poll";
#endif
#ifdef SYS_open
    case SYS_open: return "open";
#endif
    case SYS_ppoll: return "ppoll";
    case SYS_openat: return "openat";
    case SYS_read: return "read";
    case SYS_write: return "write";
    case SYS_readv: return "readv";
    case SYS_writev: return "writev";
    case SYS_recvfrom: return "recvfrom";
    case SYS_recvmsg: return "recvmsg";
    case SYS_sendto: return "sendto";
    case SYS_sendmsg: return "sendmsg";
    case SYS_connect: return "connect";
    case SYS_flock: return "flock";
    case SYS_fcntl: return "fcntl";
    case SYS_ioctl: return "ioctl";
    case SYS_futex: return "futex";
    case SYS_wait4: return "wait4";
    case SYS_waitid: return "waitid";
    default: return nullptr;
    }
}

}  // namespace

// The text stays empty, as Line's constructor left it, when the syscall file shows no sleeping
// call.
void DescribeThreadWait(pid_t tid, char* out, std::size_t size)
{
    Line line(out, size);
    long number = 0;
    std::uintptr_t args[3] = {};
    if (!ReadSyscall(tid, number, args))
        return;
    // Looked up before the switch so that the closing "(name)" can be added after each named case.
    const char* const call = CallName(number);
    switch (number) {
#ifdef SYS_open
    case SYS_open:
#endif
    case SYS_openat: {
        char path[200] = "";
        // openat's path is its second argument, after the directory descriptor; open's is its
        // first.
        const std::uintptr_t at = number == SYS_openat ? args[1] : args[0];
        // Read in small pieces: the name may end near the end of its page.
        for (std::size_t done = 0; done + 1 < sizeof path; done += 1)
            if (!ReadOwnMemory(at + done, path + done, 1) || path[done] == 0)
                break;
        // Keeps the text terminated even when 199 bytes were copied without meeting a NUL.
        path[sizeof path - 1] = 0;
        // An empty path, as when its first byte could not be read, is named just "a file".
        line.Add(path[0] ? path : "a file").Add(" to open");
        break;
    }
#ifdef SYS_poll
    case SYS_poll:
#endif
    case SYS_ppoll:
        // poll and ppoll both take the pollfd array first and its length second.
        AddPolled(line, args[0], args[1]);
        break;
    case SYS_read:
    case SYS_write:
    case SYS_readv:
    case SYS_writev:
    case SYS_recvfrom:
    case SYS_recvmsg:
    case SYS_sendto:
    case SYS_sendmsg:
    case SYS_connect:
    case SYS_flock:
    case SYS_fcntl:
    case SYS_ioctl:
        // Each of these calls takes a descriptor as its first argument, so that descriptor is what
        // gets named.
        AddConnection(line, static_cast<int>(args[0]));
        break;
    // A futex sleep is reported as waiting on another thread; its address is not followed.
    case SYS_futex:
        line.Add("another thread of the program");
        break;
    case SYS_wait4:
    case SYS_waitid:
        line.Add("a child process to end");
        break;
    default:
        // An unlisted call is given by its number, and returning here skips the suffix, since
        // CallName gave null for it.
        line.Add("the system (call ").Add(static_cast<long long>(number)).Add(")");
        return;
    }
    // Every named case ends with its call's name, so a read on a pipe comes out as "a pipe
    // (read)".
    line.Add(" (").Add(call).Add(")");
}

}  // namespace vls::win32
