// vlslaunch in a real window through the SDL backend, played by real X
// input: the removal of the data files, its settings panel, a combo box's
// list and the check box, seen on the screen and in what they leave.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/launcher_on_screen.h"
#include "tests/e2e/real_window.h"

namespace {

using vls::e2e::DifferingPixels;
using vls::e2e::InstallLauncherGame;
using vls::e2e::ShotPart;
using vls::e2e::RealWindowRun;

constexpr std::uint32_t kKeyColour = 0x7F007F;

}  // namespace

TEST(LauncherWindow, RemovalSettingsAComboListAndTheCheckBoxPlayedByRealInput)
{
    RealWindowRun run(VLSLAUNCH_PROGRAM_PATH);
    if (!run.Ready())
        GTEST_SKIP() << "no X server with XTest";
    InstallLauncherGame(run.program);
    ASSERT_TRUE(run.Start("")) << run.program.Errors();
    // The plays of real windows take their pictures after this answer.
    EXPECT_TRUE(run.x->Ping(run.program.Pid())) << "the launcher answers no ping";
    run.WaitUntilStill();
    const auto window = run.Window();
    ASSERT_TRUE(window);
    // The picture's 620 x 400, and the shadow the window casts beyond it.
    EXPECT_EQ(window->width, 624);
    EXPECT_EQ(window->height, 404);
    EXPECT_EQ(run.Shot().Count(kKeyColour, 0, 0, 620, 400), 0);

    // "Remove Datafiles" takes the data files out of the install folder,
    // and the button then offers to install them.
    const vls::test::ScreenImage installed = run.Shot();
    run.Click(310, 300);
    ASSERT_TRUE(vls::test::XDriver::WaitUntil(
        [&] { return !std::filesystem::exists(run.program.work / "resource.016"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(std::filesystem::exists(run.program.work / "resource.001"));
    const vls::test::ScreenImage removed = run.WaitUntilStill();

    EXPECT_GT(DifferingPixels(ShotPart(installed, 190, 288, 241, 25), ShotPart(removed, 190, 288, 241, 25)), 50);

    // "Hardware Settings" opens the panel over the buttons.
    const vls::test::ScreenImage start = removed;
    run.Click(310, 324);
    ASSERT_TRUE(run.WaitForChange(start));
    const vls::test::ScreenImage settings = run.WaitUntilStill();
    EXPECT_GT(DifferingPixels(ShotPart(start, 157, 184, 305, 209), ShotPart(settings, 157, 184, 305, 209)), 5000);
    EXPECT_EQ(settings.Count(kKeyColour, 0, 0, 620, 400), 0);

    // The anti-aliasing list drops down as a window of its own, right below
    // its combo box, over everything else of the launcher.
    run.Click(418, 243);
    const std::optional<vls::test::XWindowInfo> list = run.WaitForPopup();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->x, window->x + 189);
    EXPECT_EQ(list->y, window->y + 232 + 23);
    EXPECT_EQ(list->width, 241);
    EXPECT_EQ(list->height, 3 * 15 + 4);
    vls::test::ScreenImage listShot;
    ASSERT_TRUE(vls::test::XDriver::WaitUntil(
        [&] {
            listShot = run.x->Grab(*list);
            return DifferingPixels(listShot, ShotPart(settings, 189, 255, list->width, list->height)) > 500;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(listShot.Count(kKeyColour, 0, 0, listShot.width, listShot.height), 0);

    // Its last item is chosen: the list goes and the field shows the item.
    run.x->Click(list->x + 100, list->y + 2 + 2 * 15 + 7);
    ASSERT_TRUE(vls::test::XDriver::WaitUntil([&] { return run.x->Windows(run.program.Pid()).size() == 1; },
                                              std::chrono::seconds(10)));
    ASSERT_TRUE(vls::test::XDriver::WaitUntil(
        [&] { return DifferingPixels(ShotPart(settings, 189, 232, 241, 23), ShotPart(run.Shot(), 189, 232, 241, 23)) > 20; },
        std::chrono::seconds(10)));

    // The check box takes a click on its box.
    const vls::test::ScreenImage beforeCheck = run.WaitUntilStill();
    run.Click(220, 370);
    ASSERT_TRUE(vls::test::XDriver::WaitUntil(
        [&] { return DifferingPixels(ShotPart(beforeCheck, 213, 360, 20, 20), ShotPart(run.Shot(), 213, 360, 20, 20)) > 0; },
        std::chrono::seconds(10)));
    EXPECT_EQ(run.Shot().Count(kKeyColour, 0, 0, 620, 400), 0);

    // The close button ends the launcher; the settings stayed.
    run.Click(602, 17);
    EXPECT_EQ(run.program.Wait(std::chrono::seconds(20)), 0) << run.program.Errors();
    const std::string reg = run.program.config.read("user.reg");
    EXPECT_NE(reg.find("\"Antialiasing\"=dword:00000004"), std::string::npos) << reg;
    EXPECT_NE(reg.find("\"SoundChannelsHW\"="), std::string::npos) << reg;
}
