// Every way into every room of the demo, played: where the player arrives,
// and what holding H marks there, both taken from the rooms' own data. Each
// hotspot of the room's scene has a whole hint disc on its outline, and each
// character the room's script lets the player talk to (saved enabled) has a
// talk disc on him where he stands; every way out shows its arrow on the
// screen.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/screenshot_view.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tools/demo/demo_cove.h"
#include "tools/demo/demo_harbour.h"
#include "tools/demo/demo_harbour_script.h"
#include "tools/demo/demo_hints.h"
#include "tools/demo/demo_lighthouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::Screenshot;
using vls::tools::BandPoint;
using vls::tools::DemoFloorCamera;

constexpr int kBandTop = 128;
constexpr float kFigureHeight = 1.8f;

struct Room {
    std::function<DemoFloorCamera()> camera;
    std::function<std::vector<HotspotData>()> hotspots;
    std::function<std::vector<vls::tools::Arrival>()> arrivals;
    std::function<std::vector<vls::tools::HintMark>()> marks;
};

const Room kHarbour{vls::tools::HarbourQuayCamera, vls::tools::HarbourHotspots, vls::tools::HarbourArrivals,
                    vls::tools::HarbourHintMarks};
const Room kRock{vls::tools::RockCamera, [] { return vls::tools::RockHotspots(vls::tools::RockCamera()); },
                 vls::tools::RockArrivals, vls::tools::RockHintMarks};
const Room kCove{vls::tools::CoveCamera, vls::tools::CoveHotspots, vls::tools::CoveArrivals, vls::tools::CoveHintMarks};

// The quay's far end to the rock (its video plays on the first visit), the
// rock's far shore back; the steps at the quay's left end down to the cove,
// the beach's steps back up.
const std::string kToTheRock = "step 500\nclick 380 440\nstep 10000\n";
const std::string kToTheCove = "step 500\nclick 18 528\nstep 12000\n";

struct Way {
    const char* name;
    std::string script;
    const Room& room;
    const char* from;
};

const Way kWays[] = {
    {"a new game", "step 500\n", kHarbour, ""},
    {"the harbour to the rock", kToTheRock, kRock, "harbour"},
    {"the rock back to the harbour", kToTheRock + "click 800 358\nstep 10000\n", kHarbour, "lighthouse"},
    {"the harbour to the cove", kToTheCove, kCove, "harbour"},
    {"the cove back up to the harbour", kToTheCove + "click 25 549\nstep 10000\n", kHarbour, "cove"},
};

bool Disc(const Screenshot& shot, int x, int y, std::uint32_t colour)
{
    return shot.CountNear(x - 8, y - 8, x + 8, y + 8, colour & 0xFFFFFF, 6) == 16 * 16;
}

// Whether a whole disc of `colour` has its middle in the band's rectangle and
// on `holds`.
bool DiscWithin(const Screenshot& shot, int left, int top, int right, int bottom, std::uint32_t colour,
                const std::function<bool(BandPoint)>& holds)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (holds({static_cast<float>(x), static_cast<float>(y)}) && Disc(shot, x, y + kBandTop, colour))
                return true;
    return false;
}

void ExpectAHintOnEveryHotspot(const Screenshot& shot, const std::vector<HotspotData>& hotspots, const char* way)
{
    for (std::size_t i = 0; i < hotspots.size(); ++i) {
        const HotspotData& hotspot = hotspots[i];
        int left = 1024, top = 512, right = 0, bottom = 0;
        for (const HotspotPoint& p : hotspot.points) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
        const auto on = [&hotspot](BandPoint p) { return vls::tools::OutlineHolds(hotspot, p); };
        EXPECT_TRUE(DiscWithin(shot, left, top, right, bottom, vls::tools::kHintExitColour, on)
                    || DiscWithin(shot, left, top, right, bottom, vls::tools::kHintUseColour, on))
            << way << ": hotspot " << i;
    }
}

void ExpectATalkHintOnEveryTalker(const Screenshot& shot, const std::vector<std::uint8_t>& save, const DemoFloorCamera& camera,
                                  const char* way)
{
    for (const vls::e2e::SavedBlock& block : vls::e2e::ReadBlocks(save)) {
        if (block.tag != "CHR" || block.name == "$pc$" || block.payload.empty() || block.payload[0] == 0)
            continue;
        const auto place = vls::e2e::CharacterPlace(save, block.name);
        ASSERT_TRUE(place.has_value()) << block.name;
        const BandPoint feet = camera.Project({place->first, place->second}, 0.0f);
        const BandPoint head = camera.Project({place->first, place->second}, kFigureHeight);
        const auto any = [](BandPoint) { return true; };
        EXPECT_TRUE(DiscWithin(shot, static_cast<int>(feet.x) - 12, static_cast<int>(head.y), static_cast<int>(feet.x) + 12,
                               static_cast<int>(feet.y), vls::tools::kHintTalkColour, any))
            << way << ": " << block.name << " at " << feet.x << "," << feet.y;
    }
}

// The white arrow of every way out, round its disc in the direction the
// way leads: its wedge's middle shows on the screen.
void ExpectEveryArrowOnTheScreen(const Screenshot& shot, const std::vector<vls::tools::HintMark>& marks, const char* way)
{
    for (const vls::tools::HintMark& mark : marks) {
        if (mark.arrow == 0)
            continue;
        const float angle = (mark.arrow - 1) * 3.14159265f / 4.0f;
        const int x = static_cast<int>(std::lround(mark.spot.x + 24.0f * std::sin(angle)));
        const int y = static_cast<int>(std::lround(mark.spot.y - 24.0f * std::cos(angle))) + kBandTop;
        EXPECT_GE(shot.CountNear(x - 3, y - 3, x + 3, y + 3, 0xF8F8F8, 8), 12)
            << way << ": the arrow " << mark.arrow << " of the mark at " << mark.spot.x << "," << mark.spot.y;
    }
}

class VlsDemoWays : public ::testing::TestWithParam<int> {};

TEST_P(VlsDemoWays, PutThePlayerAtTheArrivalAndHMarksEverythingTheRoomAnswers)
{
    const Way& way = kWays[GetParam()];
    DrivenProgram program(VLS_PROGRAM_PATH);
    // The mouse goes to the sky first: a hovered hotspot's caption would be
    // drawn over the marks near it.
    const DemoRun run = vls::e2e::PlayDemo(program, way.script + "move 600 200\nstep 100\nkeydown H\nstep 3000\nscreenshot hints.bmp\n"
                                                        "keyup H\nstep 600\n" + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(run);
    const DemoFloorCamera camera = way.room.camera();

    vls::tools::FloorPoint arrival{};
    camera.Unproject(vls::tools::ArrivalFrom(way.room.arrivals(), way.from).spot, arrival);
    const auto place = vls::e2e::PlayerPlace(run.lastgame);
    ASSERT_TRUE(place.has_value()) << way.name;
    EXPECT_NEAR(place->first, arrival.x, 0.05f) << way.name;
    EXPECT_NEAR(place->second, arrival.z, 0.05f) << way.name;

    const Screenshot shot = vls::e2e::ReadScreenshot(program.work / "hints.bmp");
    ASSERT_EQ(shot.error, "") << way.name;
    ExpectAHintOnEveryHotspot(shot, way.room.hotspots(), way.name);
    ExpectATalkHintOnEveryTalker(shot, run.lastgame, camera, way.name);
    ExpectEveryArrowOnTheScreen(shot, way.room.marks(), way.name);
}

INSTANTIATE_TEST_SUITE_P(IntoEveryRoom, VlsDemoWays, ::testing::Range(0, static_cast<int>(std::size(kWays))));

} // namespace
