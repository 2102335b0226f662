// Values of the demo's own savegames, made by the real program in the harbour
// with the rope in hand, changed one field at a time to what the game can or
// cannot run. A value the running game cannot take (a state word the menu
// never saves in, a global of no type, a player block without its setup, a
// model or a view the data lacks, more path records than a walk plans, a
// suspension that no block will resume or a resume point past the code) is
// refused with the game as it was; a value the game runs loads, and the game
// plays on: with the rope that was in hand back in the inventory and the
// hand empty.

#include "engine/app/engine_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/base/retired_objects.h"
#include "engine/ui/kestrune_inventory.h"
#include "engine/world/kestrune_gameplay.h"
#include "tests/engine/app/demo_savegames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vls::test {
namespace {

constexpr std::size_t kSetupName = 16;
constexpr std::size_t kStateWord = 276;
constexpr std::size_t kInfoRecord = 288;
constexpr std::size_t kCurrentViewToken = 68;
constexpr std::size_t kSuspendCount = 24;
constexpr std::size_t kTimerRecord = 136;
constexpr std::size_t kNameField = 64;
// The default controller's walk record: after its speed and cycle names.
constexpr std::size_t kWalkRecord = 516;
constexpr std::size_t kPathRecord = 112;

const Block& Find(const std::vector<Block>& blocks, const std::string& tag, const std::string& name = "")
{
    for (const Block& block : blocks)
        if (block.tag == tag && (name.empty() || block.name == name))
            return block;
    static const Block none;
    ADD_FAILURE() << "no block " << tag << " " << name;
    return none;
}

std::size_t PayloadOf(const std::vector<Block>& blocks, const std::string& tag, const std::string& name = "")
{
    return Find(blocks, tag, name).at + kBlockHeader;
}

// The block's payload grown by `extra` bytes at its end, its length to match.
Bytes Grown(const Bytes& save, const Block& block, const Bytes& extra)
{
    Bytes bytes = save;
    const std::size_t end = block.at + kBlockHeader + block.length;
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(end), extra.begin(), extra.end());
    PutU32(bytes, block.at + kLengthField, block.length + static_cast<std::uint32_t>(extra.size()));
    return bytes;
}

// A timer record starting `start` in the script of that identity, a minute
// from now.
Bytes Timer(const char* start, std::uint32_t script)
{
    Bytes timer(kTimerRecord, 0);
    std::memcpy(timer.data(), start, std::strlen(start));
    PutU32(timer, 2 * kNameField, script);
    PutU32(timer, 2 * kNameField + 4, 60000);
    return timer;
}

// The player's walk with `records` path records in all (the saved ones, then
// copies of the last), the controller's length to match.
Bytes WithPathRecords(const Bytes& save, std::uint32_t records)
{
    const std::vector<Block> blocks = Blocks(save);
    const Block& controller = Find(blocks, "PCR", "PCtrlDefault");
    const std::size_t count = controller.at + kBlockHeader + kWalkRecord;
    const std::uint32_t saved = U32At(save, count);
    Bytes extra;
    for (std::uint32_t k = saved; k < records; ++k)
        extra.insert(extra.end(), kPathRecord, 0);
    Bytes bytes = Grown(save, controller, extra);
    PutU32(bytes, count, records);
    return bytes;
}

// The script block's stack two bytes deeper (a suspended call's result on
// it) and its suspension count one higher, its length to match.
Bytes Suspended(const Bytes& save, const Block& script)
{
    constexpr std::size_t kStackBase = 8;
    constexpr std::size_t kStackTop = 16;
    constexpr std::size_t kState = 32;
    const std::size_t payload = script.at + kBlockHeader;
    Bytes bytes = save;
    const std::uint32_t depth = U32At(save, payload + kStackTop) - U32At(save, payload + kStackBase);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(payload + kState + depth), 2, 0);
    PutU32(bytes, payload + kStackTop, U32At(save, payload + kStackTop) + 2);
    PutU32(bytes, payload + kSuspendCount, U32At(save, payload + kSuspendCount) + 1);
    PutU32(bytes, script.at + kLengthField, script.length + 2);
    return bytes;
}

struct Row {
    std::string what;
    std::function<void(Bytes&)> change;
    bool loads;
    // Words of the refusal's reason.
    std::string reason = "";
};

using SavegameValuesTest = DemoSavegameTest;

TEST_F(SavegameValuesTest, EachFieldIsRefusedWholeOrLoadsAGameThatPlays)
{
    const Bytes original = SaveIn(kRooms[1]);
    const std::vector<Block> blocks = Blocks(original);
    ASSERT_FALSE(blocks.empty());
    const std::size_t info = PayloadOf(blocks, "INF");
    const std::uint32_t state = U32At(original, info + kStateWord);
    ASSERT_TRUE(state & cKestruneGameplay::kItemHeld) << "the rope is in hand in this save";
    const Block& projectBlock = Find(blocks, "SCR", "$project$");
    const std::uint32_t projectIdentity = U32At(original, projectBlock.at + kBlockHeader);
    const std::size_t scene = PayloadOf(blocks, "SCN");
    const Block& timers = Find(blocks, "TMR");
    // The player's model: the first after the player's block.
    Block player;
    for (std::size_t k = 0; k + 1 < blocks.size(); ++k)
        if (blocks[k].tag == "CHR" && blocks[k].name == "$pc$")
            player = blocks[k + 1];
    ASSERT_EQ(player.tag, "MSP");
    ASSERT_GE(Find(blocks, "INF").length, kInfoRecord + 240) << "the save has a global";

    const auto word = [info](std::uint32_t value) { return [info, value](Bytes& b) { PutU32(b, info + kStateWord, value); }; };
    const auto firstGlobalType = [info](std::uint32_t type) {
        return [info, type](Bytes& b) { PutU32(b, info + kInfoRecord, type); };
    };
    const std::vector<Row> rows = {
        {"the state word as saved, with the rope in hand", [](Bytes&) {}, true},
        {"the state word with input disabled (0)", word(0), false, "state word 0x0"},
        {"the state word with input disabled (0x206)", word(0x206), false, "state word 0x206"},
        {"the state word with the input lock of a spoken line (0xA07)", word(0xA07), false, "state word 0xA07"},
        {"the state word with the messenger open", word(0x607), false, "state word 0x607"},
        {"the state word with a click awaited", word(0x307), false, "state word 0x307"},
        {"the state word with the bar open and an item held", word(0x24F), true},
        {"the first global typed 0", firstGlobalType(0), false, "has type 0"},
        {"the first global typed 6 (a reference)", firstGlobalType(6), false, "has type 6"},
        {"the first global typed 0xFFFFFFFF", firstGlobalType(0xFFFFFFFFu), false, "has type 4294967295"},
        {"no player setup name beside the player block", [info](Bytes& b) { b[info + kSetupName] = 0; }, false, "no player setup name"},
        {"a current view token no view carries", [scene](Bytes& b) { PutU32(b, scene + kCurrentViewToken, 77); }, false, "view token 77"},
        {"no current view", [scene](Bytes& b) { PutU32(b, scene + kCurrentViewToken, 0); }, true},
        {"the project script suspended with nothing to resume it",
         [&](Bytes& b) { b = Suspended(b, projectBlock); }, false,
         "counts 1 suspensions but the blocks hold 0"},
        {"the project script suspended with a timer resuming past its code",
         [&](Bytes& b) {
             b = Suspended(Grown(b, timers, Timer("#60000", projectIdentity)), projectBlock);
         },
         false, "resume point #60000 lies outside its code"},
        {"the project script suspended with a timer to resume it",
         [&](Bytes& b) { b = Suspended(Grown(b, timers, Timer("#0", projectIdentity)), projectBlock); }, true},
        {"a timer resuming the project script, which is not suspended",
         [&](Bytes& b) { b = Grown(b, timers, Timer("#0", projectIdentity)); }, false,
         "counts 0 suspensions but the blocks hold 1"},
        {"a timer running a function of the project script",
         [&](Bytes& b) { b = Grown(b, timers, Timer("initiate", projectIdentity)); }, true},
        {"the player's model named one the data lacks",
         [player](Bytes& b) { std::memcpy(b.data() + player.at + 4, "nobody", 7); }, false,
         "model nobody, which the data lacks"},
        {"the player's walk with as many path records as a walk plans",
         [](Bytes& b) { b = WithPathRecords(b, 1003); }, true},
        {"the player's walk with one path record more than a walk plans",
         [](Bytes& b) { b = WithPathRecords(b, 1004); }, false, "PCR"},
    };

    StartNewGame();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes bytes = original;
        row.change(bytes);
        std::string said;
        const int result = Load(bytes, said);
        if (!row.loads) {
            EXPECT_NE(result, 0) << said;
            EXPECT_NE(said.find("refused"), std::string::npos) << said;
            EXPECT_NE(said.find(row.reason), std::string::npos) << said;
            EXPECT_EQ(FirstDifference(Save(), before_), "") << "refused, the game is as it was: " << said;
            continue;
        }
        ASSERT_EQ(result, 0) << said;
        cKestruneGameplay& gameplay = *engine_->gameplay;
        EXPECT_EQ(gameplay.gameState & cKestruneGameplay::kInventoryBits, 0u) << "the hand is empty, the bar closed";
        EXPECT_EQ(engine_->inventory->Held(), nullptr);
        EXPECT_GT(engine_->inventory->PresentCount(), 0) << "the rope is back in the inventory";
        RunFrames(30);
        EXPECT_TRUE(cKestruneGameplay::MenuMayOpenIn(gameplay.gameState)) << "the game takes input";
        EXPECT_EQ(Load(Save(), said), 0) << "what it saves loads again: " << said;
    }
}

} // namespace
} // namespace vls::test
