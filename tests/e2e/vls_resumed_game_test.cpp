// A game saved by the menu and loaded at the next start plays on as the same
// game: the real program is played to a moment, Escape writes "lastgame",
// and a second run that starts from that file is played on. A walk under way
// goes on from where the player stood; an item in hand is not part of a
// savegame, so the loaded game's hand is empty and a double click on the
// floor walks, as it does once the item is dropped in the first run.

#include "tests/e2e/demo_run.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::PlayDemo;
using vls::e2e::PlayerPlace;

// The info block's state word, after the first two block headers and the
// info record's first fields.
constexpr std::size_t kStateWord = 72 + 72 + 276;
constexpr std::uint32_t kItemHeld = 0x40;

// Escape opens the menu, which writes "lastgame", and closes it again.
constexpr const char* kSaveOnTheWay = "key ESCAPE\nstep 100\nkey ESCAPE\nstep 100\n";

DemoRun PlayFrom(const std::vector<std::uint8_t>& lastgame, const std::string& script)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    vls::test::WriteFileBytes(program.work.path() / "lastgame", lastgame);
    return PlayDemo(program, script);
}

float Distance(const std::pair<float, float>& a, const std::pair<float, float>& b)
{
    return std::hypot(a.first - b.first, a.second - b.second);
}

TEST(VlsResumedGame, AWalkSavedUnderWayGoesOnFromWhereThePlayerStood)
{
    // Toward the cove's way out, a walk of several seconds: saved after 1.5.
    const std::string toTheWay = "step 500\nclick 18 528\nstep 1500\n";
    DrivenProgram first(VLS_PROGRAM_PATH);
    const DemoRun saved = PlayDemo(first, toTheWay + vls::e2e::kSaveAndClose);
    ASSERT_EQ(saved.status, 0) << saved.errors;
    const auto stood = PlayerPlace(saved.lastgame);
    ASSERT_TRUE(stood);

    // The same walk saved at the same moment and played on for a second,
    // against the saved game loaded and played for as long.
    DrivenProgram through(VLS_PROGRAM_PATH);
    const DemoRun played = PlayDemo(through, toTheWay + kSaveOnTheWay + "step 800\n" + vls::e2e::kSaveAndClose);
    const DemoRun resumed = PlayFrom(saved.lastgame, "step 1000\n" + std::string(vls::e2e::kSaveAndClose));
    vls::e2e::ExpectOrderlyRun(resumed);
    const auto on = PlayerPlace(played.lastgame);
    const auto after = PlayerPlace(resumed.lastgame);
    ASSERT_TRUE(on && after);
    EXPECT_GT(Distance(*stood, *on), 0.5f) << "the player walked on in the first run";
    EXPECT_LT(Distance(*on, *after), 0.3f) << "the loaded game's player is where the first run's is: ("
                                           << after->first << ", " << after->second << ") against (" << on->first
                                           << ", " << on->second << ")";
}

TEST(VlsResumedGame, AGameSavedWithAnItemInHandLoadsWithTheHandEmpty)
{
    // The rope taken from the quay and held from the opened bar.
    const std::string takeTheRope =
        "step 500\nclick 150 528\nstep 6000\nmove 100 740\nstep 600\nclick 100 740\nstep 200\nmove 512 400\nstep 300\n";
    DrivenProgram first(VLS_PROGRAM_PATH);
    const DemoRun saved = PlayDemo(first, takeTheRope + vls::e2e::kSaveAndClose);
    ASSERT_EQ(saved.status, 0) << saved.errors;
    ASSERT_GT(saved.lastgame.size(), kStateWord + 4);
    ASSERT_TRUE(vls::e2e::U32At(saved.lastgame, kStateWord) & kItemHeld) << "the rope is in hand as saved";
    const auto stood = PlayerPlace(saved.lastgame);
    ASSERT_TRUE(stood);

    // A double click on the open floor walks the player there.
    const std::string walk = "step 300\nclick 600 430\nclick 600 430\nstep 3000\n";
    const DemoRun resumed = PlayFrom(saved.lastgame, walk + vls::e2e::kSaveAndClose);
    vls::e2e::ExpectOrderlyRun(resumed);
    ASSERT_GT(resumed.lastgame.size(), kStateWord + 4);
    EXPECT_FALSE(vls::e2e::U32At(resumed.lastgame, kStateWord) & kItemHeld);
    EXPECT_FALSE(vls::e2e::InventoryItems(resumed.lastgame).empty()) << "the rope is in the inventory";
    const auto after = PlayerPlace(resumed.lastgame);
    ASSERT_TRUE(after);
    EXPECT_GT(Distance(*stood, *after), 0.5f) << "the double click walked";
}

} // namespace
