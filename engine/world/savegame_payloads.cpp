#include "engine/world/savegame_payloads.h"

#include "engine/base/datafile_bytes.h"
#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/savegame_host.h"

#include <cstring>
#include <string>

namespace {

// Where a character's payload counts its idle animations and its second list.
constexpr std::size_t kCharacterCountsOffset = 260;

bool Is(const SavegameBlockHeader& header, const char* tag)
{
    return std::strncmp(header.tag, tag, 3) == 0 && header.tag[3] == 0;
}

// A character's own record; its animation entries follow it outside the
// stated length, and its nested blocks follow as blocks of their own.
bool CharacterFits(const SavegameBlockHeader& header, const std::uint8_t* payload)
{
    if (header.length != cKestruneCharacter::kPayloadSize)
        return false;
    DatafileByteReader counts(payload + kCharacterCountsOffset, 8);
    const std::uint32_t idle = counts.U32();
    const std::uint32_t second = counts.U32();
    return idle <= cKestruneCharacter::kMostIdleEntries && second <= cKestruneCharacter::kMostIdleEntries;
}

bool Empty(const SavegameBlockHeader& header, const std::uint8_t*) { return header.length == 0; }

struct PayloadRule {
    const char* tag;
    bool (*fits)(const SavegameBlockHeader& header, const std::uint8_t* payload);
};

const PayloadRule kRules[] = {
    {"CHR", CharacterFits},
    {"END", Empty},
};

} // namespace

bool OwnerPayloadFits(const SavegameBlockHeader& header, const std::uint8_t* payload)
{
    for (int owner = 0; owner < kSavegameOwnerCount; ++owner) {
        const auto which = static_cast<SavegameOwner>(owner);
        if (DecodedByOwner(which) && Is(header, SavegameOwnerTag(which)))
            return true;
    }
    for (const PayloadRule& rule : kRules)
        if (Is(header, rule.tag))
            return rule.fits(header, payload);
    return false;
}

std::uint64_t SavedCharacterEntryBytes(const std::uint8_t* payload, std::uint32_t length)
{
    if (length < cKestruneCharacter::kPayloadSize)
        return 0;
    DatafileByteReader counts(payload + kCharacterCountsOffset, 8);
    const std::uint64_t entries = std::uint64_t{counts.U32()} + counts.U32();
    return entries * cKestruneCharacter::kIdleEntrySize;
}
