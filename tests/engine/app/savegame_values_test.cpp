// Values of the demo's own savegames, made by the real program in the harbour
// with the rope in hand, changed one field at a time to what the game can or
// cannot run. A value the running game cannot take (a state word the menu
// never saves in, a global of no type, a player block without its setup, a
// model or a view the data lacks, more path records than a walk plans, a
// suspension that no block will resume, a resume point where no call of its
// script ends, a suspended script's stack that is not whole values or leaves
// a run no room, the player standing off the floor or walking off it) is
// refused with the game as it was; a value the game runs loads, and the game
// plays on: with the rope that was in hand back in the inventory, the hand
// empty and the player drawn where he stands.

#include "engine/app/engine_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/base/retired_objects.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/script/kestrune_script.h"
#include "engine/ui/kestrune_dialogue.h"
#include "engine/ui/kestrune_inventory.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_environment_layer.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/kestrune_walk_map.h"
#include "tests/engine/app/demo_savegames.h"
#include "tests/engine/app/demo_scripts.h"
#include "tests/engine/app/saved_player_place.h"
#include "tools/demo/demo_harbour.h"
#include "tools/demo/demo_harbour_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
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
// The scene block's detail stack and layer state records, after its fixed
// fields; a record's first byte says whether its layer is enabled.
constexpr std::size_t kDetailStackCount = 80;
constexpr std::size_t kLayerStates = 88;
constexpr std::size_t kLayerStateRecord = 160;

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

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
// (or `ms`) from now.
Bytes Timer(const std::string& start, std::uint32_t script, std::uint32_t ms = 60000)
{
    Bytes timer(kTimerRecord, 0);
    std::memcpy(timer.data(), start.data(), start.size());
    PutU32(timer, 2 * kNameField, script);
    PutU32(timer, 2 * kNameField + 4, ms);
    return timer;
}

// The player's walk with `records` path records in all (the saved ones, then
// points where he stands), the controller's length to match.
Bytes WithPathRecords(const Bytes& save, std::uint32_t records)
{
    const std::vector<Block> blocks = Blocks(save);
    const Block& controller = Find(blocks, "PCR", "PCtrlDefault");
    const std::size_t count = controller.at + kBlockHeader + kWalkRecord;
    const std::uint32_t saved = U32At(save, count);
    const Spot here = SavedPlayerSpot(save).value_or(Spot{});
    PathRecord standing;
    standing.x = standing.inX = standing.outX = here.x;
    standing.z = standing.inZ = standing.outZ = here.z;
    Bytes extra;
    for (std::uint32_t k = saved; k < records; ++k) {
        const auto* const record = reinterpret_cast<const std::uint8_t*>(&standing);
        extra.insert(extra.end(), record, record + kPathRecord);
    }
    Bytes bytes = Grown(save, controller, extra);
    PutU32(bytes, count, records);
    return bytes;
}

// A spot of the harbour's quay view, on the floor under a point of its
// picture.
Spot Harbour(tools::BandPoint point)
{
    tools::FloorPoint floor{};
    EXPECT_TRUE(tools::HarbourQuayCamera().Unproject(point, floor));
    return {floor.x, floor.z};
}

// The save with the enabled flag of the scene's layer `layer` set to `on`.
Bytes WithLayerEnabled(const Bytes& save, std::size_t scene, std::size_t layer, bool on)
{
    Bytes bytes = save;
    const std::size_t records = scene + kLayerStates + 4 * U32At(save, scene + kDetailStackCount);
    bytes[records + layer * kLayerStateRecord] = on ? 1 : 0;
    return bytes;
}

// The result of a suspended call as the stack holds it: an empty text.
const Bytes kEmptyText = {0, 3};

// count integers 7, as the stack holds them (payload first, then the type).
Bytes Integers(std::size_t count)
{
    Bytes stack;
    for (std::size_t i = 0; i < count; ++i)
        stack.insert(stack.end(), {0, 0, 0, 7, 1});
    return stack;
}

// The script block's stack with `pushed` on top (by default a suspended
// call's result) and its suspension count one higher, its length to match.
Bytes Suspended(const Bytes& save, const Block& script, const Bytes& pushed = kEmptyText)
{
    constexpr std::size_t kStackBase = 8;
    constexpr std::size_t kStackTop = 16;
    constexpr std::size_t kState = 32;
    const std::size_t payload = script.at + kBlockHeader;
    const auto grown = static_cast<std::uint32_t>(pushed.size());
    Bytes bytes = save;
    const std::uint32_t depth = U32At(save, payload + kStackTop) - U32At(save, payload + kStackBase);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(payload + kState + depth), pushed.begin(), pushed.end());
    PutU32(bytes, payload + kStackTop, U32At(save, payload + kStackTop) + grown);
    PutU32(bytes, payload + kSuspendCount, U32At(save, payload + kSuspendCount) + 1);
    PutU32(bytes, script.at + kLengthField, script.length + grown);
    return bytes;
}

struct Row {
    std::string what;
    std::function<void(Bytes&)> change;
    bool loads;
    // Words of the refusal's reason.
    std::string reason = "";
    // What a game that loaded shows once it has played on.
    std::function<void()> playedOn = [] {};
};

class SavegameValuesTest : public DemoSavegameTest {
protected:
    // Each row's change of original refused with the game as it was, or
    // loaded into a game that plays on: the hand empty, the items back in
    // the inventory, the player drawn where he stands, input taken, and
    // what it saves loading again.
    void LoadRows(const Bytes& original, const std::vector<Row>& rows)
    {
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
            ASSERT_NE(gameplay.playerCharacter, nullptr);
            const cKestruneMeshSprite& model = *gameplay.playerCharacter->model;
            EXPECT_EQ(model.world._41, model.position[0]) << "drawn where he stands";
            EXPECT_EQ(model.world._43, model.position[2]) << "drawn where he stands";
            EXPECT_EQ(gameplay.gameState & cKestruneGameplay::kInventoryBits, 0u)
                << "the hand is empty, the bar closed";
            EXPECT_EQ(engine_->inventory->Held(), nullptr);
            EXPECT_GT(engine_->inventory->PresentCount(), 0) << "the items are back in the inventory";
            RunFrames(30);
            EXPECT_TRUE(cKestruneGameplay::MenuMayOpenIn(gameplay.gameState)) << "the game takes input";
            row.playedOn();
            EXPECT_EQ(Load(Save(), said), 0) << "what it saves loads again: " << said;
        }
    }

    // The resume point of the project script's first call, read from its code.
    std::string ProjectCallEnd()
    {
        const std::vector<std::uint32_t> ends = CallEndsInCodeOrder(*engine_->gameplay->projectScript);
        EXPECT_FALSE(ends.empty());
        return ends.empty() ? "#0" : "#" + std::to_string(ends.front());
    }
};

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

    StartNewGame();
    const std::string callEnd = ProjectCallEnd();
    // The harbour's walk map among its scene's layers, the harbour entered
    // by the save as it is; where the player stands in it, one more spot of
    // the quay's floor, and the sea beside it, off the floor.
    std::string loaded;
    ASSERT_EQ(Load(original, loaded), 0) << loaded;
    std::size_t walkLayer = 0;
    while (walkLayer < static_cast<std::size_t>(engine_->scene->layers.count)
           && std::strncmp(engine_->scene->layers.data[walkLayer]->Name().GetText(), "walkmap", 7) != 0)
        ++walkLayer;
    ASSERT_LT(walkLayer, static_cast<std::size_t>(engine_->scene->layers.count)) << "the harbour has a walk map";
    const Spot quay = SavedPlayerSpot(original).value_or(Spot{});
    const Spot fisherMeet = Harbour(tools::harbour::kFisherMeet);
    const Spot sea = Harbour({700, 450});
    const float nowhere = std::numeric_limits<float>::quiet_NaN();

    // After the call, the instruction that takes its result off the stack.
    const std::string afterNextInstruction = "#" + std::to_string(std::stoul(callEnd.substr(1)) + 1);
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
         false, "resume point #60000 is not where a call of its code ends"},
        {"the project script suspended with a timer resuming inside its first instruction",
         [&](Bytes& b) { b = Suspended(Grown(b, timers, Timer("#1", projectIdentity)), projectBlock); }, false,
         "resume point #1 is not"},
        {"the project script suspended with a timer resuming after an instruction that is no call",
         [&](Bytes& b) { b = Suspended(Grown(b, timers, Timer(afterNextInstruction, projectIdentity)), projectBlock); },
         false, "resume point " + afterNextInstruction + " is not"},
        {"the project script suspended with a timer resuming where a call ends",
         [&](Bytes& b) { b = Suspended(Grown(b, timers, Timer(callEnd, projectIdentity)), projectBlock); }, true},
        {"a timer resuming the project script, which is not suspended",
         [&](Bytes& b) { b = Grown(b, timers, Timer(callEnd, projectIdentity)); }, false,
         "counts 0 suspensions but the blocks hold 1"},
        {"the project script suspended on a result that is no whole value",
         [&](Bytes& b) { b = Suspended(Grown(b, timers, Timer(callEnd, projectIdentity)), projectBlock, {0, 0}); },
         false, "does not hold whole values"},
        // The load's own player setup runs on the stack a suspended script
        // keeps: deeper than half the buffer, it would overflow there.
        {"the project script suspended on a 16,375-byte stack",
         [&](Bytes& b) {
             b = Suspended(Grown(b, timers, Timer(callEnd, projectIdentity)), projectBlock, Integers(16375 / 5));
         },
         false, "leaves no room for a run"},
        {"the project script suspended on a stack just under half the buffer",
         [&](Bytes& b) {
             b = Suspended(Grown(b, timers, Timer(callEnd, projectIdentity)), projectBlock, Integers(8190 / 5));
         },
         true},
        {"a timer running a function of the project script",
         [&](Bytes& b) { b = Grown(b, timers, Timer("initiate", projectIdentity)); }, true},
        {"the player's model named one the data lacks",
         [player](Bytes& b) { std::memcpy(b.data() + player.at + 4, "nobody", 7); }, false,
         "model nobody, which the data lacks"},
        {"the player's walk with as many path records as a walk plans",
         [](Bytes& b) { b = WithPathRecords(b, 1003); }, true},
        {"the player's walk with one path record more than a walk plans",
         [](Bytes& b) { b = WithPathRecords(b, 1004); }, false, "PCR"},
        {"the player moved to another spot of the quay", [&](Bytes& b) { b = WithPlayerAt(b, fisherMeet); }, true},
        {"the player moved into the sea, off the quay", [&](Bytes& b) { b = WithPlayerAt(b, sea); }, false,
         "the player stands at"},
        {"the player at a place that is not a number", [&](Bytes& b) { b = WithPlayerAt(b, {nowhere, quay.z}); },
         false, "off the floor of scene harbour"},
        {"the player walking on the quay", [&](Bytes& b) { b = WithPlayerWalkingTo(b, fisherMeet, 0.5f); }, true},
        {"the player walking into the sea", [&](Bytes& b) { b = WithPlayerWalkingTo(b, sea, 0.5f); }, false,
         "the player heads for"},
        {"the player in the sea walking back onto the quay",
         [&](Bytes& b) { b = WithPlayerWalkingTo(WithPlayerAt(b, sea), quay, 0.1f); }, true},
        {"the player drawn in the sea, standing on the quay", [&](Bytes& b) { b = WithPlayerDrawnAt(b, sea); }, true},
        {"the player in the sea, the quay's floor switched off",
         [&](Bytes& b) { b = WithLayerEnabled(WithPlayerAt(b, sea), scene, walkLayer, false); }, true},
        {"the player on the quay, its floor switched off",
         [&](Bytes& b) { b = WithLayerEnabled(b, scene, walkLayer, false); }, true},
    };

    LoadRows(original, rows);
}

// A game saved while a line the player speaks holds the harbour's script:
// the script is suspended on the line's call, and nothing in the file holds
// the line that would resume it. Its state word is the line's own, with the
// input lock, which the menu never saves in; without the lock it is the
// state a printed line's timer leaves once its dialogue is over. A block
// that resumes the script where the line would have makes it load, and the
// game then goes on with the script's own code after the call.
TEST_F(SavegameValuesTest, ASaveMadeDuringASpokenLineLoadsWhereABlockResumesItsScript)
{
    StartNewGame();
    // The harbour that the new game goes to, entered as the main loop does.
    ASSERT_NE(engine_->pendingScene, nullptr);
    cKestruneScene* const harbour = engine_->pendingScene;
    engine_->pendingScene = nullptr;
    ASSERT_EQ(engine_->SetScene(harbour, 0), 0);
    RunFrames(20);
    ASSERT_NE(engine_->scene, nullptr);
    cKestruneScript* const script = engine_->scene->script;
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->Run("on_useinv"), -1) << "the line suspends the script";
    ASSERT_EQ(script->suspendCount, 1);
    const cKestruneDialogue& dialogue = *engine_->gameplay->dialogue;
    ASSERT_EQ(dialogue.state, cKestruneDialogue::kLine);
    const std::string resume = dialogue.lineResume.GetText();
    ASSERT_EQ(resume[0], '#');
    const std::string pastResume = "#" + std::to_string(std::stoul(resume.substr(1)) + 1);

    const Bytes spoken = Save();
    const std::vector<Block> blocks = Blocks(spoken);
    const Block& sceneBlock = Find(blocks, "SCR", "$scene$");
    const std::uint32_t sceneIdentity = U32At(spoken, sceneBlock.at + kBlockHeader);
    ASSERT_EQ(U32At(spoken, sceneBlock.at + kBlockHeader + kSuspendCount), 1u);
    const std::size_t info = PayloadOf(blocks, "INF");
    const std::uint32_t lineState = U32At(spoken, info + kStateWord);
    ASSERT_TRUE(lineState & cKestruneGameplay::kInputLocked);
    Bytes unlocked = spoken;
    PutU32(unlocked, info + kStateWord, lineState & ~cKestruneGameplay::kInputLocked);
    const Block& timers = Find(blocks, "TMR");

    const auto resumedBy = [&](const std::string& start) {
        return [&, start](Bytes& b) { b = Grown(b, timers, Timer(start, sceneIdentity, 100)); };
    };
    std::vector<Row> rows = {
        {"nothing resumes the script", [](Bytes&) {}, false, "counts 1 suspensions but the blocks hold 0"},
        {"a timer resumes the script a byte past the line's resume point", resumedBy(pastResume), false,
         "resume point " + pastResume + " is not where a call of its code ends"},
        {"a timer resumes the script where the line would have", resumedBy(resume), true, "",
         [this] {
             const cKestruneScript* const resumed = engine_->scene->script;
             EXPECT_EQ(resumed->suspendCount, 0) << "the timer resumed the script";
             EXPECT_EQ(resumed->sp, 0u) << "its code took the call's result off the stack and returned";
         }},
    };
    {
        SCOPED_TRACE("the state word of the line");
        std::string said;
        EXPECT_NE(Load(spoken, said), 0);
        EXPECT_NE(said.find("state word " + Hex(lineState)), std::string::npos) << said;
    }
    LoadRows(unlocked, rows);
}

} // namespace
} // namespace vls::test
