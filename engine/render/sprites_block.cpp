// The sprite system's "SPR" savegame block: the camera record whole, the
// ambient colour, shadow settings, the lunar flag and the lights.
#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/render/kestrune_sprites.h"
#include "engine/render/sprites_block.h"
#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Light layout: nine floats, the enabled byte, then three zero bytes of padding (a U8 and a U16).
// ReadLight skips the same three bytes, and DecodeSpritesBlock measures the lights in units of
// kLightRecordSize.
void WriteLight(DatafileByteWriter& writer, const LightRecord& light)
{
    writer.F32(light.outerRadiusSquared);
    writer.F32(light.innerRadius);
    writer.F32(light.falloffWidth);
    writer.F32(light.innerRadiusSquared);
    writer.F32(light.x);
    writer.F32(light.z);
    writer.F32(light.red);
    writer.F32(light.green);
    writer.F32(light.blue);
    writer.U8(light.enabled);
    writer.U8(0);
    writer.U16(0);
}

LightRecord ReadLight(DatafileByteReader& reader)
{
    LightRecord light;
    light.outerRadiusSquared = reader.F32();
    light.innerRadius = reader.F32();
    light.falloffWidth = reader.F32();
    light.innerRadiusSquared = reader.F32();
    light.x = reader.F32();
    light.z = reader.F32();
    light.red = reader.F32();
    light.green = reader.F32();
    light.blue = reader.F32();
    light.enabled = reader.U8();
    reader.Take(3);
    return light;
}

// The block name is bounded by the field's size, because it may lack a NUL.
void ReportBadBlock(const SavegameBlockHeader& header)
{
    const std::string where(header.name, strnlen(header.name, sizeof header.name));
    ReportError("SPR", where.c_str(), 1, "Savegame block type or version mismatch.");
}

} // namespace

// Layout: the camera's raw bytes (sizeof camera), three floats each for ambient, shadow light
// position and shadow vector, the light count, the lunar byte with three padding bytes, then each
// light. DecodeSpritesBlock reads in this order.
void cKestruneSprites::SaveBlock(int file) const
{
    std::vector<uint8_t> bytes;
    DatafileByteWriter writer(bytes);
    writer.Bytes(&camera, sizeof camera);
    for (float v : ambient)
        writer.F32(v);
    for (float v : shadowLightPosition)
        writer.F32(v);
    for (float v : shadowVector)
        writer.F32(v);
    writer.I32(lights.count);
    writer.U8(lunarBehaviour);
    writer.U8(0);
    writer.U16(0);
    for (int32_t i = 0; i < lights.count; ++i)
        WriteLight(writer, lights.data[i]);
    WriteSavegameBlockHeader(file, "SPR", "", static_cast<uint32_t>(bytes.size()));
    _write(file, bytes.data(), static_cast<unsigned>(bytes.size()));
}

bool DecodeSpritesBlock(const SavegameBlockHeader& header, const uint8_t* payload, SpritesBlock& block, std::string&)
{
    // Checking the fixed part first means the reads of the fixed fields cannot run short.
    if (header.length < cKestruneSprites::kBlockFixedSize)
        return false;
    DatafileByteReader reader(payload, header.length);
    reader.Bytes(&block.camera, sizeof block.camera);
    for (float& v : block.ambient)
        v = reader.F32();
    for (float& v : block.shadowLightPosition)
        v = reader.F32();
    for (float& v : block.shadowVector)
        v = reader.F32();
    const int32_t count = reader.I32();
    block.lunarBehaviour = reader.U8();
    reader.Take(3);
    // The light count must be what the payload holds: a count that does not
    // match would read into the next block.
    if (count < 0 || uint64_t{static_cast<uint32_t>(count)} * kLightRecordSize != reader.Remaining())
        return false;
    block.lights.clear();
    block.lights.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        block.lights.push_back(ReadLight(reader));
    return !reader.Failed();
}

// Only a block that decodes advances header. A bad block is reported and leaves header as it was.
void cKestruneSprites::LoadBlock(SavegameBlockHeader& header, SavegameReader& file)
{
    if (!CheckSavegameBlockTag(header, "SPR"))
        return;
    const std::vector<uint8_t> payload = file.Rest();
    SpritesBlock block;
    std::string why;
    if (!DecodeSpritesBlock(header, payload.data(), block, why)) {
        ReportBadBlock(header);
        return;
    }
    Restore(block);
    file.NextHeader(header);
}

// The light array is emptied by its count, given exactly the capacity the block needs, and
// refilled in saved order.
void cKestruneSprites::Restore(const SpritesBlock& block)
{
    camera = block.camera;
    std::memcpy(ambient, block.ambient, sizeof ambient);
    std::memcpy(shadowLightPosition, block.shadowLightPosition, sizeof shadowLightPosition);
    std::memcpy(shadowVector, block.shadowVector, sizeof shadowVector);
    lunarBehaviour = block.lunarBehaviour;
    lights.count = 0;
    lights.SetCapacity(static_cast<int32_t>(block.lights.size()));
    for (const LightRecord& light : block.lights)
        lights.Add(light);
}
