// The controllers' "PCR" savegame blocks decoded into plain data.
#include "engine/world/controller_block.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/world/player_control_default.h"
#include "engine/world/player_control_diver.h"
#include "engine/world/player_control_zodiac.h"

#include <cstring>

namespace {

constexpr std::size_t kCycleNameSize = 64;

// The header's name may fill its array with no terminator, so strnlen keeps the copy inside it.
std::string BlockName(const SavegameBlockHeader& header)
{
    return std::string(header.name, strnlen(header.name, sizeof header.name));
}

// The kind whose block carries the header's name; 0 for none.
std::int32_t KindNamed(const SavegameBlockHeader& header)
{
    const std::string name = BlockName(header);
    for (const std::int32_t kind : {cKestrunePlayerControl::kDefault, cKestrunePlayerControl::kZodiac,
                                    cKestrunePlayerControl::kDiver, cKestrunePlayerControl::kInfobot})
        if (name == PlayerControlBlockName(kind))
            return kind;
    return 0;
}

// A walker payload is a float speed factor, a 64-byte walk cycle name, a 64-byte run cycle name
// and a 64-byte name for each stair cycle.
void DecodeWalker(DatafileByteReader& reader, ControllerBlock& block)
{
    block.walkSpeedFactor = reader.F32();
    block.walkCycle = reader.FixedText(kCycleNameSize);
    block.runCycle = reader.FixedText(kCycleNameSize);
    for (std::string& name : block.stairCycles)
        name = reader.FixedText(kCycleNameSize);
}

void DecodeBoat(DatafileByteReader& reader, ControllerBlock& block)
{
    for (float& value : block.target)
        value = reader.F32();
    block.speed = reader.F32();
    block.turnSide = reader.U8();
    block.boatEvent = reader.U8();
    block.turnA = reader.FixedText(kCycleNameSize);
    block.turnB = reader.FixedText(kCycleNameSize);
    // One 64-byte text and, further on, one halfword are read past without being kept.
    reader.Take(kCycleNameSize);
    block.eventName = reader.FixedText(kCycleNameSize);
    reader.U16();
    block.eventScriptId = reader.U32();
    block.eventHotspot = reader.I32();
}

} // namespace

bool DecodeWalkBlock(DatafileByteReader& reader, WalkBlock& walk)
{
    const std::int32_t count = reader.I32();
    walk.eventName = reader.FixedText(64);
    walk.scriptId = reader.U32();
    walk.hotspotIndex = reader.I32();
    walk.dirX = reader.F32();
    walk.dirZ = reader.F32();
    walk.sinceStep = reader.U32();
    // A negative or oversized count is refused. The bytes left must be exactly count ×
    // PathRecord::kSize, so a short block and trailing bytes both fail. The product is taken in 64
    // bits so it cannot wrap.
    if (reader.Failed() || count < 0 || static_cast<std::uint32_t>(count) > kMaxSavedPathRecords
        || std::uint64_t{static_cast<std::uint32_t>(count)} * PathRecord::kSize != reader.Remaining())
        return false;
    walk.path.assign(static_cast<std::size_t>(count), PathRecord());
    for (PathRecord& record : walk.path) {
        record.x = reader.F32();
        record.z = reader.F32();
        record.inX = reader.F32();
        record.inZ = reader.F32();
        record.outX = reader.F32();
        record.outZ = reader.F32();
        record.node = reader.I32();
        for (float& t : record.table)
            t = reader.F32();
    }
    return !reader.Failed();
}

bool DecodeControllerBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, ControllerBlock& block,
                           std::string& why)
{
    block = ControllerBlock{};
    // The kind comes from the header's name, not from the payload, and the length rule that
    // applies depends on it.
    block.kind = KindNamed(header);
    DatafileByteReader reader(payload, header.length);
    switch (block.kind) {
    case cKestrunePlayerControl::kDefault:
        // The default walker needs at least its fixed payload. Everything after that is a walk
        // block, which is checked down to its last byte.
        if (header.length < cKestrunePlayerControlDefault::kPayloadSize)
            return false;
        DecodeWalker(reader, block);
        return DecodeWalkBlock(reader, block.walk);
    case cKestrunePlayerControl::kDiver:
        if (header.length < cKestrunePlayerControlDiver::kNameSize)
            return false;
        block.swimCycleName = reader.FixedText(cKestrunePlayerControlDiver::kNameSize);
        return DecodeWalkBlock(reader, block.walk);
    case cKestrunePlayerControl::kZodiac:
        // Zodiac payloads must be exactly their fixed size, and an Infobot payload must be empty.
        if (header.length != cKestrunePlayerControlZodiac::kPayloadSize)
            return false;
        DecodeBoat(reader, block);
        return !reader.Failed();
    case cKestrunePlayerControl::kInfobot: return header.length == 0;
    default: break;
    }
    // why is set only for an unknown kind. A size failure returns false and leaves it unchanged.
    why = "is of a kind no controller has";
    return false;
}

bool ReadControllerBlock(SavegameReader& file, SavegameBlockHeader& header, ControllerBlock& block)
{
    if (!CheckSavegameBlockTag(header, "PCR")) {
        // Clearing the header makes it match no block's tag, so a chained reader stops here.
        header = SavegameBlockHeader();
        return false;
    }
    const std::vector<std::uint8_t> payload = file.Rest();
    std::string why;
    if (!DecodeControllerBlock(header, payload.data(), block, why)) {
        ReportError("PCR", BlockName(header).c_str(), 1, "Savegame block type or version mismatch.");
        header = SavegameBlockHeader();
        return false;
    }
    file.NextHeader(header);
    // A saved swim cycle wrote its block after this one.
    if (block.swimCycleName.empty() || std::strncmp(header.tag, "MAN", 4) != 0)
        return true;
    const std::vector<std::uint8_t> cycle = file.Rest();
    MeshAnimationBlock decoded;
    if (DecodeMeshAnimationBlock(header, cycle.data(), decoded, why))
        block.swimCycle = decoded;
    file.NextHeader(header);
    return true;
}

void cKestrunePlayerControl::LoadBlock(SavegameReader& file, SavegameBlockHeader& header)
{
    // The name is kept before reading, because a failed read clears the header.
    const std::string name = BlockName(header);
    ControllerBlock block;
    if (!ReadControllerBlock(file, header, block))
        return;
    // The block must be of this controller's own kind. Otherwise nothing is restored and the
    // header is cleared.
    if (block.kind != typeId) {
        ReportError("PCR", name.c_str(), 1, "Savegame block type or version mismatch.");
        header = SavegameBlockHeader();
        return;
    }
    Restore(block);
}
