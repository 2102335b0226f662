#include "tests/engine/app/saved_player_place.h"

#include "engine/world/kestrune_walk_map.h"

#include <cstring>
#include <string>

namespace vls::test {

namespace {

// In the model's block: the world matrix's translation row and the place.
constexpr std::size_t kWorldX = 52 + 48;
constexpr std::size_t kWorldZ = kWorldX + 8;
constexpr std::size_t kPlaceX = 184;
constexpr std::size_t kPlaceZ = kPlaceX + 8;
// In the walker's controller block: its walk record, after its speed and
// cycle names, and the path records after that.
constexpr std::size_t kWalkRecord = 516;
constexpr std::size_t kWalkRecordSize = cKestruneWalkMap::kSaveRecordSize;

static_assert(sizeof(PathRecord) == PathRecord::kSize);

float F32At(const Bytes& bytes, std::size_t at)
{
    float value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void PutF32(Bytes& bytes, std::size_t at, float value) { std::memcpy(bytes.data() + at, &value, 4); }

// The player's block and the first of its model's and controller's after
// it; null when the save has none.
const Block* PlayerBlock(const std::vector<Block>& blocks, std::size_t& at, const char* tag)
{
    bool player = false;
    for (const Block& block : blocks) {
        if (block.tag == "CHR")
            player = block.name == "$pc$";
        if (player && block.tag == tag) {
            at = block.at + kBlockHeader;
            return &block;
        }
    }
    ADD_FAILURE() << "the save has no " << tag << " block of the player";
    return nullptr;
}

} // namespace

std::optional<Spot> SavedPlayerSpot(const Bytes& save)
{
    std::size_t model = 0;
    if (!PlayerBlock(Blocks(save), model, "MSP"))
        return std::nullopt;
    return Spot{F32At(save, model + kPlaceX), F32At(save, model + kPlaceZ)};
}

namespace {

// The save with the player's model's two floats at `x` and `z` (offsets in
// its block) set to the spot.
Bytes WithPlayerModelFloats(const Bytes& save, std::size_t x, std::size_t z, Spot spot)
{
    Bytes bytes = save;
    std::size_t model = 0;
    if (!PlayerBlock(Blocks(save), model, "MSP"))
        return bytes;
    PutF32(bytes, model + x, spot.x);
    PutF32(bytes, model + z, spot.z);
    return bytes;
}

} // namespace

Bytes WithPlayerDrawnAt(const Bytes& save, Spot spot) { return WithPlayerModelFloats(save, kWorldX, kWorldZ, spot); }

Bytes WithPlayerAt(const Bytes& save, Spot spot)
{
    return WithPlayerModelFloats(WithPlayerDrawnAt(save, spot), kPlaceX, kPlaceZ, spot);
}

Bytes WithPlayerWalkingTo(const Bytes& save, Spot to, float done)
{
    const std::vector<Block> blocks = Blocks(save);
    std::size_t payload = 0;
    const Block* const controller = PlayerBlock(blocks, payload, "PCR");
    const std::optional<Spot> from = SavedPlayerSpot(save);
    if (!controller || !from || controller->name != "PCtrlDefault")
        return save;
    const std::size_t count = payload + kWalkRecord;
    // A walker standing keeps at most the point he arrived at.
    const std::uint32_t saved = U32At(save, count);
    EXPECT_LE(saved, 1u) << "he stands";
    // Two records, the straight line between them: every handle on its own
    // point, and the table of squared distances along it.
    PathRecord start, end;
    start.x = start.inX = start.outX = from->x;
    start.z = start.inZ = start.outZ = from->z;
    end.x = end.inX = end.outX = to.x;
    end.z = end.inZ = end.outZ = to.z;
    const float dx = to.x - from->x, dz = to.z - from->z;
    for (int i = 0; i < PathRecord::kTableSize; ++i) {
        const float u = static_cast<float>(i) * 0.05f;
        end.table[i] = u * u * (dx * dx + dz * dz);
    }
    Bytes extra(2 * PathRecord::kSize);
    std::memcpy(extra.data(), &start, PathRecord::kSize);
    std::memcpy(extra.data() + PathRecord::kSize, &end, PathRecord::kSize);
    Bytes bytes = save;
    const auto records = bytes.begin() + static_cast<std::ptrdiff_t>(payload + kWalkRecord + kWalkRecordSize);
    bytes.insert(bytes.erase(records, records + saved * PathRecord::kSize), extra.begin(), extra.end());
    PutU32(bytes, controller->at + kLengthField,
           controller->length + static_cast<std::uint32_t>(extra.size() - saved * PathRecord::kSize));
    PutU32(bytes, count, 2);
    return WithPlayerAt(bytes, {from->x + dx * done, from->z + dz * done});
}

} // namespace vls::test
