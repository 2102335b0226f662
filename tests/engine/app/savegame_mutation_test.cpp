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
#include "tests/engine/app/demo_engine_fixture.h"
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

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHeader = 72;
constexpr std::size_t kLengthField = 68;
// A character's idle animation entries follow its payload, outside its
// length: their counts stand at this offset of the payload.
constexpr std::size_t kCharacterCounts = 260;
constexpr std::size_t kIdleEntry = 68;
// The info record's saving time, after the first two block headers.
constexpr std::size_t kSavingTime = 2 * kHeader;

std::uint32_t U32At(const Bytes& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

struct Block {
    std::string tag;
    std::string name;
    std::size_t at = 0;     // its header
    std::uint32_t length = 0;
    std::size_t end = 0;    // past its payload and the records that follow it
};

// The blocks of a whole savegame, as the chain of lengths gives them.
std::vector<Block> Blocks(const Bytes& save)
{
    std::vector<Block> blocks;
    for (std::size_t at = 0; at + kHeader <= save.size();) {
        Block block;
        block.at = at;
        const char* const header = reinterpret_cast<const char*>(save.data() + at);
        block.tag.assign(header, strnlen(header, 4));
        block.name.assign(header + 4, strnlen(header + 4, 64));
        block.length = U32At(save, at + kLengthField);
        block.end = at + kHeader + block.length;
        if (block.end > save.size())
            break;
        if (block.tag == "CHR" && block.length >= kCharacterCounts + 8)
            block.end += (std::size_t{U32At(save, at + kHeader + kCharacterCounts)}
                          + U32At(save, at + kHeader + kCharacterCounts + 4))
                * kIdleEntry;
        blocks.push_back(block);
        at = block.end;
    }
    return blocks;
}

struct Variant {
    std::string what;
    Bytes bytes;
};

// The payload's last `cut` bytes taken out, or `grow` zero bytes put after
// it, with the length field set to match.
Bytes Resized(const Bytes& save, const Block& block, std::size_t cut, std::size_t grow)
{
    Bytes bytes = save;
    const std::size_t payloadEnd = block.at + kHeader + block.length;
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
        const std::size_t inside = block.length > 0 ? block.at + kHeader + block.length / 2 : block.at + kHeader / 2;
        variants.push_back({"the file cut inside " + which, Bytes(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(inside))});
    }
    return variants;
}

Bytes WithoutTime(Bytes bytes)
{
    if (bytes.size() >= kSavingTime + 16)
        std::fill(bytes.begin() + kSavingTime, bytes.begin() + kSavingTime + 16, 0);
    return bytes;
}

// The first block in which two saves differ; empty when they are the same.
std::string FirstDifference(const Bytes& first, const Bytes& second)
{
    const Bytes a = WithoutTime(first), b = WithoutTime(second);
    const std::vector<Block> left = Blocks(a), right = Blocks(b);
    for (std::size_t i = 0; i < left.size() || i < right.size(); ++i) {
        if (i >= left.size() || i >= right.size())
            return "block " + std::to_string(i) + " is in one save only";
        const Block& l = left[i];
        const Block& r = right[i];
        if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(l.at), a.begin() + static_cast<std::ptrdiff_t>(l.end),
                        b.begin() + static_cast<std::ptrdiff_t>(r.at), b.begin() + static_cast<std::ptrdiff_t>(r.end))
            || l.end - l.at != r.end - r.at)
            return "block " + std::to_string(i) + " (" + l.tag + " \"" + l.name + "\")";
    }
    return a == b ? "" : "the bytes after the blocks";
}

// The demo played by the real program to a room, where the menu writes
// "lastgame".
struct Room {
    const char* name;
    const char* script;
};

const Room kRooms[] = {
    {"the harbour at start", "step 500\n"},
    {"the harbour with the rope in hand",
     "step 500\nclick 150 528\nstep 6000\nmove 100 740\nstep 600\nclick 100 740\nstep 200\n"},
    {"the lighthouse", "step 500\nclick 380 440\nstep 10000\n"},
    {"the cove", "step 500\nclick 18 528\nstep 9000\n"},
};

Bytes SaveIn(const Room& room)
{
    e2e::DrivenProgram program(VLS_PROGRAM_PATH);
    const e2e::DemoRun run = e2e::PlayDemo(program, std::string(room.script) + e2e::kSaveAndClose);
    EXPECT_EQ(run.status, 0) << room.name << "\n" << run.errors;
    return run.lastgame;
}

class SavegameMutationTest : public DemoEngineTest {
protected:
    // Loads bytes as a savegame; the result of the load and what it said.
    // Music playing at a load fades out beside the restored one: the game
    // that loads plays none, as at the program's start, so that every load
    // starts from the same sound.
    int Load(const Bytes& bytes, std::string& said)
    {
        engine_->sound->StopMusic(0.0f, 0);
        for (int frame = 0; frame < 3; ++frame)
            engine_->Members().UpdateSound(*engine_);
        before_ = Save();
        WriteFileBytes(work_.path() / "variant", bytes);
        testing::internal::CaptureStdout();
        const int result = engine_->gameplay->LoadGame("variant");
        said = testing::internal::GetCapturedStdout();
        return result;
    }

    Bytes Save()
    {
        Bytes saved;
        EXPECT_TRUE(engine_->gameplay->SaveGame("next", &saved));
        return saved;
    }

    // The game as it was saved just before the last load.
    Bytes before_;
};

TEST_F(SavegameMutationTest, EveryBlockCutGrownOrTornIsRefusedOrLoadsTheSameGame)
{
    std::vector<Bytes> originals;
    for (const Room& room : kRooms) {
        originals.push_back(SaveIn(room));
        ASSERT_FALSE(Blocks(originals.back()).empty()) << room.name;
    }
    StartEngine();
    engine_->Members().RunProjectFunction(*engine_, "initiate");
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
