#pragma once

#include "engine/script/script_value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class cKestruneScript;

// The payload of a script's "SCR" savegame block as plain data.
struct ScriptBlockFrame {
    std::uint32_t pc = 0;
    std::uint32_t sp = 0;
};

struct ScriptBlock {
    std::uint32_t identity = 0;
    std::uint32_t codeBase = 0;
    std::uint32_t stackBase = 0;
    std::uint32_t pc = 0;
    std::uint32_t sp = 0;
    std::uint32_t suspendCount = 0;
    std::vector<std::uint8_t> stack;        // the bytes in use, lowest first
    std::vector<ScriptValue> variables;
    std::vector<ScriptBlockFrame> frames;  // newest first, as the script lists them

    std::uint32_t CodeOffset() const { return pc - codeBase; }
};

constexpr std::uint32_t kScriptBlockStateSize = 32;
constexpr std::uint32_t kScriptBlockFrameSize = 12;

// The block of a script as it stands; the bases are written as 0, so pc and
// sp are offsets.
ScriptBlock CaptureScriptBlock(const cKestruneScript& script);
std::vector<std::uint8_t> WriteScriptBlock(const ScriptBlock& block);

// The decode of a script's saved state. The payload of an "SCR" block becomes
// plain data with pc, sp and the frames as offsets, or is refused, with the
// reason in why, when it is not exactly what its counts describe or holds a
// state the machine cannot run: a stack deeper than the machine's or not
// made of whole values, more suspensions than the stack holds results of
// calls for, a suspended script's stack that leaves a run too little room,
// more saved frames than runs can nest, a position before its own base.
// Nothing is changed in any script, so a loader decodes every block before
// it touches the game.
bool ReadScriptBlock(const std::uint8_t* data, std::size_t size, ScriptBlock& block, std::string* why = nullptr);
// Whether a decoded block can be restored into script: every code offset it
// holds lies inside the script's code (the end instruction leaves pc just
// past it).
bool ScriptBlockFits(const ScriptBlock& block, const cKestruneScript& script, std::string* why = nullptr);
// Both checks at once, for the script the block is meant for.
std::optional<ScriptBlock> DecodeScriptBlock(
    const std::uint8_t* data, std::size_t size, const cKestruneScript& script, std::string& why);
// Whether a start name that a savegame holds for script can be run there: a
// function name always (an unknown one runs nothing), a resume point ("#"
// and a code offset) only where a call of its code ends, as the natives
// that hand them out make them.
bool ScriptStartFits(const char* start, const cKestruneScript& script);

// Puts a block that passed both checks into the script: identity, resume
// point, stack, variables of the four plain types by exact name, and the
// frame list.
void RestoreScriptBlock(const ScriptBlock& block, cKestruneScript& script);
