// What the user reads when a start file is damaged or an error escapes: the
// library's own words with their letters intact, and paths as this system
// names them, through the whole way to the message box and the terminal.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "launcher/components/kit_application.h"
#include "launcher/components/kit_container.h"
#include "launcher/launcher_form.h"
#include "launcher/launcher_settings.h"
#include "launcher/launcher_shown_text.h"
#include "platform/user/user_control.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/registry.h"
#include "platform/win32/backend/headless/headless_backend.h"
#include "platform/win32/kernel/paths.h"
#include "skin/skins/sk_skin_source.h"
#include "skin/skins/sk_units.h"
#include "tests/support/temp_dir.h"

using namespace launcher;

namespace {

// The boxes shown while `run` runs: what the box got (code page 1252) and
// what the terminal printed (UTF-8).
struct Shown {
    std::vector<std::string> boxes;
    std::string terminal;
};

template <typename F>
Shown WhatIsShown(F run)
{
    Shown shown;
    vls::user::SetMessageBoxHook([&](HWND, const std::string& text, const std::string&, UINT) {
        shown.boxes.push_back(text);
        return IDOK;
    });
    ::testing::internal::CaptureStderr();
    run();
    shown.terminal = ::testing::internal::GetCapturedStderr();
    vls::user::SetMessageBoxHook(nullptr);
    return shown;
}

// No UTF-8 byte read as a 1252 letter, and no backslashed path.
void ExpectReadable(const std::string& utf8)
{
    EXPECT_EQ(utf8.find("\xC3\x83"), std::string::npos) << utf8;  // "Ã"
    EXPECT_EQ(utf8.find('\\'), std::string::npos) << utf8;
}

}  // namespace

TEST(LauncherShownText, DamagedStartFilesNameTheirPathsAndWhatIsWrongInTheLaunchersWords)
{
    vls::headless::UseManualClock();
    skin::InitializeSkinUnits();
    kit::InitializeKitUnits();
    vls::test::ScopedConfig config;
    vls::test::TempDir root;
    // A folder name beyond ASCII, and one the code page lacks.
    const std::filesystem::path dir = root / "Spiele \xC3\xBC \xD0\x96";
    root.write("Spiele \xC3\xBC \xD0\x96/launcher.bmp", "BM not a picture");
    root.write("Spiele \xC3\xBC \xD0\x96/launcher.str", "");
    vcl::TRegistry reg;
    reg.OpenKey(kRegistryKey, true);
    reg.WriteString("InstallPath", vls::win32::ToWindowsPath(root.path().string()));
    reg.CloseKey();

    TfrmLauncher* form = nullptr;
    const Shown shown = WhatIsShown([&] {
        form = new TfrmLauncher(vcl::Application);
        form->Controller().FormCreate(vls::win32::ToWindowsPath(dir.string()) + "\\");
    });
    delete form;
    vcl::Application->ProcessMessages();
    kit::FinalizeKitUnits();
    skin::FinalizeSkinUnits();

    ASSERT_EQ(shown.boxes.size(), 2u) << shown.terminal;
    ExpectReadable(shown.terminal);
    // The box speaks the code page: the letter it has, a mark for the one it
    // lacks; the terminal shows it in UTF-8.
    const std::string shownDir = (root.path() / "Spiele \xC3\xBC ?").string();
    EXPECT_NE(shown.terminal.find("The picture " + shownDir + "/launcher.bmp could not be read: it is not a bitmap "
                                  "this program can show. The launcher goes on without it."),
              std::string::npos)
        << shown.terminal;
    EXPECT_NE(shown.terminal.find("The text table " + shownDir + "/launcher.str is empty. The built-in texts stand in "
                                  "for it."),
              std::string::npos)
        << shown.terminal;
    // The launcher's own words only: the library's texts are German.
    EXPECT_EQ(shown.terminal.find("ung\xC3\xBCltig"), std::string::npos) << shown.terminal;
    EXPECT_NE(shown.boxes[0].find("Spiele \xFC ?"), std::string::npos);
}

// An error that escapes to the application object reaches its box as the
// library wrote it.
TEST(LauncherShownText, AnEscapedLibraryErrorIsShownWithItsLetters)
{
    const Shown shown = WhatIsShown([] {
        try {
            vcl::TStringList list;
            (void)list.Strings(5);
        } catch (...) {
            vcl::Application->HandleException(vcl::Application);
        }
    });
    ASSERT_EQ(shown.boxes.size(), 1u);
    EXPECT_EQ(shown.boxes[0], "Der Index der Liste \xFC"
                              "berschreitet das Maximum (5).");
    EXPECT_NE(shown.terminal.find("Der Index der Liste \xC3\xBC"
                                  "berschreitet das Maximum (5)."),
              std::string::npos)
        << shown.terminal;
    ExpectReadable(shown.terminal);
}

// A name on a drive that does not exist keeps its letters but loses its
// backslashes.
TEST(LauncherShownText, PathsShowWithSlashes)
{
    vls::test::ScopedConfig config;
    vls::test::TempDir dir;
    dir.write("Stra\xC3\x9F" "e/x.str", "");
    const std::string windows = vls::win32::ToWindowsPath((dir / "STRA\xC3\x9F" "E").string()) + "\\x.str";
    EXPECT_EQ(vcl::WideToUtf8(ShownPath(windows)), (dir / "Stra\xC3\x9F" "e/x.str").string());
    EXPECT_EQ(ShownPath("q:\\Spiele\\Veilstrand\\launcher.str"), u"q:/Spiele/Veilstrand/launcher.str");
}

// Every error that names a file names it as this system does: a name in the
// backslashed form the program passes around, or on a drive that is not
// there, shows with slashes.
TEST(LauncherShownText, FileErrorsNameTheirFilesWithSlashes)
{
    vls::test::ScopedConfig config;
    vls::test::TempDir dir;
    dir.write("folder/keep", "");
    dir.write("sound.kwl", "not a wave list");
    const auto windows = [&](const char* name) { return vls::win32::ToWindowsPath((dir / name).string()); };
    const std::string shown = dir.path().string() + "/";
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string expected;
    };
    const Case cases[] = {
        {"a stream opened for reading", [&] { vcl::TFileStream(windows("missing.str"), vcl::fmOpenRead); },
         "Datei " + shown + "missing.str kann nicht ge\xC3\xB6" "ffnet werden"},
        {"a stream made on a missing drive", [] { vcl::TFileStream("q:\\Spiele\\x.str", vcl::fmCreate); },
         "Datei q:/Spiele/x.str kann nicht erstellt werden"},
        {"a wide string list saved over a folder",
         [&] {
             launcher::TWideStringList list;
             list.Add(u"line");
             list.SaveToFile(windows("folder"));
         },
         "Datei " + shown + "folder kann nicht erstellt werden"},
        {"a container of another kind",
         [&] {
             kit::TKitWaveList waves(nullptr);
             waves.LoadFromFile(windows("sound.kwl"));
         },
         "Datei %s kann nicht ge\xC3\xB6" "ffnet werden: " + shown + "sound.kwl"},
        {"a skin saved over a folder",
         [&] {
             skin::TSkSkinSource source(nullptr);
             source.SaveToFile(windows("folder"));
         },
         "Datei " + shown + "folder kann nicht erstellt werden"},
    };
    skin::InitializeSkinUnits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.fail();
            ADD_FAILURE() << "no error";
        } catch (const vcl::Exception& e) {
            EXPECT_EQ(e.Message, c.expected);
        }
    }
    skin::FinalizeSkinUnits();
}
