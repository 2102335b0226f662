/*
 * Explains in user words why a host path cannot be opened. FileProblem first looks at the entry at
 * the path itself: a dangling or looping link, something other than a file, denied access, or a
 * read-only file system. When no entry is there, it asks FolderProblem, which walks up the folders
 * toward the root. An empty string means nothing in the way was found.
 */
#include "platform/win32/kernel/file_problem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

namespace vls::win32 {

namespace {

std::string LinkTarget(const std::string& path)
{
    char target[PATH_MAX];
    // The string is built from the returned length, so no terminator is needed. A failed or empty
    // readlink shows as "?".
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("?");
}

// The problem of the folder a missing name was looked for in: the nearest
// folder above it that is there, or the part in the way that is no folder.
std::string FolderProblem(const std::filesystem::path& file)
{
    std::filesystem::path folder = file.parent_path();
    std::string missing;
    // Walks upward and keeps the highest missing folder seen so far. Example: for /a/b/c/f, with
    // /a present and /a/b absent, it records /a/b/c, then /a/b, then finds /a. The answer is "its
    // folder /a/b does not exist".
    while (!folder.empty()) {
        struct stat info {};
        if (stat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return "its folder " + folder.string() + " is " + KindOfName(info.st_mode) + ", not a folder";
            return missing.empty() ? "" : "its folder " + missing + " does not exist";
        }
        struct stat link {};
        // The folder's name does not resolve, yet an entry stands there: it is a link whose target
        // is missing.
        if (lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return "its folder " + folder.string() + " is a link to " + LinkTarget(folder.string()) +
                   ", which does not exist";
        missing = folder.string();
        // The root is its own parent, so this ends the walk when even the root could not be
        // stat'ed.
        if (folder == folder.parent_path())
            break;
        folder = folder.parent_path();
    }
    return missing.empty() ? "" : "its folder " + missing + " does not exist";
}

}  // namespace

const char* KindOfName(mode_t mode)
{
    return S_ISREG(mode) ? "a file" : S_ISDIR(mode) ? "a folder" : S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket"
        : S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : "not a regular file";
}

std::string FileProblem(const std::string& path, int access)
{
    // Made absolute and normalized first, so that parent_path climbs all the way to the root
    // instead of stopping at an empty relative prefix.
    const std::filesystem::path file = std::filesystem::absolute(path).lexically_normal();
    struct stat link {};
    if (lstat(file.c_str(), &link) == 0) {
        struct stat info {};
        const bool isLink = S_ISLNK(link.st_mode);
        // lstat found the entry but following it failed, so the failure lies beyond a link.
        if (stat(file.c_str(), &info) != 0) {
            if (errno == ELOOP)
                return "it is a link that leads round in a loop";
            return "it is a link to " + LinkTarget(file.string()) + ", which does not exist";
        }
        if (!S_ISREG(info.st_mode)) {
            const std::string kind = KindOfName(info.st_mode);
            if (isLink)
                return "it is a link to " + LinkTarget(file.string()) + ", which is " + kind + ", not a file";
            // KindOfName's fallback text is already a whole phrase, so it is not wrapped in "it is
            // ..., not a file".
            return kind == "not a regular file" ? "it is not a regular file" : "it is " + kind + ", not a file";
        }
        // access() checks against the real user ID. Only a denial gets a message here, worded by
        // the mode asked for; other failures fall through.
        if (::access(file.c_str(), access) != 0 && (errno == EACCES || errno == EPERM))
            return access == W_OK ? "writing it is not allowed" : "reading it is not allowed";
        if (access == W_OK && ::access(file.c_str(), W_OK) != 0 && errno == EROFS)
            return "it lies on a file system that cannot be written";
        return "";
    }
    // A lookup failure other than a missing entry or a non-folder component tells nothing about
    // what is in the way, so no problem is named.
    if (errno != ENOENT && errno != ENOTDIR)
        return "";
    if (std::string folder = FolderProblem(file); !folder.empty())
        return folder;
    if (access != W_OK)
        return "it does not exist";
    // A new file: its folder must let it be made.
    const std::filesystem::path folder = file.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        if (errno == EROFS)
            return "its folder " + folder.string() + " lies on a file system that cannot be written";
        if (errno == EACCES || errno == EPERM)
            return "making files in its folder " + folder.string() + " is not allowed";
    }
    return "";
}

}  // namespace vls::win32
