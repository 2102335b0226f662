#pragma once

#include "platform/d3dx/d3dx8math.h"

#include <cstdint>
#include <optional>
#include <string>

struct SavegameBlockHeader;

// The payloads of the "MAN" and "MSP" savegame blocks as plain data.
struct MeshAnimationBlock {
    std::string name;
    int32_t playing = 0;
    int32_t loop = 0;
    uint32_t flags = 0;
    float secondsLeft = 0.0f;
};

// One of a mesh sprite's controls as it was saved.
struct MeshControlState {
    bool present = false;
    uint8_t active = 0;
    float clock = 0.0f;
    float weight = 0.0f;
    int32_t loops = 0;
};

struct MeshSpriteBlock {
    static constexpr int kControlCount = 3;  // main, second and base, in that order

    std::string name;
    MeshControlState controls[kControlCount];
    // The block says it was saved with an animation of its own; that
    // animation's "MAN" block follows it when there is one.
    bool animationSaved = false;
    std::optional<MeshAnimationBlock> animation;
    D3DXMATRIX world;
    D3DXMATRIX linkLocal;
    int32_t parentBone = -1;
    float position[3] = {};
    uint8_t noShadow = 0;
    int32_t shadowMode = 0;
};

// False when the payload is not of the kind's one length.
bool DecodeMeshAnimationBlock(const SavegameBlockHeader& header, const uint8_t* payload, MeshAnimationBlock& block,
                              std::string& why);
bool DecodeMeshSpriteBlock(const SavegameBlockHeader& header, const uint8_t* payload, MeshSpriteBlock& block,
                           std::string& why);
