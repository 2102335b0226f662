/*
 * Decides whether a block after the script blocks may be taken on its stated length alone. Kinds
 * their owners decode pass here and are judged by those owners; every other tag must have a rule
 * in the table, or it is refused.
 */
#include "engine/world/savegame_payloads.h"

#include "engine/script/savegame_block.h"
#include "engine/world/savegame_host.h"

#include <cstring>
#include <string>

namespace {

bool Is(const SavegameBlockHeader& header, const char* tag)
{
    // A tag is three letters followed by a terminator, so a fourth letter or a missing terminator
    // is no match.
    return std::strncmp(header.tag, tag, 3) == 0 && header.tag[3] == 0;
}

bool Empty(const SavegameBlockHeader& header, const std::uint8_t*) { return header.length == 0; }

struct PayloadRule {
    const char* tag;
    bool (*fits)(const SavegameBlockHeader& header, const std::uint8_t* payload);
};

const PayloadRule kRules[] = {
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
