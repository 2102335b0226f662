// vlslaunch moved from outside in a real window (by another program),
// without and with a window manager: a combo box's list then drops down
// right below its box where the window now shows, not where it was.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/launcher_on_screen.h"
#include "tests/e2e/real_window.h"

namespace {

using vls::e2e::LauncherOnScreen;
using vls::test::XDriver;
using vls::test::XWindowInfo;

constexpr std::chrono::seconds kPatience{10};

class LauncherOutsideMove : public ::testing::TestWithParam<bool> {};

TEST_P(LauncherOutsideMove, AComboListDropsBelowItsBoxWhereTheWindowShows)
{
    LauncherOnScreen launcher(VLSLAUNCH_PROGRAM_PATH);
    if (!launcher.Start(GetParam()))
        GTEST_SKIP() << "no X server with XTest, or no window manager";
    auto& run = launcher.run;
    const auto start = run.Window();
    ASSERT_TRUE(start);
    const int toX = start->x + 130;
    const int toY = start->y + 90;
    run.x->MoveFromOutside(start->id, toX, toY);
    std::optional<XWindowInfo> moved;
    XDriver::WaitUntil(
        [&] {
            moved = run.Window();
            return moved && moved->x == toX && moved->y == toY;
        },
        kPatience);
    ASSERT_TRUE(moved && moved->x == toX && moved->y == toY) << "the move from outside did not happen";
    EXPECT_TRUE(run.x->Ping(run.program.Pid()));

    // "Hardware Settings", then the anti-aliasing box.
    const vls::test::ScreenImage before = run.WaitUntilStill();
    run.Click(310, 324);
    ASSERT_TRUE(run.WaitForChange(before));
    run.WaitUntilStill();
    run.Click(418, 243);
    const std::optional<XWindowInfo> list = run.WaitForPopup();
    ASSERT_TRUE(list) << "no list dropped down";
    EXPECT_EQ(list->x, toX + 189);
    EXPECT_EQ(list->y, toY + 232 + 23);
}

INSTANTIATE_TEST_SUITE_P(WithoutAndWithWindowManager, LauncherOutsideMove, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Managed" : "Bare"; });

}  // namespace
