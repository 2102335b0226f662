#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SavegameBlockHeader;

// The payload of a character's "CHR" savegame block as plain data, with the
// idle animation entries that follow it outside its stated length.
struct IdleEntryBlock {
    std::string name;
    std::int32_t weight = 0;
};

struct CharacterBlock {
    std::uint8_t enabled = 0;
    std::uint8_t visible = 0;
    std::uint8_t spare = 0;
    // Whether animation slots 1 and 2 wrote their "MAN" blocks.
    bool slot1 = false;
    bool slot2 = false;
    std::string slot1EventName;
    std::uint32_t slot1EventScriptId = 0;
    std::string slot2EventName;
    std::uint32_t slot2EventScriptId = 0;
    std::int32_t controllerKind = 0;
    std::uint32_t speechColor = 0;
    std::string displayName;
    std::int32_t hotspotCursor = 0;
    float idleMin = 0.0f;
    float idleMax = 0.0f;
    float secondMin = 0.0f;
    float secondMax = 0.0f;
    float destX = 0.0f;
    float destZ = 0.0f;
    float destDirX = 0.0f;
    float destDirZ = 0.0f;
    std::uint32_t idleCount = 0;
    std::uint32_t secondCount = 0;
    std::vector<IdleEntryBlock> idleAnimations;
    std::vector<IdleEntryBlock> secondAnimations;
};

// The payload alone: false when it is not the record's length or counts more
// idle animations than any script adds. The entries are left to
// DecodeCharacterEntries.
bool DecodeCharacterBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, CharacterBlock& block,
                          std::string& why);
// The bytes of the entries a decoded payload counts.
std::uint64_t CharacterEntryBytes(const CharacterBlock& block);
// The entries, from exactly CharacterEntryBytes(block) bytes.
void DecodeCharacterEntries(const std::uint8_t* entries, CharacterBlock& block);
