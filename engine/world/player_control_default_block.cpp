/*
 * Writes and restores the walking controller's "PCR" block. The fixed part is the walk speed
 * factor and eight 64-byte cycle names (walk, run and the six stair cycles), 4 + 8 * 64 = 516
 * bytes, matching kPayloadSize. The walk map's data follows with its path records, so the written
 * size comes from the payload.
 */
#include "engine/base/datafile_bytes.h"
#include "engine/render/kestrune_mesh_animation.h"
#include "engine/script/savegame_block.h"
#include "engine/world/controller_block.h"
#include "engine/world/controller_support.h"
#include "engine/world/player_control_default.h"
#include "engine/world/world_block_io.h"

namespace {

const char* const kBlockName = PlayerControlBlockName(cKestrunePlayerControl::kDefault);

} // namespace

void cKestrunePlayerControlDefault::SaveBlock(int file)
{
    std::vector<std::uint8_t> payload;
    DatafileByteWriter writer(payload);
    writer.F32(walkSpeedFactor);
    writer.FixedText(CycleName(walkCycle), 64);
    writer.FixedText(CycleName(runCycle), 64);
    for (const cKestruneMeshAnimation* cycle : stairCycles)
        writer.FixedText(CycleName(cycle), 64);
    walkMap.SaveData(payload);
    WriteWorldBlock(file, "PCR", kBlockName, payload, static_cast<std::uint32_t>(payload.size()));
}

void cKestrunePlayerControlDefault::Restore(const ControllerBlock& block)
{
    // The walk map comes back before the cycles are bound again by name, and walking follows from
    // its record count.
    walkMap.Restore(block.walk);
    walking = walkMap.RecordCount() > 1 ? 1 : 0;
    SetWalkNRunCycle(block.walkCycle.c_str(), block.runCycle.c_str());
    cString stairs[kStairCycleCount];
    for (int i = 0; i < kStairCycleCount; ++i)
        stairs[i] = block.stairCycles[i].c_str();
    SetStairCycles(stairs);
    walkSpeedFactor = block.walkSpeedFactor;
}
