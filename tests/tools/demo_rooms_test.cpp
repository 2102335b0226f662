// The demo's rooms as their own data describes them: every hotspot's hint
// mark falls on that hotspot's outline and on no other, a room cannot leave
// a hotspot without a hint, put its mark off it or point its arrow off the screen, and the player's place on coming in is chosen by
// the room he comes from.

#include "tools/demo/demo_cove.h"
#include "tools/demo/demo_harbour.h"
#include "tools/demo/demo_harbour_script.h"
#include "tools/demo/demo_hints.h"
#include "tools/demo/demo_lighthouse.h"
#include "tools/demo/demo_script_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vls::test {
namespace {

using tools::BandPoint;
using tools::HintKind;
using tools::HintMark;

struct Room {
    const char* name;
    std::function<std::vector<HotspotData>()> hotspots;
    std::function<std::vector<HintMark>()> marks;
    std::size_t talkers; // characters the room's script lets the player talk to
};

const Room kRooms[] = {
    {"harbour", tools::HarbourHotspots, tools::HarbourHintMarks, 1},
    {"lighthouse", [] { return tools::RockHotspots(tools::RockCamera()); }, tools::RockHintMarks, 0},
    {"cove", tools::CoveHotspots, tools::CoveHintMarks, 1},
};

TEST(DemoRooms, EveryHotspotHasAMarkOnItsOwnOutlineAndEveryTalkerOne)
{
    for (const Room& room : kRooms) {
        const std::vector<HotspotData> hotspots = room.hotspots();
        const std::vector<HintMark> marks = room.marks();
        ASSERT_EQ(marks.size(), hotspots.size() + room.talkers) << room.name;
        for (std::size_t i = 0; i < hotspots.size(); ++i) {
            EXPECT_NE(marks[i].kind, HintKind::Talk) << room.name << " hotspot " << i;
            for (std::size_t j = 0; j < hotspots.size(); ++j)
                EXPECT_EQ(tools::OutlineHolds(hotspots[j], marks[i].spot), i == j)
                    << room.name << ": mark " << i << " at " << marks[i].spot.x << "," << marks[i].spot.y << " on hotspot " << j;
        }
        for (std::size_t i = hotspots.size(); i < marks.size(); ++i)
            EXPECT_EQ(marks[i].kind, HintKind::Talk) << room.name;
    }
}

TEST(DemoRooms, AHotspotWithoutAHintIsRefused)
{
    const std::vector<HotspotData> hotspots = tools::CoveHotspots();
    EXPECT_THROW(tools::RoomHintMarks(hotspots, {tools::kUseHint}, tools::CoveCamera(), {}), std::invalid_argument);
    EXPECT_THROW(tools::HotspotMarkSpot(HotspotData{}), std::invalid_argument);
    // A bent outline whose box's middle lies in its bend, off the hotspot.
    const HotspotData bent = tools::QuadHotspot({{0, 0}, {100, 0}, {100, 100}, {90, 100}, {90, 10}, {0, 10}}, 0);
    EXPECT_THROW(tools::HotspotMarkSpot(bent), std::invalid_argument);
}

// An exit's arrow is drawn round its mark: one that would point off the
// screen's edge, where the player never sees it, is refused, in every
// direction. The rooms' own exits are built by the same rule (the test
// above builds them).
TEST(DemoRooms, AnArrowPointingOffTheScreenIsRefused)
{
    const struct {
        std::vector<HotspotPoint> outline;
        int refused; // the arrow that points off the screen; its opposite stays on
        int kept;
    } cases[] = {
        {{{0, 330}, {36, 330}, {36, 512}, {0, 512}}, 7, 3},       // along the left edge
        {{{990, 100}, {1024, 100}, {1024, 200}, {990, 200}}, 3, 7}, // along the right edge
        {{{400, -128}, {440, -128}, {440, -100}, {400, -100}}, 1, 5}, // in the letterbox over the band
        {{{400, 610}, {440, 610}, {440, 640}, {400, 640}}, 5, 1},     // at the screen's foot
        {{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, 8, 4},               // in a corner, pointing out of it
    };
    for (const auto& c : cases) {
        const std::vector<HotspotData> hotspot = {tools::QuadHotspot(c.outline, 0)};
        EXPECT_THROW(tools::RoomHintMarks(hotspot, {{HintKind::Exit, c.refused}}, tools::CoveCamera(), {}), std::invalid_argument)
            << c.outline[0].x << "," << c.outline[0].y << " arrow " << c.refused;
        EXPECT_NO_THROW(tools::RoomHintMarks(hotspot, {{HintKind::Exit, c.kept}}, tools::CoveCamera(), {}))
            << c.outline[0].x << "," << c.outline[0].y << " arrow " << c.kept;
    }
}

TEST(DemoRooms, TheArrivalIsChosenByTheRoomThePlayerComesFrom)
{
    const std::vector<tools::Arrival> harbour = tools::HarbourArrivals();
    const struct {
        const char* from;
        BandPoint spot;
    } ways[] = {
        {"", tools::harbour::kStart},
        {"lighthouse", tools::harbour::kQuayEnd},
        {"cove", tools::harbour::kCoveSteps},
        {"nowhere", tools::harbour::kStart},
    };
    for (const auto& way : ways) {
        const tools::Arrival& arrival = tools::ArrivalFrom(harbour, way.from);
        EXPECT_EQ(arrival.spot.x, way.spot.x) << way.from;
        EXPECT_EQ(arrival.spot.y, way.spot.y) << way.from;
    }
    // Without an arrival for a new game a room could leave the player where
    // the last room had him.
    const std::vector<tools::Arrival> onlyFromTheCove = {{"cove", tools::harbour::kCoveSteps, 0}};
    EXPECT_THROW(tools::ArrivalFrom(onlyFromTheCove, "lighthouse"), std::invalid_argument);
    EXPECT_THROW(tools::ArrivalStatements(tools::HarbourQuayCamera(), onlyFromTheCove), std::invalid_argument);
}

} // namespace
} // namespace vls::test
