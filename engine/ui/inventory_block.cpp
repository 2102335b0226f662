#include "engine/ui/inventory_block.h"

#include "engine/base/engine_link.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"

#include <algorithm>
#include <cstring>

void cKestruneInventory::SaveBlock(int file) const
{
    uint8_t payload[kBlockSize];
    payload[0] = kShownCount;
    payload[1] = kShownCount;
    for (int32_t k = 0; k < kShownCount; ++k)
        payload[2 + k] = shown[k] ? static_cast<uint8_t>(IndexOf(shown[k])) : kNone;
    std::memcpy(payload + 2 + kShownCount, pushed, kShownCount);
    WriteSavegameBlockHeader(file, "INV", "", kBlockSize);
    _write(file, payload, kBlockSize);
}

bool DecodeInventoryBlock(const uint8_t* payload, size_t size, SavedInventory& saved, std::string& why)
{
    constexpr size_t kPlaces = cKestruneInventory::kShownCount;
    if (size < 2 || payload[0] > kPlaces || payload[1] > kPlaces) {
        why = "the INV block counts more places than its lists hold";
        return false;
    }
    const size_t listBytes = payload[0];
    const size_t pushedBytes = payload[1];
    if (size != 2 + listBytes + pushedBytes) {
        why = "the INV block's length " + std::to_string(size) + " is not that of the places it counts";
        return false;
    }
    std::fill(std::begin(saved.list), std::end(saved.list), cKestruneInventory::kNone);
    std::fill(std::begin(saved.pushed), std::end(saved.pushed), cKestruneInventory::kNone);
    std::memcpy(saved.list, payload + 2, listBytes);
    std::memcpy(saved.pushed, payload + 2 + listBytes, pushedBytes);
    return true;
}

void ItemScriptDeleter::operator()(cKestruneScript* script) const { DeleteScript(script); }

// Each item the list names is read once, before anything changes; what the
// project does not define or its packed data cannot give is not read, and
// Restore reports it. The pushed list is read when it is popped.
void cKestruneInventory::ReadySaved(SavedInventory& saved)
{
    saved.read.clear();
    bool tried[kItemCount] = {};
    for (const uint8_t index : saved.list) {
        if (index >= kItemCount || tried[index] || items[index].name.GetLength() == 0)
            continue;
        tried[index] = true;
        InventoryItem item = items[index];
        item.icon = item.cursorImage = nullptr;
        item.script = nullptr;
        if (!ReadItem(item))
            continue;
        ReadSavedItem& read = saved.read.emplace_back();
        read.index = index;
        read.icon.reset(item.icon);
        read.cursor.reset(item.cursorImage);
        read.script.reset(item.script);
    }
}

// Every item goes first, then the list is added again from its last place
// to its first, silently, so that it is in the saved order: as LoadItem
// would, an item named twice stays where it was first added and one that
// was not read is reported and left out. The hand is empty afterwards
// (RemoveAll dropped what it held): the block keeps no item in hand.
void cKestruneInventory::Restore(SavedInventory& saved)
{
    RemoveAll();
    std::memcpy(pushed, saved.pushed, sizeof pushed);
    for (int32_t k = kShownCount - 1; k >= 0; --k) {
        const uint8_t index = saved.list[k];
        if (index == kNone)
            continue;
        const auto read = std::find_if(saved.read.begin(), saved.read.end(),
                                       [index](const ReadSavedItem& item) { return item.index == index; });
        if (read == saved.read.end()) {
            ReportError("inventory", "", 0, "Loading inventory item failed.");
            continue;
        }
        if (!read->script)
            continue;
        InventoryItem& item = items[index];
        item.icon = read->icon.release();
        item.cursorImage = read->cursor.release();
        item.script = read->script.release();
        item.loaded = 1;
        Show(item, 1);
    }
}
