// The mesh sprite's "MSP" savegame block and the control state it restores.
#include "engine/base/datafile_bytes.h"
#include "engine/render/kestrune_mesh_animation.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/mesh_blocks.h"
#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"
#include "platform/granny/granny.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each control takes 16 bytes: present flag, active flag, two zero bytes, clock, weight and loop
// count. A missing control writes present 0 and zeros, so the block's layout stays the same.
void WriteControl(DatafileByteWriter& writer, granny_control* control)
{
    writer.U8(control != nullptr);
    writer.U8(control && GrannyControlIsActive(control) ? 1 : 0);
    writer.U16(0);
    writer.F32(control ? GrannyGetControlClock(control) : 0.0f);
    writer.F32(control ? GrannyGetControlWeight(control) : 0.0f);
    writer.I32(control ? GrannyGetControlLoopCount(control) : 0);
}

// Writes 16 floats row by row; ReadMatrix reads them back in the same order.
void WriteMatrix(DatafileByteWriter& writer, const D3DXMATRIX& m)
{
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            writer.F32(m.m[r][c]);
}

D3DXMATRIX ReadMatrix(DatafileByteReader& reader)
{
    D3DXMATRIX m;
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            m.m[r][c] = reader.F32();
    return m;
}

MeshControlState ReadControl(DatafileByteReader& reader)
{
    MeshControlState control;
    control.present = reader.U8() != 0;
    control.active = reader.U8();
    reader.U16();
    control.clock = reader.F32();
    control.weight = reader.F32();
    control.loops = reader.I32();
    return control;
}

void RestoreControl(granny_control* control, const MeshControlState& saved)
{
    // A control that is absent now, or was saved as absent, is left untouched. The active flag is
    // applied last, after the loop count, weight and clock.
    if (!control || !saved.present)
        return;
    GrannySetControlLoopCount(control, saved.loops);
    GrannySetControlWeight(control, saved.weight);
    GrannySetControlClock(control, saved.clock);
    GrannySetControlActive(control, saved.active);
}

std::string BlockName(const SavegameBlockHeader& header)
{
    // The header's name field need not end in a null; strnlen stops at the field's size.
    return std::string(header.name, strnlen(header.name, sizeof header.name));
}

} // namespace

// The payload is built in memory first, and the header, which states kBlockSize, is written before
// it. The animation's own block follows the payload, and LoadBlock looks for it right there.
void cKestruneMeshSprite::SaveBlock(int out) const
{
    std::vector<uint8_t> bytes;
    DatafileByteWriter writer(bytes);
    WriteControl(writer, mainControl);
    WriteControl(writer, secondControl);
    WriteControl(writer, baseControl);
    // Only the fact that an animation exists is stored here, followed by three padding bytes; the
    // animation's state is in the block written after this one.
    writer.U8(animation != nullptr);
    writer.U8(0);
    writer.U16(0);
    WriteMatrix(writer, world);
    WriteMatrix(writer, linkLocal);
    writer.I32(parentBone);
    for (float v : position)
        writer.F32(v);
    writer.U8(noShadow);
    writer.U8(cached);
    writer.U16(0);
    writer.I32(shadowMode);
    WriteSavegameBlockHeader(out, "MSP", name.GetText(), kBlockSize);
    _write(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (animation)
        animation->SaveBlock(out);
}

bool DecodeMeshSpriteBlock(const SavegameBlockHeader& header, const uint8_t* payload, MeshSpriteBlock& block,
                           std::string&)
{
    // Any length other than kBlockSize is refused before reading. Otherwise, the result is the
    // reader's failure state after every field has been read.
    if (header.length != cKestruneMeshSprite::kBlockSize)
        return false;
    DatafileByteReader reader(payload, header.length);
    // Reset first, so nothing from an earlier decode survives into this one.
    block = MeshSpriteBlock{};
    block.name = BlockName(header);
    for (MeshControlState& control : block.controls)
        control = ReadControl(reader);
    block.animationSaved = reader.U8() != 0;
    reader.Take(3);
    block.world = ReadMatrix(reader);
    block.linkLocal = ReadMatrix(reader);
    block.parentBone = reader.I32();
    for (float& v : block.position)
        v = reader.F32();
    block.noShadow = reader.U8();
    reader.U8(); // cached: a restored sprite caches afresh
    reader.U16();
    block.shadowMode = reader.I32();
    return !reader.Failed();
}

void cKestruneMeshSprite::LoadBlock(SavegameBlockHeader& header, SavegameReader& in)
{
    if (!CheckSavegameBlockTag(header, "MSP"))
        return;
    const std::vector<uint8_t> payload = in.Rest();
    MeshSpriteBlock block;
    std::string why;
    const bool whole = DecodeMeshSpriteBlock(header, payload.data(), block, why);
    // The header is advanced whether or not the payload decodes, so the reader always moves past
    // this block; a refused block restores nothing.
    in.NextHeader(header);
    if (!whole)
        return;
    // An animation saved with the sprite wrote its block right after it.
    if (block.animationSaved && std::strncmp(header.tag, "MAN", 4) == 0) {
        const std::vector<uint8_t> animation = in.Rest();
        MeshAnimationBlock decoded;
        if (DecodeMeshAnimationBlock(header, animation.data(), decoded, why))
            block.animation = decoded;
        in.NextHeader(header);
    }
    Restore(block);
}

void cKestruneMeshSprite::Restore(const MeshSpriteBlock& block)
{
    // Control states are only stored here, since Load rebuilds the controls; the saved states take
    // effect when RestoreControlState runs.
    for (int i = 0; i < MeshSpriteBlock::kControlCount; ++i)
        savedControls[i] = block.controls[i];
    Load(cString(block.name.c_str()));
    world = block.world;
    linkLocal = block.linkLocal;
    parentBone = block.parentBone;
    std::memcpy(position, block.position, sizeof position);
    noShadow = block.noShadow;
    shadowMode = block.shadowMode;
    cached = 0;
    if (!block.animation)
        return;
    // With a saved animation, the base animation from Load is kept as previousBaseAnimation and
    // its control is freed. The restored animation's granny animation then becomes the base and is
    // played on the body mask.
    previousBaseAnimation = baseAnimation;
    baseAnimation = nullptr;
    delete animation;
    animation = new cKestruneMeshAnimation(this, 0);
    animation->Restore(*block.animation, 1);
    GrannyFreeControl(baseControl);
    baseControl = nullptr;
    baseAnimation = animation->grannyAnimation;
    if (baseAnimation)
        baseControl = PlayTrackGroup(baseAnimation, bodyMask);
}

void cKestruneMeshSprite::RestoreControlState()
{
    RestoreControl(mainControl, savedControls[0]);
    RestoreControl(secondControl, savedControls[1]);
    RestoreControl(baseControl, savedControls[2]);
}
