/*
 * Tests for the launcher's form logic against a fake view that records captions, enabled and
 * visible states, combo items, messages and problems. For each test the fixture writes an install
 * path into the registry, switches shell launches to recording and creates the form from a
 * temporary launcher folder. The tests cover the choice between the install folder's and the
 * launcher's own text table, dimming when the engine or setup is missing, the Cyrillic table,
 * defaults and damaged start files. They also cover the Start, forum, update and shape-page
 * buttons and the hardware settings written to the registry.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "launcher/launcher_controller.h"
#include "launcher/launcher_settings.h"
#include "launcher/launcher_shell.h"
#include "platform/vcl/picture_limits.h"
#include "platform/vcl/registry.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/shell/shellapi.h"
#include "tests/launcher/text_table_file.h"
#include "tests/support/temp_dir.h"

using namespace launcher;
using launcher::test::WriteTable;
namespace fs = std::filesystem;

namespace {

// Records what the logic does to the form; combo boxes and the check box
// report changes back as the real controls do.
struct FakeView : LauncherView {
    // Set by the fixture after construction; while null, combo and check-box changes are not
    // echoed to the controller.
    LauncherController* controller = nullptr;
    std::map<LauncherControl, WideString> captions;
    std::map<LauncherControl, bool> enabled, visible;
    std::map<LauncherControl, int> blending;
    std::map<LauncherCombo, std::vector<AnsiString>> items;
    std::map<LauncherCombo, int> index;
    bool checked = false;
    bool closed = false;
    bool cyrillicSkin = false;
    AnsiString background;
    std::vector<WideString> messages;
    std::vector<WideString> problems;
    int position = 0;

    void SetCaption(LauncherControl c, const WideString& s) override { captions[c] = s; }
    void SetEnabled(LauncherControl c, bool e) override { enabled[c] = e; }
    void SetVisible(LauncherControl c, bool v) override { visible[c] = v; }
    void SetBlending(LauncherControl c, int v) override { blending[c] = v; }
    void ClearItems(LauncherCombo c) override { items[c].clear(); }
    void AddItem(LauncherCombo c, const AnsiString& s) override { items[c].push_back(s); }
    // An index never set reads -1, as a combo with no selection does.
    int ItemIndex(LauncherCombo c) const override { return index.count(c) ? index.at(c) : -1; }
    // Setting an index calls the controller's change handler for that combo, as the real control's
    // change event does. The antialiasing and speaker combos have their own handlers, and any
    // other combo goes to BufferSizeChange.
    void SetItemIndex(LauncherCombo c, int i) override
    {
        index[c] = i;
        if (controller)
            (controller->*(c == kCbAA       ? &LauncherController::AntialiasingChange
                           : c == kCbSpeaker ? &LauncherController::SpeakerChange
                                             : &LauncherController::BufferSizeChange))();
    }
    bool NoHardwareChecked() const override { return checked; }
    void SetNoHardwareChecked(bool c) override
    {
        checked = c;
        if (controller)
            controller->NoHardwareClick();
    }
    // A missing file gives EOF from peek and so is refused. file_size is reached only for a file
    // starting with 'B', and any file over kMaxBitmapBytes is refused too.
    void LoadBackground(const AnsiString& f) override
    {
        // As the picture does with a file it cannot read.
        const std::string path = vls::win32::MapPath(f).value_or("");
        if (std::ifstream(path, std::ios::binary).peek() != 'B' ||
            std::filesystem::file_size(path) > vcl::kMaxBitmapBytes)
            throw vcl::Exception("Bitmap image is not valid");
        background = f;
    }
    void ReportProblem(const WideString& text) override { problems.push_back(text); }
    void UseCyrillicSkin() override { cyrillicSkin = true; }
    void Close() override { closed = true; }
    // Each panel starts its step count from 0; Step counts progress.
    void ShowPanel(const WideString& caption) override
    {
        captions[kCopyPanel] = caption;
        position = 0;
    }
    void HidePanel() override {}
    void ShowFile(const WideString&) override {}
    void Step() override { ++position; }
    // The fake view never asks the controller to cancel its work.
    bool KeepWorking() override { return true; }
    void ShowMessage(const WideString& text) override { messages.push_back(text); }
    void SetBusyCursor(bool) override {}
    void SetWorking(bool) override {}
};

// Every line reads as tag plus its index, so a caption shows which table line it came from. Four
// lines are instead given usable values: the registry value name, the setup program, a shape page
// address and a flags line.
std::vector<std::u16string> Table(const std::u16string& tag)
{
    std::vector<std::u16string> lines(kLauncherLineCount);
    for (int i = 0; i < kLauncherLineCount; ++i)
        lines[static_cast<size_t>(i)] = tag + u" " + vcl::AnsiToWide(std::to_string(i));
    lines[kLineInstallValue] = u"InstallPath";
    lines[kLineSetupProgram] = u"setup.exe";
    lines[kLineShapePage] = u"http://shape.example/";
    lines[kLineFlags] = u"x";
    return lines;
}

struct Fixture {
    vls::test::ScopedConfig config;
    vls::test::TempDir launcherDir, installDir;
    LauncherSound sound;
    FakeView view;
    // Members are built in declaration order, so view and sound exist before the controller that
    // keeps them.
    LauncherController controller{view, sound};

    Fixture()
    {
        view.controller = &controller;
        vcl::TRegistry reg;
        // The install path is read from this registry value by the controller.
        reg.OpenKey(kRegistryKey, true);
        reg.WriteString("InstallPath", vls::win32::ToWindowsPath(installDir.path().string()));
        reg.CloseKey();
        vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Record);
        // Clears any launches recorded before this fixture.
        vls::win32::TakeRecordedShellLaunches();
    }
    ~Fixture() { vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Automatic); }
    // The launcher folder is passed with a trailing backslash.
    void Create() { controller.FormCreate(vls::win32::ToWindowsPath(launcherDir.path().string()) + "\\"); }
    // The engine counts as installed when the executable exists; the data files decide whether the
    // full install is complete.
    void InstallEngine(int datafiles)
    {
        installDir.write("vls", "#!/bin/sh\n");
        fs::permissions(installDir / "vls", fs::perms::owner_all);
        for (int i = 0; i < datafiles; ++i)
            installDir.write(DatafileName(i), "data");
    }
};

}  // namespace

TEST(LauncherForm, InstallFolderTableOverridesTheLaunchersOwn)
{
    Fixture f;
    // Both folders hold a table, and every caption must come from the install folder's.
    WriteTable(f.launcherDir / "launcher.str", Table(u"own"));
    WriteTable(f.installDir / "launcher.str", Table(u"installed"));
    f.InstallEngine(kDatafileCount);
    f.Create();
    EXPECT_EQ(f.view.captions[kBtnStart], u"installed 0");
    EXPECT_EQ(f.view.captions[kBtnForum], u"installed 6");
    EXPECT_EQ(f.view.captions[kBtnFullInstall], u"installed 3");  // all sixteen there
    EXPECT_EQ(f.view.captions[kCopyPanel], u"installed 12");
    EXPECT_EQ(f.view.captions[kCbNoHardware], u"installed 32");
    EXPECT_EQ(f.view.items[kCbAA], (std::vector<AnsiString>{"installed 18", "installed 19", "installed 20"}));
    EXPECT_EQ(f.view.items[kCbSpeaker].size(), 6u);
    EXPECT_EQ(f.view.items[kCbSpeaker][0], "installed 22");
    EXPECT_TRUE(f.view.visible[kBtnFullInstall]);
    EXPECT_TRUE(f.controller.EngineInstalled());
    // No control was ever disabled.
    EXPECT_TRUE(f.view.enabled.empty());
    EXPECT_FALSE(f.view.cyrillicSkin);
    EXPECT_TRUE(f.sound.SoundReady);
}

TEST(LauncherForm, InstalledTestsDimWhatCannotWork)
{
    struct Case {
        bool engine, setup;
        int datafiles;
    };
    // Cases: the engine with one data file missing, only the setup program, and neither.
    for (const Case& c : {Case{true, false, 15}, Case{false, true, 0}, Case{false, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.engine) + std::to_string(c.setup));
        Fixture f;
        WriteTable(f.launcherDir / "launcher.str", Table(u"t"));
        if (c.engine)
            f.InstallEngine(c.datafiles);
        if (c.setup)
            f.launcherDir.write("setup", "#!/bin/sh\n");
        f.Create();
        EXPECT_EQ(f.view.captions[kBtnStart], c.engine ? u"t 0" : u"t 1");
        EXPECT_EQ(f.view.captions[kBtnFullInstall], u"t 2");
        for (LauncherControl dimmed : {kBtnFullInstall, kBtnOptions, kBtnUpdate}) {
            // A control the view never touched counts as enabled and normally blended.
            EXPECT_EQ(f.view.enabled.count(dimmed) ? f.view.enabled[dimmed] : true, c.engine);
            EXPECT_EQ(f.view.blending.count(dimmed) ? f.view.blending[dimmed] : kBlendingNormal,
                      c.engine ? kBlendingNormal : kBlendingDimmed);
        }
        // Start stays usable when there is anything to start, either the engine or setup.
        EXPECT_EQ(f.view.enabled.count(kBtnStart) ? f.view.enabled[kBtnStart] : true, c.engine || c.setup);
        EXPECT_EQ(f.view.enabled.count(kBtnForum), 0u);
    }
}

TEST(LauncherForm, CyrillicTableSwitchesSkinAndListItems)
{
    Fixture f;
    auto lines = Table(u"t");
    // This flags line switches to the Cyrillic skin and hides the full-install button.
    lines[kLineFlags] = u"--x";
    lines[kLineAntialiasingItems] = u"\u041d\u0435\u0442";
    WriteTable(f.launcherDir / "launcher.str", lines);
    f.Create();
    EXPECT_TRUE(f.view.cyrillicSkin);
    EXPECT_FALSE(f.view.visible[kBtnFullInstall]);
    EXPECT_EQ(f.view.items[kCbAA][0], "\xCD\xE5\xF2");  // code page 1251
}

TEST(LauncherForm, WithoutAnyTableTheDefaultsServe)
{
    Fixture f;
    f.Create();
    EXPECT_EQ(f.view.captions[kBtnStart], u"Install Veilstrand");
    EXPECT_EQ(f.controller.InstallDir(),
              vls::win32::ToWindowsPath(f.installDir.path().string()) + "\\");
    EXPECT_TRUE(f.view.items[kCbAA].empty());  // the caption pass never ran
}

// A damaged picture or text table is said once and left out; the registry
// read and the installed tests still run, so Start starts the engine.
TEST(LauncherForm, DamagedStartFilesAreSaidOnceAndTheStartGoesOn)
{
    struct Case {
        const char* what;
        std::optional<std::string> picture, table;
        size_t problems;
    };
    // "Go\r\n" as UTF-16LE bytes with no byte order mark.
    std::string halfUtf16;
    for (char c : std::string("Go\r\n")) {
        halfUtf16 += c;
        halfUtf16 += '\0';
    }
    const Case cases[] = {
        {"a damaged picture", "not a bitmap", std::nullopt, 1},
        {"an empty text table", "BM", "", 1},
        {"a text table in UTF-16 without its mark", std::nullopt, halfUtf16, 1},
        {"a picture and a table each of one line that is not text", "junk", "\x01\r\n", 2},
        {"both", "junk", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.InstallEngine(0);
        if (c.picture)
            f.launcherDir.write("launcher.bmp", *c.picture);
        if (c.table)
            f.launcherDir.write("launcher.str", *c.table);
        f.Create();
        // Each damaged file gives exactly one problem. Start still shows the built-in caption and
        // launches the engine.
        EXPECT_EQ(f.view.problems.size(), c.problems);
        EXPECT_EQ(f.view.captions[kBtnStart], u"Start Veilstrand");
        EXPECT_TRUE(f.controller.EngineInstalled());
        EXPECT_TRUE(f.view.enabled.empty());
        f.controller.StartClick();
        EXPECT_EQ(vls::win32::TakeRecordedShellLaunches().size(), 1u);
        EXPECT_TRUE(f.view.closed);
    }
}

// What each damaged start file gives is said with the file and what is
// wrong: a table's lines that are not text give their built-in texts alone,
// and a table or picture longer than any is said with its length. A sound
// that cannot be played is no box: the sounds are a nicety.
TEST(LauncherForm, EachDamagedStartFileIsSaidWithWhatIsWrong)
{
    std::string controlInCaption;
    for (int i = 0; i < kLauncherLineCount; ++i)
        controlInCaption += (i == kLineForum ? std::string("Foru\x01m") : "Zeile " + std::to_string(i)) + "\r\n";
    std::string random;
    unsigned seed = 7;
    // A fixed-seed linear congruential sequence gives the same 2000 bytes on every run.
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        random += static_cast<char>(seed >> 16);
    }
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        std::uintmax_t length;  // made sparse to this length when above the bytes
        std::u16string said;    // after the file's name; empty: no box at all
    };
    const Case cases[] = {
        {"a line that is not text", "launcher.str", controlInCaption, 0,
            u" has a line that is not text (6). The built-in texts stand in for those lines."},
        {"a cut table", "launcher.str", "Los\r\nEinrichten\r\nDaten\r\n", 0,
            u" ends after 3 of its 39 lines. The built-in texts stand in for those lines."},
        {"a table of 3 GiB", "launcher.str", "Los\r\n", std::uintmax_t{3} << 30,
            u" could not be read: it is 3221225472 bytes long, more than any text table (1048576). The built-in "
            u"texts stand in for it."},
        {"a picture of 3 GiB", "launcher.bmp", "BM", std::uintmax_t{3} << 30,
            u" could not be read: it is 3221225472 bytes long, more than any picture (268435456). The launcher goes on "
            u"without it."},
        {"random bytes as the music", "launcher.mus", random, 0, u""},
        {"a click sound of 3 GiB", "launcher.sn1", "RIFF", std::uintmax_t{3} << 30, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.InstallEngine(0);
        const fs::path file = f.launcherDir.write(c.file, c.bytes);
        // resize_file makes a sparse file of the stated length, so a 3 GiB case costs no real disk
        // space.
        if (c.length > c.bytes.size())
            fs::resize_file(file, c.length);
        const auto start = std::chrono::steady_clock::now();
        f.Create();
        // The five-second bound shows that oversized files are refused by their length, not read.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // A damaged sound file gives no problem at all.
        if (c.said.empty()) {
            EXPECT_TRUE(f.view.problems.empty());
            continue;
        }
        ASSERT_EQ(f.view.problems.size(), 1u);
        const std::u16string what = c.file == std::string("launcher.bmp") ? u"The picture " : u"The text table ";
        // Each problem names the file by its canonical path, after "The picture " or "The text
        // table ".
        EXPECT_EQ(f.view.problems[0], what + vcl::Utf8ToWide(fs::canonical(file).string()) + c.said);
        if (c.bytes != controlInCaption)
            continue;
        // Only the bad line falls back to its built-in text; neighbouring lines such as 5 and 22
        // are kept from the file.
        EXPECT_EQ(f.view.captions[kBtnForum], DefaultLauncherTexts()[kLineForum]);
        EXPECT_EQ(f.view.captions[kBtnUpdate], u"Zeile 5");
        EXPECT_EQ(f.view.items[kCbSpeaker].front(), "Zeile 22");
    }
}

TEST(LauncherForm, StartRunsTheEngineAndClosesOnlyWhenItStarted)
{
    Fixture f;
    WriteTable(f.launcherDir / "launcher.str", Table(u"t"));
    f.InstallEngine(0);
    f.Create();
    f.controller.StartClick();
    auto launches = vls::win32::TakeRecordedShellLaunches();
    ASSERT_EQ(launches.size(), 1u);
    // The engine is launched with the install folder as its working folder.
    EXPECT_EQ(launches[0].file, "vls.exe");
    EXPECT_EQ(launches[0].workingFolder, f.installDir.path().string());
    EXPECT_TRUE(f.view.closed);

    f.view.closed = false;
    // Without the engine, Start shows one message and the form stays open.
    fs::remove(f.installDir / "vls");
    f.controller.StartClick();
    EXPECT_FALSE(f.view.closed);
    ASSERT_EQ(f.view.messages.size(), 1u);

    f.controller.ForumClick();
    f.controller.UpdateClick();
    f.controller.ShapePageClick();
    launches = vls::win32::TakeRecordedShellLaunches();
    ASSERT_EQ(launches.size(), 3u);
    EXPECT_EQ(launches[0].file, AnsiString(kSiteAddress) + "t 34");
    EXPECT_EQ(launches[1].file, AnsiString(kSiteAddress) + "t 33");
    EXPECT_EQ(launches[2].file, "http://shape.example/");
}

TEST(LauncherForm, SettingsPanelReadsWithoutWritingAndWritesEachChange)
{
    Fixture f;
    f.InstallEngine(0);
    f.Create();
    // Opening the settings fills the combos and check box from their defaults without writing any
    // registry value.
    f.controller.OptionsClick();
    EXPECT_EQ(f.view.index[kCbAA], 1);
    EXPECT_EQ(f.view.index[kCbSpeaker], 0);
    EXPECT_EQ(f.view.index[kCbBufferSize], 0);
    EXPECT_FALSE(f.view.checked);
    EXPECT_TRUE(f.view.visible[kSettingsPanel]);
    EXPECT_EQ(f.view.captions[kSettingsPanel], u"   Hardware Settings");
    vcl::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegistryKey, false));
    for (const char* value : {"Antialiasing", "Speakermode", "SoundBuffer", "SoundChannelsHW"})
        EXPECT_FALSE(reg.ValueExists(value)) << value;

    // Each change goes to the registry at once. Buffer index 6 is written as 8, and checking
    // no-hardware writes 0 hardware channels.
    f.view.SetItemIndex(kCbBufferSize, 6);
    f.view.SetNoHardwareChecked(true);
    EXPECT_EQ(reg.ReadInteger("SoundBuffer"), 8);
    EXPECT_EQ(reg.ReadInteger("SoundChannelsHW"), 0);
    // Reopening the panel reads the saved values back into the controls.
    f.controller.OptionsClick();
    EXPECT_EQ(f.view.index[kCbBufferSize], 6);
    EXPECT_TRUE(f.view.checked);
    reg.CloseKey();
}
