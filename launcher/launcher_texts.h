#pragma once

// The launcher's text table "launcher.str": one caption, message, address
// or setting per line, read by line number, so that the launcher can be
// translated without rebuilding it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/wide_string_list.h"

namespace launcher {

// Line numbers of the table.
enum LauncherLine {
    kLineStartEngine = 0,
    kLineStartSetup = 1,
    kLineInstallDatafiles = 2,
    kLineRemoveDatafiles = 3,
    kLineOptions = 4,
    kLineUpdate = 5,
    kLineForum = 6,
    kLineNoDisc1 = 8,
    kLineNoDisc2 = 9,
    kLineNoSpace1 = 10,
    kLineNoSpace2 = 11,
    kLineCopyPanel = 12,
    kLineRemovePanel = 13,
    kLineCopyFailed = 14,
    kLineSettingsPanel = 16,
    kLineAntialiasing = 17,
    kLineAntialiasingItems = 18,  // three items
    kLineSpeaker = 21,
    kLineSpeakerItems = 22,  // six items
    kLineBufferSize = 31,
    kLineNoHardware = 32,
    kLineUpdatePage = 33,
    kLineForumPage = 34,
    kLineInstallValue = 35,
    kLineSetupProgram = 36,
    kLineShapePage = 37,
    kLineFlags = 38,
    kLauncherLineCount = 39
};

// The table the launcher ships with; what a missing line falls back to.
const std::vector<std::u16string>& DefaultLauncherTexts();

// Whether the launcher reads the line at all (lines 7, 15 and 28 to 30 it
// never does).
bool LineUsed(int index);

// The most a text table may hold: a translated table of 39 lines is a few
// kilobytes, and a larger file is something else under its name.
constexpr std::uint64_t kMaxTableBytes = 1 << 20;

// What reading one table file gave.
enum class TableRead {
    kMissing,  // no name at all there
    kRead,
    // Read, but fewer lines than the launcher reads: the lines it lacks come
    // from the earlier tables and the defaults.
    kShort,
    // Not opened (a FIFO, a folder, a device, no right to read it): the
    // earlier tables and the defaults stand in for it.
    kUnopened,
    // Longer than kMaxTableBytes: not read, as one not opened.
    kTooLong,
    // Opened, but it holds no line.
    kEmpty,
};

class LauncherTexts {
public:
    LauncherTexts();
    ~LauncherTexts();

    // Reads a table over the ones read before. A later table wins line by
    // line: lines it lacks (a short file), and a line of it that is not text
    // (one holding a control character other than the tab, or cut by a NUL),
    // come from the earlier ones and, last, from the defaults.
    TableRead Load(const std::string& fileName);
    // How many lines the last table loaded held.
    int LinesRead() const { return linesRead_; }
    // The lines of the last table loaded that the launcher reads but that
    // are not text, in order.
    const std::vector<int>& LinesNotText() const { return linesNotText_; }

    WideString Line(int index) const;
    // Line 38, one character per flag: 'x' sets it.
    bool Flag(int position) const;
    bool ShowInstallButton() const { return Flag(0); }
    bool Cyrillic() const { return Flag(2); }

private:
    struct Table {
        std::unique_ptr<TWideStringList> lines;
        std::vector<bool> notText;
    };
    std::vector<Table> tables_;
    int linesRead_ = 0;
    std::vector<int> linesNotText_;
};

}  // namespace launcher
