#pragma once

// The fast code of a translated program: statements (script_expression.cpp),
// counting, jumps, texts joined from pieces, and the native calls and bare
// assignments between them, each run by a runner compiled for what it does,
// which goes on into the next one's runner itself, with the script's state
// in a few registers instead of the run loop's many. The run loop enters it
// where such an instruction starts and goes on with the long form of whatever instruction
// it meets that the fast code leaves to it. A statement that ends in an
// assignment or a jump leaves the values it pushed above the stack top,
// where nothing reads them (a savegame keeps the bytes in use), so its runner
// writes none of them.

#include "engine/script/script_program.h"

// Builds program.fast from the program of size code bytes and its
// statements, and points the offsets where fast instructions start at them
// (ScriptOp::Fast). Only instructions whose variables lie inside a table of
// variableCount become fast.
void BuildScriptFastCode(ScriptProgram& program, std::uint32_t size, std::int32_t variableCount);

// The run loop enters the fast code through RunScriptFastCode
// (script_fast_dispatch.h).
