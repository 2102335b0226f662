#pragma once

// Plays a random program (random_script_program.h) with the fast code on and
// off and tells whether everything a script shows came out the same.

#include "tests/engine/script/random_script_program.h"

#include <string>
#include <vector>

namespace vls::test {

struct PlayWay {
    const char* label;
    bool fastCode;
    // Whether the run-by-name native is registered as running a function of
    // its calling script, which the machine then runs itself; otherwise every
    // call goes through the native, the reference for the machine's own runs.
    bool runByNameRecognised;
};

constexpr PlayWay kPlainWay = {"plain", false, true};
constexpr PlayWay kFastWay = {"fast", true, true};
constexpr PlayWay kNativeWay = {"through the native", false, false};

// One line for each thing seen, in order: every run's result with each
// script's pc, sp, suspension count, frames and stack bytes; every native
// call with its caller, frame object, arguments and the caller's variables
// and stack at the call; then every view of every variable, the globals and
// the reports.
// spelled: stacks and the variables at a call are written out, not digested.
std::vector<std::string> PlayScriptProgram(const RandomProgram& program, const PlayWay& way, bool spelled);

// Empty when the fast and the native ways show what the plain way shows;
// otherwise the first line that differs, with the lines before it.
std::string CompareScriptProgramWays(const RandomProgram& program);

} // namespace vls::test
