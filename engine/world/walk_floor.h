#pragma once

#include "engine/base/dynarray.h"

#include <cstdint>
#include <optional>

class cKestruneEnvironmentLayer;
struct ControllerBlock;

// The floor that characters walk on and the boat steers over: the scene's
// layers whose names begin with kFloorLayerPrefix. The walk map, the boat and
// the savegame's check of a saved character's place all ask the one rule
// below, so a load can never judge a place by another floor than the one
// the character's controller goes on from.
inline constexpr const char* kFloorLayerPrefix = "walkmap";

// Whether (x, z) is on the floor the layers make: of the layers that count,
// the last polygon holding the point decides, a floor polygon yes and a
// hole no; a point no polygon holds is off it. A layer counts when it is
// enabled, or, when `enabled` is given, when its entry there is non-zero
// (the layers' states of a saved scene not entered yet).
bool OnFloor(const DynArray<cKestruneEnvironmentLayer*>& layers, float x, float z,
             const std::uint8_t* enabled = nullptr);

struct FloorSpot {
    float x = 0.0f;
    float z = 0.0f;
    // Where the controller takes its character rather than where it stands.
    bool heading = false;
};

// The point a saved controller of `kind` goes on from, which its floor must
// hold, for a character whose model stands at `position`:
// - the walker and the diver stand where they are, and every walk from a
//   place off the floor crosses its edge, so none could start: their place,
//   or, with a walk under way, the walk's end, where they will stand (the
//   point they pass may cut a corner of the floor);
// - the boat steers straight from anywhere and coasts past where it was
//   sent, so only where it is sent is on the water: its target while it is
//   under way, nothing when it lies still;
// - the infobot never moves: nothing.
std::optional<FloorSpot> SavedFloorSpot(std::int32_t kind, const ControllerBlock& controller,
                                          const float position[3]);
