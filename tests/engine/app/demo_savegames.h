#pragma once

// The demo's own savegames, made by the real program in its rooms, seen as
// the chain of blocks their lengths give, and the real engine in-process to
// load variants of them and say what game it then saves.

#include "tests/e2e/vls_savegame_view.h"
#include "tests/engine/app/demo_engine_fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vls::test {

using Bytes = std::vector<std::uint8_t>;

using e2e::Block;
using e2e::Blocks;
using e2e::kBlockHeader;
using e2e::kCharacterKind;
using e2e::kLengthField;
using e2e::PutU32;
using e2e::U32At;

// The first block in which two saves differ, their saving times aside;
// empty when they are the same.
std::string FirstDifference(const Bytes& first, const Bytes& second);

// The demo played by the real program to a room, where the menu writes
// "lastgame".
struct Room {
    const char* name;
    const char* script;
};

extern const Room kRooms[4];

Bytes SaveIn(const Room& room);
// A whole save in every room of kRooms, in order; fewer when one was not.
std::vector<Bytes> SavesInEveryRoom();

class DemoSavegameTest : public DemoEngineTest {
protected:
    // Loads bytes as a savegame; the result of the load and what it said.
    // Music playing at a load fades out beside the restored one: the game
    // that loads plays none, as at the program's start, so that every load
    // starts from the same sound.
    int Load(const Bytes& bytes, std::string& said);
    // The engine started on a new game, as the program starts without a
    // "lastgame".
    void StartNewGame();
    Bytes Save();
    // Frames as the main loop runs them, up to its safe point.
    void RunFrames(int count);

    // The game as it was saved just before the last load.
    Bytes before_;
};

} // namespace vls::test
