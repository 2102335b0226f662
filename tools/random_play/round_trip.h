#pragma once

// The save-and-load round trip of the engine: a seeded play of the demo
// that now and then saves through the menu and at once loads that save
// through the menu, and a second play of the same actions without the round
// trips. The engine's digest (play_digest.h) after each load must be the
// digest just before its save, less what a savegame does not keep (the item
// in hand, the open bar, whether a walk was a run), and the play after it
// must go on as the play without it does. Each play's digests are kept
// beside the script (SCRIPT.with, SCRIPT.without).
//
// Besides the random ones, a round trip is always made at the first step
// that ends with the player a step into a walk (not a run, which a load
// turns into a walk), followed by a wait without input, so the loaded walk
// goes on and not a new one; and at the first step in the second half of
// the play that ends with an item in hand. That one loads at a start of the
// program instead: a load into the running game found the item still in
// hand, and a load at the start finds none. After a round trip with
// an item in hand or the bar out, the two plays differ by design, so the
// plays after it are no longer held against each other. Each round trip's
// slot is removed again and "lastgame" put back as it was, so the actions
// that read savegames (the load screen, a restart) read in both plays what
// the play without round trips wrote.

#include "tools/random_play/random_player.h"

#include <filesystem>
#include <ostream>

namespace vls::random_play {

struct RoundTripOptions {
    // Round trips at random steps, besides the two above.
    int randomRoundTrips = 3;
    // How far the player's place may be from the play without round trips,
    // in world units on each axis, while he walks or runs. A load is served
    // by the main loop at the top of the frame after the one that took the
    // click, and a walk's time since its last step is kept against the frame
    // clock, which moves once a frame: the loaded walk goes on up to two
    // frames (50 ms) off the saved one, and a runner (2.4 units a second)
    // covers 0.12 units in them. Once the walk has ended, the places are
    // equal.
    double tolerance = 0.15;
};

PlayOutcome PlayRoundTrips(PlayProfile& profile, SeededRandom& random, const PlayOptions& options,
    const RoundTripOptions& roundTrips, std::ostream& progress);

// The round trips of a script written by PlayRoundTrips, played and checked
// again (no new choices are made).
PlayOutcome ReplayRoundTrips(PlayProfile& profile, const std::filesystem::path& script, const PlayOptions& options,
    const RoundTripOptions& roundTrips, std::ostream& progress);

} // namespace vls::random_play
