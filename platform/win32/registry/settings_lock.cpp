#include "platform/win32/registry/settings_lock.h"

#include "platform/win32/kernel/close_request.h"
#include "platform/win32/kernel/last_words.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/registry/settings_folder.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vls::win32 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStep = std::chrono::milliseconds(20);
constexpr auto kSaidAfter = std::chrono::milliseconds(500);
constexpr auto kLimit = std::chrono::seconds(3);

// The folders whose lock was given up, with the reason said for each.
struct GivenUp {
    std::mutex lock;
    std::map<std::string, std::string> reasons;
};

GivenUp& GivenUpFolders()
{
    static GivenUp* folders = new GivenUp;  // outlives exit handlers
    return *folders;
}

// The process that holds an flock on the file open as `fd`, from the
// kernel's table of locks; 0 when it cannot be found.
long LockHolder(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return 0;
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->".
        std::istringstream words(line);
        std::string number, kind, mode, access, file;
        long pid = 0;
        if (words >> number >> kind && kind != "->" && kind == "FLOCK" && words >> mode >> access >> pid >> file &&
            file == wanted && pid != getpid())
            return pid;
    }
    return 0;
}

std::string Holder(int fd)
{
    const long pid = LockHolder(fd);
    return pid > 0 ? "another process (process " + std::to_string(pid) + ")" : "another process";
}

void GiveUp(const std::string& folder, const std::string& reason)
{
    {
        GivenUp& given = GivenUpFolders();
        const std::lock_guard guard(given.lock);
        if (!given.reasons.emplace(folder, reason).second)
            return;
    }
    SayToUser((DescribeSettingsFolderProblem(CheckSettingsFolder()) + "\n").c_str());
}

// Takes the flock in steps; false when it is given up.
bool Take(int fd, bool exclusive, const std::filesystem::path& folder, const std::filesystem::path& file)
{
    const int mode = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto start = Clock::now();
    bool said = false;
    for (;;) {
        // A step that looks at the close request is a turn of the loop.
        NoteLoopTurn();
        if (flock(fd, mode) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true;  // a file system without locks: written as before, unlocked
        const auto waited = Clock::now() - start;
        if (CloseRequested() || waited >= kLimit) {
            const std::string who = Holder(fd);
            GiveUp(folder.string(),
                   "its settings lock " + file.string() + " is held by " + who +
                       (CloseRequested() ? " as the program closes" : " for 3 seconds"));
            return false;
        }
        if (!said && waited >= kSaidAfter) {
            said = true;
            const std::string line = "waiting for the settings lock " + file.string() + ", which " + Holder(fd) +
                                     " holds (the settings are read-only for this run after 3 seconds).\n";
            SayOnStandardError(line.c_str());
        }
        std::this_thread::sleep_for(kStep);
    }
}

}  // namespace

SettingsLock::SettingsLock(bool exclusive)
{
    const std::filesystem::path folder = ConfigFolder();
    if (!SettingsLockProblem().empty())
        return;
    if (exclusive) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    const std::filesystem::path file = folder / "user.reg.lock";
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd_ >= 0 && !Take(fd_, exclusive, folder, file)) {
        close(fd_);
        fd_ = -1;
    }
}

SettingsLock::~SettingsLock()
{
    if (fd_ >= 0)
        close(fd_);  // releases the lock
}

std::string SettingsLockProblem()
{
    GivenUp& given = GivenUpFolders();
    const std::lock_guard guard(given.lock);
    const auto found = given.reasons.find(ConfigFolder().string());
    return found == given.reasons.end() ? "" : found->second;
}

}  // namespace vls::win32
