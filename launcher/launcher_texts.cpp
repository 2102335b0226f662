#include "launcher/launcher_texts.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/vcl/streams.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/paths.h"

namespace launcher {

const std::vector<std::u16string>& DefaultLauncherTexts()
{
    static const std::vector<std::u16string> lines = {
        u"Start Veilstrand",
        u"Install Veilstrand",
        u"Install Datafiles (improves performance)",
        u"Remove Datafiles",
        u"Hardware Settings",
        u"Check for Updates",
        u"Internetforum",
        u"",
        u"No drive holds the Veilstrand data files.",
        u"Please insert the Veilstrand disc and try again.",
        u"The install drive has too little free space.",
        u"Installing the data files needs 3 GB.",
        u"Copying data files",
        u"Removing data files",
        u"A data file could not be copied.",
        u"",
        u"Hardware Settings",
        u"Anti-Aliasing",
        u"Off",
        u"2 Samples",
        u"4 Samples",
        u"Speaker",
        u"Stereo",
        u"Mono",
        u"Quad",
        u"Headphones",
        u"Surround",
        u"Digital 5.1",
        u"",
        u"",
        u"",
        u"Sound Buffer Size (Keep as low as possible)",
        u"Disable Hardware Sound Mixing",
        u"/updates/",
        u"/forum/",
        u"InstallPath",
        u"setup.exe",
        u"http://www.quarrybend.example/veilstrand/",
        u"",
    };
    return lines;
}

LauncherTexts::LauncherTexts() = default;
LauncherTexts::~LauncherTexts() = default;

bool LineUsed(int index)
{
    // For example, 29 gives false and 31 gives true; negative indexes and indexes from 39 up are
    // never used.
    return index >= 0 && index < kLauncherLineCount && index != 7 && index != 15 && (index < 28 || index > 30);
}

namespace {

// LF, VT, FF, CR and the Unicode line and paragraph separators.
bool IsLineEnd(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x2028 || c == 0x2029; }

// Text never holds control characters other than the tab; a line that does
// is a piece of something else (a binary file, a DOS end-of-file mark).
bool NotText(const WideString& line)
{
    return std::any_of(line.begin(), line.end(), [](char16_t c) { return c < u' ' && c != u'\t'; });
}

// Whether a NUL ends the text inside its last line: the list stops reading
// at the NUL, and that line is only a piece of what the file holds.
bool NulCutsLastLine(const std::vector<std::uint8_t>& bytes)
{
    const std::size_t size = bytes.size();
    const bool little = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool big = size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    // Without a byte-order mark the bytes are read one at a time: "abc\0" is cut, while "abc\n\0"
    // and a NUL as the first byte are not.
    if (!little && !big) {
        const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
        return nul != bytes.end() && nul != bytes.begin() && !IsLineEnd(*(nul - 1));
    }
    // With a mark, 16-bit units are read from offset 2 in the marked byte order; starting as a
    // line end means a NUL right after the mark cuts nothing, and a trailing odd byte is ignored.
    char16_t before = u'\n';
    for (std::size_t i = 2; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1]);
        if (unit == 0)
            return !IsLineEnd(before);
        before = unit;
    }
    return false;
}

}  // namespace

TableRead LauncherTexts::Load(const std::string& fileName)
{
    // Cleared first, so LinesRead and LinesNotText describe this call even when it fails.
    linesRead_ = 0;
    linesNotText_.clear();
    const std::optional<std::string> path = vls::win32::MapPath(fileName);
    if (!path || !vls::win32::NameTaken(*path))
        return TableRead::kMissing;
    const auto bytes = vls::win32::ReadRegularFile(*path, kMaxTableBytes);
    if (!bytes)
        return errno == EFBIG ? TableRead::kTooLong : TableRead::kUnopened;
    Table table{std::make_unique<TWideStringList>(), {}};
    vcl::TMemoryStream file;
    file.Write(bytes->data(), static_cast<std::int32_t>(bytes->size()));
    file.SetPosition(0);
    table.lines->LoadFromStream(&file);
    const int count = table.lines->Count();
    linesRead_ = count;
    // An empty table is not pushed, so it hides nothing of the earlier ones.
    if (count == 0)
        return TableRead::kEmpty;
    table.notText.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        table.notText[static_cast<std::size_t>(i)] = NotText(table.lines->Strings(i));
    // A last line cut by a NUL is marked, so Line takes that index from an earlier table or the
    // defaults.
    if (NulCutsLastLine(*bytes))
        table.notText.back() = true;
    for (int i = 0; i < count; ++i)
        if (table.notText[static_cast<std::size_t>(i)] && LineUsed(i))
            linesNotText_.push_back(i);
    tables_.push_back(std::move(table));
    return count < kLauncherLineCount ? TableRead::kShort : TableRead::kRead;
}

WideString LauncherTexts::Line(int index) const
{
    for (auto it = tables_.rbegin(); it != tables_.rend(); ++it)
        if (index >= 0 && index < it->lines->Count() && !it->notText[static_cast<std::size_t>(index)])
            return it->lines->Strings(index);
    const auto& defaults = DefaultLauncherTexts();
    // An index outside the defaults gives an empty string.
    return index >= 0 && index < static_cast<int>(defaults.size()) ? defaults[static_cast<size_t>(index)]
                                                                   : WideString();
}

bool LauncherTexts::Flag(int position) const
{
    const WideString flags = Line(kLineFlags);
    // Only a lowercase 'x' sets a flag; a position beyond the line's end is off.
    return position >= 0 && position < static_cast<int>(flags.size()) && flags[static_cast<size_t>(position)] == u'x';
}

}  // namespace launcher
