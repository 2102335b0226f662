/*
 * Tests the launcher's logic without its form: the text table loader and its fallbacks,
 * single-instance detection, path and address helpers with recorded shell launches, the hardware
 * settings kept under the registry key, and the data-file installer. Each test builds its own
 * temporary folders, and the registry tests use a scoped configuration. The installer tests map
 * drive letters onto host folders through links in that configuration's drives folder. They swap
 * the installer's free-space probes for lambdas and check the strings that RecordedProgress
 * collects from each progress callback, in the order the installer makes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launcher/launcher_install.h"
#include "launcher/launcher_instance.h"
#include "launcher/launcher_settings.h"
#include "launcher/launcher_shell.h"
#include "platform/vcl/registry.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/shell/shellapi.h"
#include "platform/user/winuser.h"
#include "tests/launcher/text_table_file.h"
#include "tests/support/temp_dir.h"

using namespace launcher;
using launcher::test::WriteTable;
namespace fs = std::filesystem;

namespace {

// Converts a host path into the Windows form that the launcher functions take.
AnsiString WinPath(const fs::path& p) { return vls::win32::ToWindowsPath(p.string()); }

// Makes drive `letter` lead to `target` by adding a link named like "e:" under the configuration's
// drives folder. std::filesystem throws if that link already exists, so each letter can be linked
// only once per configuration.
void LinkDrive(const vls::test::ScopedConfig& config, char letter, const fs::path& target)
{
    fs::create_directories(config.path() / "drives");
    fs::create_directory_symlink(target, config.path() / "drives" / (std::string(1, letter) + ":"));
}

}  // namespace

// A fresh LauncherTexts answers from its built-in lines, and an index past the table gives an
// empty string. Each Load overwrites only the lines its file holds, so the tables stack.
TEST(LauncherTexts, LaterTablesWinLineByLineAndShortOnesFallBack)
{
    vls::test::TempDir dir;
    LauncherTexts texts;
    EXPECT_EQ(texts.Line(kLineStartEngine), u"Start Veilstrand");
    EXPECT_EQ(texts.Line(99), u"");
    EXPECT_EQ(texts.Load((dir / "missing.str").string()), TableRead::kMissing);

    // A complete table in which every line reads "first", except the flags line, which is "x".
    std::vector<std::u16string> full(kLauncherLineCount, u"first");
    full[kLineFlags] = u'x';
    WriteTable(dir / "first.str", full);
    ASSERT_EQ(texts.Load((dir / "first.str").string()), TableRead::kRead);
    EXPECT_EQ(texts.Line(kLineForum), u"first");
    EXPECT_TRUE(texts.ShowInstallButton());
    EXPECT_FALSE(texts.Cyrillic());

    // A short second table overrides the lines it has.
    WriteTable(dir / "short.str", {u"\u0417\u0430\u043f\u0443\u0441\u043a", u"two"});
    ASSERT_EQ(texts.Load((dir / "short.str").string()), TableRead::kShort);
    EXPECT_EQ(texts.Line(0), u"\u0417\u0430\u043f\u0443\u0441\u043a");
    EXPECT_EQ(texts.Line(kLineForum), u"first");

    // The flags line as written, and the two switches expected from it. The check is
    // case-sensitive: "x-x" sets both switches, but "X-X" sets neither.
    struct FlagCase {
        const char16_t* line;
        bool install, cyrillic;
    };
    // Each case loads into a new LauncherTexts, so no flag carries over from an earlier table.
    for (const FlagCase& c : {FlagCase{u"x", true, false}, FlagCase{u"--x", false, true}, FlagCase{u"", false, false},
                              FlagCase{u"X-X", false, false}, FlagCase{u"x-x", true, true}}) {
        std::vector<std::u16string> lines(kLauncherLineCount);
        lines[kLineFlags] = c.line;
        WriteTable(dir / "flags.str", lines);
        LauncherTexts t;
        t.Load((dir / "flags.str").string());
        EXPECT_EQ(t.ShowInstallButton(), c.install);
        EXPECT_EQ(t.Cyrillic(), c.cyrillic);
    }
}

// The lines of a table are used as read: a line that is not text (a control
// character other than the tab, or a NUL that cuts it) gives its built-in
// text alone, and a line the launcher never reads is never said.
TEST(LauncherTexts, ALineThatIsNotTextFallsBackAloneAndTheOthersAreUsedAsRead)
{
    vls::test::TempDir dir;
    // 39 lines "l0" ... "l38" in 8-bit text, one of them replaced.
    const auto table = [](int line, const std::string& text, const std::string& after = "") {
        std::string bytes;
        for (int i = 0; i < kLauncherLineCount; ++i)
            bytes += (i == line ? text : "l" + std::to_string(i)) + "\r\n";
        return bytes + after;
    };
    std::string utf16WithoutMark;
    for (char c : std::string("Start it\r\nInstall it\r\n")) {
        utf16WithoutMark += c;
        utf16WithoutMark += '\0';
    }
    // The text a line falls back to when the table's own line can't be used.
    const auto builtIn = [](int line) { return DefaultLauncherTexts()[static_cast<size_t>(line)]; };
    struct Case {
        const char* what;
        std::string bytes;
        TableRead read;
        std::vector<int> notText;  // lines that fall back to the built-in text
        std::vector<std::pair<int, std::u16string>> lines;  // lines as given
    };
    // A control character, or a NUL inside a line, sends only that line back to its built-in text
    // and lists it in notText. The flags line falls back to an empty string. A NUL also ends the
    // read as kShort, so every later line keeps its built-in text. A NUL at a line's start ends
    // the read without flagging that line. A bad line the launcher never reads, such as 7, is not
    // listed.
    const Case cases[] = {
        {"a control character in a caption", table(kLineForum, "Foru\x01m"), TableRead::kRead, {kLineForum},
            {{kLineForum, builtIn(kLineForum)}, {kLineUpdate, u"l5"}, {kLineFlags, u"l38"}}},
        {"a control character in line 38", table(kLineFlags, "x\x02"), TableRead::kRead, {kLineFlags},
            {{kLineFlags, u""}, {kLineShapePage, u"l37"}}},
        {"a tab", table(kLineForum, "For\tum"), TableRead::kRead, {}, {{kLineForum, u"For\tum"}}},
        {"a control character in a line never read", table(7, "\x1b[0m"), TableRead::kRead, {},
            {{kLineForum, u"l6"}, {kLineNoDisc1, u"l8"}}},
        {"a DOS end-of-file mark after the last line", table(-1, "", "\x1a"), TableRead::kRead, {},
            {{kLineFlags, u"l38"}}},
        {"a NUL inside a line", table(kLineUpdate, std::string("Upd\0ate", 7)), TableRead::kShort, {kLineUpdate},
            {{kLineOptions, u"l4"}, {kLineUpdate, builtIn(kLineUpdate)}, {kLineForum, builtIn(kLineForum)}}},
        {"a NUL at a line's start", table(kLineUpdate, std::string("\0Update", 7)), TableRead::kShort, {},
            {{kLineOptions, u"l4"}, {kLineUpdate, builtIn(kLineUpdate)}}},
        {"UTF-16 without its mark", utf16WithoutMark, TableRead::kShort, {0}, {{0, builtIn(0)}, {1, builtIn(1)}}},
    };
    // Each case rewrites the same launcher.str file and loads it into a new LauncherTexts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.write("launcher.str", c.bytes);
        LauncherTexts texts;
        EXPECT_EQ(texts.Load(file.string()), c.read);
        // LinesNotText gives the line indices in ascending order, as the expected vectors are
        // written.
        EXPECT_EQ(texts.LinesNotText(), c.notText);
        for (const auto& [line, text] : c.lines)
            EXPECT_EQ(texts.Line(line), text) << "line " << line;
    }

    // An empty table gives no line at all.
    LauncherTexts empty;
    // A zero-byte file reports kEmpty and leaves every built-in line in place.
    EXPECT_EQ(empty.Load(dir.write("launcher.str", "").string()), TableRead::kEmpty);
    EXPECT_EQ(empty.Line(kLineStartEngine), u"Start Veilstrand");

    // Whatever a file of random bytes holds, no line given holds a control
    // character other than the tab.
    unsigned seed = 54;
    // Twenty rounds of 3000 bytes each. The bytes come from a linear congruential step with a
    // fixed seed, so every run sees the same files.
    for (int round = 0; round < 20; ++round) {
        std::string random;
        for (int i = 0; i < 3000; ++i) {
            // The byte taken is bits 16 to 23 of the new state, cut down by the char conversion.
            seed = seed * 1103515245u + 12345u;
            random += static_cast<char>(seed >> 16);
        }
        LauncherTexts texts;
        texts.Load(dir.write("launcher.str", random).string());
        for (int line = 0; line < kLauncherLineCount; ++line) {
            const std::u16string text = texts.Line(line);
            // Only control characters are checked: the tab is allowed, and any other character may
            // appear.
            EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char16_t ch) { return ch < u' ' && ch != u'\t'; }))
                << "round " << round << " line " << line;
        }
    }
}

// A table longer than any text table is not read at all, at once, however
// long it is.
TEST(LauncherTexts, ATableLongerThanAnyIsRefusedUnread)
{
    // The size limit is checked before any byte is read.
    vls::test::TempDir dir;
    const fs::path file = dir.write("launcher.str", "Los\r\n");
    // One byte over kMaxTableBytes, and 3 GiB. resize_file pads "Los\r\n" with zero bytes.
    for (const std::uintmax_t size : {kMaxTableBytes + 1, std::uintmax_t{3} << 30}) {
        fs::resize_file(file, size);
        LauncherTexts texts;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(texts.Load(file.string()), TableRead::kTooLong);
        // Finishing in under a second, even at 3 GiB, shows the file was refused by its size and
        // not by reading it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(texts.Line(kLineStartEngine), u"Start Veilstrand");
    }
    fs::resize_file(file, kMaxTableBytes);
    LauncherTexts texts;
    EXPECT_EQ(texts.Load(file.string()), TableRead::kShort);
    EXPECT_EQ(texts.Line(kLineStartEngine), u"Los");
}

// A table cut short gives the lines it has; one that is no file at all is
// not opened, at once, and gives none.
TEST(LauncherTexts, ACutTableGivesWhatItHasAndOtherKindsOfNameAreNotOpened)
{
    // A three-line table counts three lines read. Later lines, such as the install value's line,
    // keep their built-in text ("InstallPath").
    vls::test::TempDir dir;
    WriteTable(dir / "launcher.str", {u"Los", u"Einrichten", u"Daten"});
    LauncherTexts texts;
    EXPECT_EQ(texts.Load((dir / "launcher.str").string()), TableRead::kShort);
    EXPECT_EQ(texts.LinesRead(), 3);
    EXPECT_EQ(texts.Line(kLineStartEngine), u"Los");
    EXPECT_EQ(texts.Line(kLineInstallValue), u"InstallPath");

    // Names that are not regular files. Opening a FIFO can block until a writer appears, and
    // /dev/zero never ends, so Load must refuse each of them before reading.
    const std::pair<const char*, std::function<void(const fs::path&)>> kinds[] = {
        {"a FIFO", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        const fs::path place = dir / "other.str";
        make(place);
        LauncherTexts other;
        const auto start = std::chrono::steady_clock::now();
        // Each kind reports kUnopened within two seconds and leaves the built-in lines in place.
        EXPECT_EQ(other.Load(place.string()), TableRead::kUnopened);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(other.Line(kLineStartEngine), u"Start Veilstrand");
        // Removes the entry so that the next kind can be made under the same name.
        fs::remove(place);
    }
}

// While one SingleInstance is alive, another reports a launcher running, even before either one
// has a window. The claim is released when the objects go out of scope.
TEST(LauncherInstance, RunningEngineOrLauncherWindowStopsASecondLauncher)
{
    vls::test::ScopedConfig config;
    {
        SingleInstance first;
        EXPECT_FALSE(first.OtherRunning());
        // Started together: the second finds the first's claim, though
        // neither has a window yet.
        SingleInstance second;
        EXPECT_TRUE(second.OtherRunning());
    }
    {
        SingleInstance again;
        EXPECT_FALSE(again.OtherRunning());
    }
    // Only a window of class "Quib-Velt" counts as the running engine. A window with the same
    // title but another class does not.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Quib-Velt";
    RegisterClassA(&wc);
    wc.lpszClassName = "SomethingElse";
    RegisterClassA(&wc);
    HWND other = CreateWindowExA(0, "SomethingElse", "Veilstrand", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    // Each bare SingleInstance() is a temporary that checks once and is destroyed, so no claim is
    // left behind.
    EXPECT_FALSE(SingleInstance().OtherRunning());
    HWND engine =
        CreateWindowExA(0, "Quib-Velt", "Veilstrand", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(SingleInstance().OtherRunning());
    DestroyWindow(engine);
    DestroyWindow(other);
    EXPECT_FALSE(SingleInstance().OtherRunning());
}

TEST(LauncherShell, LongPathsAndAddresses)
{
    vls::test::TempDir dir;
    fs::create_directories(dir / "Games" / "Veilstrand Data");
    const AnsiString base = WinPath(dir.path());
    // Existing components are rewritten in their case on disk, and the trailing backslash is
    // dropped.
    EXPECT_EQ(ExpandLongPath(base + "\\GAMES\\veilstrand data\\"), base + "\\Games\\Veilstrand Data");
    // Components that don't exist, and all those after them, stay as given.
    EXPECT_EQ(ExpandLongPath(base + "\\Games\\Nowhere\\Deeper"), base + "\\Games\\Nowhere\\Deeper");
    // A drive root keeps its backslash.
    EXPECT_EQ(ExpandLongPath("C:\\"), "C:\\");

    // SplitFirstComponent returns "\\server\share" and leaves the rest of the path in its
    // argument.
    AnsiString unc = "\\\\server\\share\\folder\\";
    EXPECT_EQ(SplitFirstComponent(unc), "\\\\server\\share");
    EXPECT_EQ(unc, "folder\\");
    EXPECT_EQ(ExpandLongPath("\\\\server\\share\\folder\\"), "\\\\server\\share\\folder");

    EXPECT_EQ(ForumAddress("http://forum.example/x"), "http://forum.example/x");
    EXPECT_EQ(ForumAddress("/board"), AnsiString(kSiteAddress) + "/board");
    EXPECT_EQ(ForumAddress("HTTP://forum.example"), AnsiString(kSiteAddress) + "HTTP://forum.example");
}

TEST(LauncherShell, EngineStartsInTheInstallFolderAndSetupBesideTheLauncher)
{
    vls::test::TempDir dir;
    fs::create_directories(dir / "Install");
    dir.write("Install/vls", "#!/bin/sh\n");
    fs::permissions(dir / "Install" / "vls", fs::perms::owner_all);
    dir.write("Launcher/setup", "#!/bin/sh\n");
    fs::permissions(dir / "Launcher" / "setup", fs::perms::owner_all);
    vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Record);
    // Empties the record of launches from earlier tests, so the three launches below are the only
    // ones counted.
    vls::win32::TakeRecordedShellLaunches();

    // The folder is asked for in lowercase "install", yet the launch records the folder "Install"
    // that exists.
    EXPECT_TRUE(StartEngine(WinPath(dir / "install") + "\\"));
    EXPECT_TRUE(StartSetup(WinPath(dir / "Launcher") + "\\", "setup.exe"));
    OpenWebPage(ForumAddress("/board"));
    const auto launches = vls::win32::TakeRecordedShellLaunches();
    ASSERT_EQ(launches.size(), 3u);
    // The engine is launched as "vls.exe" in the install folder, with that folder as the host
    // working folder and no arguments.
    EXPECT_EQ(launches[0].file, "vls.exe");
    EXPECT_EQ(launches[0].directory, WinPath(dir / "Install"));
    EXPECT_EQ(launches[0].workingFolder, (dir / "Install").string());
    EXPECT_TRUE(launches[0].arguments.empty());
    // Setup is asked for as "setup.exe" but is recorded as the host program "setup" in the
    // launcher's folder.
    EXPECT_EQ(launches[1].program, (dir / "Launcher" / "setup").string());
    EXPECT_EQ(launches[2].file, AnsiString(kSiteAddress) + "/board");
    EXPECT_FALSE(StartEngine(WinPath(dir / "nowhere") + "\\"));
    vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Automatic);
}

TEST(LauncherSettings, PanelValuesFromTheRegistryAndWrites)
{
    vls::test::ScopedConfig config;
    // No key: the defaults, and reading writes nothing.
    HardwareSettings s = ReadHardwareSettings();
    EXPECT_EQ(s.antialiasingItem, 1);
    EXPECT_EQ(s.speakerItem, 0);
    EXPECT_EQ(s.bufferItem, 0);
    EXPECT_FALSE(s.noHardwareMixing);
    EXPECT_FALSE(vcl::TRegistry().KeyExists(kRegistryKey));

    // Items are stored as registry values: antialiasing item 2 is stored as 4, speaker item 5 as
    // 5, and buffer item 3 as 5. "No hardware mixing" stores 0 in SoundChannelsHW, and clearing it
    // stores 255.
    WriteAntialiasing(2);
    WriteSpeakerMode(5);
    WriteSoundBuffer(3);
    WriteNoHardwareMixing(true);
    vcl::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegistryKey, false));
    EXPECT_EQ(reg.ReadInteger("Antialiasing"), 4);
    EXPECT_EQ(reg.ReadInteger("Speakermode"), 5);
    EXPECT_EQ(reg.ReadInteger("SoundBuffer"), 5);
    EXPECT_EQ(reg.ReadInteger("SoundChannelsHW"), 0);
    s = ReadHardwareSettings();
    EXPECT_EQ(s.antialiasingItem, 2);
    EXPECT_EQ(s.speakerItem, 5);
    EXPECT_EQ(s.bufferItem, 3);
    EXPECT_TRUE(s.noHardwareMixing);
    WriteNoHardwareMixing(false);
    EXPECT_EQ(reg.ReadInteger("SoundChannelsHW"), 255);

    struct Case {
        int aa, buffer;
        int aaItem, bufferItem;
    };
    // Stored values are mapped back to items. Antialiasing 3 gives item 1, 4 gives 2 and 0 gives
    // 0. Buffer 1 gives item 0, 20 gives 6 and 2 gives 0.
    for (const Case& c : {Case{3, 1, 1, 0}, Case{4, 20, 2, 6}, Case{0, 2, 0, 0}}) {
        reg.WriteInteger("Antialiasing", c.aa);
        reg.WriteInteger("SoundBuffer", c.buffer);
        s = ReadHardwareSettings();
        EXPECT_EQ(s.antialiasingItem, c.aaItem);
        EXPECT_EQ(s.bufferItem, c.bufferItem);
    }
    // A value of another type ends the reading: the first two go back to
    // their defaults, what the others read stays.
    reg.WriteInteger("Antialiasing", 4);
    reg.WriteInteger("Speakermode", 3);
    reg.WriteInteger("SoundBuffer", 6);
    reg.WriteString("SoundChannelsHW", "none");
    // With SoundChannelsHW held as a string, antialiasing and speaker mode fall back to 1 and 0,
    // although 4 and 3 are stored. The buffer value 6 still reads as item 4.
    s = ReadHardwareSettings();
    EXPECT_EQ(s.antialiasingItem, 1);
    EXPECT_EQ(s.speakerItem, 0);
    EXPECT_EQ(s.bufferItem, 4);

    // A missing or empty install path gives "". Any other value gets a trailing backslash added.
    EXPECT_EQ(ReadInstallDir("InstallPath"), "");
    reg.WriteString("InstallPath", "");
    EXPECT_EQ(ReadInstallDir("InstallPath"), "");
    reg.WriteString("InstallPath", "C:\\Games\\Veilstrand");
    EXPECT_EQ(ReadInstallDir("InstallPath"), "C:\\Games\\Veilstrand\\");
    reg.CloseKey();
}

namespace {

// A progress sink that writes each callback as a string in `events`. `position` counts the Step
// calls since the last ShowPanel, and HidePanel records it, so "hide at 16" means sixteen steps.
struct RecordedProgress : DatafileProgress {
    std::vector<std::string> events;
    int position = 0;
    void ShowPanel(const WideString& caption) override
    {
        position = 0;
        events.push_back("panel " + vcl::WideToAnsi(caption));
    }
    void HidePanel() override { events.push_back("hide at " + std::to_string(position)); }
    void ShowFile(const WideString& name) override
    {
        events.push_back("file " + vcl::WideToUtf8(name));
        // Every new file restarts the count of looks into it.
        looksIntoFile = 0;
    }
    void Step() override { ++position; }
    void ShowMessage(const WideString& text) override { events.push_back("message " + vcl::WideToAnsi(text)); }
    void SetBusyCursor(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
    void SetWorking(bool working) override { events.push_back(working ? "working" : "done"); }
    // The program is asked to close at this look into the work on a file
    // whose name ends so: 1 is the look before its copy, 2 the one as its
    // copy starts.
    std::string closeAtFile;
    int closeAtLook = 0;
    int looksIntoFile = 0;
    // Stops the work only when closeAtFile is set, the latest event ends with that name, and the
    // look count has reached closeAtLook. For example, with "resource.003" and look 2, the first
    // look after "file …resource.003" keeps going and the second stops. Any event recorded after
    // ShowFile makes the name stop matching.
    bool KeepWorking() override
    {
        ++looksIntoFile;
        const std::string file = events.empty() ? "" : events.back();
        return closeAtFile.empty() || file.size() < closeAtFile.size() ||
               file.compare(file.size() - closeAtFile.size(), closeAtFile.size(), closeAtFile) != 0 ||
               looksIntoFile < closeAtLook;
    }
    bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

// Links drive C to the install folder and fills the disc folder with kDatafileCount archives.
// Archive i holds the text "archive i".
struct InstallFixture {
    vls::test::ScopedConfig config;
    vls::test::TempDir disc, install;
    LauncherTexts texts;
    RecordedProgress progress;
    InstallFixture()
    {
        LinkDrive(config, 'c', install.path());
        for (int i = 0; i < kDatafileCount; ++i)
            disc.write(DatafileName(i), "archive " + std::to_string(i));
    }
    // Counts the entries in the install folder whose names begin with "resource.", which are the
    // installed archives.
    int Installed() const
    {
        int n = 0;
        for (const auto& e : fs::directory_iterator(install.path()))
            n += e.path().filename().string().rfind("resource.", 0) == 0;
        return n;
    }
};

}  // namespace

TEST(LauncherInstall, CopiesFromTheFirstDiscWithProgressAndRemoves)
{
    InstallFixture f;
    LinkDrive(f.config, 'e', f.disc.path());
    DatafileInstaller installer(f.texts, f.progress, "C:\\");
    // Drive numbers count A as 1, so 3 is C. It reports exactly kSpaceNeeded free, which is
    // enough, and -1 for every other drive.
    installer.DiskFree = [](int drive) { return drive == 3 ? kSpaceNeeded : -1; };  // exactly enough
    // The disc is linked under lowercase "e" and is reported as 'E'.
    EXPECT_EQ(installer.FindDisc(), 'E');
    EXPECT_TRUE(installer.Install());
    EXPECT_EQ(f.Installed(), kDatafileCount);
    // DatafileName(i) is resource.(i+1) in three digits, so the last of the sixteen archives holds
    // "archive 15".
    EXPECT_EQ(f.install.read("resource.016"), "archive 15");
    EXPECT_TRUE(f.progress.Has("panel    Copying data files"));
    // The label names the file where the disc's drive leads on this system.
    EXPECT_TRUE(f.progress.Has("file " + (f.disc.path() / "resource.001").string()));
    EXPECT_TRUE(f.progress.Has("hide at 16"));
    EXPECT_TRUE(f.progress.Has("working") && f.progress.Has("done"));

    // Two deleted by hand: the rest go, the bar still reaches 16.
    fs::remove(f.install / "resource.003");
    fs::remove(f.install / "resource.009");
    f.progress.events.clear();
    // With two archives already gone, Remove returns false. It still deletes the rest and steps
    // the bar sixteen times.
    EXPECT_FALSE(installer.Remove());
    EXPECT_EQ(f.Installed(), 0);
    EXPECT_TRUE(f.progress.Has("panel    Removing data files"));
    EXPECT_TRUE(f.progress.Has("hide at 16"));
}

TEST(LauncherInstall, FailuresLeaveNoHalfArchives)
{
    InstallFixture f;
    // Drive D holds a damaged set: the fifth archive cannot be read.
    fs::remove(f.disc / "resource.005");
    // A folder under the fifth archive's name makes that archive unreadable.
    fs::create_directory(f.disc / "resource.005");
    LinkDrive(f.config, 'd', f.disc.path());
    // A lowercase drive letter in the install folder is accepted.
    DatafileInstaller installer(f.texts, f.progress, "c:\\");
    installer.DiskFree = [](int) { return kSpaceNeeded; };
    EXPECT_FALSE(installer.Install());
    // Four archives are copied before the failure. The failed one still counts a step, which gives
    // "hide at 5".
    EXPECT_EQ(f.Installed(), 4);
    for (const auto& e : fs::directory_iterator(f.install.path()))
        EXPECT_EQ(e.path().extension().string().find("part"), std::string::npos) << e.path();
    EXPECT_TRUE(f.progress.Has("message A data file could not be copied."));
    EXPECT_TRUE(f.progress.Has("hide at 5"));

    // Too little space, or no drive letter, copies nothing.
    f.progress.events.clear();
    // One byte short of kSpaceNeeded stops the install before any copy.
    installer.DiskFree = [](int) { return kSpaceNeeded - 1; };
    EXPECT_FALSE(installer.Install());
    EXPECT_TRUE(f.progress.Has("message The install drive has too little free space.\r\nInstalling the data files "
                               "needs 3 GB."));
}

// A drive letter asks its drive; a folder without one (a Linux path) asks
// the file system that holds it; no folder at all is too little.
TEST(LauncherInstall, FreeSpaceIsMeasuredWhereTheFolderLies)
{
    InstallFixture f;
    struct Case {
        const char* folder;
        std::int64_t driveFree, folderFree;
        bool enough;
        const char* asked;
    };
    // A drive letter is measured through DiskFree with A as 1, and anything else through
    // FolderFree with the folder as given. An empty folder asks neither probe and counts as too
    // little space.
    const Case cases[] = {
        {"C:\\Games\\", kSpaceNeeded, -1, true, "drive 3"},
        {"e:\\", kSpaceNeeded - 1, kSpaceNeeded, false, "drive 5"},
        {"\\home\\player\\veilstrand\\", -1, kSpaceNeeded, true, "folder \\home\\player\\veilstrand\\"},
        {"/srv/games/vs\\", -1, kSpaceNeeded - 1, false, "folder /srv/games/vs\\"},
        {"games\\", -1, kSpaceNeeded, true, "folder games\\"},
        {"", kSpaceNeeded, kSpaceNeeded, false, ""},
    };
    for (const Case& c : cases) {
        DatafileInstaller installer(f.texts, f.progress, c.folder);
        std::string asked;
        installer.DiskFree = [&](int drive) {
            asked = "drive " + std::to_string(drive);
            return c.driveFree;
        };
        installer.FolderFree = [&](const AnsiString& folder) {
            asked = "folder " + folder;
            return c.folderFree;
        };
        EXPECT_EQ(installer.EnoughSpace(), c.enough) << c.folder;
        EXPECT_EQ(asked, c.asked) << c.folder;
    }
    // The real folder probe returns -1 for a folder that doesn't exist.
    EXPECT_GT(FreeSpaceOfFolder(vls::win32::ToWindowsPath(f.install.path().string()) + "\\"), 0);
    EXPECT_EQ(FreeSpaceOfFolder(vls::win32::ToWindowsPath((f.install / "missing").string()) + "\\"), -1);
}

// A copy that fails in the middle of an archive (the file-size limit stops
// its writes) leaves neither a piece of it nor a spare file, and an older
// complete copy of that archive stays whole.
TEST(LauncherInstall, AWriteFailingInsideAnArchiveLeavesNoPieceOfIt)
{
    InstallFixture f;
    LinkDrive(f.config, 'd', f.disc.path());
    // The third archive (resource.003) is made 64 KiB, four times the file-size limit set below.
    // An older copy of it is already installed.
    f.disc.write(DatafileName(2), std::string(64 * 1024, 'x'));
    f.install.write(DatafileName(2), "old");
    // The limit is set in a forked child, so the test process itself is not restricted. The child
    // reports its result through its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 * 1024, 16 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        DatafileInstaller installer(f.texts, f.progress, "C:\\");
        installer.DiskFree = [](int) { return kSpaceNeeded; };
        const bool installed = installer.Install();
        const bool told = f.progress.Has("message A data file could not be copied.");
        // _exit skips the destructors, so the child doesn't delete the temporary folders the
        // parent still checks.
        _exit(!installed && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.install.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Exactly the first two new archives and the old third one are left: no partial copy and no
    // extra file.
    EXPECT_EQ(names, (std::vector<std::string>{DatafileName(0), DatafileName(1), DatafileName(2)}));
    EXPECT_EQ(f.install.read(DatafileName(2)), "old");
}

// A close request during the install stops it at the next look - before a
// file, or inside its copy - with no piece of a copy left, and standard
// error says which archives are in place and which not.
TEST(LauncherInstall, ACloseRequestStopsTheInstallAndSaysWhatIsLeft)
{
    struct Case {
        const char* what;
        const char* file;
        int look;
        int inPlace;
    };
    // Look 1 falls before a file's copy and look 2 falls as its copy starts. Either way, only the
    // files before it are in place.
    for (const Case& c : {Case{"before the third file", "resource.003", 1, 2},
             Case{"as the third file's copy starts", "resource.003", 2, 2},
             Case{"before the first file", "resource.001", 1, 0}}) {
        SCOPED_TRACE(c.what);
        InstallFixture f;
        LinkDrive(f.config, 'd', f.disc.path());
        DatafileInstaller installer(f.texts, f.progress, "C:\\");
        installer.DiskFree = [](int) { return kSpaceNeeded; };
        f.progress.closeAtFile = c.file;
        f.progress.closeAtLook = c.look;
        // The stop report goes to standard error and is captured to be compared.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(installer.Install());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(installer.Stopped());
        EXPECT_EQ(f.Installed(), c.inPlace);
        for (const auto& e : fs::directory_iterator(f.install.path()))
            EXPECT_EQ(e.path().filename().string().find("vls-copy"), std::string::npos) << e.path();
        // No box: the program is closing.
        EXPECT_FALSE(std::any_of(f.progress.events.begin(), f.progress.events.end(),
            [](const std::string& e) { return e.rfind("message", 0) == 0; }));
        // The bar is hidden at the count of archives in place.
        EXPECT_TRUE(f.progress.Has("hide at " + std::to_string(c.inPlace)));
        // The folder appears in the report as ShownPath gives it for the install folder.
        const std::string folder = vls::win32::ShownPath("C:\\");
        // The report lists the archives in place, or says that none are, and then gives the range
        // that is not in place.
        const std::string expected = c.inPlace
            ? "the data-file install was stopped by the close request: resource.001, resource.002 are in place in "
                + folder + "; resource.003 to resource.016 are not.\n"
            : "the data-file install was stopped by the close request: none of the archives is in " + folder
                + "; resource.001 to resource.016 are not.\n";
        EXPECT_NE(said.find(expected), std::string::npos) << said;
    }
}

// With no drive holding the archives, the search runs under a busy cursor that is reset before the
// message. Nothing is copied.
TEST(LauncherInstall, NoDiscNoCopy)
{
    InstallFixture f;
    DatafileInstaller installer(f.texts, f.progress, "C:\\");
    installer.DiskFree = [](int) { return kSpaceNeeded; };
    EXPECT_FALSE(installer.Install());
    EXPECT_EQ(f.progress.events.front(), "busy");
    EXPECT_EQ(f.progress.events[1], "idle");
    EXPECT_TRUE(f.progress.Has("message No drive holds the Veilstrand data files.\r\nPlease insert the Veilstrand "
                               "disc and try again."));
    EXPECT_EQ(f.Installed(), 0);
}
