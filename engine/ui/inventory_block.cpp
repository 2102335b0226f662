#include "engine/ui/inventory_block.h"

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

bool cKestruneInventory::ReadySaved(SavedInventory& saved, std::string& why)
{
    for (const uint8_t* places : {saved.list, saved.pushed}) {
        bool named[kItemCount] = {};
        for (int32_t k = 0; k < kShownCount; ++k) {
            const uint8_t index = places[k];
            if (index == kNone)
                continue;
            if (index >= kItemCount || items[index].name.GetLength() == 0) {
                why = "the INV block names item " + std::to_string(index) + ", which the project does not define";
                return false;
            }
            if (named[index]) {
                why = "the INV block names item " + std::to_string(index) + " twice in one list";
                return false;
            }
            named[index] = true;
        }
    }
    saved.read.clear();
    for (const uint8_t index : saved.list) {
        if (index == kNone)
            continue;
        InventoryItem item = items[index];
        item.icon = item.cursorImage = nullptr;
        item.script = nullptr;
        if (!ReadItem(item)) {
            why = "the INV block's item " + std::to_string(index) + " cannot be read from the project's packed data";
            return false;
        }
        ReadSavedItem& read = saved.read.emplace_back();
        read.index = index;
        read.icon.reset(item.icon);
        read.cursor.reset(item.cursorImage);
        read.script.reset(item.script);
    }
    return true;
}

// Every item goes first, then the read ones come back from the last to the
// first, so that the list is in the saved order, without announcements.
void cKestruneInventory::Restore(SavedInventory& saved)
{
    RemoveAll();
    std::memcpy(pushed, saved.pushed, sizeof pushed);
    for (auto read = saved.read.rbegin(); read != saved.read.rend(); ++read) {
        InventoryItem& item = items[read->index];
        item.icon = read->icon.release();
        item.cursorImage = read->cursor.release();
        item.script = read->script.release();
        item.loaded = 1;
        Show(item, 1);
    }
}
