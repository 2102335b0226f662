#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SavegameBlockHeader;

// The payloads of a scene's "SCN", "VIE" and "OBJ" savegame blocks as plain
// data.

// One environment layer's state record of the scene block.
struct LayerStateBlock {
    std::uint8_t enabled = 0;
    std::uint32_t viewToken = 0;
    std::uint8_t stairActive = 0;
    std::uint8_t triggerActive = 0;
    std::string enterCallback;
    std::string leaveCallback;
    std::uint8_t playerInside = 0;
    std::int32_t stairCount = 0;
    float stairTop = 0.0f;
    float stairBottom = 0.0f;
    float stairStepHeight = 0.0f;
    float stairStepLength = 0.0f;
};

struct SceneBlock {
    std::uint32_t viewCount = 0;  // that many "VIE" blocks follow
    std::uint32_t currentViewToken = 0;
    std::uint32_t previousViewToken = 0;
    std::uint8_t inDetailView = 0;
    std::vector<std::uint32_t> detailStack;
    std::vector<LayerStateBlock> layers;
};

// One overlay animation of a view as it was saved.
struct ViewOverlayBlock {
    std::string name;
    std::int32_t frame = 0;
    std::int32_t playedFrame = 0;
    std::int32_t ended = 0;
    std::int32_t direction = 0;
    std::uint32_t sinceStep = 0;
    std::string endCallbackName;
    std::uint32_t endCallbackScriptId = 0;
    std::string frameCallbackName;
    std::uint32_t frameCallbackScriptId = 0;
    std::int32_t frameCallbackFrame = 0;
    std::int32_t playMode = 0;
    std::uint8_t vertexAlpha = 0;
    std::uint8_t sharedCallbacks = 0;
    std::uint8_t carryOver = 0;
    std::uint8_t twoTextureSets = 0;
};

struct ViewBlock {
    std::string name;
    std::uint32_t token = 0;
    std::int32_t mirrorIndex = -1;
    std::uint8_t floorMirror = 0;
    std::vector<ViewOverlayBlock> overlays;
    std::vector<std::vector<float>> mirrorPlanes;  // four floats each
};

struct ObjectBlock {
    std::string variableName;  // the block's name
    std::int32_t objectIndex = 0;
    std::string name;
    std::int32_t kind = 0;
    std::int32_t enabled = 0;
    float destX = 0.0f;
    float destY = 0.0f;
    float dirX = 0.0f;
    float dirZ = 0.0f;
};

// Each false when the payload is not exactly what its counts describe (an
// object's payload may be longer: a later writer's record).
bool DecodeSceneBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, SceneBlock& block,
                      std::string& why);
bool DecodeViewBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, ViewBlock& block, std::string& why);
bool DecodeObjectBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, ObjectBlock& block,
                       std::string& why);
// One layer's state record of the scene block (environment layer's own
// layout, kStateRecordSize bytes).
LayerStateBlock DecodeLayerState(const std::uint8_t* record);
