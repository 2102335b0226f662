// The "PCR" blocks of the boat, the diver and the robot.

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/render/kestrune_mesh_animation.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/kestrune_particles.h"
#include "engine/script/savegame_block.h"
#include "engine/world/controller_block.h"
#include "engine/world/controller_support.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/player_control_diver.h"
#include "engine/world/player_control_infobot.h"
#include "engine/world/player_control_zodiac.h"
#include "engine/script/script_identity.h"
#include "engine/world/world_block_io.h"
#include "platform/crt/crt_io.h"

#include <cstring>

namespace {

const char* const kZodiacBlock = PlayerControlBlockName(cKestrunePlayerControl::kZodiac);
const char* const kDiverBlock = PlayerControlBlockName(cKestrunePlayerControl::kDiver);
const char* const kInfobotBlock = PlayerControlBlockName(cKestrunePlayerControl::kInfobot);
} // namespace

void cKestrunePlayerControlZodiac::SaveBlock(int file)
{
    std::vector<std::uint8_t> payload;
    DatafileByteWriter writer(payload);
    for (const float value : target)
        writer.F32(value);
    writer.F32(speed);
    writer.U8(turnSide);
    writer.U8(boatEvent);
    writer.FixedText(CycleName(turnA), 64);
    writer.FixedText(CycleName(turnB), 64);
    writer.FixedText("", 64);
    writer.FixedText(eventName.GetText(), 64);
    writer.U16(0);
    writer.U32(ScriptToSaveId(eventScript.Get()));
    writer.I32(SceneHotspotIndex(eventHotspot));
    WriteWorldBlock(file, "PCR", kZodiacBlock, payload, kPayloadSize);
}

void cKestrunePlayerControlZodiac::Restore(const ControllerBlock& block)
{
    std::memcpy(target, block.target, sizeof target);
    speed = block.speed;
    turnSide = block.turnSide;
    boatEvent = block.boatEvent;
    eventName = block.eventName.c_str();
    eventScript = ScriptFromSaveId(block.eventScriptId);
    eventHotspot = SceneHotspotAt(block.eventHotspot);
    // The engine sounds and the boat's hotspot come back with the sound and
    // character blocks; only the animations and the water are set up again,
    // and the restored engine channels become this boat's.
    engineSounds.Adopt(kIdleEngineTag);
    engineSounds.Adopt(kRunningEngineTag);
    LoadTurns(block.turnA.c_str(), block.turnB.c_str());
    BindWalkMap();
    if (owner)
        wake->SetMatrix(owner->model->world, true);
    // A boat saved under way (moving, or with its event still to run) goes
    // on after loading.
    walking = speed > 0.0f || eventScript ? 1 : 0;
}

void cKestrunePlayerControlDiver::SaveBlock(int file)
{
    std::vector<std::uint8_t> payload;
    DatafileByteWriter writer(payload);
    writer.FixedText(CycleName(swimCycle), kNameSize);
    walkMap.SaveData(payload);
    WriteWorldBlock(file, "PCR", kDiverBlock, payload, static_cast<std::uint32_t>(payload.size()));
    if (swimCycle)
        swimCycle->SaveBlock(file);
}

void cKestrunePlayerControlDiver::Restore(const ControllerBlock& block)
{
    walkMap.Restore(block.walk);
    walking = walkMap.RecordCount() > 1 ? 1 : 0;
    const cString names[3] = {block.swimCycleName.c_str(), "", ""};
    Setup(names);
    // A saved swim cycle's block is taken even when the cycle's resource is
    // gone now, so it is not taken for the character's own animation.
    if (block.swimCycle && swimCycle)
        swimCycle->Restore(*block.swimCycle, 1);
}

void cKestrunePlayerControlInfobot::SaveBlock(int file) { WriteWorldBlock(file, "PCR", kInfobotBlock, {}, 0); }

void cKestrunePlayerControlInfobot::Restore(const ControllerBlock&)
{
    // The motor channel came back with the sound block.
    motorSound.Adopt(kMotorTag);
}
