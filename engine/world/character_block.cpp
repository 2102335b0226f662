/*
 * Saves and loads a character as a "CHR" savegame block followed by the blocks of its model, its
 * linked object, its controller and its two animation slots. The payload has a fixed stated
 * length, and the idle-animation entries it counts are written after it. Decoding therefore runs
 * in two steps: DecodeCharacterBlock reads the fixed part, and DecodeCharacterEntries reads the
 * entries. LoadBlock has DecodeSavedCharacter check everything before Restore changes anything.
 * Restore copies the plain fields, drops the slots, linked object and controller the character
 * holds now, and rebuilds them from the decoded sub-blocks on the model they belong to.
 */
#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/render/kestrune_mesh_animation.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/script/savegame_block.h"
#include "engine/world/character_block.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/script/script_identity.h"
#include "engine/world/savegame_grammar.h"
#include "engine/world/world_block_io.h"
#include "platform/crt/crt_io.h"

#include <string>

namespace {

// Each entry is a 64-byte name followed by a 32-bit weight. The count was written earlier, in the
// fixed payload.
void WriteEntries(DatafileByteWriter& writer, const DynArray<IdleAnimation>& list)
{
    for (std::int32_t i = 0; i < list.count; ++i) {
        writer.FixedText(list.data[i].name.GetText(), 64);
        writer.I32(list.data[i].weight);
    }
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
    // The order and widths of the fields must match DecodeCharacterBlock byte for byte. The zero
    // bytes and zero halfwords are padding that the reader skips.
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
    // Only the counts are part of the stated length. The entries are appended after the payload,
    // and WriteWorldBlock is given kPayloadSize as the length.
    writer.I32(idleAnimations.count);
    writer.I32(secondAnimations.count);
    WriteEntries(writer, idleAnimations);
    WriteEntries(writer, secondAnimations);
    WriteWorldBlock(file, "CHR", name, payload, kPayloadSize);
    // The sub-blocks follow in a fixed order: model, linked object if there is one, controller,
    // slot 1 and slot 2. Loading has to meet them in the same order.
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
    // consumed counts bytes from the start of the payload. After SkipRest passes the stated
    // length, this skips whatever the decode read beyond it, so NextHeader lands after the whole
    // character.
    file.SkipFollowing(consumed - header.length);
    file.NextHeader(header);
    return true;
}

bool DecodeCharacterBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, CharacterBlock& block,
                          std::string&)
{
    // Any length other than the exact record size is refused before anything is read.
    if (header.length != cKestruneCharacter::kPayloadSize)
        return false;
    DatafileByteReader reader(payload, header.length);
    block = CharacterBlock{};
    block.enabled = reader.U8();
    block.visible = reader.U8();
    block.spare = reader.U8();
    reader.U8();
    block.slot1 = reader.U8() != 0;
    block.slot2 = reader.U8() != 0;
    block.slot1EventName = reader.FixedText(64);
    reader.U16();
    block.slot1EventScriptId = reader.U32();
    block.slot2EventName = reader.FixedText(64);
    block.slot2EventScriptId = reader.U32();
    block.controllerKind = reader.I32();
    reader.Take(4); // the linked flag: the linked object's block is found by the grammar
    block.speechColor = reader.U32();
    block.displayName = reader.FixedText(64);
    block.hotspotCursor = reader.I32();
    block.idleMin = reader.F32();
    block.idleMax = reader.F32();
    block.secondMin = reader.F32();
    block.secondMax = reader.F32();
    block.destX = reader.F32();
    block.destZ = reader.F32();
    block.destDirX = reader.F32();
    block.destDirZ = reader.F32();
    reader.I32(); // the saved hotspot index belonged to the scene as it was
    block.idleCount = reader.U32();
    block.secondCount = reader.U32();
    // Failed catches a short read. Each count is capped, which also bounds CharacterEntryBytes.
    return !reader.Failed() && block.idleCount <= cKestruneCharacter::kMostIdleEntries
        && block.secondCount <= cKestruneCharacter::kMostIdleEntries;
}

std::uint64_t CharacterEntryBytes(const CharacterBlock& block)
{
    // The arithmetic is done in 64 bits, so two 32-bit counts times the entry size cannot wrap.
    return (std::uint64_t{block.idleCount} + block.secondCount) * cKestruneCharacter::kIdleEntrySize;
}

void DecodeCharacterEntries(const std::uint8_t* entries, CharacterBlock& block)
{
    // The caller must pass exactly CharacterEntryBytes(block) bytes, the length this reader is
    // given.
    DatafileByteReader reader(entries, static_cast<std::size_t>(CharacterEntryBytes(block)));
    const auto read = [&reader](std::uint32_t count, std::vector<IdleEntryBlock>& list) {
        list.resize(count);
        for (IdleEntryBlock& entry : list) {
            entry.name = reader.FixedText(64);
            entry.weight = reader.I32();
        }
    };
    read(block.idleCount, block.idleAnimations);
    read(block.secondCount, block.secondAnimations);
}

void cKestruneCharacter::Restore(const SavedCharacter& saved, bool registerHotspot)
{
    const CharacterBlock& block = saved.block.state;
    enabled = block.enabled;
    visible = block.visible;
    spare = block.spare;
    slot1EventName = block.slot1EventName.c_str();
    slot1EventScript = ScriptFromSaveId(block.slot1EventScriptId);
    slot2EventName = block.slot2EventName.c_str();
    slot2EventScript = ScriptFromSaveId(block.slot2EventScriptId);
    speechColor = block.speechColor;
    displayName = block.displayName.c_str();
    hotspotCursor = block.hotspotCursor;
    idleMin = block.idleMin;
    idleMax = block.idleMax;
    secondMin = block.secondMin;
    secondMax = block.secondMax;
    destX = block.destX;
    destZ = block.destZ;
    destDirX = block.destDirX;
    destDirZ = block.destDirZ;
    // A hotspot is ensured only for an enabled character, and only when the caller asks for one.
    if (enabled && registerHotspot)
        EnsureHotspot();
    const auto entries = [](const std::vector<IdleEntryBlock>& from, DynArray<IdleAnimation>& list) {
        // The count is reset first, so the saved entries replace the current lists and are not
        // added to them.
        list.count = 0;
        for (const IdleEntryBlock& entry : from)
            list.Add(IdleAnimation{cString(entry.name.c_str()), entry.weight});
    };
    entries(block.idleAnimations, idleAnimations);
    entries(block.secondAnimations, secondAnimations);

    // The block replaces what the character holds now (the player's setup
    // function may have started an animation or linked an object), while
    // the model those were made on still exists.
    DropSlot1();
    // Slot 2 is freed and deleted, and its pointer is cleared before any saved slot is rebuilt.
    if (slot2) {
        slot2->Free();
        delete slot2;
        slot2 = nullptr;
    }
    ReleaseLinkedObject();
    delete controller;
    controller = nullptr;
    // Without a saved model the current model stays, and the rebuilt linked object and slots
    // attach to it.
    if (saved.model.Present()) {
        delete model;
        model = new cKestruneMeshSprite();
        model->Restore(saved.model.state);
        // The model is drawn where it stands, which is the place the load
        // judged: every move keeps the two equal, so a file that says two
        // places is drawn at the one it stands at.
        model->world._41 = model->position[0];
        model->world._42 = model->position[1];
        model->world._43 = model->position[2];
    }
    if (saved.linked.Present()) {
        linkedObject = new cKestruneMeshSprite();
        // The parent is set before Restore, so the linked object's state is applied relative to
        // the model.
        linkedObject->parent = model;
        linkedObject->Restore(saved.linked.state);
    }
    // The controller is always created from the saved kind, but it is restored only if its block
    // was present.
    controller = CreatePlayerControl(block.controllerKind, this);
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
    // Control states are restored last, once the model, the linked object and both slots exist.
    model->RestoreControlState();
    if (linkedObject)
        linkedObject->RestoreControlState();
    StartIdleTimer();
}
