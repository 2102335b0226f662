// The cove's boat boarded: the player walks to the boat, and his arrival
// event, run from inside his walking controller's update, replaces that very
// controller with the boat's. Played on the real engine; on the sanitizer
// build a controller deleted under its own update ends the run.

#include "tests/e2e/demo_run.h"
#include "tests/e2e/screenshot_view.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tools/demo/demo_cove.h"
#include "tools/demo/demo_floor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::PlayDemo;

std::vector<std::string> ControllerBlocks(const std::vector<std::uint8_t>& save)
{
    std::vector<std::string> names;
    for (const vls::e2e::SavedBlock& block : vls::e2e::ReadBlocks(save))
        if (block.tag == "PCR")
            names.push_back(block.name);
    return names;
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
    // Down to the cove, wait for the boat to come in, click it, walk there
    // and board, then steer for open water.
    const DemoRun run = PlayDemo(program, "step 500\nclick 18 528\nstep 9000\n" + Click(cove::kBoatClick)
                                              + "step 7000\n" + Click(kOpenWater) + "step 8000\n"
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
}

} // namespace
