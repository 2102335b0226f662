// The cove's boat boarded: the player walks to the boat, and his arrival
// event, run from inside his walking controller's update, replaces that very
// controller with the boat's. Played on the real engine; on the sanitizer
// build a controller deleted under its own update ends the run. Aboard, he
// stands on the deck, the water mirrors him but not the boat linked to him,
// and the wake trails from the hull's waterline.

#include "tests/e2e/demo_run.h"
#include "tests/e2e/screenshot_view.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tools/demo/demo_cove.h"
#include "tools/demo/demo_floor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using vls::e2e::ControllerBlocks;
using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::PlayDemo;
using vls::e2e::Screenshot;

// The boat's hull: the widest run of neighbouring columns that hold many
// of its red pixels (the robot's red eye is a few), and the rows they span.
struct Hull {
    int left = 0, right = 0, top = 0, bottom = 0;
};

Hull FindHull(const vls::e2e::Screenshot& shot)
{
    const auto red = [](std::uint32_t p) { return vls::e2e::Red(p) > 0x80 && vls::e2e::Green(p) < 0x40 && vls::e2e::Blue(p) < 0x40; };
    Hull best, run;
    for (int x = 0; x <= shot.width; ++x) {
        int count = 0, top = 640, bottom = 0;
        for (int y = 128; x < shot.width && y < 640; ++y)
            if (red(shot.At(x, y))) {
                ++count;
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        if (count >= 12) {
            run = run.right == x ? Hull{run.left, x + 1, std::min(run.top, top), std::max(run.bottom, bottom)}
                                 : Hull{x, x + 1, top, bottom};
            if (run.right - run.left > best.right - best.left)
                best = run;
        }
    }
    return best;
}

// The reddish pixels of the ten rows under a hull, in the blue water.
int ReddishUnder(const Screenshot& shot, const Hull& hull)
{
    int reddish = 0;
    for (int y = hull.bottom; y < hull.bottom + 10; ++y)
        for (int x = hull.left; x < hull.right; ++x)
            reddish += vls::e2e::Red(shot.At(x, y)) > vls::e2e::Green(shot.At(x, y)) + 4 ? 1 : 0;
    return reddish;
}

std::string Click(vls::tools::BandPoint point)
{
    return "click " + std::to_string(static_cast<int>(point.x)) + " " + std::to_string(static_cast<int>(point.y) + 128) + "\n";
}

TEST(VlsCoveBoarding, ThePlayerWalksToTheBoatBoardsItAndSteersItAcrossTheWater)
{
    namespace cove = vls::tools::cove;
    constexpr vls::tools::BandPoint kOpenWater{760, 300};
    DrivenProgram program(VLS_PROGRAM_PATH);
    // Down to the cove, wait for the boat to come in, click it, walk to the
    // water's edge by it and board, then steer for open water: he takes the
    // boat as it lies, bow to the left, and turns it round.
    const DemoRun run = PlayDemo(program, "step 500\nclick 18 528\nstep 9000\nscreenshot lying.bmp\n" + Click(cove::kBoatClick)
                                              + "step 7000\n" + Click(kOpenWater) + "step 5000\nscreenshot aboard.bmp\nstep 3000\n"
                                              + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(run);
    // The player's controller is now a boat's, as the boat's own is.
    EXPECT_EQ(ControllerBlocks(run.lastgame),
              (std::vector<std::string>{"PCtrlZodiac", "PCtrlZodiac", "PCtrlDiver", "PCtrlInfobot"}));

    const vls::tools::DemoFloorCamera camera(cove::kEyeX, vls::tools::kDemoEyeHeight, vls::tools::kSeaHorizonRow);
    vls::tools::FloorPoint boarding{}, water{};
    camera.Unproject(cove::kBoarding, boarding);
    camera.Unproject(kOpenWater, water);
    const auto player = vls::e2e::PlayerPlace(run.lastgame);
    ASSERT_TRUE(player.has_value());
    const auto distance = [](float x, float z, vls::tools::FloorPoint p) { return std::hypot(x - p.x, z - p.z); };
    EXPECT_LT(distance(player->first, player->second, water), distance(boarding.x, boarding.z, water) / 2)
        << "the player steered the boat out";

    const Screenshot aboard = vls::e2e::ReadScreenshot(program.work / "aboard.bmp");
    ASSERT_EQ(aboard.error, "");
    const Hull hull = FindHull(aboard);
    ASSERT_GT(hull.right - hull.left, 50) << "the boat's hull on the water";
    // He stands on the deck, seen from his feet at its top to his head,
    // not sunk into the boat with his head alone over it.
    // The figure is 1.8 tall, the hull 0.5 (seen from above, its deck
    // adds to its rows): standing, he shows over the deck more than two
    // hulls high, whatever the boat's distance; his head alone would not.
    int highest = hull.top, lowest = 0;
    for (int y = 128; y < hull.top; ++y)
        for (int x = hull.left; x < hull.right; ++x)
            if (vls::e2e::FigureCloth(aboard.At(x, y))) {
                highest = std::min(highest, y);
                lowest = y;
            }
    EXPECT_GT(hull.top - highest, 2 * (hull.bottom - hull.top)) << "the player above the deck";
    EXPECT_GE(lowest, hull.top - 4) << "his feet on the deck";
    // The boat lying off the beach is a character's model and floats
    // mirrored in the water, reddish in the blue under its hull. Aboard, it
    // hangs from the player's figure, and a linked object is not mirrored:
    // under the hull the water shows at most the player's own reflection.
    const Screenshot lying = vls::e2e::ReadScreenshot(program.work / "lying.bmp");
    ASSERT_EQ(lying.error, "");
    const Hull moored = FindHull(lying);
    ASSERT_GT(moored.right - moored.left, 60) << "the boat's hull on the water";
    EXPECT_GT(ReddishUnder(lying, moored), (moored.right - moored.left) * 10 * 3 / 4) << "the moored boat's reflection";
    EXPECT_LT(ReddishUnder(aboard, hull), (hull.right - hull.left) * 10 / 2) << "no reflection of the boat aboard";
    // The wake trails behind him (steering right, on the left) from the
    // waterline, the hull's bottom edge on the water.
    int wake = 0, rows = 0;
    for (int y = 128; y < 640; ++y)
        for (int x = hull.left - 40; x < hull.left; ++x)
            if (aboard.CountBright(x, y, x + 1, y + 1, 0xE0) == 1) {
                ++wake;
                rows += y;
            }
    ASSERT_GT(wake, 50) << "the wake behind the boat";
    EXPECT_NEAR(static_cast<double>(rows) / wake, hull.bottom, 6.0) << "the wake's rows against the waterline";
}

} // namespace
