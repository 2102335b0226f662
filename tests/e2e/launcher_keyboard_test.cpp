// vlslaunch in a real window through the SDL backend, played by the
// keyboard alone through XTest, with and without a window manager: each
// key must reach the control that shows the focus, and no control the user
// cannot see may act. What acted is read from what it leaves: the settings
// file, the page opener's record and the engine's start mark.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/e2e/launcher_on_screen.h"
#include "tests/e2e/real_window.h"

namespace {

using namespace std::chrono_literals;
using vls::e2e::DifferingPixels;
using vls::test::ScreenImage;
using vls::test::XDriver;

// A control's rectangle in the launcher's window.
struct Area {
    int left, top, width, height;
};
constexpr Area kStart{190, 240, 241, 25};
constexpr Area kOptions{190, 312, 241, 25};
constexpr Area kUpdate{190, 336, 241, 25};
constexpr Area kForum{190, 360, 241, 25};
constexpr Area kSettings{157, 184, 305, 209};
constexpr Area kAntialiasing{157 + 32, 184 + 48, 241, 23};
constexpr Area kSpeaker{157 + 32, 184 + 96, 241, 23};
constexpr Area kNoHardware{157 + 56, 184 + 176, 201, 20};

ScreenImage Part(const ScreenImage& shot, Area a) { return vls::e2e::ShotPart(shot, a.left, a.top, a.width, a.height); }

// A picture whose `area` differs from `before` by more than `least` pixels.
vls::e2e::LauncherOnScreen::Shows Changed(const ScreenImage& before, Area area, int least = 20)
{
    return [before, area, least](const ScreenImage& now) {
        return DifferingPixels(Part(before, area), Part(now, area)) > least;
    };
}

class LauncherKeyboard : public ::testing::TestWithParam<bool>, protected vls::e2e::LauncherOnScreen {
protected:
    LauncherKeyboard() : LauncherOnScreen(VLSLAUNCH_PROGRAM_PATH) {}
    bool Start() { return LauncherOnScreen::Start(GetParam()); }
};

// Settings by keys: every list and the check box take them in turn, the
// hidden buttons below the panel never do, and the focus shows on each.
TEST_P(LauncherKeyboard, SettingsPanelTakesEveryKeyAndTheButtonsBelowItNone)
{
    if (!Start())
        GTEST_SKIP() << "no X server with XTest (or no window manager)";
    // Start has the focus; Tab, Tab reaches Hardware Settings past the
    // data files button.
    Key("Tab");
    const ScreenImage beforeOptions = Key("Tab");
    ScreenImage shot = Key("space", Changed(beforeOptions, kSettings, 5000));
    EXPECT_GT(DifferingPixels(Part(beforeOptions, kSettings), Part(shot, kSettings)), 5000) << "no settings panel";

    // The first list has the focus and shows it; Down picks its next item.
    const ScreenImage aaFocused = shot;
    shot = Key("Down", Changed(aaFocused, kAntialiasing));
    EXPECT_GT(DifferingPixels(Part(aaFocused, kAntialiasing), Part(shot, kAntialiasing)), 20);
    const ScreenImage speakerBefore = shot;
    shot = Key("Tab", Changed(speakerBefore, kSpeaker));
    EXPECT_GT(DifferingPixels(Part(speakerBefore, kSpeaker), Part(shot, kSpeaker)), 20) << "no focus on Speaker";
    Key("Down");
    Key("Tab");
    Key("Down");
    const ScreenImage boxBefore = Key("Tab");
    shot = Key("space", Changed(boxBefore, kNoHardware, 0));
    EXPECT_GT(DifferingPixels(Part(boxBefore, kNoHardware), Part(shot, kNoHardware)), 0) << "box not ticked";

    // Around the whole order twice with Space and Return on every stop but
    // the two close buttons: nothing hidden acts.
    for (int round = 0; round < 2; ++round) {
        Key("Tab");  // close
        Key("Tab");  // the panel's hide button
        Key("Tab");  // anti-aliasing
        Key("Return");
        Key("Tab");
        Key("Tab");
        Key("Tab");  // the check box: ticked and unticked again
        Key("space");
    }
    EXPECT_EQ(Opened(), "");
    EXPECT_FALSE(EngineStarted());
    EXPECT_TRUE(run.program.Poll() == std::nullopt) << "the launcher ended";

    // Tab on to the close button, and Return ends the launcher.
    Key("Tab");
    run.x->KeyTap("Return");
    EXPECT_EQ(run.program.Wait(20s), 0) << run.program.Errors();
    EXPECT_EQ(Opened(), "");
    EXPECT_FALSE(EngineStarted());
    const std::string reg = run.program.config.read("user.reg");
    EXPECT_NE(reg.find("\"Antialiasing\"=dword:00000004"), std::string::npos) << reg;
    EXPECT_NE(reg.find("\"Speakermode\"=dword:00000001"), std::string::npos) << reg;
    EXPECT_NE(reg.find("\"SoundBuffer\"=dword:00000003"), std::string::npos) << reg;
    EXPECT_NE(reg.find("\"SoundChannelsHW\"=dword:00000000"), std::string::npos) << reg;
}

// The main panel by keys: each button that Tab and Shift+Tab reach shows
// the focus, and Space or Return presses that one, also after the data
// files' panel came and went.
TEST_P(LauncherKeyboard, MainPanelButtonsTakeSpaceAndReturnWhereTheFocusShows)
{
    if (!Start())
        GTEST_SKIP() << "no X server with XTest (or no window manager)";
    const ScreenImage first = run.WaitUntilStill();
    // Space on the data files button removes them behind the panel that
    // shows the progress; the keyboard is back on the button afterwards.
    Key("Tab");
    run.x->KeyTap("space");
    ASSERT_TRUE(XDriver::WaitUntil(
        [&] { return !std::filesystem::exists(run.program.work / "resource.016"); }, 10s));
    run.WaitUntilStill();
    const ScreenImage beforeUpdate = Key("Tab");
    ScreenImage shot = Key("Tab", Changed(beforeUpdate, kUpdate));
    EXPECT_GT(DifferingPixels(Part(beforeUpdate, kUpdate), Part(shot, kUpdate)), 20) << "no focus on Update";
    Key("space");
    ASSERT_TRUE(XDriver::WaitUntil([&] { return Opened().find('\n') != std::string::npos; }, 10s));
    const std::string update = Opened();

    shot = Key("Tab", Changed(beforeUpdate, kForum));
    EXPECT_GT(DifferingPixels(Part(beforeUpdate, kForum), Part(shot, kForum)), 20) << "no focus on Forum";
    Key("Return");
    ASSERT_TRUE(XDriver::WaitUntil([&] { return Opened().size() > update.size(); }, 10s));
    EXPECT_NE(Opened().substr(update.size()), update) << "Return opened the update page again";

    // Back up to Start with Shift+Tab, past Update, Options and the data
    // files button; Return starts the engine and the launcher ends.
    for (int i = 0; i < 3; ++i) {
        run.x->Chord({"Shift_L", "Tab"});
        run.x->Pause(100);
    }
    shot = ShiftTab(Changed(beforeUpdate, kStart));
    EXPECT_GT(DifferingPixels(Part(beforeUpdate, kStart), Part(shot, kStart)), 20) << "no focus on Start";
    // Start showed the focus from the first moment as it does now.
    EXPECT_EQ(DifferingPixels(Part(first, kStart), Part(shot, kStart)), 0);
    run.x->KeyTap("Return");
    EXPECT_EQ(run.program.Wait(20s), 0) << run.program.Errors();
    EXPECT_TRUE(XDriver::WaitUntil([&] { return EngineStarted(); }, 10s));
    EXPECT_EQ(Opened().find("\n", update.size()) + 1, Opened().size()) << Opened();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, LauncherKeyboard, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EvilWm" : "Bare"; });

}  // namespace
