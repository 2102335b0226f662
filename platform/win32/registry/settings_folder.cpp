/*
 * Works out why the settings folder named by ConfigFolder cannot serve, and words it for the user.
 * CheckSettingsFolder runs its checks in a fixed order: existence, the target of a link, folder
 * type, readability of user.reg, writability, and last the lock that SettingsLock gave up. It
 * stops at the first problem and sets settingsRead when the settings still load.
 * DescribeSettingsFolderProblem turns that result into a sentence, which both WhyNoChangeIsKept
 * and SaySettingsFolderProblemOnce build on.
 */
#include "platform/win32/registry/settings_folder.h"

#include "platform/win32/kernel/file_problem.h"
#include "platform/win32/kernel/last_words.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/registry/settings_lock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace vls::win32 {
namespace {

std::string Because(int error) { return std::string(" (") + std::strerror(error) + ")"; }

// A folder that is not there is made at the first change, in the nearest
// folder above it that is.
std::string WhyNotMade(const std::filesystem::path& folder)
{
    std::filesystem::path above = folder;
    struct stat info {};
    do {
        // Climbs one parent per turn until stat succeeds or "." or a root is reached; for "a/b/c"
        // with only "a" present, "a/b" fails and "a" stops the loop.
        above = above.has_relative_path() && !above.parent_path().empty() ? above.parent_path() : ".";
    } while (stat(above.c_str(), &info) != 0 && above != "." && above.has_relative_path());
    if (!S_ISDIR(info.st_mode))
        return "it does not exist, and " + above.string() + " above it is " + std::string(KindOfName(info.st_mode));
    // Making an entry needs both write and search permission on the folder above.
    if (access(above.c_str(), W_OK | X_OK) != 0)
        return "it does not exist and cannot be made in " + above.string() + Because(errno);
    return "";
}

}  // namespace

SettingsFolderProblem CheckSettingsFolder()
{
    const std::filesystem::path folder = ConfigFolder();
    SettingsFolderProblem problem;
    // lstat comes first so a link to nothing can be told from a missing folder; stat alone gives
    // ENOENT for both.
    struct stat link {};
    if (lstat(folder.c_str(), &link) != 0) {
        // ENOTDIR counts as missing, since some part of the path is a file, and WhyNotMade then
        // reports that file's kind.
        problem.reason = errno == ENOENT || errno == ENOTDIR ? WhyNotMade(folder) : "it cannot be looked at" + Because(errno);
        return problem;
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        const int error = errno;
        std::error_code ignored;
        if (S_ISLNK(link.st_mode) && error == ENOENT)
            problem.reason = "it is a link to " + std::filesystem::read_symlink(folder, ignored).string() + ", which does not exist";
        else
            problem.reason = "it cannot be looked at" + Because(error);
        return problem;
    }
    if (!S_ISDIR(info.st_mode)) {
        problem.reason = "it is " + std::string(KindOfName(info.st_mode)) + ", not a folder";
        return problem;
    }
    // Looked at, not opened: the registry reads it once, and reports what
    // else stands in its place.
    const std::filesystem::path file = folder / "user.reg";
    // A missing user.reg is allowed and means the defaults; only other errors count.
    if (access(file.c_str(), R_OK) != 0 && errno != ENOENT) {
        problem.reason = "its settings file user.reg cannot be read" + Because(errno);
        return problem;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        problem.reason = "it cannot be written to" + Because(errno);
        // user.reg passed the read check, so the settings still load.
        problem.settingsRead = true;
        return problem;
    }
    // On disk the folder serves, so the only problem left is a lock given up for it, and reads
    // then go on without the lock.
    problem.reason = SettingsLockProblem();
    problem.settingsRead = !problem.reason.empty();
    return problem;
}

std::string DescribeSettingsFolderProblem(const SettingsFolderProblem& problem)
{
    if (problem.reason.empty())
        return "";
    return "the settings folder " + ConfigFolder().string() + " cannot be used: " + problem.reason + "; " +
           (problem.settingsRead ? "its settings are read, but no change is kept."
                                 : "the default settings are used, and no change is kept.");
}

std::string WhyNoChangeIsKept()
{
    const std::string problem = DescribeSettingsFolderProblem(CheckSettingsFolder());
    // When the folder shows no problem, the failure is laid on writing user.reg itself.
    return problem.empty() ? "the settings file " + (ConfigFolder() / "user.reg").string() + " could not be written." : problem;
}

void SaySettingsFolderProblemOnce()
{
    static std::mutex lock;
    static std::string checked;
    const std::string folder = ConfigFolder().string();
    {
        const std::lock_guard guard(lock);
        // Only the last path is kept: a new ConfigFolder is checked again, and so is a return to
        // an earlier one.
        if (folder == checked)
            return;
        // The path is claimed before the check runs outside the lock, so two callers for one
        // folder never both speak.
        checked = folder;
    }
    const std::string text = DescribeSettingsFolderProblem(CheckSettingsFolder());
    if (!text.empty())
        SayToUser((text + "\n").c_str());
}

} // namespace vls::win32
