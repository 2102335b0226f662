/*
 * Each handle ties one scene hotspot, by index, to itself, so that the hotspot's object field
 * leads back to the handle. The handle also keeps a name, a kind, an enabled flag and a walk
 * destination with a facing. It saves these as one fixed-size "OBJ" savegame block. LoadBlock
 * checks and decodes such a block, and Restore then applies it, rebinding the hotspot.
 */
#include "engine/world/kestrune_object_handle.h"

#include "engine/base/datafile_bytes.h"
#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_hotspot.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/scene_blocks.h"
#include "platform/crt/crt_io.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

cKestruneObjectHandle::cKestruneObjectHandle(cKestruneScene* scene) : scene_(scene), entry_(this, ObjectKind::Object) {}

// The handle and its scene hold no ownership of each other; only the hotspot's back pointer is
// cleared.
cKestruneObjectHandle::~cKestruneObjectHandle()
{
    // A hotspot of a scene that outlives the handle must not point at it.
    if (scene_) {
        for (std::int32_t i = 0; i < scene_->hotspots.count; ++i) {
            if (scene_->hotspots.data[i]->object == this)
                scene_->hotspots.data[i]->object = nullptr;
        }
    }
}

void cKestruneObjectHandle::Bind(std::int32_t index)
{
    // Without a scene or with no hotspots, binding changes nothing, objectIndex included.
    if (!scene_ || scene_->hotspots.count <= 0)
        return;
    DynArray<cKestruneHotspot*>& hotspots = scene_->hotspots;
    if (objectIndex != -1) {
        const std::int32_t last = hotspots.count - 1;
        const std::int32_t at = index < 0 ? 0 : (index > last ? last : index);
        if (hotspots.data[at]->object == this)
            hotspots.data[at]->object = nullptr;
    }
    // An index outside the hotspots leaves objectIndex as it was and binds nothing.
    if (index >= 0 && index < hotspots.count) {
        objectIndex = index;
        hotspots.data[index]->object = this;
    }
}

void cKestruneObjectHandle::SetDestination(float x, float y, float angle)
{
    destX = x;
    destY = y;
    // The direction is a unit vector in the x-z plane. An angle of 0 gives (1, 0), and pi/2 gives
    // (0, -1).
    dirX = std::cos(angle);
    dirZ = -std::sin(angle);
}

void cKestruneObjectHandle::SaveBlock(int file, const char* blockName) const
{
    // The declared size matches what follows: 4 + 64 + 4 + 4 + 4 * 4 = 92 bytes.
    WriteSavegameBlockHeader(file, "OBJ", blockName, kPayloadSize);
    std::vector<std::uint8_t> payload;
    DatafileByteWriter writer(payload);
    writer.I32(objectIndex);
    writer.FixedText(name.GetText(), 64);
    writer.I32(kind);
    writer.I32(enabled);
    writer.F32(destX);
    writer.F32(destY);
    writer.F32(dirX);
    writer.F32(dirZ);
    _write(file, payload.data(), static_cast<unsigned>(payload.size()));
}

bool cKestruneObjectHandle::LoadBlock(SavegameReader& file, SavegameBlockHeader& header)
{
    if (!CheckSavegameBlockTag(header, "OBJ"))
        return false;
    const std::vector<std::uint8_t> payload = file.Rest();
    ObjectBlock block;
    std::string why;
    // A block that does not decode returns false before anything of the handle is changed.
    if (!DecodeObjectBlock(header, payload.data(), block, why))
        return false;
    Restore(block);
    return file.NextHeader(header);
}

void cKestruneObjectHandle::Restore(const ObjectBlock& block)
{
    kind = block.kind;
    // The cursor has no field of its own in the block; it comes back as the kind, just as
    // SetCursor stores it.
    cursor = kind;
    enabled = block.enabled;
    Bind(block.objectIndex);
    name = block.name.c_str();
    destX = block.destX;
    destY = block.destY;
    dirX = block.dirX;
    dirZ = block.dirZ;
}
