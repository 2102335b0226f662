#pragma once

#include "engine/render/kestrune_image.h"
#include "engine/ui/kestrune_inventory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ItemScriptDeleter {
    void operator()(cKestruneScript* script) const;
};

// A listed item's pictures and script, read from the project's packed data
// when its block is readied, and owned until the inventory takes them.
struct ReadSavedItem {
    std::int32_t index = -1;
    std::unique_ptr<cKestruneImage> icon;
    std::unique_ptr<cKestruneImage> cursor;
    std::unique_ptr<cKestruneScript, ItemScriptDeleter> script;
};

// The inventory as an "INV" savegame block holds it: the item index of each
// present item, most recent first, and the pushed list; none in the places
// after what the block counts. `read` holds the listed items once readied,
// in list order.
struct SavedInventory {
    std::uint8_t list[cKestruneInventory::kShownCount];
    std::uint8_t pushed[cKestruneInventory::kShownCount];
    std::vector<ReadSavedItem> read;
};

// Decodes an "INV" payload: two count bytes, each at most the 65 places of
// its list, and exactly as many index bytes as they count. False, with the
// reason, otherwise.
bool DecodeInventoryBlock(const std::uint8_t* payload, std::size_t size, SavedInventory& saved, std::string& why);
