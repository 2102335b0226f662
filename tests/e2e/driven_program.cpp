/*
 * Runs a program under test as a forked child process with its own folders, environment and
 * standard-error file, then waits on it, polls it, signals it or inspects it through /proc.
 * FifoDriver writes input lines to the program through one FIFO and reads acknowledgement lines
 * back through another. RunSideBySide runs test cases in batches on threads, with every program
 * start serialised. child_ stays positive while a child has not been reaped and is -1 otherwise,
 * so Wait, Poll, Signal and the destructor never act on a pid that is gone. Start must come before
 * Wait or Poll, and Connect before Send or NextAck.
 */
#include "tests/e2e/driven_program.h"
#include "tests/support/patience.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace vls::e2e {
namespace {

using Clock = std::chrono::steady_clock;
// The sleep between polls in Wait, Connect and NextAck.
constexpr auto kPollPause = std::chrono::milliseconds(5);

// An empty value removes the variable rather than setting it to "".
void SetOrUnset(const char* name, const std::string& value)
{
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}

}  // namespace

DrivenProgram::DrivenProgram(std::string programPath) : program_(std::move(programPath)) {}

DrivenProgram::~DrivenProgram()
{
    // A child still running is killed and reaped, so it neither outlives the test nor stays behind
    // as a zombie.
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
}

void DrivenProgram::Start(const std::string& inputPath, const std::string& ackPath)
{
    // Built before the fork, for the same reason as words below.
    const std::string errors = (config / "stderr.txt").string();
    // Blocked around the fork, so the child holds them blocked from its
    // first instant and a signal sent right after Start waits.
    sigset_t mask;
    sigset_t previous;
    sigemptyset(&mask);
    for (const int signal : blocked)
        sigaddset(&mask, signal);
    // previous keeps the caller's mask for the parent to restore. The child inherits the blocked
    // mask, and exec keeps it.
    sigprocmask(SIG_BLOCK, &mask, &previous);
    // Made before the fork: the child of a threaded program should not allocate.
    std::vector<char*> words;
    // The pointers refer to the strings' own buffers, which must stay unchanged until exec.
    for (std::string& word : prefix)
        words.push_back(word.data());
    words.push_back(program_.data());
    for (std::string& word : arguments)
        words.push_back(word.data());
    words.push_back(nullptr);
    child_ = fork();
    // This branch also covers a failed fork: child_ is then -1, and Wait returns -1000.
    if (child_ != 0) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        return;
    }
    const int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::filesystem::path where = folder.empty() ? work.path() : folder;
    // Exit code 120 means setup failed and 121 means exec failed, so Wait reports each one as an
    // exit status.
    if (errorFd < 0 || dup2(errorFd, STDERR_FILENO) < 0 || chdir(where.c_str()) != 0)
        _exit(120);
    setenv("VEILSTRAND_BACKEND", "headless", 1);
    setenv("VEILSTRAND_CONFIG", config.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    SetOrUnset("VEILSTRAND_INPUT", inputPath);
    SetOrUnset("VEILSTRAND_INPUT_ACK", ackPath);
    // Applied last, so these can override or remove any of the variables set above.
    for (const auto& [name, value] : environment)
        SetOrUnset(name.c_str(), value);
    // With a prefix, execvp searches PATH for its first word; otherwise the program path is run
    // exactly as given.
    if (!prefix.empty())
        execvp(words[0], words.data());
    else
        execv(words[0], words.data());
    _exit(121);
}

int DrivenProgram::Wait(std::chrono::seconds limit)
{
    // Without a child there is nothing to wait for, and nothing to kill: a
    // kill of pid -1 would reach every process the user may signal.
    if (child_ <= 0)
        return -1000;
    const auto deadline = Clock::now() + test::Patience(limit);
    for (;;) {
        if (const std::optional<int> status = Poll())
            return *status;
        // On timeout the child is killed and reaped, so nothing is left running.
        if (Clock::now() > deadline) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
            child_ = -1;
            return -1000;
        }
        std::this_thread::sleep_for(kPollPause);
    }
}

std::optional<int> DrivenProgram::Poll()
{
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (child_ <= 0 || waitpid(child_, &status, WNOHANG) == 0)
        return std::nullopt;
    child_ = -1;
    // An exit code of 3 gives 3; death by SIGKILL gives -9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void DrivenProgram::Signal(int signal)
{
    if (child_ > 0)
        kill(child_, signal);
}

bool DrivenProgram::Announced(const std::string& className) const
{
    std::error_code error;
    // Every regular file under the runtime folder is read whole; the first one that contains
    // className gives true, and an iteration error gives false.
    for (auto it = std::filesystem::recursive_directory_iterator(runtime.path(), error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        if (!it->is_regular_file(error))
            continue;
        std::ifstream file(it->path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (text.find(className) != std::string::npos)
            return true;
    }
    return false;
}

bool DrivenProgram::CatchesTerminate() const
{
    // The forked child keeps the test's handlers until it runs the program.
    std::ifstream comm("/proc/" + std::to_string(child_) + "/comm");
    std::string name;
    // The engine's starter `vls` runs the program `vls.bin`: its name begins
    // with the started file's name.
    const std::string started = std::filesystem::path(program_).filename().string().substr(0, 15);
    if (child_ <= 0 || !std::getline(comm, name) || name.rfind(started, 0) != 0)
        return false;
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

FifoDriver::FifoDriver(const test::TempDir& folder)
    : input_((folder / "input.fifo").string()), ack_((folder / "ack.fifo").string())
{
    // Only creates the FIFOs; Connect opens their ends.
    mkfifo(input_.c_str(), 0600);
    mkfifo(ack_.c_str(), 0600);
}

FifoDriver::~FifoDriver()
{
    CloseInput();
    if (ackFd_ >= 0)
        close(ackFd_);
}

bool FifoDriver::Connect(std::chrono::seconds limit)
{
    // Opening the read end without blocking lets the program open its write
    // end at any time; the input's write end opens once the program reads.
    ackFd_ = open(ack_.c_str(), O_RDONLY | O_NONBLOCK);
    const auto deadline = Clock::now() + test::Patience(limit);
    // A non-blocking open for writing fails with ENXIO until a reader holds the FIFO open, so it
    // is retried up to the deadline; any other error stops the loop at once.
    while ((inputFd_ = open(input_.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO && Clock::now() < deadline)
        std::this_thread::sleep_for(kPollPause);
    if (inputFd_ < 0 || ackFd_ < 0)
        return false;
    // Clearing O_NONBLOCK makes writes wait on a full pipe. Ignoring SIGPIPE turns a write after
    // the program has closed its end into an error instead of ending the test process.
    fcntl(inputFd_, F_SETFL, 0);
    signal(SIGPIPE, SIG_IGN);
    return true;
}

void FifoDriver::Send(const std::string& lines)
{
    std::size_t done = 0;
    // Partial writes continue from where they stopped; the first failure drops the rest.
    while (inputFd_ >= 0 && done < lines.size()) {
        const ssize_t n = write(inputFd_, lines.data() + done, lines.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::string FifoDriver::NextAck(std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + test::Patience(limit);
    for (;;) {
        // pending_ keeps bytes past the first newline: "a\nb" returns "a" and keeps "b" for the
        // next call.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        char buffer[256];
        // The non-blocking read returns -1 while the FIFO is empty and 0 when no writer is open;
        // both cases wait and retry.
        const ssize_t n = read(ackFd_, buffer, sizeof buffer);
        if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (Clock::now() > deadline)
            return {};
        std::this_thread::sleep_for(kPollPause);
    }
}

bool FifoDriver::AckArrives(std::chrono::milliseconds wait)
{
    std::this_thread::sleep_for(wait);
    char buffer[256];
    const ssize_t n = read(ackFd_, buffer, sizeof buffer);
    if (n > 0)
        pending_.append(buffer, static_cast<std::size_t>(n));
    // Also true when bytes from an earlier read are still pending.
    return !pending_.empty();
}

void FifoDriver::CloseInput()
{
    if (inputFd_ >= 0)
        close(inputFd_);
    // Closing the write end gives the program end-of-file on its input.
    inputFd_ = -1;
}

std::vector<std::string> RunSideBySide(size_t count, size_t width,
    const std::function<std::string(size_t i, const std::function<void(DrivenProgram&, const std::string&)>& start)>&
        one)
{
    std::vector<std::string> failures(count);
    std::mutex startLock;
    const auto start = [&startLock](DrivenProgram& program, const std::string& script) {
        const std::lock_guard guard(startLock);
        program.Start(script, "");
    };
    // Batches of width: a count of 5 with a width of 2 runs {0,1}, then {2,3}, then {4}. Each
    // batch finishes before the next one starts, and get rethrows any exception from a run.
    for (size_t first = 0; first < count; first += width) {
        std::vector<std::future<void>> running;
        for (size_t i = first; i < std::min(count, first + width); ++i)
            running.push_back(std::async(std::launch::async, [&, i] { failures[i] = one(i, start); }));
        for (std::future<void>& each : running)
            each.get();
    }
    return failures;
}

}  // namespace vls::e2e
