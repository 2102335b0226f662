#pragma once

#include "engine/render/kestrune_particles.h"

#include <cstdint>
#include <string>

struct SavegameBlockHeader;

// The payload of one "PAR" savegame block as plain data. An effect of a kind
// this engine does not know is kept by nothing but its kind.
struct EffectBlock {
    enum Kind { kOther, kSnow, kRain, kFountain };
    Kind kind = kOther;
    WeatherParams weather;
    FountainParams fountain;
};

// False when a known effect's payload is not its layout or counts fewer
// particles than none or more than one effect holds.
bool DecodeEffectBlock(const SavegameBlockHeader& header, const uint8_t* payload, EffectBlock& block, std::string& why);
// The effect a decoded block describes; null for one of another kind.
cKestruneParticleSystem* MakeEffect(const EffectBlock& block);
