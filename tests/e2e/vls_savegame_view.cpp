/*
 * Reads an engine savegame as a chain of blocks, each a 72-byte header (a 4-byte tag, a 64-byte
 * name and a 32-bit length at offset 68) followed by that many payload bytes. A CHR block is also
 * followed by idle animation entries that its length leaves out; two counts inside its payload
 * give their number. ReadBlocks skips the file's own header, copies each block up to an END block
 * into a SavedBlock, and each query below parses the save anew through it. Blocks instead records
 * offsets from byte zero, and LayoutVariants uses them to build copies of the save with one
 * block's length or one count changed.
 */
#include "tests/e2e/vls_savegame_view.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>

namespace vls::e2e {
namespace {

// The file's own header is taken to be as long as a block header, so ReadBlocks starts its chain
// after one header's worth of bytes.
constexpr std::size_t kHeaderSize = 72;
constexpr std::size_t kNameSize = 64;
constexpr std::size_t kCharacterPayload = 268;
constexpr std::size_t kCharacterSlots = 4;
// The info block: the saving time, the global count and the globals.
constexpr std::size_t kSavingTime = 0;
constexpr std::size_t kSavingTimeSize = 16;
constexpr std::size_t kTimerRecord = 136;
constexpr std::size_t kTimerLeft = 132;
constexpr std::size_t kGlobalCount = 272;
constexpr std::size_t kGlobals = 288;
constexpr std::size_t kGlobalRecord = 240;
constexpr std::size_t kGlobalName = 100;
constexpr std::size_t kGlobalInteger = 228;
// The mesh sprite: three saved controls and a flag word, then the world
// matrix, whose fourth row is the position.
constexpr std::size_t kModelWorld = 52;

// memcpy allows any alignment; the value is read in host byte order.
std::uint32_t U32(const std::uint8_t* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

std::string Text(const std::uint8_t* at, std::size_t size)
{
    // Stops at the first NUL, or takes all `size` bytes when the field has none.
    return std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), size));
}

// Returns the first match in file order; an empty `name` matches a block of any name.
const SavedBlock* Find(const std::vector<SavedBlock>& blocks, const std::string& tag, const std::string& name = "")
{
    for (const SavedBlock& block : blocks)
        if (block.tag == tag && (name.empty() || block.name == name))
            return &block;
    return nullptr;
}

} // namespace

// Any length that runs past the bytes, or running out of bytes before an END block, gives an empty
// result rather than a partial one.
std::vector<SavedBlock> ReadBlocks(const std::vector<std::uint8_t>& save)
{
    std::vector<SavedBlock> blocks;
    std::size_t at = kHeaderSize;
    while (at + kHeaderSize <= save.size()) {
        SavedBlock block;
        block.tag = Text(save.data() + at, 4);
        block.name = Text(save.data() + at + 4, kNameSize);
        const std::uint32_t length = U32(save.data() + at + 68);
        at += kHeaderSize;
        // Comparing against the bytes that remain, rather than `at + length`, keeps a huge length
        // from wrapping the sum.
        if (length > save.size() - at)
            return {};
        block.payload.assign(save.begin() + static_cast<std::ptrdiff_t>(at), save.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        // A payload of at least 268 bytes covers both counts at 260 and 264. For counts 2 and 3
        // the trailing part is (2 + 3) * 68 = 340 bytes.
        if (block.tag == "CHR" && length >= kCharacterPayload) {
            const std::size_t entries = (std::size_t{U32(block.payload.data() + kCharacterCounts)}
                                         + U32(block.payload.data() + kCharacterCounts + 4)) * kIdleEntry;
            if (entries > save.size() - at)
                return {};
            block.trailing.assign(save.begin() + static_cast<std::ptrdiff_t>(at),
                                  save.begin() + static_cast<std::ptrdiff_t>(at + entries));
            at += entries;
        }
        // The END block itself is kept as the last entry.
        const bool end = block.tag == "END";
        blocks.push_back(std::move(block));
        if (end)
            return blocks;
    }
    return {};
}

std::vector<std::string> ControllerBlocks(const std::vector<std::uint8_t>& save)
{
    std::vector<std::string> names;
    for (const SavedBlock& block : ReadBlocks(save))
        if (block.tag == "PCR")
            names.push_back(block.name);
    return names;
}

// Global i is a 240-byte record at 288 + i * 240, with its name at 100 and its integer at 228
// inside it. The loop stops at the count or at the last whole record, whichever comes first: with
// a count of 3 and a 768-byte payload, only two records are read.
std::optional<int> GlobalInteger(const std::vector<std::uint8_t>& save, const std::string& name)
{
    const std::vector<SavedBlock> blocks = ReadBlocks(save);
    const SavedBlock* const info = Find(blocks, "INF");
    if (!info || info->payload.size() < kGlobals)
        return std::nullopt;
    const std::uint32_t count = U32(info->payload.data() + kGlobalCount);
    for (std::size_t i = 0; i < count && kGlobals + (i + 1) * kGlobalRecord <= info->payload.size(); ++i) {
        const std::uint8_t* const record = info->payload.data() + kGlobals + i * kGlobalRecord;
        if (Text(record + kGlobalName, kNameSize) == name)
            return static_cast<int>(U32(record + kGlobalInteger));
    }
    return std::nullopt;
}

// Item indices are single bytes from offset 2 up to 66, ended early by a 255. A payload shorter
// than 67 bytes gives an empty list.
std::vector<int> InventoryItems(const std::vector<std::uint8_t>& save)
{
    const std::vector<SavedBlock> blocks = ReadBlocks(save);
    const SavedBlock* const inventory = Find(blocks, "INV");
    std::vector<int> items;
    if (!inventory || inventory->payload.size() < 67)
        return items;
    for (std::size_t i = 2; i < 67 && inventory->payload[i] != 255; ++i)
        items.push_back(inventory->payload[i]);
    return items;
}

// The model is the MSP block right after the named CHR block; a CHR match not followed by MSP
// keeps the scan going. A followed but short MSP ends the search with nullopt.
std::optional<std::array<float, 16>> CharacterWorld(const std::vector<std::uint8_t>& save, const std::string& name)
{
    const std::vector<SavedBlock> blocks = ReadBlocks(save);
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        if (blocks[i].tag != "CHR" || blocks[i].name != name || blocks[i + 1].tag != "MSP")
            continue;
        const std::vector<std::uint8_t>& model = blocks[i + 1].payload;
        if (model.size() < kModelWorld + 64)
            return std::nullopt;
        std::array<float, 16> world{};
        std::memcpy(world.data(), model.data() + kModelWorld, 64);
        return world;
    }
    return std::nullopt;
}

std::optional<std::pair<float, float>> PlayerPlace(const std::vector<std::uint8_t>& save)
{
    // "$pc$" is the name the player's character block is saved under.
    return CharacterPlace(save, "$pc$");
}

namespace {

// The translation row of the world matrix of the model saved with the
// character of that name.
std::optional<std::array<float, 3>> CharacterTranslation(const std::vector<std::uint8_t>& save, const std::string& name)
{
    const auto world = CharacterWorld(save, name);
    // Elements 12 to 14 are the fourth row, the translation.
    return world ? std::optional(std::array<float, 3>{(*world)[12], (*world)[13], (*world)[14]}) : std::nullopt;
}

} // namespace

std::optional<std::pair<float, float>> CharacterPlace(const std::vector<std::uint8_t>& save, const std::string& name)
{
    const auto t = CharacterTranslation(save, name);
    // Keeps x and z and drops the height y.
    return t ? std::optional(std::make_pair((*t)[0], (*t)[2])) : std::nullopt;
}

std::optional<float> PlayerHeight(const std::vector<std::uint8_t>& save)
{
    const auto t = CharacterTranslation(save, "$pc$");
    return t ? std::optional((*t)[1]) : std::nullopt;
}

// Iterates a temporary copy, so zeroing fields never touches `save`. Each entry is "tag name "
// followed by the payload and trailing bytes. A save ReadBlocks rejects gives an empty list.
std::vector<std::string> SteadyBlocks(const std::vector<std::uint8_t>& save)
{
    std::vector<std::string> steady;
    for (SavedBlock& block : ReadBlocks(save)) {
        if (block.tag == "SND" || block.tag == "MSP" || block.tag == "MAN" || block.tag == "PCR" || block.tag == "VIE")
            continue;
        if (block.tag == "INF" && block.payload.size() >= kSavingTimeSize)
            std::memset(block.payload.data() + kSavingTime, 0, kSavingTimeSize);
        // A room timer's time left.
        if (block.tag == "TMR")
            for (std::size_t at = 0; at + kTimerRecord <= block.payload.size(); at += kTimerRecord)
                std::memset(block.payload.data() + at + kTimerLeft, 0, 4);
        // Whether an idle animation plays at the moment of saving.
        if (block.tag == "CHR" && block.payload.size() >= kCharacterPayload)
            std::memset(block.payload.data() + kCharacterSlots, 0, 2);
        steady.push_back(block.tag + " " + block.name + " "
                         + std::string(block.payload.begin(), block.payload.end())
                         + std::string(block.trailing.begin(), block.trailing.end()));
    }
    return steady;
}

// Compares the steady blocks pair by pair and reports the first pair that differs.
std::string SteadyDifference(const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second)
{
    const std::vector<std::string> a = SteadyBlocks(first);
    const std::vector<std::string> b = SteadyBlocks(second);
    if (a.empty() || b.empty())
        return "not a whole savegame";
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            // The offset counts within the entry's text, so it includes the tag, the name and
            // their spaces before the payload.
            const auto at = std::mismatch(a[i].begin(), a[i].end(), b[i].begin(), b[i].end()).first - a[i].begin();
            // Cuts at the first space from position 4 on, which for a three-letter tag gives "tag
            // name", e.g. "INF foo".
            return "block " + std::to_string(i) + " (" + a[i].substr(0, a[i].find(' ', 4)) + ") differs at "
                + std::to_string(at);
        }
    // A differing block count is reported only when every shared block matches.
    return a.size() == b.size() ? "" : "the block counts differ";
}

// `at + 4` must lie within `bytes`; the value is read in host byte order.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

namespace {

// The kinds of block whose payload the engine decodes into its own state.
const char* const kDecodedKinds[] = {"SND", "CHR", "MSP", "PCR", "MAN", "SPR", "SCN", "VIE", "OBJ", "PAR"};

// The counts that decide the length of a decoded payload: the block's kind,
// a controller's block name (empty for any), and where the count stands.
struct PayloadCount {
    const char* tag;
    const char* name;
    std::size_t at;
};
// `at` counts from the start of the payload. An empty name applies the count to a block of any
// name.
const PayloadCount kPayloadCounts[] = {
    {"SND", "", 4},  {"SND", "", 8},  {"SPR", "", 416}, {"SCN", "", 64},
    {"SCN", "", 80}, {"SCN", "", 84}, {"VIE", "", 12},  {"VIE", "", 16},
    {"CHR", "", kCharacterCounts},    {"CHR", "", kCharacterCounts + 4},
    {"PCR", "PCtrlDefault", 516},     {"PCR", "PCtrlDiver", 64},
};

} // namespace

// For each decoded block, adds one variant with its payload changed by a byte, then one variant
// per matching count raised by one, each a full copy of the save. An SCN block, for example, gives
// 1 + 3 = 4 variants.
std::vector<LayoutVariant> LayoutVariants(const std::vector<std::uint8_t>& save)
{
    std::vector<LayoutVariant> variants;
    for (const Block& block : Blocks(save)) {
        if (std::find(std::begin(kDecodedKinds), std::end(kDecodedKinds), block.tag) == std::end(kDecodedKinds))
            continue;
        const std::string which = block.tag + " \"" + block.name + "\" at " + std::to_string(block.at);
        // This end leaves out a CHR block's trailing entries, so the byte removed is the payload's
        // last byte.
        const std::size_t payloadEnd = block.at + kBlockHeader + block.length;
        std::vector<std::uint8_t> cut = save;
        if (block.length > 0)
            cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(payloadEnd) - 1);
        else
            cut.insert(cut.begin() + static_cast<std::ptrdiff_t>(payloadEnd), 0);
        // The length field is rewritten to match, so the chain of lengths stays walkable.
        PutU32(cut, block.at + kLengthField, block.length > 0 ? block.length - 1 : 1);
        const std::string change = block.length > 0 ? " cut by a byte" : " given a byte";
        variants.push_back({block.tag + change, which + change, cut});
        for (const PayloadCount& count : kPayloadCounts) {
            if (block.tag != count.tag || (*count.name && block.name != count.name))
                continue;
            std::vector<std::uint8_t> bytes = save;
            const std::size_t at = block.at + kBlockHeader + count.at;
            // The count is read from the unchanged save, so each variant differs from it by
            // exactly one count.
            PutU32(bytes, at, U32At(save, at) + 1);
            const std::string more = " counting one more at " + std::to_string(count.at);
            variants.push_back({block.tag + " " + count.name + more, which + more, bytes});
        }
    }
    return variants;
}

// Starts at byte zero, so the file's own header is the first Block. A length that runs past the
// bytes ends the walk and keeps the blocks found so far.
std::vector<Block> Blocks(const std::vector<std::uint8_t>& save)
{
    std::vector<Block> blocks;
    for (std::size_t at = 0; at + kBlockHeader <= save.size();) {
        Block block;
        block.at = at;
        const char* const header = reinterpret_cast<const char*>(save.data() + at);
        block.tag.assign(header, strnlen(header, 4));
        block.name.assign(header + 4, strnlen(header + 4, 64));
        block.length = U32At(save, at + kLengthField);
        block.end = at + kBlockHeader + block.length;
        if (block.end > save.size())
            break;
        // Uses the same 268-byte threshold as ReadBlocks. An end pushed past the bytes simply
        // fails the loop's header check.
        if (block.tag == "CHR" && block.length >= kCharacterCounts + 8)
            block.end += (std::size_t{U32At(save, at + kBlockHeader + kCharacterCounts)}
                          + U32At(save, at + kBlockHeader + kCharacterCounts + 4))
                * kIdleEntry;
        blocks.push_back(block);
        at = block.end;
    }
    return blocks;
}

} // namespace vls::e2e
