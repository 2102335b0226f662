// The "PAR" savegame blocks of weather and fountains.

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/render/effect_block.h"
#include "engine/render/kestrune_particles.h"
#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// These names go into each block header and are compared against it on load. Snow and rain share
// the weather payload layout.
constexpr const char* kSnowName = "WeatherSnow";
constexpr const char* kRainName = "WeatherRain";
constexpr const char* kFountainName = "Fountain";

// Weather payload order: six floats, the count as an int32, then extra1 and extra2.
// ReadWeatherBlock reads back in exactly this order and expects exactly kWeatherBlockSize bytes.
std::vector<uint8_t> WeatherBytes(const WeatherParams& p)
{
    std::vector<uint8_t> bytes;
    DatafileByteWriter writer(bytes);
    for (float value : {p.centreX, p.centreZ, p.halfWidth, p.top, p.bottom, p.speed})
        writer.F32(value);
    writer.I32(p.count);
    writer.F32(p.extra1);
    writer.F32(p.extra2);
    return bytes;
}

// Writes the "PAR" header with the payload size, then the payload. Returns -1 when the header
// write fails or _write writes fewer bytes than the payload holds, and 0 otherwise.
int32_t WriteBlock(int32_t file, const char* name, const std::vector<uint8_t>& payload)
{
    if (!WriteSavegameBlockHeader(file, "PAR", name, static_cast<uint32_t>(payload.size())))
        return -1;
    return _write(file, payload.data(), static_cast<unsigned>(payload.size())) == static_cast<int>(payload.size())
               ? 0
               : -1;
}

void ReportDamaged(const std::string& name)
{
    ReportError("PAR", name.c_str(), 1, "Savegame block type or version mismatch.");
}

} // namespace

int32_t cKestruneWeatherSnow::WriteBlock(int32_t file) { return ::WriteBlock(file, kSnowName, WeatherBytes(params)); }

int32_t cKestruneWeatherRain::WriteBlock(int32_t file) { return ::WriteBlock(file, kRainName, WeatherBytes(params)); }

// Fountain payload: six floats and the count, with no extras. It must stay in step with
// ReadFountainBlock and kFountainBlockSize.
int32_t cKestruneFountain::WriteBlock(int32_t file)
{
    std::vector<uint8_t> bytes;
    DatafileByteWriter writer(bytes);
    for (float value : {params.x, params.y, params.z, params.spread, params.ground, params.speed})
        writer.F32(value);
    writer.I32(params.count);
    return ::WriteBlock(file, kFountainName, bytes);
}

// Any size other than the exact one is refused before anything is read. After that, a reader
// failure is the only thing that makes the result false.
bool ReadWeatherBlock(const uint8_t* data, size_t size, WeatherParams& p)
{
    if (size != kWeatherBlockSize)
        return false;
    DatafileByteReader reader(data, size);
    for (float* value : {&p.centreX, &p.centreZ, &p.halfWidth, &p.top, &p.bottom, &p.speed})
        *value = reader.F32();
    p.count = reader.I32();
    p.extra1 = reader.F32();
    p.extra2 = reader.F32();
    return !reader.Failed();
}

bool ReadFountainBlock(const uint8_t* data, size_t size, FountainParams& p)
{
    if (size != kFountainBlockSize)
        return false;
    DatafileByteReader reader(data, size);
    for (float* value : {&p.x, &p.y, &p.z, &p.spread, &p.ground, &p.speed})
        *value = reader.F32();
    p.count = reader.I32();
    return !reader.Failed();
}

// The header name need not be NUL-terminated, so strnlen bounds it by the field's size. Known
// kinds are read and then have their count checked. A name not known here returns true with the
// block at its reset value, so it is passed over without a damage report.
bool DecodeEffectBlock(const SavegameBlockHeader& header, const uint8_t* payload, EffectBlock& block, std::string& why)
{
    const std::string name(header.name, strnlen(header.name, sizeof header.name));
    block = EffectBlock{};
    int32_t count = 0;
    if (name == kFountainName) {
        block.kind = EffectBlock::kFountain;
        if (!ReadFountainBlock(payload, header.length, block.fountain))
            return false;
        count = block.fountain.count;
    } else if (name == kSnowName || name == kRainName) {
        block.kind = name == kSnowName ? EffectBlock::kSnow : EffectBlock::kRain;
        if (!ReadWeatherBlock(payload, header.length, block.weather))
            return false;
        count = block.weather.count;
    } else {
        // An effect this program does not know is passed over whole.
        return true;
    }
    // The accepted range is 0 through kMostParticles. For example, a count of -1 fails and sets
    // why to the number.
    if (count < 0 || count > kMostParticles) {
        why = "counts " + std::to_string(count) + " particles, a number no effect is made with";
        return false;
    }
    return true;
}

// The caller owns the new object. kOther yields null.
cKestruneParticleSystem* MakeEffect(const EffectBlock& block)
{
    switch (block.kind) {
    case EffectBlock::kFountain: return new cKestruneFountain(block.fountain);
    case EffectBlock::kSnow: return new cKestruneWeatherSnow(block.weather);
    case EffectBlock::kRain: return new cKestruneWeatherRain(block.weather);
    case EffectBlock::kOther: break;
    }
    return nullptr;
}

// A block whose tag is not "PAR" returns null without reading, and the header is left as it was.
// For a "PAR" block, NextHeader runs whether decoding succeeded or not, so a damaged block is
// reported and stepped over.
cKestruneParticleSystem* LoadParticleBlock(SavegameReader& file, SavegameBlockHeader& header)
{
    if (!CheckSavegameBlockTag(header, "PAR"))
        return nullptr;
    const std::vector<uint8_t> payload = file.Rest();
    EffectBlock block;
    std::string why;
    cKestruneParticleSystem* effect = nullptr;
    if (DecodeEffectBlock(header, payload.data(), block, why))
        effect = MakeEffect(block);
    else
        ReportDamaged(std::string(header.name, strnlen(header.name, sizeof header.name)));
    file.NextHeader(header);
    return effect;
}

// Every non-null object is written, even after a failure. The result is -1 if any write failed.
int32_t SaveParticleBlocks(int file, const DynArray<cKestruneParticleSystem*>& objects)
{
    int32_t result = 0;
    for (int32_t i = 0; i < objects.count; ++i) {
        if (objects.data[i] && objects.data[i]->WriteBlock(file) != 0)
            result = -1;
    }
    return result;
}

void LoadParticleBlocks(SavegameReader& file, SavegameBlockHeader& header, DynArray<cKestruneParticleSystem*>& objects)
{
    // Each block leaves the next header behind, so a file cut short ends the
    // walk with an empty header.
    while (std::memcmp(header.tag, "PAR", 4) == 0) {
        // Only an effect that was made is added. The array then holds the pointer.
        if (cKestruneParticleSystem* const effect = LoadParticleBlock(file, header))
            objects.Add(effect);
    }
}
