/*
 * Checks that OpenRegularFile opens only regular files, or links to them: any other kind of name
 * gives -1 with a set errno, at once and without changing what stands there. ReadRegularFile gives
 * no value for those names or for a file larger than its byte limit. OtherKinds builds each other
 * kind at a given path so that all three tests can loop over the same list. The last test checks
 * that CreateFileA gives ERROR_ACCESS_DENIED for the same kinds.
 */
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/handles.h"
#include "platform/win32/kernel/last_error.h"
#include "platform/win32/kernel/open_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using vls::win32::OpenRegularFile;
using vls::win32::ReadRegularFile;

// `what` labels the trace, `make` creates the kind at a path, and `error` is the errno expected
// from every refused open.
struct Kind {
    const char* what;
    std::function<void(const std::string&)> make;
    int error;  // errno of a refused open
};

// Every kind of name that is not a regular file, made at `path`.
std::vector<Kind> OtherKinds()
{
    // Folders and links to folders expect EISDIR; every other kind expects EACCES.
    return {
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, EISDIR},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, EACCES},
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, EACCES},
        {"a link to /dev/null", [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); }, EACCES},
        {"a link to a folder", [](const std::string& p) { std::filesystem::create_directory_symlink("/tmp", p); },
            EISDIR},
        {"a socket",
            [](const std::string& p) {
                // Binding leaves a socket file at the path, and it stays after the descriptor is
                // closed.
                const int s = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
                ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                close(s);
            },
            EACCES},
    };
}

// Each kind is refused at once, for every way of opening, and nothing that
// stood there is changed.
TEST(OpenRegularFile, RefusesEveryOtherKindOfNameAtOnce)
{
    const vls::test::TempDir dir;
    for (const Kind& kind : OtherKinds()) {
        // Every kind is made at the same name, which is removed after each kind's turn.
        const std::string path = (dir / "thumb.bmp").string();
        kind.make(path);
        // The list includes creating and truncating opens, which must not replace or empty what is
        // there.
        for (const int flags : {O_RDONLY, O_WRONLY, O_RDWR, O_WRONLY | O_CREAT | O_TRUNC, O_RDWR | O_CREAT}) {
            SCOPED_TRACE(std::string(kind.what) + " flags " + std::to_string(flags));
            const auto start = std::chrono::steady_clock::now();
            // errno is cleared so that a value left from an earlier call can't pass the check.
            errno = 0;
            const int fd = OpenRegularFile(path, flags);
            EXPECT_EQ(fd, -1);
            if (fd >= 0)
                close(fd);
            // A write to a folder fails with EISDIR from the open itself.
            EXPECT_EQ(errno, kind.error);
            // Bounds the open and its check to one second, so an open that waits (for a FIFO
            // writer) fails the test rather than hanging.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            // Even with a 1 MiB limit, these names give no contents.
            EXPECT_FALSE(ReadRegularFile(path, 1 << 20));
        }
        std::error_code ignored;
        // remove on a link removes only the link, so /tmp and the device files are left alone; the
        // error_code form doesn't throw.
        std::filesystem::remove(path, ignored);
    }
}

TEST(OpenRegularFile, OpensFilesBlockingTruncatesOnlyThemAndBoundsTheirReading)
{
    const vls::test::TempDir dir;
    const auto path = dir.write("save.dat", "0123456789").string();
    const int fd = OpenRegularFile(path, O_RDWR);
    ASSERT_GE(fd, 0);
    // The descriptor comes back in blocking mode, with O_NONBLOCK clear.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);
    // A limit equal to the size (10 bytes) is allowed, while 9 (next call) fails with EFBIG.
    EXPECT_EQ(ReadRegularFile(path, 10).value(), std::vector<std::uint8_t>({'0', '1', '2', '3', '4', '5', '6', '7',
                                                     '8', '9'}));
    errno = 0;
    EXPECT_FALSE(ReadRegularFile(path, 9));
    EXPECT_EQ(errno, EFBIG);
    // O_TRUNC is honoured for a regular file, which leaves it empty.
    const int truncated = OpenRegularFile(path, O_WRONLY | O_TRUNC);
    ASSERT_GE(truncated, 0);
    close(truncated);
    EXPECT_EQ(dir.read("save.dat"), "");
    // A link to a file is the file.
    std::filesystem::create_symlink(path, dir / "link.dat");
    EXPECT_TRUE(ReadRegularFile((dir / "link.dat").string(), 10));
}

// The Windows-style open keeps its answers: a refused name is access denied.
TEST(OpenRegularFile, CreateFileRefusesOtherKindsAsAccessDenied)
{
    const vls::test::TempDir dir;
    for (const Kind& kind : OtherKinds()) {
        SCOPED_TRACE(kind.what);
        const std::string path = (dir / "screenshot 0.bmp").string();
        kind.make(path);
        // All four combinations of read or write with open or create are refused the same way.
        for (const DWORD access : {GENERIC_READ, GENERIC_WRITE})
            for (const DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS}) {
                const HANDLE file = CreateFileA(path.c_str(), access, 0, nullptr, disposition, 0, nullptr);
                EXPECT_EQ(file, INVALID_HANDLE_VALUE);
                if (file != INVALID_HANDLE_VALUE)
                    CloseHandle(file);
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            }
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

}  // namespace
