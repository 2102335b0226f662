// What a thread is said to wait for, read from what the kernel shows of it:
// a thread held in each kind of call the close watchdog may find.
#include "platform/win32/kernel/thread_wait.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs `wait` on a thread of its own and gives back what is said of that
// thread once it sleeps in the kernel; `release` then lets it go.
std::string SaidOfAThreadThat(const std::function<void()>& wait, const std::function<void()>& release)
{
    std::atomic<pid_t> tid{0};
    std::thread waiter([&] {
        tid.store(static_cast<pid_t>(syscall(SYS_gettid)));
        wait();
    });
    while (tid.load() == 0)
        std::this_thread::yield();
    std::string said;
    for (int i = 0; i < 200 && said.empty(); ++i) {
        std::this_thread::sleep_for(5ms);
        char text[320];
        vls::win32::DescribeThreadWait(tid.load(), text, sizeof text);
        // A thread on its way into the call is seen running.
        said = text;
    }
    release();
    waiter.join();
    return said;
}

TEST(ThreadWait, NamesTheCallAndWhatItWaitsOn)
{
    const vls::test::TempDir folder;
    const std::string fifo = (folder / "device").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Servers that the waits below are connected to, one at an X server's
    // address (in the abstract namespace, where nothing is left behind).
    const int display = 5000 + getpid() % 4000;
    const std::string xAddress = std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(display);
    const std::string plainAddress = (folder / "server").string();
    int xClient = -1;
    int plainClient = -1;
    std::vector<int> servers;
    for (const auto& [address, client] : {std::pair{xAddress, &xClient}, std::pair{plainAddress, &plainClient}}) {
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::memcpy(where.sun_path, address.data(), address.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
        const int server = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&where), size), 0) << std::strerror(errno);
        ASSERT_EQ(listen(server, 1), 0);
        *client = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(connect(*client, reinterpret_cast<sockaddr*>(&where), size), 0);
        servers.push_back(server);
        servers.push_back(accept(server, nullptr, nullptr));
    }
    const std::string lockPath = (folder / "user.reg.lock").string();
    const int lockHolder = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(lockHolder, LOCK_EX), 0);

    struct Case {
        const char* what;
        std::function<void()> wait;
        std::function<void()> release;
        std::string said;
    };
    const Case cases[] = {
        {"an open of a FIFO",
         [&] { close(open(fifo.c_str(), O_RDONLY)); },
         [&] { close(open(fifo.c_str(), O_WRONLY)); },
         fifo + " to open (openat)"},
        {"a read of a pipe",
         [&] { char c; (void)!read(pipeEnds[0], &c, 1); },
         [&] { (void)!write(pipeEnds[1], "x", 1); },
         "a pipe (read)"},
        {"a poll of an X server's connection among others",
         [&] {
             pollfd p[2] = {{pipeEnds[0], POLLIN, 0}, {xClient, POLLIN, 0}};
             poll(p, 2, -1);
         },
         [&] { (void)!write(servers[1], "x", 1); },
         "the X server of display :" + std::to_string(display) + " (poll)"},
        {"a read of another socket",
         [&] { char c; (void)!read(plainClient, &c, 1); },
         [&] { (void)!write(servers[3], "x", 1); },
         "the socket " + plainAddress + " (read)"},
        {"a lock another holds",
         [&] {
             const int fd = open(lockPath.c_str(), O_RDWR);
             flock(fd, LOCK_EX);
             close(fd);
         },
         [&] { flock(lockHolder, LOCK_UN); },
         lockPath + " (flock)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SaidOfAThreadThat(c.wait, c.release), c.said);
    }
    // A thread that runs is said to wait for nothing.
    std::atomic<bool> stop{false};
    std::atomic<pid_t> spinner{0};
    std::thread spinning([&] {
        spinner.store(static_cast<pid_t>(syscall(SYS_gettid)));
        while (!stop.load()) {
        }
    });
    while (spinner.load() == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    char text[64] = "unchanged";
    vls::win32::DescribeThreadWait(spinner.load(), text, sizeof text);
    stop.store(true);
    spinning.join();
    EXPECT_STREQ(text, "");
    for (const int fd : {pipeEnds[0], pipeEnds[1], xClient, plainClient, lockHolder})
        close(fd);
    for (const int fd : servers)
        close(fd);
}

}  // namespace
