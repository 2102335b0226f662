// The player's place is judged against the floor his controller goes on
// from, so it must never refuse a game the demo saves: in every room, on
// foot, mid-walk, aboard the boat lying still and under way, on the ledge's
// top (one climb higher than the floor), and at every place a seeded random
// walk or boat trip from each of those stops or is saved at.

#include "engine/app/kestrune_engine.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_player_control.h"
#include "tests/engine/app/demo_savegames.h"
#include "tests/engine/app/saved_player_place.h"
#include "tools/demo/demo_cove.h"
#include "tools/demo/demo_floor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vls::test {
namespace {

constexpr int kBandTop = 128;

std::string Click(tools::BandPoint point)
{
    return "click " + std::to_string(static_cast<int>(point.x)) + " " + std::to_string(static_cast<int>(point.y) + kBandTop)
        + "\n";
}

const std::string kToTheCove = "step 500\nclick 18 528\nstep 9000\n";
const std::string kAboard = kToTheCove + Click(tools::cove::kBoatClick) + "step 7000\n";

// The rooms' own saves, and the states between them a player saves in.
std::vector<Room> Plays()
{
    static const std::vector<std::string> scripts = {
        // Sent to the quay's far end and saved on his way.
        "step 500\nclick 380 440\nstep 1500\n",
        // Up on the ledge, one climb higher than the floor under him.
        "step 500\nclick 380 440\nstep 10000\nclick 480 570\nstep 6000\n",
        // Aboard, the boat lying where he boarded it.
        kAboard,
    };
    std::vector<Room> plays(std::begin(kRooms), std::end(kRooms));
    const char* const names[] = {"walking on the quay", "on the ledge's top", "aboard"};
    for (std::size_t i = 0; i < scripts.size(); ++i)
        plays.push_back({names[i], scripts[i].c_str()});
    return plays;
}

using SavegamePlacesTest = DemoSavegameTest;

TEST_F(SavegamePlacesTest, EveryPlaceTheGameSavesTheGameAtLoads)
{
    std::mt19937 random(59);
    StartNewGame();
    for (const Room& play : Plays()) {
        SCOPED_TRACE(play.name);
        const Bytes save = SaveIn(play);
        ASSERT_FALSE(Blocks(save).empty());
        std::string said;
        ASSERT_EQ(Load(save, said), 0) << said;

        // Walks (or boat trips) to random spots round where he stands, as
        // far as a click sends him, saved and loaded at random frames: mid
        // walk, mid trip, and where a boat coasted to past the water's edge.
        for (int step = 0; step < 16; ++step) {
            cKestruneCharacter* const player = engine_->gameplay->playerCharacter;
            ASSERT_NE(player, nullptr);
            float at[3];
            player->controller->GetPosition(at);
            std::uniform_real_distribution<float> around(-12.0f, 12.0f);
            const float x = at[0] + around(random), z = at[2] + around(random);
            player->controller->WalkTo(x, player->controller->GetHeight(x, z), z, 0.0f, 0.0f);
            RunFrames(std::uniform_int_distribution<int>(1, 150)(random));
            const Bytes saved = Save();
            const std::optional<Spot> spot = SavedPlayerSpot(saved);
            ASSERT_TRUE(spot.has_value());
            SCOPED_TRACE("saved at (" + std::to_string(spot->x) + ", " + std::to_string(spot->z) + ")");
            ASSERT_EQ(Load(saved, said), 0) << said;
        }
    }
}

} // namespace
} // namespace vls::test
