#pragma once

#include "engine/render/mesh_blocks.h"
#include "engine/world/kestrune_walk_map.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SavegameReader;
struct SavegameBlockHeader;

// The payloads of the controllers' "PCR" savegame blocks as plain data.

// A walk under way as a walking controller saves it.
struct WalkBlock {
    std::string eventName;
    std::uint32_t scriptId = 0;
    std::int32_t hotspotIndex = -1;
    float dirX = 0.0f;
    float dirZ = 0.0f;
    std::uint32_t sinceStep = 0;
    std::vector<PathRecord> path;
};

// One block of any controller kind; the fields of the kind the block names
// are set, the others keep their defaults.
struct ControllerBlock {
    static constexpr int kStairCycleCount = 6;

    std::int32_t kind = 0;
    // The walker's.
    float walkSpeedFactor = 1.0f;
    std::string walkCycle;
    std::string runCycle;
    std::string stairCycles[kStairCycleCount];
    // The walker's and the diver's.
    WalkBlock walk;
    // The diver's, with its swim cycle's block when one follows it.
    std::string swimCycleName;
    std::optional<MeshAnimationBlock> swimCycle;
    // The boat's.
    float target[3] = {};
    float speed = 0.0f;
    std::uint8_t turnSide = 0;
    std::uint8_t boatEvent = 0;
    std::string turnA;
    std::string turnB;
    std::string eventName;
    std::uint32_t eventScriptId = 0;
    std::int32_t eventHotspot = -1;
};

// No walk plans more path records: a walk stating more was not saved by
// this game.
constexpr std::uint32_t kMaxSavedPathRecords = cKestruneWalkMap::kMostPathRecords;

// A walk record and exactly the path records it counts, up to the reader's
// end. False otherwise.
bool DecodeWalkBlock(DatafileByteReader& reader, WalkBlock& walk);
// The kind comes from the block's name; false for a name no controller
// writes or a payload that is not that kind's layout.
bool DecodeControllerBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, ControllerBlock& block,
                           std::string& why);
// For a caller that hands a reader whose header holds a "PCR" block: the
// block decoded, with a diver's swim cycle block after it, and the next
// header left in header. A block that does not decode is reported as a
// block mismatch and leaves an empty header, so the caller reads no
// further.
bool ReadControllerBlock(SavegameReader& file, SavegameBlockHeader& header, ControllerBlock& block);
