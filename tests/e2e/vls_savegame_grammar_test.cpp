// The real engine given, as its "lastgame", a savegame of the demo's own
// whose structure or values it cannot run as written: a character whose
// controller kind disagrees with its controller block, nested blocks
// repeated or moved out of their owner, a state word the menu never saves in,
// a view the room lacks, the player standing off his floor, bytes after END, an effect with more particles than one holds, a file too
// large to be a savegame. Each is refused with its reason in the log and
// kept aside, the engine never ends on it, and the new game it starts saves
// exactly what a start without any "lastgame" saves.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tests/support/file_bytes.h"
#include "tools/demo/demo_cove.h"
#include "tools/demo/demo_floor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using vls::e2e::Block;
using vls::e2e::Blocks;
using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::kBlockHeader;
using vls::e2e::PlayDemo;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kNewGameScript = "step 200\nkey ESCAPE\nstep 100\nclose\nstep 1000\n";

// The first block of that tag (and name, when given) after `from`.
const Block* Find(const std::vector<Block>& blocks, const std::string& tag, const std::string& name = "",
                  std::size_t from = 0)
{
    for (std::size_t i = from; i < blocks.size(); ++i)
        if (blocks[i].tag == tag && (name.empty() || blocks[i].name == name))
            return &blocks[i];
    return nullptr;
}

Bytes Copy(const Bytes& save, const Block& block)
{
    return Bytes(save.begin() + static_cast<std::ptrdiff_t>(block.at), save.begin() + static_cast<std::ptrdiff_t>(block.end));
}

// The bytes of `block` also put at `at`.
Bytes Repeated(const Bytes& save, const Block& block, std::size_t at)
{
    Bytes bytes = save;
    const Bytes part = Copy(save, block);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), part.begin(), part.end());
    return bytes;
}

// `block` taken out and put at `at` (a place after it).
Bytes Moved(const Bytes& save, const Block& block, std::size_t at)
{
    Bytes bytes = Repeated(save, block, at);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(block.at), bytes.begin() + static_cast<std::ptrdiff_t>(block.end));
    return bytes;
}

// The cove holds the boat, the diver and the robot.
Bytes Cove()
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    const DemoRun run = PlayDemo(program, std::string("step 500\nclick 18 528\nstep 9000\n") + vls::e2e::kSaveAndClose);
    EXPECT_EQ(run.status, 0) << run.errors;
    return run.lastgame;
}

// The engine given the variant as its "lastgame" refuses it with its reason,
// keeps it aside, never ends on it, and starts a game that saves as newGame.
void ExpectRefusedAndChangingNothing(const Bytes& variant, const DemoRun& newGame)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    vls::test::WriteFileBytes(program.work.path() / "lastgame", variant);
    const DemoRun run = PlayDemo(program, kNewGameScript);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.log.find("Savegame lastgame refused: "), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Error was fatal"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("it is kept as lastgame.refused"), std::string::npos) << run.log;
    EXPECT_EQ(vls::test::ReadFileBytes(program.work.path() / "lastgame.refused"), variant);
    EXPECT_EQ(vls::e2e::SteadyDifference(run.lastgame, newGame.lastgame), "") << "the new game is a new game";
}

TEST(VlsSavegameGrammar, AVariantTheEngineCannotRunIsRefusedKeptAsideAndChangesNothing)
{
    const Bytes cove = Cove();
    const std::vector<Block> blocks = Blocks(cove);
    const Block* const player = Find(blocks, "CHR", "$pc$");
    const Block* const diver = Find(blocks, "PCR", "PCtrlDiver");
    const Block* const view = Find(blocks, "VIE");
    const Block* const info = Find(blocks, "INF");
    ASSERT_TRUE(player && diver && view && info) << "the cove's save holds a player, a diver and a view";
    const Block* const diverSwim = Find(blocks, "MAN", "", static_cast<std::size_t>(diver - blocks.data()) + 1);
    const Block* const playerController = Find(blocks, "PCR", "", static_cast<std::size_t>(player - blocks.data()) + 1);
    const Block* const playerModel = Find(blocks, "MSP", "", static_cast<std::size_t>(player - blocks.data()) + 1);
    ASSERT_TRUE(diverSwim && playerController && playerModel);

    DrivenProgram fresh(VLS_PROGRAM_PATH);
    const DemoRun newGame = PlayDemo(fresh, kNewGameScript);
    ASSERT_EQ(newGame.status, 0) << newGame.errors;

    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    const std::vector<Case> cases = {
        {"the player's controller kind set to the boat's",
         [&] {
             Bytes b = cove;
             vls::e2e::PutU32(b, player->at + kBlockHeader + vls::e2e::kCharacterKind, 2);
             return b;
         }},
        {"the diver's controller kind set to the default",
         [&] {
             Bytes b = cove;
             const Block* character = diver;
             while (character->tag != "CHR")
                 --character;
             vls::e2e::PutU32(b, character->at + kBlockHeader + vls::e2e::kCharacterKind, 1);
             return b;
         }},
        {"the player's controller block twice", [&] { return Repeated(cove, *playerController, playerController->end); }},
        {"the diver's swim cycle moved after the next block",
         [&] { return Moved(cove, *diverSwim, (diverSwim + 1)->end); }},
        {"an animation right after a view", [&] { return Repeated(cove, *diverSwim, view->end); }},
        // Input off: the menu, which writes every savegame, never opens so.
        {"a state word the menu never saves in", [&] {
             Bytes b = cove;
             vls::e2e::PutU32(b, info->at + kBlockHeader + 276, 0x206);
             return b;
         }},
        // Refused once the scene is read to judge them: the new game's
        // scripts still get the identities a start without the file gives.
        {"a current view token that names no view", [&] {
             Bytes b = cove;
             vls::e2e::PutU32(b, Find(blocks, "SCN")->at + kBlockHeader + 68, 77);
             return b;
         }},
        // On foot in the water, where no walk of his can start.
        {"the player standing in the water, off the beach", [&] {
             constexpr std::size_t kPlace = 184;
             constexpr std::size_t kDrawn = 100;
             vls::tools::FloorPoint water{};
             EXPECT_TRUE(vls::tools::CoveCamera().Unproject(vls::tools::cove::kBoatTarget, water));
             Bytes b = cove;
             for (const std::size_t field : {kPlace, kDrawn}) {
                 std::memcpy(b.data() + playerModel->at + kBlockHeader + field, &water.x, 4);
                 std::memcpy(b.data() + playerModel->at + kBlockHeader + field + 8, &water.z, 4);
             }
             return b;
         }},
        {"bytes after END", [&] {
             Bytes b = cove;
             b.insert(b.end(), 100, 0);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes variant = c.make();
        ASSERT_NE(variant, cove);
        ExpectRefusedAndChangingNothing(variant, newGame);
    }
}

// A block of each kind the engine decodes, as the demo's cove writes it, cut
// by its last byte (an empty one given a byte), and with each count that
// decides its length one higher: each is refused whole by the real program.
TEST(VlsSavegameGrammar, EveryDecodedBlockCutOrMiscountedIsRefusedAndChangesNothing)
{
    const Bytes cove = Cove();
    const std::vector<Block> blocks = Blocks(cove);
    ASSERT_FALSE(blocks.empty());
    DrivenProgram fresh(VLS_PROGRAM_PATH);
    const DemoRun newGame = PlayDemo(fresh, kNewGameScript);
    ASSERT_EQ(newGame.status, 0) << newGame.errors;

    // One variant of each kind of change: the engine plays each, so the
    // in-process test takes the rest.
    std::set<std::string> kinds;
    std::vector<vls::e2e::LayoutVariant> variants;
    for (vls::e2e::LayoutVariant& variant : vls::e2e::LayoutVariants(cove))
        if (kinds.insert(variant.kind).second)
            variants.push_back(std::move(variant));
    std::set<std::string> tags;
    for (const std::string& kind : kinds)
        tags.insert(kind.substr(0, 3));
    EXPECT_EQ(tags, (std::set<std::string>{"SND", "CHR", "SPR", "SCN", "VIE", "OBJ", "MSP", "MAN", "PCR"}))
        << "the cove's save holds every kind but effects";
    for (const vls::e2e::LayoutVariant& variant : variants) {
        SCOPED_TRACE(variant.what);
        ExpectRefusedAndChangingNothing(variant.bytes, newGame);
    }
}

TEST(VlsSavegameGrammar, ALastgameTooLargeToBeASavegameIsKeptAsideWithTheReason)
{
    // Just past the limit, and past what a 32-bit length holds.
    for (const std::uintmax_t size : {std::uintmax_t{64} * 1024 * 1024 + 1, std::uintmax_t{3} << 30}) {
        SCOPED_TRACE(size);
        DrivenProgram program(VLS_PROGRAM_PATH);
        const std::filesystem::path lastgame = program.work.path() / "lastgame";
        {
            std::ofstream out(lastgame, std::ios::binary);
            out.seekp(static_cast<std::streamoff>(size - 1));
            out.put('x');
        }
        const DemoRun run = PlayDemo(program, kNewGameScript);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.log.find("Savegame lastgame refused: it is " + std::to_string(size)
                      + " bytes long, more than any savegame"),
                  std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("it is kept as lastgame.refused"), std::string::npos) << run.log;
        EXPECT_EQ(std::filesystem::file_size(program.work.path() / "lastgame.refused"), size);
        EXPECT_FALSE(Blocks(run.lastgame).empty()) << "the new game's menu saved a whole game";
    }
}

} // namespace
