/*
 * Adds the sprite system to RenderWorld. The constructor installs a FakeSpriteWorld whose player
 * height, characters, depth sample, speech and clocks come from its fields. StartSprites runs
 * Start, then builds and initialises cKestruneSprites, and the destructor drops the sprites before
 * unsetting the world they use. AddModel puts model files into data, so it must run before
 * StartSprites. The other helpers write savegame blocks and read them back, and pick calls, state
 * changes, vertex positions and matrices out of the device record.
 */
#pragma once

#include "tests/engine/savegame_blocks.h"

// The render world plus the sprite system, with a sprite world whose player,
// scene, speech and clocks are fakes, and helpers for model files and
// savegame blocks.

#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/kestrune_sprites.h"
#include "engine/render/sprite_world.h"
#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"
#include "tests/engine/render/render_fixture.h"
#include "tools/gr2_writer.h"

#include <cmath>
#include <functional>

namespace vls::test {

class FakeSpriteWorld : public cKestruneNullSpriteWorld {
public:
    // Height is reported only when there is a player and reportsHeight is set, so tests can switch
    // off each condition on its own.
    bool PlayerReportsHeight(float, float) override { return hasPlayer && reportsHeight; }
    bool PlayerHeight(float x, float z, float& y) override
    {
        if (!hasPlayer) return false;
        // Records every x, z asked about, then answers floorHeight whatever the position.
        heightAsked.push_back({x, z});
        y = floorHeight;
        return true;
    }
    void SubmitCharacters(DynArray<RenderQueueEntry>& queue) override
    {
        for (cKestruneMeshSprite* sprite : characters) sprite->Submit(queue);
    }
    bool SampleViewDepth(int32_t, int32_t, float& distance) override
    {
        // Without hasDepth the sample fails and distance is left untouched.
        if (!hasDepth) return false;
        distance = depth;
        return true;
    }
    // Only the sprite stored in speaker counts as speaking.
    bool SpeechBelongsTo(const cKestruneMeshSprite* sprite) override { return sprite == speaker; }
    int32_t SpeechTime() override { return speechTime; }
    float FrameSeconds() override { return frameSeconds; }
    float FrameDeltaSeconds() override { return frameDelta; }

    bool hasPlayer = false, reportsHeight = true;
    float floorHeight = 0.0f;
    std::vector<std::pair<float, float>> heightAsked;
    std::vector<cKestruneMeshSprite*> characters;
    bool hasDepth = false;
    float depth = 10.0f;
    const cKestruneMeshSprite* speaker = nullptr;
    int32_t speechTime = -1;
    float frameSeconds = 0.0f, frameDelta = 0.025f;
};

class SpriteWorldTest : public RenderWorld {
protected:
    SpriteWorldTest() { SetSpriteWorld(&world); }
    ~SpriteWorldTest() override
    {
        // The sprites are dropped before the world is unset, since the sprite system reads it.
        sprites.reset();
        SetSpriteWorld(nullptr);
    }

    void StartSprites()
    {
        Start();
        sprites = std::make_unique<cKestruneSprites>();
        // Init must return 0; an ASSERT failure here only ends StartSprites, so later checks in
        // the test still run.
        ASSERT_EQ(sprites->Init(), 0);
    }

    void AddModel(const std::string& name, const tools::Gr2Scene& scene)
    {
        // Goes into the archive, so it must come before Start writes the data folder.
        data.Add(name + ".gr2", tools::WriteGr2(scene));
    }

    std::unique_ptr<cKestruneMeshSprite> LoadSprite(const char* name)
    {
        // Load's result is not checked, so a missing model gives an empty sprite rather than null.
        auto sprite = std::make_unique<cKestruneMeshSprite>();
        sprite->Load(name);
        return sprite;
    }

    // Writes blocks through write, then a closing "END" header, and opens the
    // file for reading with its first header read.
    SavegameReader SaveAndReopen(const std::function<void(int)>& write, SavegameBlockHeader& header)
    {
        // The file is written and closed before it is reopened for reading.
        const std::string path = (work_.path() / "blocks.bin").string();
        const int out = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        write(out);
        WriteSavegameBlockHeader(out, "END", "", 0);
        _close(out);
        const int in = _open(path.c_str(), _O_RDONLY | _O_BINARY);
        SavegameReader reader = ReadRestOfFile(in, header);
        // The descriptor is closed before the reader is returned and used.
        _close(in);
        return reader;
    }

    // The calls since the last ClearRecord with the given name.
    std::vector<vls::d3d8::D3D8Call> Calls(const std::string& name = {})
    {
        std::vector<vls::d3d8::D3D8Call> out;
        for (const auto& call : Device().Calls())
            if (name.empty() || call.name == name) out.push_back(call);
        return out;
    }

    // "SetRenderState state value" lines of the calls since the last clear.
    std::vector<std::string> StateLog()
    {
        std::vector<std::string> out;
        for (const auto& call : Device().Calls()) {
            // Render states become "RS state value", texture stage states "TSS stage type value",
            // and any other call just its name, in recorded order.
            if (call.name == "SetRenderState")
                out.push_back("RS " + std::to_string(call.args[0]) + " " + std::to_string(call.args[1]));
            else if (call.name == "SetTextureStageState")
                out.push_back("TSS " + std::to_string(call.args[0]) + " " + std::to_string(call.args[1]) + " " +
                              std::to_string(call.args[2]));
            else
                out.push_back(call.name);
        }
        return out;
    }

    FakeSpriteWorld world;
    std::unique_ptr<cKestruneSprites> sprites;
};

inline D3DXVECTOR3 VertexPosition(const std::vector<BYTE>& bytes, size_t index, size_t stride = 32)
{
    float p[3];
    // Reads three floats at index * stride bytes; the default stride is 32 bytes.
    std::memcpy(p, bytes.data() + index * stride, sizeof p);
    return D3DXVECTOR3(p[0], p[1], p[2]);
}

inline D3DXMATRIX MatrixOf(const vls::d3d8::D3D8Call& setTransform)
{
    D3DXMATRIX m;
    // args[0] is skipped; args[1..16] are taken bit for bit as the row-major floats of the matrix.
    for (int i = 0; i < 16; ++i) std::memcpy(&m.m[i / 4][i % 4], &setTransform.args[1 + i], 4);
    return m;
}

} // namespace vls::test
