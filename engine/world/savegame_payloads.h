#pragma once

#include <cstdint>

struct SavegameBlockHeader;

// Whether the stated length of an owner's block is one its record layout can
// have, given the counts in its payload: what its owner reads of it is then
// exactly the block. Every kind of block that follows the script blocks and
// has no decoder of its own (savegame_grammar.h, or its owner's through the
// savegame host: DecodedByOwner) has its rule here, and a kind without one is
// refused, so a new kind of block cannot be read on trust.
bool OwnerPayloadFits(const SavegameBlockHeader& header, const std::uint8_t* payload);
