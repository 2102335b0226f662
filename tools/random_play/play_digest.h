#pragma once

// The engine's digest lines (VEILSTRAND_DIGEST): one a step, of what the
// player can see and act on, as tab-separated "key=value" fields after the
// step's number. Two plays are compared by them.

#include <map>
#include <string>

namespace vls::random_play {

struct PlayDigest {
    std::map<std::string, std::string> fields;

    const std::string& Field(const std::string& key) const;
    // The state word's flags (0 when it has none).
    unsigned State() const;
    bool Holds(unsigned bits) const { return (State() & bits) == bits; }
};

constexpr unsigned kItemHeldBit = 0x40;
constexpr unsigned kBarOpenBit = 0x8;

// Whether the player runs (a double click), and whether the play has come
// to rest: nobody walks or runs and no spoken line plays, the states whose
// end the clock decides.
bool Running(const PlayDigest& digest);
bool Settled(const PlayDigest& digest);

// A line as the engine wrote it, with or without its step number.
PlayDigest ParsePlayDigest(const std::string& line);

// What loading a game saved in `saved` must give back. A savegame keeps no
// item in hand and no walk mode, so the hand is empty after a load, the
// inventory bar is closed and a run goes on as a walk: the rest is the saved
// game as it stood.
PlayDigest AfterLoad(PlayDigest saved);

// Whether the play after a round trip in `saved` can be held against the
// same play without it: not when the hand held an item or the bar was out,
// which the load puts away. (A run that goes on as a walk meets the play
// without it again where it ends.)
bool LoadKeepsEverything(const PlayDigest& saved);

// "" when `seen` is `expected`; else each differing field as
// "key: expected | seen". Positions (the player's place and walk target)
// may differ by `tolerance` in each coordinate; everything else is exact.
std::string DigestDifferences(const PlayDigest& expected, const PlayDigest& seen, double tolerance = 0.0);

// "" when the state word agrees with the inventory it describes; else what
// it claims without its object: the held-item bit without an item, or the
// bar's bit without the bar out (or the bar out without its bit).
std::string DigestInconsistency(const PlayDigest& digest);

} // namespace vls::random_play
