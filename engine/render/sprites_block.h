#pragma once

#include "engine/render/kestrune_sprites.h"

#include <cstdint>
#include <string>
#include <vector>

struct SavegameBlockHeader;

// The payload of the sprite system's "SPR" savegame block as plain data.
struct SpritesBlock {
    granny_camera camera = {};
    float ambient[3] = {};
    float shadowLightPosition[3] = {};
    float shadowVector[3] = {};
    uint8_t lunarBehaviour = 0;
    std::vector<LightRecord> lights;
};

// False when the payload is not its fixed part and exactly as many lights
// as it counts.
bool DecodeSpritesBlock(const SavegameBlockHeader& header, const uint8_t* payload, SpritesBlock& block, std::string& why);
