// The last one out removes: see state_folder.h. What runs at the end keeps
// to system calls on a fixed table, since a program that ends from a signal
// handler leaves its folders from there.
#include "platform/win32/kernel/state_folder.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vls::win32 {
namespace {

constexpr const char* kUsersFile = ".users";
constexpr const char* kStateSubfolders[] = {"windows", "mutexes"};
// A process joins one folder, or a few in tests; one beyond the table is
// held like the others but never removed by this process.
constexpr int kMostFolders = 32;
constexpr std::size_t kMostPath = 1024;

struct Joined {
    std::atomic<int> fd{-1};
    pid_t process = 0;
    char folder[kMostPath] = {};
    char parent[kMostPath] = {};
};

Joined g_joined[kMostFolders];
std::atomic<int> g_joinedCount{0};
std::atomic<pid_t> g_leftIn{0};
std::mutex g_joining;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `fd` is the users file that `folder` holds now.
bool StillNamed(int fd, const char* folder)
{
    struct stat held {};
    struct stat named {};
    const std::string path = std::string(folder) + "/" + kUsersFile;
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(held, named);
}

bool Copy(char (&to)[kMostPath], const std::string& from)
{
    if (from.size() >= kMostPath)
        return false;
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

void RemoveAtExit() { LeaveStateFolders(); }

// Removes the files in `name` below `folder`, then the folder itself. The
// state folders hold plain files only; a pass repeats while it removes
// something, as removing while reading may skip entries.
void RemoveSubfolder(int folder, const char* name)
{
    const int fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    for (bool removed = true; removed;) {
        removed = false;
        lseek(fd, 0, SEEK_SET);
        alignas(dirent64) char buffer[4096];
        for (ssize_t got; (got = getdents64(fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* const entryName = entry->d_name;
                if (std::strcmp(entryName, ".") != 0 && std::strcmp(entryName, "..") != 0 && unlinkat(fd, entryName, 0) == 0)
                    removed = true;
            }
        }
    }
    close(fd);
    unlinkat(folder, name, AT_REMOVEDIR);
}

// Removes the folder when this process is the last one in it. The users
// file goes last: a process that opened it meanwhile finds it gone once
// the lock is its, and one that made a new one keeps the folder standing.
void Leave(Joined& joined)
{
    const int fd = joined.fd.exchange(-1);
    if (fd < 0)
        return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const int folder = open(joined.folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat held {};
        struct stat named {};
        if (folder >= 0 && fstat(fd, &held) == 0 && fstatat(folder, kUsersFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named)) {
            for (const char* const name : kStateSubfolders)
                RemoveSubfolder(folder, name);
            unlinkat(folder, kUsersFile, 0);
            rmdir(joined.folder);
            if (joined.parent[0])
                rmdir(joined.parent);
        }
        if (folder >= 0)
            close(folder);
    }
    close(fd);
}

} // namespace

bool JoinStateFolder(const std::filesystem::path& folder, const std::filesystem::path& parent)
{
    const std::lock_guard guard(g_joining);
    const pid_t self = getpid();
    const int count = g_joinedCount.load();
    for (int i = 0; i < count; ++i) {
        Joined& joined = g_joined[i];
        const int held = joined.fd.load();
        if (held < 0 || joined.process != self || folder != joined.folder)
            continue;
        if (StillNamed(held, joined.folder))
            return true;
        // Removed under us (by hand): join the folder made in its place.
        if (joined.fd.exchange(-1) == held)
            close(held);
    }
    const std::filesystem::path users = folder / kUsersFile;
    const int fd = open(users.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Waits while the last one out removes the folder: that takes moments.
    while (flock(fd, LOCK_SH) != 0) {
        if (errno != EINTR) {
            close(fd);
            return false;
        }
    }
    if (!StillNamed(fd, folder.c_str())) {
        close(fd);
        return false;
    }
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(RemoveAtExit); });
    if (count < kMostFolders && Copy(g_joined[count].folder, folder.string()) && Copy(g_joined[count].parent, parent.string())) {
        g_joined[count].process = self;
        g_joined[count].fd.store(fd);
        g_joinedCount.store(count + 1);
    }
    return true;
}

void LeaveStateFolders()
{
    const pid_t self = getpid();
    g_leftIn.store(self);
    const int count = g_joinedCount.load();
    for (int i = 0; i < count; ++i) {
        // A forked child shares the parent's locks: they stay the parent's.
        if (g_joined[i].process == self)
            Leave(g_joined[i]);
    }
}

bool StateFoldersLeft() { return g_leftIn.load() == getpid(); }

} // namespace vls::win32
