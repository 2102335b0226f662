// A game of the real engine holding every kind of savegame block, saved,
// loaded and saved again: the second file is the first, but for the time of
// saving. Each owner's reader must leave the next owner's header, so the
// blocks are read back into the same state only when the whole chain holds.

#include "engine/app/engine_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/app/kestrune_timer.h"
#include "engine/audio/kestrune_sound.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_particles.h"
#include "engine/render/kestrune_sprites.h"
#include "engine/script/savegame_block.h"
#include "engine/ui/kestrune_inventory.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_player_control.h"
#include "tests/engine/app/demo_engine_fixture.h"
#include "tests/support/file_bytes.h"
#include "tools/demo/demo_data.h"
#include "tools/demo/demo_harbour.h"
#include "tools/demo/demo_harbour_script.h"
#include "tools/demo/demo_story.h"
#include "tools/inventory_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vls::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The demo's project with a player setup, so a load re-creates the player
// its block is read into.
constexpr std::uint32_t kCharacterPayload = 268;
constexpr std::size_t kCharacterCounts = 260;
constexpr std::size_t kIdleEntrySize = 68;

// The offset after the block at `at` (a character's idle animation entries,
// which follow its payload, included); its tag goes to `tag`.
std::size_t PastBlock(const Bytes& bytes, std::size_t at, std::string& tag)
{
    tag.assign(reinterpret_cast<const char*>(bytes.data() + at), strnlen(reinterpret_cast<const char*>(bytes.data() + at), 4));
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at + 68, 4);
    const std::size_t payload = at + kSavegameBlockHeaderSize;
    at = payload + length;
    if (tag == "CHR" && length >= kCharacterPayload && at <= bytes.size()) {
        std::uint32_t idle = 0, second = 0;
        std::memcpy(&idle, bytes.data() + payload + kCharacterCounts, 4);
        std::memcpy(&second, bytes.data() + payload + kCharacterCounts + 4, 4);
        at += (std::size_t{idle} + second) * kIdleEntrySize;
    }
    return at;
}

// The tags of a file's blocks, in order, as the chain of lengths gives them.
std::vector<std::string> BlockTags(const Bytes& bytes)
{
    std::vector<std::string> tags;
    std::size_t at = 0;
    std::string tag;
    while (at + kSavegameBlockHeaderSize <= bytes.size()) {
        at = PastBlock(bytes, at, tag);
        tags.push_back(tag);
    }
    return tags;
}

// The tag of the block whose header or payload holds the byte at offset.
std::string BlockAt(const Bytes& bytes, std::size_t offset)
{
    std::size_t at = 0;
    std::string tag = "(none)";
    while (at + kSavegameBlockHeaderSize <= bytes.size() && at <= offset)
        at = PastBlock(bytes, at, tag);
    return tag;
}

Bytes WithoutTime(Bytes bytes)
{
    // The info record's saving time, after the first two block headers.
    std::fill(bytes.begin() + 144, bytes.begin() + 160, 0);
    return bytes;
}

class SavegameRoundTripTest : public DemoEngineTest {
protected:
    // The demo's archive with the project replaced through the updates
    // folder, the engine started on it and a new game entered.
    void StartGame()
    {
        std::filesystem::create_directories(work_.path() / "updates");
        std::vector<std::uint8_t> project =
            tools::MakeDemoProject(tools::DemoProjectScriptSource());
        const tools::DemoStory story = tools::MakeDemoStory();
        tools::PutProjectItems(project, story.items, story.inventory);
        WriteFileBytes(work_.path() / "updates" / "project", project);
        StartEngine();
        cKestruneMembers& members = engine_->Members();
        members.SetGameState(*engine_, 0x207);
        members.RunProjectFunction(*engine_, "initiate");
        ASSERT_NE(engine_->pendingScene, nullptr);
        cKestruneScene* const next = engine_->pendingScene;
        engine_->pendingScene = nullptr;
        ASSERT_EQ(engine_->SetScene(next, 0), 0);
        // The player as a load re-creates it: the setup's function run last.
        engine_->gameplay->playerSetup = "hero";
        members.RunProjectFunction(*engine_, "pc_hero");
        ASSERT_NE(engine_->gameplay->playerCharacter, nullptr);
        // Where the room puts him on its floor, as its entry would have.
        tools::FloorPoint start{};
        ASSERT_TRUE(tools::HarbourQuayCamera().Unproject(tools::harbour::kStart, start));
        engine_->gameplay->playerCharacter->controller->SetPosition(start.x, 0.0f, start.z);
    }

    std::string Path(const char* name) const { return (work_.path() / name).string(); }
};

TEST_F(SavegameRoundTripTest, AGameHoldingEveryBlockSavesTheSameBytesAfterALoad)
{
    StartGame();
    cKestruneEngine& engine = *engine_;
    // Music playing, an animation on the player, a timer and all three kinds
    // of effect. (The demo's data has no messenger.)
    engine.sound->PlayMusic("harbour_theme", nullptr, "", kSoundLoop, false);
    engine.Members().UpdateSound(engine);
    engine.gameplay->playerCharacter->PlaySlot1("figure_idle", 0);
    engine.timer->AddTimer(engine.gameplay->projectScript, "initiate", 60.0f);
    WeatherParams weather;
    weather.halfWidth = 10.0f;
    weather.top = 8.0f;
    weather.count = 20;
    FountainParams fountain;
    fountain.count = 15;
    fountain.speed = 2.0f;
    engine.graphics->objects.Add(new cKestruneWeatherSnow(weather));
    engine.graphics->objects.Add(new cKestruneWeatherRain(weather));
    engine.graphics->objects.Add(new cKestruneFountain(fountain));

    ASSERT_TRUE(engine.gameplay->SaveGame(Path("first").c_str()));
    const Bytes first = ReadFileBytes(Path("first"));
    const std::vector<std::string> tags = BlockTags(first);
    for (const char* tag : {"VLS", "INF", "SCR", "SND", "CHR", "MSP", "PCR", "MAN", "DLG", "INV", "SPR", "TMR",
                            "SCN", "VIE", "PAR", "END"})
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag << " is missing";
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "PAR"), 3);

    // The game that loads plays no music of its own, as at the next start:
    // music playing at a load fades out beside the restored one.
    engine.sound->StopMusic(0.0f, 0);
    for (int frame = 0; frame < 3; ++frame)
        engine.Members().UpdateSound(engine);
    ASSERT_EQ(engine.sound->channels.count, 0);
    ASSERT_EQ(engine.gameplay->LoadGame(Path("first").c_str()), 0);
    ASSERT_NE(engine.gameplay->playerCharacter, nullptr);
    ASSERT_TRUE(engine.gameplay->SaveGame(Path("second").c_str()));
    const Bytes second = WithoutTime(ReadFileBytes(Path("second")));
    const Bytes expected = WithoutTime(first);
    EXPECT_EQ(BlockTags(second), tags);
    ASSERT_EQ(second.size(), expected.size());
    const auto differ = std::mismatch(second.begin(), second.end(), expected.begin());
    const std::size_t at = static_cast<std::size_t>(differ.first - second.begin());
    EXPECT_EQ(differ.first, second.end()) << "first difference at byte " << at << ", in the " << BlockAt(second, at)
                                          << " block";
}

} // namespace
} // namespace vls::test
