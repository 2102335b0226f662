#pragma once

// What the end-to-end tests read in the engine's savegames: the blocks in
// file order, the game-wide globals of the info block, the inventory list
// and the player's place.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vls::e2e {

struct SavedBlock {
    std::string tag;
    std::string name;
    std::vector<std::uint8_t> payload;
    // A character's idle animation entries, which follow its payload.
    std::vector<std::uint8_t> trailing;
};

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at);
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

inline constexpr std::size_t kBlockHeader = 72;
inline constexpr std::size_t kLengthField = 68;
// A character's payload: its slot flags, its controller kind, and the
// counts of the idle animation entries that follow it outside its length.
inline constexpr std::size_t kCharacterSlot1 = 4;
inline constexpr std::size_t kCharacterSlot2 = 5;
inline constexpr std::size_t kCharacterKind = 144;
inline constexpr std::size_t kCharacterCounts = 260;
inline constexpr std::size_t kIdleEntry = 68;
// Where a block stands in a savegame's bytes.
struct Block {
    std::string tag;
    std::string name;
    std::size_t at = 0;  // its header
    std::uint32_t length = 0;
    std::size_t end = 0;  // past its payload and the records that follow it
};

// Every block of a savegame, the file's own first, as the chain of lengths
// gives them (up to a length that runs past the bytes).
std::vector<Block> Blocks(const std::vector<std::uint8_t>& save);

// A savegame changed in the layout of one block the engine decodes: the
// block cut by its last byte (an empty one given a byte), or a count that
// decides its length one higher. `kind` names the change without the block,
// `what` with it.
struct LayoutVariant {
    std::string kind;
    std::string what;
    std::vector<std::uint8_t> bytes;
};
// Every such variant of every decoded block of a save; none is a payload its
// counts account for.
std::vector<LayoutVariant> LayoutVariants(const std::vector<std::uint8_t>& save);

// The blocks after the file's own header; empty when the bytes do not hold
// a whole savegame.
std::vector<SavedBlock> ReadBlocks(const std::vector<std::uint8_t>& save);

// The names of the player's and the characters' controller blocks, in the
// save's order (the player's first).
std::vector<std::string> ControllerBlocks(const std::vector<std::uint8_t>& save);

// The integer of the game-wide global of that name.
std::optional<int> GlobalInteger(const std::vector<std::uint8_t>& save, const std::string& name);

// The item indices of the inventory, most recent first.
std::vector<int> InventoryItems(const std::vector<std::uint8_t>& save);

// The x and z of the player's model, and of the model of the character
// saved under `name` (its script variable's name).
std::optional<std::pair<float, float>> PlayerPlace(const std::vector<std::uint8_t>& save);
std::optional<std::pair<float, float>> CharacterPlace(const std::vector<std::uint8_t>& save, const std::string& name);
// The height of the player's model.
std::optional<float> PlayerHeight(const std::vector<std::uint8_t>& save);
// The world matrix (16 floats, row by row, the translation in the last row)
// of the model of the character saved under `name`.
std::optional<std::array<float, 16>> CharacterWorld(const std::vector<std::uint8_t>& save, const std::string& name);

// The blocks that do not change while time passes (everything but sound
// positions, animation clocks, walks in progress, overlay clocks, whether an
// idle animation plays, the time left on room timers, and the saving time),
// as text and bytes.
std::vector<std::string> SteadyBlocks(const std::vector<std::uint8_t>& save);

// Empty when two saves hold the same steady blocks; else which one differs.
std::string SteadyDifference(const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second);

} // namespace vls::e2e
