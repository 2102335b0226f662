/*
 * Starts a virtual X server of the given size at 24-bit depth and learns its display name from the
 * number the server writes down a pipe. The destructor stops the server, Kill ends it at once, and
 * Freeze stops or resumes it. A failed pipe or spawn returns before pid_ or name_ is set, so the
 * other methods do nothing.
 */
#include "tests/support/x_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace vls::test {

VirtualScreen::VirtualScreen(int width, int height, const std::string& fontPath)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    // The server tells the display number it took on this descriptor once
    // it accepts connections; the child's copy must survive the exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes descriptor 3 in the child, as the "-displayfd 3" argument names it.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    if (!fontPath.empty())
        args.insert(args.end(), {"-fp", fontPath});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or a server that dies would never give the read below
    // its end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return;
    }
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Reads one digit at a time up to the newline. A silence of ten seconds, end of file or an
    // error stops the loop with what has come so far, and an empty number leaves name_ unset.
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    if (!number.empty())
        name_ = ":" + number;
}

VirtualScreen::~VirtualScreen()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    kill(pid_, SIGCONT);  // a frozen server takes its SIGTERM only when it goes on
    // Reaps the server so that it leaves no zombie.
    waitpid(pid_, nullptr, 0);
}

void VirtualScreen::Kill()
{
    if (pid_ <= 0)
        return;
    // SIGKILL works even on a stopped process. Setting pid_ to -1 afterwards keeps the destructor
    // from signalling a pid that has been reaped and may be reused.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void VirtualScreen::Freeze(bool frozen)
{
    // SIGSTOP halts the whole server, so every client's requests hang until SIGCONT is sent.
    if (pid_ > 0)
        kill(pid_, frozen ? SIGSTOP : SIGCONT);
}

}  // namespace vls::test
