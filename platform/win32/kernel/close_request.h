#pragma once

// What a wait on something outside the program needs to know of a close
// request, below the message loop that takes it: whether one came, and
// whether the loop still comes round.

#include <cstdint>

namespace vls::win32 {

// Set by the close signals' handler (and only safe calls inside): the
// program has been asked to close. It stays set, so a wait that starts
// during the shut-down gives up at once too.
void NoteCloseRequest();
bool CloseRequested();

// The main loop's turns. The loop moves them every time it looks for
// messages, and a start that has steps moves them between its steps; the
// close watchdog judges the program held when they stop while a close
// request waits or the shut-down runs.
void NoteLoopTurn();
std::uint64_t LoopTurns();

}  // namespace vls::win32
