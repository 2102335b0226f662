#pragma once

#include "engine/script/script_savegame.h"
#include "engine/script/script_value.h"
#include "engine/world/savegame_grammar.h"
#include "engine/world/savegame_host.h"
#include "platform/win32/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DatafileByteReader;
class DatafileByteWriter;

// The savegame's own records: the 288-byte info record at the start of the
// "INF" block, and the check of a whole savegame held in memory.
constexpr std::uint32_t kSavegameInfoSize = 288;

struct SavegameInfo {
    SYSTEMTIME time = {};
    std::string playerSetup;   // selects the project function "pc_" + setup
    std::string sceneCaption;  // the scene's restore name
    std::string sceneFile;     // without ".scene"
    std::string previousScene;
    std::uint32_t globalCount = 0;
    std::uint32_t gameState = 0;
    std::uint32_t gameState2 = 0;
    std::uint32_t effectCount = 0;
};

void WriteSavegameInfo(DatafileByteWriter& writer, const SavegameInfo& info);
SavegameInfo ReadSavegameInfo(DatafileByteReader& reader);

// A savegame decoded whole, before anything of the game changes. The owners'
// spans point into the bytes that were decoded; the blocks that owners above
// this layer decode themselves (DecodedByOwner) are held decoded, by owner.
struct SavegameContents {
    SavegameInfo info;
    std::vector<ScriptValue> globals;
    ScriptBlock projectScript;
    ScriptBlock sceneScript;
    SavedOwners owners;
    std::unique_ptr<SavedOwnerState> decoded[kSavegameOwnerCount];
};

// Decodes a whole savegame: its own blocks (VLS, INF and both SCR) here, the
// owners' blocks by their grammar (savegame_grammar.h), every block's length
// against its record layout and the counts in it, and the blocks of the
// owners that decode their own by them, through the savegame host. False,
// with the reason, for a file that is not one this engine reads as written:
// nothing of it is then read.
bool CheckSavegame(const std::uint8_t* data, std::size_t size, SavegameContents& contents, std::string& why);

// Reads a whole savegame file. False when there is no such file to open
// (why empty), or, with the reason, when it is too large to be a savegame or
// cannot be read whole.
bool ReadSavegameFile(const char* fileName, std::vector<std::uint8_t>& bytes, std::string& why);

// A file name of this process's own beside fileName, for what is written
// before it replaces fileName: two engines on one folder never write into
// each other's temporary files.
std::string ProcessTemporaryName(const char* fileName);
// Removes the temporary files beside the files matching `pattern` (a folder
// and a name with wildcards, "lastgame" or ".\\savegames\\*") that processes
// which no longer run left behind when they ended between writing and
// renaming; another running engine's files are left alone. The number
// removed.
int RemoveDeadTemporaryFiles(const char* pattern);
// Puts bytes in the place of fileName: written to a temporary file of this
// process, flushed to disk, then renamed, so the old file is replaced only by
// a whole new one. False, with the reason, when it could not be written; the
// old file is then kept.
bool ReplaceFileWith(const char* fileName, const std::vector<std::uint8_t>& bytes, std::string& why);
