#pragma once

// Copying the sixteen data archives from the disc into the install folder,
// and removing them again. The form shows the work through
// DatafileProgress, so the logic runs without a form.

#include <chrono>
#include <cstdint>
#include <functional>

#include "launcher/launcher_texts.h"
#include "platform/win32/wintypes.h"

namespace launcher {

constexpr int kDatafileCount = 16;
constexpr std::int64_t kSpaceNeeded = 3LL * 1073741824LL;

// "resource.001" ... "resource.016" for 0 ... 15.
AnsiString DatafileName(int index);
// All sixteen present in the folder (which ends with a backslash).
bool DatafilesPresent(const AnsiString& installDir);
// Free bytes for this user on the file system that holds the folder, -1
// when it cannot be measured.
std::int64_t FreeSpaceOfFolder(const AnsiString& folder);

class DatafileProgress {
public:
    virtual void ShowPanel(const WideString& caption) = 0;
    virtual void HidePanel() = 0;
    // The file in hand, as the user reads it; the form repaints before the
    // work goes on.
    virtual void ShowFile(const WideString& name) = 0;
    virtual void Step() = 0;
    virtual void ShowMessage(const WideString& text) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    // The form's buttons are off while files are copied or removed.
    virtual void SetWorking(bool working) = 0;
    // Lets the form answer what waits for it (a repaint, a close request);
    // false once the program is asked to close, so the work stops there.
    virtual bool KeepWorking() = 0;

protected:
    ~DatafileProgress() = default;
};

class DatafileInstaller {
public:
    DatafileInstaller(const LauncherTexts& texts, DatafileProgress& progress, const AnsiString& installDir);

    // Free bytes on drive 1 = A:, 3 = C:, -1 when unknown; tests replace it.
    std::function<std::int64_t(int)> DiskFree;
    // Free bytes on the file system that holds a folder given without a
    // drive letter, -1 when unknown; tests replace it.
    std::function<std::int64_t(const AnsiString&)> FolderFree;

    // The drive letter whose root holds "resource.016", searched C to Z;
    // 0 when none.
    char FindDisc() const;
    bool EnoughSpace() const;
    // Both return whether all sixteen are installed afterwards.
    bool Install();
    bool Remove();

    // Copies to a temporary name beside the target and renames it when
    // complete, so a failed or stopped copy leaves no half archive. The copy
    // goes in pieces, between which the form is let answer: a close request
    // stops it within a fraction of a second, however large the archive.
    bool CopyDatafile(const AnsiString& source);
    // Whether a close request stopped the last Install.
    bool Stopped() const { return stopped_; }
    void DeleteDatafile(const AnsiString& name);

private:
    WideString TwoLines(int first) const;
    // The copy's progress routine: lets the form answer now and then.
    static DWORD CALLBACK CopyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
        HANDLE, HANDLE, LPVOID installer);
    // Says on standard error which archives are in place after a stop.
    void SayWhatIsLeft() const;

    const LauncherTexts& texts_;
    DatafileProgress& progress_;
    AnsiString installDir_;
    bool stopped_ = false;
    std::chrono::steady_clock::time_point lastLook_{};
};

}  // namespace launcher
