/*
 * Installs and removes the sixteen data archives. Install finds the drive that holds the last
 * archive, checks free space where the install folder lies, then copies the archives one by one
 * through CopyDatafile. Remove deletes each archive through DeleteDatafile. Every step reports to
 * the DatafileProgress, and the copy's progress routine polls it, so a close request cancels the
 * running copy and sets stopped_. Both end by checking which archives are actually in the folder.
 */
#include "launcher/launcher_install.h"
#include "launcher/launcher_shown_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/vcl/sysobjs.h"
#include "platform/win32/kernel/files.h"

namespace launcher {

namespace {

// Drive letters FindDisc tries, in this order; A and B are never probed.
constexpr const char* kDiscDrives = "CDEFGHIJKLMNOPQRSTUVWXYZ";
// How often a copy lets the form answer: a close request is taken within
// this, and the panel keeps painting.
constexpr auto kLookEvery = std::chrono::milliseconds(50);
const WideString kPanelIndent = u"   ";

}  // namespace

// Numbered from one with three digits: index 0 gives "resource.001", index 15 gives
// "resource.016".
AnsiString DatafileName(int index) { return vcl::Format("resource.%.3d", index + 1); }

// Stops at the first missing archive; installDir must end with a separator, since each name is
// appended directly.
bool DatafilesPresent(const AnsiString& installDir)
{
    for (int i = 0; i < kDatafileCount; ++i)
        if (!vcl::FileExists(installDir + DatafileName(i)))
            return false;
    return true;
}

// DiskFree and FolderFree start as the real measurements; tests may swap them before calling
// EnoughSpace.
DatafileInstaller::DatafileInstaller(const LauncherTexts& texts, DatafileProgress& progress,
                                     const AnsiString& installDir)
    : DiskFree(vcl::DiskFree), FolderFree(FreeSpaceOfFolder), texts_(texts), progress_(progress), installDir_(installDir)
{
}

WideString DatafileInstaller::TwoLines(int first) const
{
    return texts_.Line(first) + u"\r\n" + texts_.Line(first + 1);
}

char DatafileInstaller::FindDisc() const
{
    // Only the last archive marks the disc; the probe starts as "C:\resource.016", and only its
    // first character is overwritten for each try, so the first drive from C to Z holding that
    // file wins.
    AnsiString probe = "C:\\" + DatafileName(kDatafileCount - 1);
    for (const char* letter = kDiscDrives; *letter; ++letter) {
        probe[0] = *letter;
        if (vcl::FileExists(probe))
            return *letter;
    }
    return 0;
}

bool DatafileInstaller::EnoughSpace() const
{
    // No folder names no drive: too little.
    if (installDir_.empty())
        return false;
    // Upper-casing lets "d:\..." count too; the drive number is the letter's code minus 64, so
    // "D:\Games\" gives 'D' = 68, drive 4. A measurement of -1 is below kSpaceNeeded and counts as
    // too little.
    const char letter = vcl::UpperCase(installDir_)[0];
    if (installDir_.size() >= 2 && installDir_[1] == ':' && letter >= 'A' && letter <= 'Z')
        return DiskFree(letter - 64) >= kSpaceNeeded;
    // A folder without a drive letter (a Linux path) lies on whatever file
    // system holds it; "first letter minus 64" would name no drive at all.
    return FolderFree(installDir_) >= kSpaceNeeded;
}

std::int64_t FreeSpaceOfFolder(const AnsiString& folder)
{
    // Asks for the bytes available to the calling user; a failed call gives -1, and a count above
    // INT64_MAX is clamped so the signed result never wraps.
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr))
        return -1;
    return available.QuadPart > static_cast<ULONGLONG>(INT64_MAX) ? INT64_MAX
                                                                    : static_cast<std::int64_t>(available.QuadPart);
}

// CopyFileExA calls this repeatedly during a copy, with the installer as its last argument; calls
// within kLookEvery of the last look return at once, so KeepWorking does not run on every chunk.
DWORD CALLBACK DatafileInstaller::CopyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD,
    DWORD, HANDLE, HANDLE, LPVOID installer)
{
    auto& self = *static_cast<DatafileInstaller*>(installer);
    const auto now = std::chrono::steady_clock::now();
    if (now - self.lastLook_ < kLookEvery)
        return PROGRESS_CONTINUE;
    self.lastLook_ = now;
    if (self.progress_.KeepWorking())
        return PROGRESS_CONTINUE;
    // Cancelling makes CopyFileExA fail; stopped_ tells CopyDatafile that the failure came from
    // the close request, not from the copy.
    self.stopped_ = true;
    return PROGRESS_CANCEL;
}

bool DatafileInstaller::CopyDatafile(const AnsiString& source)
{
    progress_.ShowFile(ShownPath(source));
    // A close request already pending skips the copy, with no step taken.
    if (!progress_.KeepWorking()) {
        stopped_ = true;
        return false;
    }
    // The copy looks once as it starts, then every kLookEvery.
    lastLook_ = {};
    const AnsiString target = installDir_ + vcl::ExtractFileName(source);
    // With no flags, CopyFileExA replaces an archive already in the folder.
    const bool copied = CopyFileExA(source.c_str(), target.c_str(), &CopyProgress, this, nullptr, 0);
    // A stop returns false with no message and no step, so Install's loop ends and Install reports
    // what is left.
    if (stopped_)
        return false;
    // A failed copy shows kLineCopyFailed and, by returning false, ends Install's loop; success
    // and failure both advance the progress by one step.
    if (!copied)
        progress_.ShowMessage(texts_.Line(kLineCopyFailed));
    progress_.Step();
    return copied;
}

// The result of DeleteFileA is not checked; Remove judges by what is left in the folder.
void DatafileInstaller::DeleteDatafile(const AnsiString& name)
{
    progress_.ShowFile(vcl::AnsiToWide(name));
    DeleteFileA((installDir_ + name).c_str());
    progress_.Step();
}

bool DatafileInstaller::Install()
{
    // The busy cursor covers the drive search, and the catch restores it before any exception from
    // FindDisc leaves Install.
    progress_.SetBusyCursor(true);
    char disc = 0;
    try {
        disc = FindDisc();
    } catch (...) {
        progress_.SetBusyCursor(false);
        throw;
    }
    progress_.SetBusyCursor(false);
    // Without a disc or enough space nothing is copied, yet the result still says whether a full
    // set is already installed.
    if (!disc) {
        progress_.ShowMessage(TwoLines(kLineNoDisc1));
        return DatafilesPresent(installDir_);
    }
    if (!EnoughSpace()) {
        progress_.ShowMessage(TwoLines(kLineNoSpace1));
        return DatafilesPresent(installDir_);
    }
    progress_.SetWorking(true);
    progress_.ShowPanel(kPanelIndent + texts_.Line(kLineCopyPanel));
    const AnsiString root = AnsiString(1, disc) + ":\\";
    // Reset before the loop so that Stopped reports only this run.
    stopped_ = false;
    // The first archive that fails or is stopped ends the loop; later archives are not tried.
    for (int i = 0; i < kDatafileCount; ++i)
        if (!CopyDatafile(root + DatafileName(i)))
            break;
    if (stopped_)
        SayWhatIsLeft();
    progress_.HidePanel();
    progress_.SetWorking(false);
    return DatafilesPresent(installDir_);
}

void DatafileInstaller::SayWhatIsLeft() const
{
    // "resource.001 to resource.004, resource.009": runs of names by number.
    const auto runs = [](const std::vector<int>& numbers) {
        std::string text;
        for (size_t i = 0; i < numbers.size();) {
            size_t last = i;
            while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
                ++last;
            text += (text.empty() ? "" : ", ") + DatafileName(numbers[i]);
            if (last > i)
                text += (last == i + 1 ? ", " : " to ") + DatafileName(numbers[last]);
            i = last + 1;
        }
        return text;
    };
    std::vector<int> there, missing;
    for (int i = 0; i < kDatafileCount; ++i)
        (vcl::FileExists(installDir_ + DatafileName(i)) ? there : missing).push_back(i);
    const std::string folder = vcl::WideToUtf8(ShownPath(installDir_));
    std::string text = "the data-file install was stopped by the close request: ";
    if (there.empty())
        text += "none of the archives is in " + folder;
    else
        text += runs(there) + (there.size() == 1 ? " is" : " are") + " in place in " + folder;
    if (!missing.empty())
        text += "; " + runs(missing) + (missing.size() == 1 ? " is" : " are") + " not";
    std::fprintf(stderr, "%s: %s.\n", program_invocation_short_name, text.c_str());
}

bool DatafileInstaller::Remove()
{
    // All sixteen deletions are tried, whether or not earlier ones succeeded.
    progress_.SetWorking(true);
    progress_.ShowPanel(kPanelIndent + texts_.Line(kLineRemovePanel));
    for (int i = 0; i < kDatafileCount; ++i)
        DeleteDatafile(DatafileName(i));
    progress_.HidePanel();
    progress_.SetWorking(false);
    // What is really left decides: a file that could not be deleted keeps
    // the set installed only if all sixteen are still there.
    return DatafilesPresent(installDir_);
}

}  // namespace launcher
