#pragma once

// The player's place in a savegame's bytes: where his model stands, and a
// walk under way, changed as the game itself would write them.

#include "tests/engine/app/demo_savegames.h"

#include <optional>

namespace vls::test {

struct Spot {
    float x = 0.0f;
    float z = 0.0f;
};

// Where the player's model stands (its place and its drawn translation).
std::optional<Spot> SavedPlayerSpot(const Bytes& save);
// The save with the player's model moved to `spot`, drawn there too.
Bytes WithPlayerAt(const Bytes& save, Spot spot);
// The save with the player's model drawn at `spot` (its matrix's
// translation), its place left as it was.
Bytes WithPlayerDrawnAt(const Bytes& save, Spot spot);
// The save with the player, a walker standing, sent on a straight walk
// from where he stands to `to`, as far as `done` (0..1) of it.
Bytes WithPlayerWalkingTo(const Bytes& save, Spot to, float done = 0.0f);

} // namespace vls::test
