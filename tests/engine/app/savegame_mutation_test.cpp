// Damaged copies of the demo's own savegames, made by the real program in
// each room: for every block the file holds (found by walking the file, so a
// new kind of block is covered as it appears), its payload cut by 1 byte, 4
// bytes and half, grown by 4 bytes (each with its length field set to
// match), and the file cut inside it. Loaded through the engine's own load
// path, each copy is either refused with a message, leaving the running game
// as it was, or loads into exactly the game of the original; the game is
// judged by what it saves next, block by block. A few copies are given to
// the real program as its "lastgame", which refuses them and keeps them
// aside.

#include "engine/app/engine_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/audio/kestrune_sound.h"
#include "engine/world/kestrune_gameplay.h"
#include "tests/engine/app/demo_savegames.h"
#include "tests/e2e/demo_run.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vls::test {
namespace {

struct Variant {
    std::string what;
    Bytes bytes;
};

// The payload's last `cut` bytes taken out, or `grow` zero bytes put after
// it, with the length field set to match.
Bytes Resized(const Bytes& save, const Block& block, std::size_t cut, std::size_t grow)
{
    Bytes bytes = save;
    const std::size_t payloadEnd = block.at + kBlockHeader + block.length;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(payloadEnd - cut),
                bytes.begin() + static_cast<std::ptrdiff_t>(payloadEnd));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(payloadEnd - cut), grow, 0);
    PutU32(bytes, block.at + kLengthField, static_cast<std::uint32_t>(block.length - cut + grow));
    return bytes;
}

std::vector<Variant> Variants(const Bytes& save)
{
    std::vector<Variant> variants;
    const std::vector<Block> blocks = Blocks(save);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        const std::string which = block.tag + " \"" + block.name + "\" (block " + std::to_string(i) + ")";
        for (const std::size_t cut : {std::size_t{1}, std::size_t{4}, std::size_t{block.length / 2}})
            if (cut > 0 && cut <= block.length)
                variants.push_back({which + " cut by " + std::to_string(cut), Resized(save, block, cut, 0)});
        variants.push_back({which + " grown by 4", Resized(save, block, 0, 4)});
        // The file ends inside the block: in its payload, or in its header
        // when it has none.
        const std::size_t inside = block.length > 0 ? block.at + kBlockHeader + block.length / 2 : block.at + kBlockHeader / 2;
        variants.push_back({"the file cut inside " + which, Bytes(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(inside))});
    }
    return variants;
}

using SavegameMutationTest = DemoSavegameTest;

TEST_F(SavegameMutationTest, EveryBlockCutGrownOrTornIsRefusedOrLoadsTheSameGame)
{
    const std::vector<Bytes> originals = SavesInEveryRoom();
    ASSERT_EQ(originals.size(), std::size(kRooms));
    StartNewGame();
    std::size_t variants = 0, refused = 0;
    for (std::size_t r = 0; r < originals.size(); ++r) {
        SCOPED_TRACE(kRooms[r].name);
        std::string said;
        ASSERT_EQ(Load(originals[r], said), 0) << said;
        const Bytes game = Save();
        for (const Variant& variant : Variants(originals[r])) {
            SCOPED_TRACE(variant.what);
            ++variants;
            const int result = Load(variant.bytes, said);
            if (result != 0) {
                ++refused;
                EXPECT_NE(said.find("refused"), std::string::npos) << said;
            }
            // Refused, the running game is untouched; loaded, it is the
            // original's.
            const std::string difference = FirstDifference(Save(), result == 0 ? game : before_);
            EXPECT_EQ(difference, "") << (result == 0 ? "loaded: " : "refused: ") << said;
            if (!difference.empty()) {
                ASSERT_EQ(Load(originals[r], said), 0) << said;
            }
        }
    }
    std::printf("%zu damaged savegames: %zu refused, %zu loaded as their originals.\n", variants, refused,
                variants - refused);
    RecordProperty("variants", static_cast<int>(variants));
    EXPECT_GT(refused, variants / 2);
}

// The real program at its start: a damaged "lastgame" is refused, kept
// aside as it was, and a new game's menu writes a whole one.
TEST(SavegameMutationProgram, ARefusedLastgameIsKeptAsideAndANewGameStarts)
{
    const Bytes cove = SaveIn(kRooms[3]);
    const std::vector<Block> blocks = Blocks(cove);
    ASSERT_FALSE(blocks.empty());
    std::vector<Variant> chosen;
    for (const Block& block : blocks) {
        if (block.tag == "MSP" && chosen.size() == 0) {
            chosen.push_back({"a mesh sprite grown by 4", Resized(cove, block, 0, 4)});
        } else if (block.tag == "MAN" && chosen.size() == 1) {
            chosen.push_back({"an animation cut by 1", Resized(cove, block, 1, 0)});
        } else if (block.tag == "CHR" && block.name != "$pc$" && chosen.size() == 2) {
            chosen.push_back({"a scene's character grown by 4", Resized(cove, block, 0, 4)});
        }
    }
    ASSERT_EQ(chosen.size(), 3u) << "the cove's save has a figure with an animation and a scene character";
    for (const Variant& variant : chosen) {
        SCOPED_TRACE(variant.what);
        e2e::DrivenProgram program(VLS_PROGRAM_PATH);
        WriteFileBytes(program.work.path() / "lastgame", variant.bytes);
        const e2e::DemoRun run = e2e::PlayDemo(program, std::string("step 200\n") + e2e::kSaveAndClose);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.log.find("refused"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("it is kept as lastgame.refused"), std::string::npos) << run.log;
        EXPECT_EQ(ReadFileBytes(program.work.path() / "lastgame.refused"), variant.bytes);
        EXPECT_FALSE(Blocks(run.lastgame).empty()) << "the new game's menu saved a whole game";
        EXPECT_NE(run.lastgame, variant.bytes);
    }
}

} // namespace
} // namespace vls::test
