#pragma once

#include "engine/ui/kestrune_dialogue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The chosen options of every dialogue played, as a "DLG" savegame block
// holds them.
struct SavedDialogue {
    std::vector<DialogueRecord> records;
};

// Decodes a "DLG" payload: its count byte, then records while the payload
// has them (a record of the older form carries no flags: a first flag above
// 1 is the next record's name). Every record must be whole, the last must
// end the payload, and the count byte must hold the low 8 bits of the number
// of records. False, with the reason, otherwise.
bool DecodeDialogueBlock(const std::uint8_t* payload, std::size_t size, SavedDialogue& saved, std::string& why);
