// The demo played off its main path: the boat left by the steps and steered
// at the sand, the ledge climbed twice, every thing of every room looked at
// (the things taken from the rooms' own data), the rope looked at from
// where a new game starts. The lines the player says are read from the
// trace of the files the engine opens: each spoken line opens its speech.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tools/demo/demo_climb.h"
#include "tools/demo/demo_cove.h"
#include "tools/demo/demo_harbour.h"
#include "tools/demo/demo_harbour_script.h"
#include "tools/demo/demo_hints.h"
#include "tools/demo/demo_lighthouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vls::e2e::ControllerBlocks;
using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::PlayDemo;
using vls::tools::BandPoint;
using vls::tools::DemoFloorCamera;
using vls::tools::FloorPoint;
namespace cove = vls::tools::cove;

constexpr int kBandTop = 128;
const std::string kToTheRock = "step 500\nclick 380 440\nstep 10000\n";
const std::string kToTheCove = "step 500\nclick 18 528\nstep 9000\n";

std::string Click(BandPoint point, const char* button = "")
{
    return "click " + std::to_string(static_cast<int>(point.x)) + " " + std::to_string(static_cast<int>(point.y) + kBandTop)
        + button + "\n";
}

// Down to the cove, wait for the boat to come in, and board it.
const std::string kAboard = kToTheCove + Click(cove::kBoatClick) + "step 7000\n";

// The speech colour of the character saved under `name`; 0 when none.
std::uint32_t SpeechColour(const std::vector<std::uint8_t>& save, const std::string& name)
{
    constexpr std::size_t kSpeechColour = 152;
    for (const vls::e2e::SavedBlock& block : vls::e2e::ReadBlocks(save))
        if (block.tag == "CHR" && block.name == name && block.payload.size() >= kSpeechColour + 4)
            return vls::e2e::U32At(block.payload, kSpeechColour);
    return 0;
}

FloorPoint Floor(const DemoFloorCamera& camera, BandPoint spot)
{
    FloorPoint floor{};
    camera.Unproject(spot, floor);
    return floor;
}

float DistanceTo(const std::pair<float, float>& place, FloorPoint point)
{
    return std::hypot(place.first - point.x, place.second - point.z);
}

DemoRun PlayTraced(DrivenProgram& program, const std::string& script)
{
    program.environment.push_back({"VEILSTRAND_TRACE_OPENS", (program.config / "opens.txt").string()});
    return PlayDemo(program, script);
}

// The spoken lines of a traced run, in the order they were said: the
// speech of each is looked for in the override folder first, more than
// once as the line starts (the same line twice in a row counts once).
std::vector<std::string> SaidLines(const DrivenProgram& program)
{
    std::vector<std::string> said;
    std::istringstream lines(program.config.read("opens.txt"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("/updates/say_");
        if (at == std::string::npos || line.size() < 4 || line.compare(line.size() - 4, 4, ".ogg") != 0)
            continue;
        const std::string speech = line.substr(at + 9, line.size() - 4 - at - 9);
        if (said.empty() || said.back() != speech)
            said.push_back(speech);
    }
    return said;
}

// Aboard, the steps take the player off the boat: in the harbour he walks
// on the quay with his own controller, and back in the cove he comes down
// on foot onto the beach, where the boat lies again for him to board.
TEST(VlsDemoPaths, LeavingTheCoveAboardThePlayerWalksOnInTheHarbourAndComesBackOnFoot)
{
    const DemoFloorCamera quay = vls::tools::HarbourQuayCamera();
    const DemoFloorCamera beach = vls::tools::CoveCamera();
    constexpr BandPoint kOnTheQuay{300, 440};
    DrivenProgram program(VLS_PROGRAM_PATH);
    const DemoRun run = PlayDemo(program, kAboard + "click 25 549\nstep 6000\n" + Click(kOnTheQuay) + "step 5000\n"
                                              + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(run);
    EXPECT_EQ(ControllerBlocks(run.lastgame), (std::vector<std::string>{"PCtrlDefault", "PCtrlDefault"}))
        << "the player walking in the harbour, as the fisherman does";
    EXPECT_EQ(vls::e2e::GlobalInteger(run.lastgame, "g_demo_aboard"), 0);
    const auto walked = vls::e2e::PlayerPlace(run.lastgame);
    ASSERT_TRUE(walked.has_value());
    EXPECT_LT(DistanceTo(*walked, Floor(quay, kOnTheQuay)), 0.1f) << "he walked where the quay was clicked";
    EXPECT_NEAR(vls::e2e::PlayerHeight(run.lastgame).value_or(-1.0f), 0.0f, 1e-3f) << "on the quay, not over it";

    DrivenProgram again(VLS_PROGRAM_PATH);
    const DemoRun back = PlayDemo(again, kAboard + "click 25 549\nstep 6000\nclick 18 528\nstep 9000\n" + Click(cove::kBoatClick)
                                             + "step 7000\n" + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(back);
    EXPECT_EQ(ControllerBlocks(back.lastgame),
              (std::vector<std::string>{"PCtrlZodiac", "PCtrlZodiac", "PCtrlDiver", "PCtrlInfobot"}))
        << "aboard again, by way of the beach";
    const auto boarded = vls::e2e::PlayerPlace(back.lastgame);
    ASSERT_TRUE(boarded.has_value());
    EXPECT_LT(DistanceTo(*boarded, Floor(beach, cove::kBoatTarget)), 0.5f) << "on the boat where it lies";
}

// Aboard, a click on the sand leaves the boat where it lies; on foot, a
// click on the water leaves the player on the beach, and a look at the
// moored boat walks him to the beach's edge by it, not onto the water.
TEST(VlsDemoPaths, TheBoatGoesOnWaterOnlyAndThePlayerOnFootOnSandOnly)
{
    const DemoFloorCamera camera = vls::tools::CoveCamera();
    constexpr BandPoint kSand{150, 470};
    constexpr BandPoint kWater{700, 300};
    const auto onSand = [](BandPoint p) {
        return p.x < 600 && p.y > 360.0f + 0.25f * p.x + (p.x > 400 ? (p.x - 400) * 0.8f : 0.0f);
    };
    ASSERT_TRUE(onSand(kSand));
    ASSERT_TRUE(onSand(cove::kBoarding));

    DrivenProgram aboard(VLS_PROGRAM_PATH);
    const DemoRun steered = PlayDemo(aboard, kAboard + Click(kSand) + "step 4000\n" + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(steered);
    const auto boat = vls::e2e::PlayerPlace(steered.lastgame);
    ASSERT_TRUE(boat.has_value());
    EXPECT_LT(DistanceTo(*boat, Floor(camera, cove::kBoatTarget)), 0.5f) << "the boat stayed off the beach";

    DrivenProgram ashore(VLS_PROGRAM_PATH);
    const DemoRun walked = PlayDemo(ashore, kToTheCove + Click(kWater) + "step 4000\n" + Click(cove::kBoatClick, " right")
                                                + "step 7000\n" + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(walked);
    EXPECT_EQ(ControllerBlocks(walked.lastgame),
              (std::vector<std::string>{"PCtrlDefault", "PCtrlZodiac", "PCtrlDiver", "PCtrlInfobot"}));
    const auto feet = vls::e2e::PlayerPlace(walked.lastgame);
    ASSERT_TRUE(feet.has_value());
    EXPECT_LT(DistanceTo(*feet, Floor(camera, cove::kBoarding)), 0.1f) << "looking at the boat from the beach";

    // The robot speaks in a colour of its own, not the player's yellow nor
    // the engine's default.
    const std::uint32_t robot = SpeechColour(walked.lastgame, "robot");
    EXPECT_NE(robot, 0u);
    EXPECT_NE(robot, SpeechColour(walked.lastgame, "$pc$"));
    EXPECT_NE(robot, 0xFFFFFF40u);
}

// A second click on the ledge while he stands on it climbs nothing: he
// stays one climb high. Walking off and back, he climbs it again.
TEST(VlsDemoPaths, TheLedgeIsClimbedOnceUntilThePlayerWalksOff)
{
    constexpr BandPoint kLedge{480, 442};
    constexpr BandPoint kOffTheLedge{260, 470};
    DrivenProgram twice(VLS_PROGRAM_PATH);
    const DemoRun run = PlayTraced(twice, kToTheRock + Click(kLedge) + "step 6000\n" + Click(kLedge) + "step 6000\n"
                                              + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(run);
    EXPECT_NEAR(vls::e2e::PlayerHeight(run.lastgame).value_or(-1.0f), vls::tools::climb::kHeight, 1e-3f) << "one climb high";
    EXPECT_EQ(vls::e2e::GlobalInteger(run.lastgame, "g_demo_ledge_climbed"), 1);
    EXPECT_EQ(SaidLines(twice), std::vector<std::string>{"say_ledge_done"});

    DrivenProgram again(VLS_PROGRAM_PATH);
    const DemoRun down = PlayDemo(again, kToTheRock + Click(kLedge) + "step 6000\n" + Click(kOffTheLedge) + "step 4000\n"
                                             + Click(kLedge) + "step 6000\n" + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(down);
    EXPECT_NEAR(vls::e2e::PlayerHeight(down.lastgame).value_or(-1.0f), vls::tools::climb::kHeight, 1e-3f)
        << "climbed anew, one climb high";
    const auto place = vls::e2e::PlayerPlace(down.lastgame);
    ASSERT_TRUE(place.has_value());
    EXPECT_LT(DistanceTo(*place, Floor(vls::tools::RockCamera(), vls::tools::rock::kLedgeFoot)), 0.1f);
}

struct Room {
    const char* name;
    std::string way;
    std::function<std::vector<HotspotData>()> hotspots;
    std::function<DemoFloorCamera()> camera;
    std::vector<BandPoint> talkers; // where the characters to look at stand
};

// Every hotspot of every room (its hint mark's spot is on it and on no
// other) and every character to talk to, right clicked in turn: each makes
// the player say a line, and no two things share one.
TEST(VlsDemoPaths, EveryThingOfEveryRoomLookedAtHasItsOwnLine)
{
    const Room rooms[] = {
        {"harbour", "step 500\n", vls::tools::HarbourHotspots, vls::tools::HarbourQuayCamera, {vls::tools::harbour::kFisher}},
        {"lighthouse", kToTheRock, [] { return vls::tools::RockHotspots(vls::tools::RockCamera()); }, vls::tools::RockCamera, {}},
        {"cove", kToTheCove, vls::tools::CoveHotspots, vls::tools::CoveCamera, {cove::kRobot}},
    };
    std::set<std::string> everyLine;
    std::size_t things = 0;
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.name);
        std::vector<BandPoint> spots;
        for (const HotspotData& hotspot : room.hotspots())
            spots.push_back(vls::tools::HotspotMarkSpot(hotspot));
        for (const BandPoint feet : room.talkers)
            spots.push_back(vls::tools::TalkMarkSpot(room.camera(), feet));
        std::string script = room.way;
        for (const BandPoint spot : spots)
            script += Click(spot, " right") + "step 7000\n";
        DrivenProgram program(VLS_PROGRAM_PATH);
        const DemoRun run = PlayTraced(program, script + vls::e2e::kSaveAndClose);
        vls::e2e::ExpectOrderlyRun(run);
        const std::vector<std::string> said = SaidLines(program);
        EXPECT_EQ(said.size(), spots.size()) << "a line for each thing looked at";
        everyLine.insert(said.begin(), said.end());
        things += spots.size();
    }
    EXPECT_EQ(everyLine.size(), things) << "each its own";
}

// From where a new game puts the player, the rope is a short walk away: a
// right click on it walks him there and he says what it is.
TEST(VlsDemoPaths, TheRopeLookedAtFromTheStartIsSaidWhatItIs)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    const DemoRun run = PlayTraced(program, "step 500\n" + Click(vls::tools::harbour::kRope, " right") + "step 5000\n"
                                                + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(run);
    EXPECT_EQ(SaidLines(program), std::vector<std::string>{"say_rope_look"});
    const auto place = vls::e2e::PlayerPlace(run.lastgame);
    ASSERT_TRUE(place.has_value());
    EXPECT_LT(DistanceTo(*place, Floor(vls::tools::HarbourQuayCamera(), vls::tools::harbour::kRopeSide)), 0.05f);
}

} // namespace
