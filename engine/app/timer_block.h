#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One pending script timer as a "TMR" savegame block holds it.
struct SavedTimer {
    std::string functionName;
    std::uint32_t script = 0;    // the identity the scripts' blocks give; 0 for none
    std::uint32_t remainingMs = 0; // from the frame time of the save
};

struct SavedTimers {
    std::vector<SavedTimer> timers;
};

// Decodes a "TMR" payload: whole 136-byte timer records and nothing else.
// False, with the reason, otherwise.
bool DecodeTimerBlock(const std::uint8_t* payload, std::size_t size, SavedTimers& saved, std::string& why);
