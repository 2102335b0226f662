#pragma once

// Helpers for the demo's scripts written in the assembler's text form.

#include "tools/demo/demo_floor.h"

#include <string>
#include <vector>

namespace vls::tools {

// The statements that push the floor point under a band spot of `camera`'s
// view and then an angle in degrees: the arguments of cCharacter__Place,
// cCharacter__SetPathfinderDest and cObject__SetPathfinderDest.
std::string FloorSpotArguments(const DemoFloorCamera& camera, BandPoint spot, float degrees);

// The start of a scene's on_enter: the project's "sounds" function runs,
// its "onfoot" gives the player his own walking controller back if he came
// aboard a boat, the floor layer (0) is switched on, the ambient light set and the room's
// caption, the place a game saved in it names (the save screen's name for
// it, and the savegame's own record of where it was made), put. The
// script declares the call sites of SceneEntryCallSites.
std::string SceneEntryStatements(const char* caption, float red, float green, float blue);
std::string SceneEntryCallSites();

// Where the player arrives in a room by one way in: coming from the room
// `from` (empty for a new game and any way not listed), on the band spot
// `spot`, facing `degrees`.
struct Arrival {
    std::string from;
    BandPoint spot;
    float degrees;
};

// The statements of on_enter that place the player by the room he came from,
// with the first arrival from that room, else the one from nowhere (which
// `arrivals` must hold: std::invalid_argument otherwise); the script goes on
// after them. The script declares the call sites `previous`
// (cSystem__GetPreviousRoom) and `place` (cCharacter__Place) and the player
// as `pc`.
std::string ArrivalStatements(const DemoFloorCamera& camera, const std::vector<Arrival>& arrivals);
// The arrival `arrivals` gives for coming from `from`.
const Arrival& ArrivalFrom(const std::vector<Arrival>& arrivals, const std::string& from);

// The head of a dialogue's script: its participants c1 (the player) and c2,
// and the call sites `add`, `bye`, `leave` and `say`.
std::string DialogueScriptHead();

// `source` with a "popreg" after every call of a call site declared with an
// int result: every native pushes its result, and one that nobody takes
// would stay on the script's stack, which its savegame state keeps.
std::string DropIntResults(const std::string& source);

} // namespace vls::tools
