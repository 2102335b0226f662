// Structural variants of the demo's own savegames, made by the real program
// in each room: every block after the scripts duplicated, dropped, and moved
// past the block after it; each character's controller kind set to every
// other kind; an inventory place naming an item the project lacks, or a
// count above its list; an effect with more particles than one holds; bytes
// after END; every decoded block cut by a byte or with a count one higher. Loaded through the engine's own load path, each variant either
// loads (and the engine goes on: it saves and runs frames) or is refused
// with the running game exactly as it was, judged by what it saves next.

#include "engine/app/engine_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/base/retired_objects.h"
#include "engine/ui/kestrune_inventory.h"
#include "engine/world/kestrune_gameplay.h"
#include "tests/engine/app/demo_savegames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vls::test {
namespace {

struct Variant {
    std::string what;
    Bytes bytes;
    // Whether the engine must refuse it; otherwise it may also load.
    bool refused = false;
};

Bytes Spliced(const Bytes& save, std::size_t from, std::size_t to, const Bytes& insert, std::size_t at)
{
    Bytes bytes(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(from));
    bytes.insert(bytes.end(), save.begin() + static_cast<std::ptrdiff_t>(to), save.end());
    const std::size_t place = at <= from ? at : at - (to - from);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(place), insert.begin(), insert.end());
    return bytes;
}

Bytes Part(const Bytes& save, const Block& block)
{
    return Bytes(save.begin() + static_cast<std::ptrdiff_t>(block.at), save.begin() + static_cast<std::ptrdiff_t>(block.end));
}

// The blocks after the two script blocks: those of the owners and what is
// nested in them.
std::vector<Variant> StructureVariants(const Bytes& save)
{
    std::vector<Variant> variants;
    const std::vector<Block> blocks = Blocks(save);
    for (std::size_t i = 4; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        const std::string which = block.tag + " \"" + block.name + "\" (block " + std::to_string(i) + ")";
        const bool end = block.tag == "END";
        variants.push_back({which + " twice", Spliced(save, block.end, block.end, Part(save, block), block.end), end});
        variants.push_back({which + " dropped", Spliced(save, block.at, block.end, {}, block.at), end});
        if (i + 1 < blocks.size()) {
            const Block& next = blocks[i + 1];
            variants.push_back({which + " moved past " + next.tag,
                                Spliced(save, block.at, block.end, Part(save, block), next.end), false});
        }
    }
    return variants;
}

std::vector<Variant> ValueVariants(const Bytes& save, const cKestruneInventory& inventory)
{
    std::vector<Variant> variants;
    int undefined = -1;
    for (int i = 0; i < cKestruneInventory::kItemCount && undefined < 0; ++i)
        if (inventory.items[i].name.GetLength() == 0)
            undefined = i;
    for (const Block& block : Blocks(save)) {
        const std::size_t payload = block.at + kBlockHeader;
        const std::string which = block.tag + " \"" + block.name + "\"";
        if (block.tag == "CHR") {
            const std::uint32_t kind = U32At(save, payload + kCharacterKind);
            for (std::uint32_t other = 0; other <= 5; ++other) {
                if (other == kind)
                    continue;
                Bytes bytes = save;
                PutU32(bytes, payload + kCharacterKind, other);
                variants.push_back({which + " with controller kind " + std::to_string(other), bytes, true});
            }
        } else if (block.tag == "INV") {
            const std::size_t firstPlace = payload + 2;
            for (const int item : {undefined, int{cKestruneInventory::kItemCount}, 254}) {
                if (item < 0)
                    continue;
                Bytes bytes = save;
                bytes[firstPlace] = static_cast<std::uint8_t>(item);
                // Reported and left out, as the scripts' own additions are.
                variants.push_back({"an inventory place naming item " + std::to_string(item), bytes, false});
            }
            // A count one above its 65-byte field, with the length to match.
            Bytes bytes = Spliced(save, firstPlace, firstPlace, {cKestruneInventory::kNone}, firstPlace);
            bytes[payload] += 1;
            PutU32(bytes, block.at + kLengthField, block.length + 1);
            variants.push_back({"an inventory count above its list", bytes, true});
        } else if (block.tag == "PAR") {
            constexpr std::size_t kParticleCount = 24;
            for (const std::uint32_t count : {std::uint32_t{1} << 20, 0xFFFFFFFFu}) {
                Bytes bytes = save;
                PutU32(bytes, payload + kParticleCount, count);
                variants.push_back({which + " with " + std::to_string(count) + " particles", bytes, true});
            }
        }
    }
    for (const std::size_t extra : {std::size_t{1}, kBlockHeader}) {
        Bytes bytes = save;
        bytes.insert(bytes.end(), extra, 0);
        variants.push_back({std::to_string(extra) + " bytes after END", bytes, true});
    }
    return variants;
}

using SavegameGrammarTest = DemoSavegameTest;

TEST_F(SavegameGrammarTest, EveryStructuralOrValueVariantIsRefusedUnchangedOrLoadsAndRuns)
{
    const std::vector<Bytes> originals = SavesInEveryRoom();
    ASSERT_EQ(originals.size(), std::size(kRooms));
    StartNewGame();
    std::size_t tried = 0, refused = 0;
    bool sawParticles = false, sawDiver = false;
    for (std::size_t r = 0; r < originals.size(); ++r) {
        SCOPED_TRACE(kRooms[r].name);
        std::string said;
        ASSERT_EQ(Load(originals[r], said), 0) << said;
        std::vector<Variant> variants = StructureVariants(originals[r]);
        for (Variant& variant : ValueVariants(originals[r], *engine_->inventory))
            variants.push_back(std::move(variant));
        for (e2e::LayoutVariant& variant : e2e::LayoutVariants(originals[r]))
            variants.push_back({std::move(variant.what), std::move(variant.bytes), true});
        for (const Block& block : Blocks(originals[r])) {
            sawParticles = sawParticles || block.tag == "PAR";
            sawDiver = sawDiver || block.name == "PCtrlDiver";
        }
        for (const Variant& variant : variants) {
            SCOPED_TRACE(variant.what);
            ++tried;
            const int result = Load(variant.bytes, said);
            if (result != 0) {
                ++refused;
                EXPECT_NE(said.find("refused"), std::string::npos) << said;
                const std::string difference = FirstDifference(Save(), before_);
                EXPECT_EQ(difference, "") << "refused: " << said;
                if (!difference.empty()) {
                    ASSERT_EQ(Load(originals[r], said), 0) << said;
                }
            } else {
                EXPECT_FALSE(variant.refused) << "loaded: " << said;
                // The game it made goes on: frames run, and it saves and
                // loads again.
                RunFrames(3);
                const Bytes again = Save();
                EXPECT_EQ(Load(again, said), 0) << said;
                ASSERT_EQ(Load(originals[r], said), 0) << said;
            }
        }
    }
    std::printf("%zu structural, value and layout variants: %zu refused, %zu loaded.\n", tried, refused,
                tried - refused);
    EXPECT_TRUE(sawDiver) << "the demo's saves hold a diver";
    EXPECT_TRUE(sawParticles) << "the demo's saves hold an effect";
}

} // namespace
} // namespace vls::test
