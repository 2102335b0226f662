// The one floor rule of the walkers, the diver and the boat, and the spot of
// a saved controller that its floor must hold.

#include "engine/world/controller_block.h"
#include "engine/world/kestrune_environment_layer.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/world/walk_floor.h"
#include "tests/engine/world/layer_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vls::test {
namespace {

// Builds the layer's bytes under the given name and loads them, expecting 0 for success; it sets
// enabled to 1 so that OnFloor, when given no counts, counts the layer.
std::unique_ptr<cKestruneEnvironmentLayer> Layer(const LayerBuilder& builder, const std::string& name)
{
    auto layer = std::make_unique<cKestruneEnvironmentLayer>();
    const std::vector<std::uint8_t> bytes = builder.Bytes(name);
    EXPECT_EQ(layer->LoadFromMemory(bytes.data(), bytes.size()), 0);
    layer->enabled = 1;
    return layer;
}

// Three layers in scene order: a quay with a hole (a bollard), a pier
// overlapping its right end, and a layer whose only polygon is a hole over
// the quay's left corner.
TEST(WalkFloor, OfTheLayersThatCountTheLastPolygonHoldingThePointDecides)
{
    // The fifth argument marks a rectangle as a hole, so the quay is floor from 0 to 10 except for
    // the square from 4 to 6.
    const auto quay = Layer(LayerBuilder().Rect(0, 0, 10, 10).Rect(4, 4, 6, 6, true), "walkmap_quay");
    const auto pier = Layer(LayerBuilder().Rect(8, 0, 20, 10), "walkmap_pier");
    const auto cut = Layer(LayerBuilder().Rect(0, 0, 2, 2, true), "walkmap_cut");
    // The order layers are added in is the order OnFloor walks them, so a later layer overrides an
    // earlier one: at (9, 5) both quay and pier hold the point and the pier decides, while at (1,
    // 1) the cut's hole comes last and gives false.
    DynArray<cKestruneEnvironmentLayer*> layers;
    for (cKestruneEnvironmentLayer* layer : {quay.get(), pier.get(), cut.get()})
        layers.Add(layer);

    struct Row {
        const char* what;
        float x, z;
        std::vector<std::uint8_t> counts;  // empty: the layers' own flags
        bool on;
    };
    const std::vector<Row> rows = {
        {"on the quay", 3, 8, {}, true},
        {"in the bollard's hole", 5, 5, {}, false},
        {"where quay and pier overlap", 9, 5, {}, true},
        {"on the pier alone", 15, 5, {}, true},
        {"under the later layer's hole", 1, 1, {}, false},
        {"past every layer", 30, 30, {}, false},
        {"on the pier, the pier not counted", 15, 5, {1, 0, 1}, false},
        {"under the hole, the hole's layer not counted", 1, 1, {1, 1, 0}, true},
        {"on the quay, only the pier counted", 3, 8, {0, 1, 0}, false},
        {"on the pier, only the pier counted", 15, 5, {0, 1, 0}, true},
        {"no layer counted", 3, 8, {0, 0, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // When counts are given there is one byte per layer in the order above, and 0 leaves that
        // layer out; for example, {1, 1, 0} at (1, 1) skips the cut, so the quay decides and the
        // answer is true.
        EXPECT_EQ(OnFloor(layers, row.x, row.z, row.counts.empty() ? nullptr : row.counts.data()), row.on);
    }

    // Without counts given, a layer's own enabled flag decides, as the
    // running walk map and boat see it.
    pier->enabled = 0;
    // Only the pier holds (15, 5), so once it is disabled no counted polygon holds the point.
    EXPECT_FALSE(OnFloor(layers, 15, 5));
    EXPECT_TRUE(OnFloor(layers, 9, 5)) << "the quay still holds the overlap";
}

TEST(WalkFloor, ASavedControllerGoesOnFromItsPlaceOrTheEndOfWhatItIsSentTo)
{
    // Only x (index 0) and z (index 2) reach the expected spots, as (1, 2); the 0.5 in between
    // never appears in a result.
    const float position[3] = {1.0f, 0.5f, 2.0f};
    PathRecord start, middle, end;
    start.x = 1.0f, start.z = 2.0f;
    middle.x = 4.0f, middle.z = 4.0f;
    end.x = 7.0f, end.z = 9.0f;

    struct Row {
        const char* what;
        std::int32_t kind;
        std::vector<PathRecord> path;
        float speed;
        std::uint32_t eventScript;
        std::optional<FloorSpot> spot;
    };
    // A walker or diver with a path of two or more records is headed for the last record (7, 9)
    // with heading set, while a one-record path counts as standing at its position. A boat is
    // placed at its target only when it has speed or an event script; still, infobot and unknown
    // kinds give no spot.
    const std::vector<Row> rows = {
        {"a walker standing", cKestrunePlayerControl::kDefault, {}, 0, 0, FloorSpot{1, 2, false}},
        {"a walker at the last point of a walk", cKestrunePlayerControl::kDefault, {end}, 0, 0, FloorSpot{1, 2, false}},
        {"a walker under way", cKestrunePlayerControl::kDefault, {start, middle, end}, 0, 0, FloorSpot{7, 9, true}},
        {"a diver standing", cKestrunePlayerControl::kDiver, {}, 0, 0, FloorSpot{1, 2, false}},
        {"a diver under way", cKestrunePlayerControl::kDiver, {start, end}, 0, 0, FloorSpot{7, 9, true}},
        {"a boat lying still", cKestrunePlayerControl::kZodiac, {}, 0, 0, std::nullopt},
        {"a boat under way", cKestrunePlayerControl::kZodiac, {}, 0.4f, 0, FloorSpot{5, 6, true}},
        {"a boat stopping with its event to run", cKestrunePlayerControl::kZodiac, {}, 0, 3, FloorSpot{5, 6, true}},
        {"an infobot", cKestrunePlayerControl::kInfobot, {start, end}, 0.4f, 3, std::nullopt},
        {"a kind no controller has", 9, {start, end}, 0.4f, 3, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ControllerBlock block;
        block.kind = row.kind;
        block.walk.path = row.path;
        block.speed = row.speed;
        block.eventScriptId = row.eventScript;
        // Every row gets the same target, but only the boat rows expect it, as x from target[0]
        // and z from target[2]; the 3 in target[1] never appears.
        block.target[0] = 5.0f, block.target[1] = 3.0f, block.target[2] = 6.0f;
        const std::optional<FloorSpot> spot = SavedFloorSpot(row.kind, block, position);
        // Presence is checked with ASSERT so the dereferences below never touch an empty optional.
        ASSERT_EQ(spot.has_value(), row.spot.has_value());
        if (!spot)
            continue;
        EXPECT_EQ(spot->x, row.spot->x);
        EXPECT_EQ(spot->z, row.spot->z);
        EXPECT_EQ(spot->heading, row.spot->heading);
    }
}

} // namespace
} // namespace vls::test
