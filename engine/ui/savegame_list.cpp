/*
 * Builds the load menu's list of savegames from a folder. It finds every file with the save or
 * demo extension, then fully checks each one through ReadSavegameFile and CheckSavegame, and makes
 * a slot for each file that passes. A slot holds the display name, the scene caption, the file
 * name and the save time, and the time is turned into a FILETIME used as the sort key. A file that
 * fails the check is left out of the list and its reason is printed to the log. The list ends
 * sorted newest first, and the helpers below derive the names shown and the name of the thumbnail.
 */
#include "engine/ui/savegame_list.h"

#include "engine/world/savegame_file.h"
#include "platform/win32/kernel/find_file.h"
#include "platform/win32/kernel/time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kDisplayBytes = 24;
constexpr std::size_t kThumbnailMinimum = 10;
constexpr std::size_t kReplacedTail = 8; // "savegame" or "demogame"

// The text is cut to size - 1 bytes and always ends with a terminator, so size must be at least 1.
void CopyBounded(char* out, std::size_t size, const std::string& text)
{
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

} // namespace

const char* SavegameExtension(bool demo) { return demo ? ".demogame" : ".savegame"; }

SavegameSlot NewSavegameSlot()
{
    SavegameSlot slot;
    // With all bits set, this key compares greater than any real time, so the descending sort puts
    // a new slot ahead of every dated one.
    slot.sortKey.dwLowDateTime = slot.sortKey.dwHighDateTime = 0xFFFFFFFFu;
    return slot;
}

bool ReadSavegameSlot(const char* folder, const char* fileName, SavegameSlot& slot, std::string* why)
{
    slot = SavegameSlot{};
    // The whole file is checked: a savegame that could not be loaded is not offered.
    std::vector<std::uint8_t> bytes;
    SavegameContents contents;
    std::string reason;
    // A reader that fails without giving a reason still produces a non-empty reason, and the check
    // below depends on that to reject the file.
    if (!ReadSavegameFile((std::string(folder) + fileName).c_str(), bytes, reason)) {
        if (reason.empty())
            reason = "it cannot be read as a file";
    } else if (!CheckSavegame(bytes.data(), bytes.size(), contents, reason) && reason.empty()) {
        reason = "it is damaged";
    }
    if (!reason.empty()) {
        if (why)
            *why = reason;
        return false;
    }
    slot.saveTime = contents.info.time;
    // If the time cannot be converted, the key becomes zero and the slot sorts after every dated
    // one.
    if (!SystemTimeToFileTime(&slot.saveTime, &slot.sortKey))
        slot.sortKey = {};
    CopyBounded(slot.displayName, sizeof slot.displayName, SavegameDisplayName(fileName));
    CopyBounded(slot.caption, sizeof slot.caption, contents.info.sceneCaption);
    CopyBounded(slot.fileName, sizeof slot.fileName, fileName);
    return true;
}

void ListSavegames(const char* folder, bool demo, DynArray<SavegameSlot>& list)
{
    const std::string pattern = std::string(folder) + "*" + SavegameExtension(demo);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            SavegameSlot slot;
            std::string why;
            if (ReadSavegameSlot(folder, found.cFileName, slot, &why)) {
                list.Add(slot);
            } else {
                // The player sees only that it is missing; the log says why.
                std::printf("Savegame %s%s left out of the list: %s.\n", folder, found.cFileName, why.c_str());
                std::fflush(stdout);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    SortSavegameSlots(list);
}

// The swap sort is descending by sortKey, so the newest save comes first. Slots with equal keys
// are never swapped.
void SortSavegameSlots(DynArray<SavegameSlot>& list)
{
    for (std::int32_t i = 0; i < list.count; ++i)
        for (std::int32_t j = i + 1; j < list.count; ++j)
            if (CompareFileTime(&list.data[j].sortKey, &list.data[i].sortKey) > 0)
                std::swap(list.data[i], list.data[j]);
}

std::string SavegameDisplayName(const char* fileName)
{
    // Only the first 24 bytes are kept, and the text after the last dot is then cut off. For
    // example, "autosave.savegame" becomes "autosave".
    std::string head(fileName, strnlen(fileName, kDisplayBytes));
    const std::size_t dot = head.rfind('.');
    if (dot != std::string::npos)
        head.resize(dot);
    return head;
}

std::string SavegameThumbnailName(const char* fileName)
{
    const std::string name(fileName);
    if (name.size() < kThumbnailMinimum)
        return "";
    // The last 8 characters, the "savegame" or "demogame" after the dot, are replaced. For
    // example, "slot1.savegame" becomes "slot1.bmp", and any name shorter than 10 characters gives
    // "".
    return name.substr(0, name.size() - kReplacedTail) + "bmp";
}

// A name is refused if it is empty, "." or "..", or if it contains a slash, a backslash or a
// colon.
bool IsSavegameNameAllowed(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("/\\:") == std::string::npos;
}
