// A room with a view to walk in and no walk map (a map, a title room) is
// played, not refused: the player stands where the room puts him, and the
// room's hotspots, scripts and ways out work as anywhere else.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tools/demo/demo_floor.h"
#include "tools/demo/demo_harbour.h"
#include "tools/demo/demo_harbour_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::PlayDemo;

// The harbour with its quay's walk map given a name no walk map has.
std::string HarbourWithoutWalkMap()
{
    for (const vls::tools::DemoResource& resource : vls::tools::MakeHarbourResources()) {
        if (resource.first != "harbour.scene")
            continue;
        std::string bytes(resource.second.begin(), resource.second.end());
        const std::string walkMap = "walkmap_quay";
        const std::size_t at = bytes.find(walkMap);
        EXPECT_NE(at, std::string::npos);
        EXPECT_EQ(bytes.find("walkmap", at + 1), std::string::npos) << "one walk map";
        if (at != std::string::npos)
            bytes.replace(at, walkMap.size(), "nowalk__quay");
        return bytes;
    }
    ADD_FAILURE() << "no harbour.scene";
    return {};
}

void ExpectPlayerAt(const std::vector<std::uint8_t>& save, vls::tools::BandPoint spot)
{
    vls::tools::FloorPoint floor{};
    vls::tools::DemoFloorCamera(0.0f, vls::tools::kDemoEyeHeight, vls::tools::kSeaHorizonRow).Unproject(spot, floor);
    const auto place = vls::e2e::PlayerPlace(save);
    ASSERT_TRUE(place.has_value());
    EXPECT_NEAR(place->first, floor.x, 0.05f);
    EXPECT_NEAR(place->second, floor.z, 0.05f);
}

TEST(VlsWalkMap, ARoomWithoutAWalkMapIsPlayedWithThePlayerStanding)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    program.work.write("updates/harbour.scene", HarbourWithoutWalkMap());
    // A click on the quay's floor: nowhere to walk, he stays.
    const DemoRun stood = PlayDemo(program, std::string("step 500\nclick 100 608\nstep 3000\n") + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(stood);
    EXPECT_EQ(stood.log.find("cannot be played"), std::string::npos) << stood.log;
    EXPECT_TRUE(vls::e2e::Holds(stood.lastgame, "harbour_quay")) << stood.log;
    ExpectPlayerAt(stood.lastgame, vls::tools::harbour::kStart);

    // Loaded again, the quay's far end still leads to the lighthouse, whose
    // script runs on entering.
    const DemoRun out = PlayDemo(program, std::string("step 500\nclick 380 440\nstep 7000\nstep 3000\n") + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(out);
    EXPECT_TRUE(vls::e2e::Holds(out.lastgame, "lighthouse_rock")) << out.log;
    EXPECT_EQ(vls::e2e::GlobalInteger(out.lastgame, "g_demo_intro_seen"), 1);
}

} // namespace
