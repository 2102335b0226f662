// The demo as a player sees it, played from outside: the item in hand under
// its pointer, the menu's Keys screen and its sliders' knobs, and in the cove
// the robot turning while it is talked to and the diver swimming below the
// surface with his bubbles rising to it.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/screenshot_view.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tools/demo/demo_cove.h"
#include "tools/demo/demo_floor.h"
#include "tools/demo/demo_inventory_pictures.h"
#include "tools/demo/demo_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::ExpectOrderlyRun;
using vls::e2e::kSaveAndClose;
using vls::e2e::Screenshot;

constexpr int kBandTop = 128;

Screenshot Shot(const DrivenProgram& program, const char* name)
{
    Screenshot picture = vls::e2e::ReadScreenshot(program.work / name);
    EXPECT_EQ(picture.error, "") << name;
    return picture;
}

using Box = vls::e2e::PixelBox;

std::function<bool(std::uint32_t)> Near(std::uint32_t colour, int slack)
{
    return [colour, slack](std::uint32_t p) {
        return std::abs(vls::e2e::Red(p) - vls::e2e::Red(colour)) <= slack
            && std::abs(vls::e2e::Green(p) - vls::e2e::Green(colour)) <= slack
            && std::abs(vls::e2e::Blue(p) - vls::e2e::Blue(colour)) <= slack;
    };
}

// The lantern is the newest item at the start: the bar's first slot takes it
// in hand. Then the menu: its Keys screen, and on its options screen the
// effects slider pulled past its end.
constexpr int kMouseX = 500, kMouseY = 400;
constexpr const char* kHandAndMenu = "step 500\nmove 100 740\nstep 600\nclick 88 740\nstep 200\n"
                                     "move 500 400\nstep 100\nscreenshot hand.bmp\n"
                                     "click 500 700 right\nstep 200\nmove 500 400\nstep 100\nscreenshot dropped.bmp\n"
                                     "key ESCAPE\nstep 200\nmove 500 470\nstep 50\nclick 500 470\nstep 200\n"
                                     "screenshot keys.bmp\nclick 763 360\nstep 200\nmove 500 400\nstep 50\nclick 500 400\n"
                                     "step 200\nclick 605 350\nstep 100\nmove 300 600\nstep 100\nscreenshot options.bmp\n"
                                     "click 763 360\nstep 100\nkey ESCAPE\nstep 100\nclose\nstep 1000\n";

class VlsDemoShowcase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        menu_ = new DrivenProgram(VLS_PROGRAM_PATH);
        menuRun_ = new DemoRun(vls::e2e::PlayDemo(*menu_, kHandAndMenu));
    }
    static void TearDownTestSuite()
    {
        delete menuRun_;
        delete menu_;
    }
    static DrivenProgram* menu_;
    static DemoRun* menuRun_;
};
DrivenProgram* VlsDemoShowcase::menu_ = nullptr;
DemoRun* VlsDemoShowcase::menuRun_ = nullptr;

// The item in hand: its icon hangs below and right of the mouse on the
// glow, and the pointer's light ink is on top with its tip at the mouse.
TEST_F(VlsDemoShowcase, TheItemInHandIsItsIconUnderAPointer)
{
    ExpectOrderlyRun(*menuRun_);
    const Screenshot hand = Shot(*menu_, "hand.bmp");
    const Screenshot dropped = Shot(*menu_, "dropped.bmp");
    namespace h = vls::tools::hand;
    const int iconLeft = kMouseX + h::kIconOffset, iconTop = kMouseY + h::kIconOffset;
    // The lantern's lit glass, in the middle of its icon.
    const auto glass = Near(0xFFE080, 10);
    const Box lit = hand.Find(iconLeft, iconTop, iconLeft + 64, iconTop + 64, glass);
    EXPECT_GT(lit.pixels, 300);
    EXPECT_GE(lit.left, iconLeft + 16);
    EXPECT_LE(lit.right, iconLeft + 48);
    // The pointer: light ink just below and right of the mouse, drawn over
    // everything else there.
    const Box ink = hand.Find(kMouseX, kMouseY, kMouseX + 16, kMouseY + 24, Near(h::kPointerInk, 4));
    EXPECT_GT(ink.pixels, 40);
    EXPECT_LE(ink.left, kMouseX + 2);
    EXPECT_LE(ink.top, kMouseY + 6);
    // Dropped with a right click on the bar's empty part, the hand is empty.
    EXPECT_EQ(dropped.Find(iconLeft, iconTop, iconLeft + 64, iconTop + 64, glass).pixels, 0);
}

// The Keys screen shows a row for each key the engine answers, H among them,
// just as the demo drew it.
TEST_F(VlsDemoShowcase, TheKeysScreenListsEveryKeyHIncluded)
{
    ExpectOrderlyRun(*menuRun_);
    const Screenshot keys = Shot(*menu_, "keys.bmp");
    vls::tools::Picture drawn = vls::tools::MenuKeysPicture();
    namespace m = vls::tools::menu;
    bool hListed = false;
    int top = m::kKeyRowTop;
    for (const char* row : m::kKeyRows) {
        hListed = hListed || row[0] == 'H';
        int same = 0;
        for (int y = top; y < top + m::kKeyRowHeight; ++y)
            for (int x = m::kKeyRowLeft; x < m::kKeyRowRight; ++x)
                same += Near(drawn.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), 3)(keys.At(256 + x, kBandTop + y))
                    ? 1
                    : 0;
        EXPECT_GT(same, (m::kKeyRowRight - m::kKeyRowLeft) * m::kKeyRowHeight * 98 / 100) << row;
        top += m::kKeyRowPitch;
    }
    EXPECT_TRUE(hListed);
}

// Pulled past its end the effects slider is at 255, and its knob sits inside
// the bar's end, not beyond it.
TEST_F(VlsDemoShowcase, AKnobAtItsEndStaysOnItsBar)
{
    ExpectOrderlyRun(*menuRun_);
    const Screenshot options = Shot(*menu_, "options.bmp");
    namespace m = vls::tools::menu;
    const int barRight = 256 + m::kSliderRight, rowTop = kBandTop + 208, rowBottom = kBandTop + 240;
    const Box knob = options.Find(256 + m::kSliderLeft, rowTop, 1024, rowBottom, Near(m::kKnobColour, 8));
    EXPECT_EQ(knob.pixels, 16 * 16);
    EXPECT_EQ(knob.left, 256 + m::kSliderLeft + 5 + 255 / 2);
    EXPECT_LE(knob.right, barRight);
    const std::string reg = menu_->config.read("user.reg");
    EXPECT_NE(reg.find("\"SFXVolume\"=dword:000000ff"), std::string::npos) << reg;
}

// The cove: the robot stands turned from the sea; talked to, it turns to
// face it while the talk runs. The diver swims and floats face down below
// the surface: all of him lies below the water line over his place, and
// his bubbles rise from him no higher than the surface.
constexpr const char* kCove = "step 500\nclick 18 528\nstep 12000\nmove 600 200\nstep 100\nscreenshot cove0.bmp\n"
                              "step 1000\nscreenshot cove1.bmp\nstep 1000\nscreenshot cove2.bmp\n"
                              "click 295 495\nstep 4500\nscreenshot talk.bmp\nclick 90 676\nstep 1000\nscreenshot talked.bmp\n";

bool RobotEye(std::uint32_t p) { return vls::e2e::Red(p) > 180 && vls::e2e::Green(p) < 80 && vls::e2e::Blue(p) < 80; }

// The wetsuit's stripes: dull yellow, and dark teal, lit by the cove's light.
bool Suit(std::uint32_t p)
{
    const int r = vls::e2e::Red(p), g = vls::e2e::Green(p), b = vls::e2e::Blue(p);
    return (r > 90 && g > 90 && b < r - 40 && std::abs(r - g) < 40) || (r < 40 && g > 50 && g < 90 && b > 55 && b < 100 && b - g < 20);
}

bool Bubble(std::uint32_t p) { return vls::e2e::Red(p) > 110 && vls::e2e::Green(p) > 140 && vls::e2e::Blue(p) > 160; }

TEST(VlsDemoCove, TheRobotTurnsWhileTalkedToAndTheDiverSwimsBelowTheSurface)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    const DemoRun run = vls::e2e::PlayDemo(program, std::string(kCove) + kSaveAndClose);
    ExpectOrderlyRun(run);

    // The robot: its eye on its front moved from the right of its body to
    // the left, and the savegame holds the heading the controller turns to.
    const Box before = Shot(program, "cove0.bmp").Find(200, 420, 420, 560, RobotEye);
    const Box after = Shot(program, "talked.bmp").Find(200, 420, 420, 560, RobotEye);
    ASSERT_GT(before.pixels, 30);
    ASSERT_GT(after.pixels, 30);
    EXPECT_LT(after.left + after.right, before.left + before.right - 2 * 20);
    const auto robot = vls::e2e::CharacterWorld(run.lastgame, "robot");
    ASSERT_TRUE(robot.has_value());
    const float heading = std::atan2(-(*robot)[2], (*robot)[0]) * 57.29578f;
    EXPECT_NEAR(heading, 140.0f, 1.0f);
    EXPECT_GT(std::abs(heading - vls::tools::cove::kRobotHeading), 90.0f) << "it was placed turned away";

    // The diver, at his target by now, seen from the cove's camera.
    const auto diver = vls::e2e::CharacterWorld(run.lastgame, "diver");
    ASSERT_TRUE(diver.has_value());
    EXPECT_NEAR((*diver)[13], 0.9f, 0.01f) << "his place is kept over the water's floor";
    const vls::tools::DemoFloorCamera camera(vls::tools::cove::kEyeX, vls::tools::kDemoEyeHeight, vls::tools::kSeaHorizonRow);
    const vls::tools::BandPoint over = camera.Project({(*diver)[12], (*diver)[14]}, 0.0f);
    const int waterLine = static_cast<int>(over.y) + kBandTop, x = static_cast<int>(over.x);
    int bubbles = 0;
    for (const char* name : {"cove0.bmp", "cove1.bmp", "cove2.bmp"}) {
        const Screenshot shot = Shot(program, name);
        const Box suit = shot.Find(x - 150, kBandTop, x + 150, 640, Suit);
        ASSERT_GT(suit.pixels, 150) << name;
        EXPECT_GT(suit.top, waterLine + 40) << name << ": all of him under the water";
        EXPECT_GT(suit.right - suit.left, 3 * (suit.bottom - suit.top)) << name << ": lying, not upright";
        // Looked for over the water only: the sky by the horizon is as pale.
        const int horizon = static_cast<int>(vls::tools::kSeaHorizonRow) + kBandTop + 4;
        const Box rising = shot.Find(suit.left - 40, std::max(horizon, waterLine - 80), suit.right + 40, suit.top, Bubble);
        bubbles += rising.pixels;
        if (rising.pixels > 0) {
            EXPECT_GE(rising.top, waterLine - 6) << name << ": the bubbles end at the surface";
        }
    }
    EXPECT_GT(bubbles, 20) << "his bubbles rise";
}

} // namespace
