#pragma once

#include "engine/ui/kestrune_inventory.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The inventory as an "INV" savegame block holds it: the item index of each
// present item, most recent first, and the pushed list; none in the places
// after what the block counts.
struct SavedInventory {
    std::uint8_t list[cKestruneInventory::kShownCount];
    std::uint8_t pushed[cKestruneInventory::kShownCount];
};

// Decodes an "INV" payload: two count bytes, each at most the 65 places of
// its list, and exactly as many index bytes as they count. False, with the
// reason, otherwise.
bool DecodeInventoryBlock(const std::uint8_t* payload, std::size_t size, SavedInventory& saved, std::string& why);
