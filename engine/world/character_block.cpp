#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/render/kestrune_mesh_animation.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/script/script_identity.h"
#include "engine/world/savegame_grammar.h"
#include "engine/world/world_block_io.h"
#include "platform/crt/crt_io.h"

#include <string>

namespace {

void WriteEntries(DatafileByteWriter& writer, const DynArray<IdleAnimation>& list)
{
    for (std::int32_t i = 0; i < list.count; ++i) {
        writer.FixedText(list.data[i].name.GetText(), 64);
        writer.I32(list.data[i].weight);
    }
}

// The entries were counted by the decoder, which bounds them.
const std::uint8_t* ReadEntries(const std::uint8_t* at, std::uint32_t count, DynArray<IdleAnimation>& list)
{
    list.count = 0;
    DatafileByteReader reader(at, std::size_t{count} * cKestruneCharacter::kIdleEntrySize);
    for (std::uint32_t i = 0; i < count; ++i) {
        IdleAnimation entry;
        entry.name = reader.FixedText(64).c_str();
        entry.weight = reader.I32();
        list.Add(entry);
    }
    return at + reader.Position();
}

// A block that cannot be read is not left in the buffer: a chained reader
// (a scene reading its characters one after another) would take the same
// header again and never get past it. A cleared header is no block's, so
// every chain stops there.
bool Unreadable(SavegameBlockHeader& header)
{
    header = SavegameBlockHeader{};
    return false;
}

} // namespace

void cKestruneCharacter::SaveBlock(int file, const char* name) const
{
    std::vector<std::uint8_t> payload;
    DatafileByteWriter writer(payload);
    writer.U8(enabled);
    writer.U8(visible);
    writer.U8(spare);
    writer.U8(0);
    writer.U8(slot1 ? 1 : 0);
    writer.U8(slot2 ? 1 : 0);
    writer.FixedText(slot1EventName.GetText(), 64);
    writer.U16(0);
    writer.U32(ScriptToSaveId(slot1EventScript.Get()));
    writer.FixedText(slot2EventName.GetText(), 64);
    writer.U32(ScriptToSaveId(slot2EventScript.Get()));
    writer.I32(controller->typeId);
    writer.U8(linkedObject ? 1 : 0);
    writer.U8(0);
    writer.U16(0);
    writer.U32(speechColor);
    writer.FixedText(displayName.GetText(), 64);
    writer.I32(hotspotCursor);
    writer.F32(idleMin);
    writer.F32(idleMax);
    writer.F32(secondMin);
    writer.F32(secondMax);
    writer.F32(destX);
    writer.F32(destZ);
    writer.F32(destDirX);
    writer.F32(destDirZ);
    writer.I32(hotspotIndex);
    writer.I32(idleAnimations.count);
    writer.I32(secondAnimations.count);
    WriteEntries(writer, idleAnimations);
    WriteEntries(writer, secondAnimations);
    WriteWorldBlock(file, "CHR", name, payload, kPayloadSize);
    model->SaveBlock(file);
    if (linkedObject)
        linkedObject->SaveBlock(file);
    controller->SaveBlock(file);
    if (slot1)
        slot1->SaveBlock(file);
    if (slot2)
        slot2->SaveBlock(file);
}

bool cKestruneCharacter::LoadBlock(SavegameReader& file, SavegameBlockHeader& header, bool registerHotspot)
{
    if (!CheckSavegameBlockTag(header, "CHR"))
        return Unreadable(header);
    std::size_t size = 0;
    const std::uint8_t* const rest = file.Unread(size);
    SavedCharacter saved;
    std::size_t consumed = 0;
    std::string why;
    if (!DecodeSavedCharacter(header, rest, size, saved, consumed, why))
        return Unreadable(header);
    Restore(saved, registerHotspot);
    file.SkipRest();
    file.SkipFollowing(consumed - header.length);
    file.NextHeader(header);
    return true;
}

void cKestruneCharacter::Restore(const SavedCharacter& saved, bool registerHotspot)
{
    DatafileByteReader reader(saved.block.payload, kPayloadSize);
    enabled = reader.U8();
    visible = reader.U8();
    spare = reader.U8();
    reader.U8();
    reader.Take(2); // the slot flags: the decoder found the slots' blocks by them
    slot1EventName = reader.FixedText(64).c_str();
    reader.U16();
    slot1EventScript = ScriptFromSaveId(reader.U32());
    slot2EventName = reader.FixedText(64).c_str();
    slot2EventScript = ScriptFromSaveId(reader.U32());
    reader.Take(8); // the controller kind, which the decoder matched, and the linked flag
    speechColor = reader.U32();
    displayName = reader.FixedText(64).c_str();
    hotspotCursor = reader.I32();
    idleMin = reader.F32();
    idleMax = reader.F32();
    secondMin = reader.F32();
    secondMax = reader.F32();
    destX = reader.F32();
    destZ = reader.F32();
    destDirX = reader.F32();
    destDirZ = reader.F32();
    reader.I32(); // the saved hotspot index belonged to the scene as it was
    const std::uint32_t idleCount = reader.U32();
    const std::uint32_t secondCount = reader.U32();
    if (enabled && registerHotspot)
        EnsureHotspot();
    const std::uint8_t* const entries = saved.block.payload + saved.block.header.length;
    ReadEntries(ReadEntries(entries, idleCount, idleAnimations), secondCount, secondAnimations);

    // The block replaces what the character holds now (the player's setup
    // function may have started an animation or linked an object), while
    // the model those were made on still exists.
    DropSlot1();
    if (slot2) {
        slot2->Free();
        delete slot2;
        slot2 = nullptr;
    }
    ReleaseLinkedObject();
    delete controller;
    controller = nullptr;
    if (saved.model.Present()) {
        delete model;
        model = new cKestruneMeshSprite();
        model->Restore(saved.model.state);
    }
    if (saved.linked.Present()) {
        linkedObject = new cKestruneMeshSprite();
        linkedObject->parent = model;
        linkedObject->Restore(saved.linked.state);
    }
    controller = CreatePlayerControl(saved.controllerKind, this);
    if (saved.controller.Present())
        controller->Restore(saved.controller.state);
    if (saved.slot1.Present()) {
        slot1 = new cKestruneMeshAnimation(model, 0);
        slot1->Restore(saved.slot1.state, 1);
    }
    if (saved.slot2.Present()) {
        slot2 = new cKestruneMeshAnimation(model, 0);
        slot2->Restore(saved.slot2.state, 1);
    }
    model->RestoreControlState();
    if (linkedObject)
        linkedObject->RestoreControlState();
    StartIdleTimer();
}
