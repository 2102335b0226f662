// Weather, fountain, wake and bubbles: simulation with the seeded generator,
// the batched point drawing and the "PAR" blocks.

#include "render_fixture.h"
#include "tests/engine/savegame_blocks.h"

#include "engine/render/kestrune_particles.h"
#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"
#include "platform/crt/rand.h"

#include <fcntl.h>

namespace vls::test {
namespace {

// Gives the particle effects their clock: seconds is the absolute frame time and delta the step
// each Render or Emit advances by. Tests set both fields between calls.
class ParticleHost : public FakeHost {
public:
    float FrameSeconds() override { return seconds; }
    float FrameDeltaSeconds() override { return delta; }
    float seconds = 0.0f;
    float delta = 0.05f;
};

class Particles : public RenderWorld {
protected:
    // Replaces the plain host that the base constructor installed with particleHost, so the
    // effects read the clock fields above. srand(1) seeds the generator, so spawn positions and
    // speeds come out the same on every run.
    Particles()
    {
        SetGraphicsHost(&particleHost);
        srand(1);
    }

    void StartWithImages()
    {
        // Each effect here looks up its image by one of these names. Every one is an opaque white
        // 8 x 8 picture, and all are added before Start writes the data folder.
        for (const char* name : {"particle_snowflake", "particle_snowflake2", "particle_raindrop", "particle_zodiac",
                                 "particle_diver"})
            data.Add(std::string(name) + ".image", ImageBytes(Solid(8, 8, 0xFFFFFFFF)));
        Start();
    }

    // The point draws of the calls recorded so far: {start, count}.
    std::vector<std::pair<DWORD, DWORD>> PointDraws()
    {
        std::vector<std::pair<DWORD, DWORD>> out;
        // Only point-list DrawPrimitive calls are kept; state changes and other primitives are
        // ignored. args[1] is the first vertex and args[2] the number of points.
        for (const auto& call : Device().Calls())
            if (call.name == "DrawPrimitive" && call.args.size() >= 3 && call.args[0] == D3DPT_POINTLIST)
                out.push_back({call.args[1], call.args[2]});
        return out;
    }

    static int Count(const ParticleNode* list)
    {
        int n = 0;
        // Follows the next links; a null list gives 0.
        for (; list; list = list->next) ++n;
        return n;
    }

    ParticleHost particleHost;
};

TEST_F(Particles, BatchesCoverTheBufferInTenthsAndWrapAtItsEnd)
{
    StartWithImages();
    // The seventh field is the count: 25 drops fill a 25-vertex buffer, and the batch size is 25 /
    // 10 = 2 in integer division.
    WeatherParams rain{0, 0, 5, 10, 0, 4, 25, 0, 0};
    cKestruneWeatherRain effect(rain);
    ASSERT_NE(effect.vertexBuffer, nullptr);
    EXPECT_EQ(effect.bufferLength, 25);
    EXPECT_EQ(effect.batchSize, 2u);
    // 25 drops in batches of 2 never reach past vertex 25, whatever the start.
    for (int frame = 0; frame < 7; ++frame) {
        Device().ClearRecord();
        // batchStart carries over from one frame to the next, so each frame starts its draws at a
        // different place in the buffer.
        const uint32_t before = effect.batchStart;
        ASSERT_EQ(effect.DrawList(effect.image, effect.drops), 0);
        const auto draws = PointDraws();
        int total = 0;
        for (const auto& [start, count] : draws) {
            EXPECT_LE(start + count, 25u) << "frame " << frame << " from " << before;
            total += int(count);
        }
        // Each frame draws every drop exactly once, however the batches are split where they meet
        // the end of the buffer.
        EXPECT_EQ(total, 25);
    }
    // Below ten points the batch size is 0: one draw after the list.
    WeatherParams few = rain;
    few.count = 7;
    cKestruneWeatherRain small(few);
    // 7 / 10 rounds down to 0, so the list is drawn in a single call once it has been filled.
    EXPECT_EQ(small.batchSize, 0u);
    Device().ClearRecord();
    ASSERT_EQ(small.DrawList(small.image, small.drops), 0);
    EXPECT_EQ(PointDraws(), (std::vector<std::pair<DWORD, DWORD>>{{0, 7}}));
    // More points than the buffer holds (splashes) are drawn in full buffers.
    ParticleNode* many = NewParticles(16);
    Device().ClearRecord();
    // Sixteen splash points go through the 7-vertex buffer: two full draws of 7, then 16 - 14 = 2,
    // each starting at vertex 0.
    ASSERT_EQ(small.DrawList(small.image, many), 0);
    EXPECT_EQ(PointDraws(), (std::vector<std::pair<DWORD, DWORD>>{{0, 7}, {0, 7}, {0, 2}}));
    // The list made by NewParticles belongs to the test, so the test frees it.
    FreeParticles(many);
}

TEST_F(Particles, SnowKeepsItsFlakesInsideTheBoxAndLongFramesStepATenth)
{
    StartWithImages();
    // A count of 42 split over four lists gives 10 flakes each, 40 in all, while the buffer length
    // stays at 42.
    WeatherParams snow{10, -5, 4, 20, 0, 2, 42, 7, 8};
    cKestruneWeatherSnow effect(snow);
    EXPECT_EQ(effect.imageCount, 2);
    EXPECT_EQ(effect.bufferLength, 42);
    int flakes = 0;
    for (ParticleNode* list : effect.lists) {
        EXPECT_EQ(Count(list), 10);
        flakes += Count(list);
    }
    EXPECT_EQ(flakes, 40);
    // Every spawned flake lies inside the checked box (6..14 in x, 0..20 in y) and has a positive
    // vy.
    for (const ParticleNode* p = effect.lists[0]; p; p = p->next) {
        EXPECT_GE(p->x, 6.0f);
        EXPECT_LE(p->x, 14.0f);
        EXPECT_GE(p->y, 0.0f);
        EXPECT_LE(p->y, 20.0f);
        EXPECT_GT(p->vy, 0.0f);
    }
    // A 2 s frame moves a flake as 0.1 s would.
    ParticleNode probe = *effect.lists[1];
    // The 2 s step is clamped to 0.1 s, so y falls by 0.1 vy and x moves by 0.1 vx, with nothing
    // more for the longer frame.
    particleHost.delta = 2.0f;
    effect.Render();
    const ParticleNode* moved = effect.lists[1];
    EXPECT_NEAR(moved->y, probe.y - 0.1f * probe.vy, 1e-4);
    EXPECT_NEAR(moved->x, probe.x + 0.1f * probe.vx, 1e-4);
    // Four lists drawn, the last two with the last image loaded.
    int drawn = 0;
    for (const auto& draw : PointDraws())
        drawn += int(draw.second);
    EXPECT_EQ(drawn, 40);
}

TEST_F(Particles, RainSplashesWhereDropsLandAndTheSplashesDie)
{
    StartWithImages();
    WeatherParams rain{0, 0, 2, 1, 0, 10, 20, 1, 0};
    cKestruneWeatherRain effect(rain);
    particleHost.delta = 0.1f;
    int most = 0;
    // Forty frames of 0.1 s give the drops time to land, splash and respawn; most records the
    // largest splash count seen in any one frame.
    for (int frame = 0; frame < 40; ++frame) {
        effect.Render();
        most = std::max(most, Count(effect.splashes));
        // Every live splash has the same fixed colour, whichever drop made it.
        for (const ParticleNode* s = effect.splashes; s; s = s->next)
            EXPECT_EQ(s->colour, 0x20202020u);
    }
    EXPECT_GT(most, 0);
    // A drop that lands respawns instead of leaving the list, so the list keeps all 20 drops.
    EXPECT_EQ(Count(effect.drops), 20);
    // The fall speed comes back for every respawned drop.
    for (const ParticleNode* d = effect.drops; d; d = d->next) {
        EXPECT_GE(d->vy, 9.0f);
        EXPECT_LE(d->vy, 11.0f);
    }
}

TEST_F(Particles, FountainRestoresTheBlendStatesItChanges)
{
    StartWithImages();
    FountainParams fountain{0, 1, 0, 0.4f, 0, 3, 30};
    cKestruneFountain effect(fountain);
    particleHost.delta = 0.05f;
    // Thirty frames of 0.05 s are enough for jets to land and leave splashes, so both drawing
    // paths have run before the states are read back.
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_EQ(effect.Render(), 0);
    EXPECT_GT(Count(effect.splashes), 0);
    // The device must end up in the states the fountain puts back: alpha blending, colour from the
    // first argument, and point sprites off.
    DWORD src = 0, dest = 0, colourOp = 0;
    graphics->device->GetRenderState(D3DRS_SRCBLEND, &src);
    graphics->device->GetRenderState(D3DRS_DESTBLEND, &dest);
    graphics->device->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
    EXPECT_EQ(src, DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(dest, DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(colourOp, DWORD(D3DTOP_SELECTARG1));
    // Starts at 1, so the check fails unless the device reports point sprites as off.
    DWORD sprites = 1;
    graphics->device->GetRenderState(D3DRS_POINTSPRITEENABLE, &sprites);
    EXPECT_EQ(sprites, 0u);
}

TEST_F(Particles, DiverBurstsEveryThreeSecondsAndFadedBubblesWait)
{
    StartWithImages();
    // The clock starts at 10 s; bursts are timed against this absolute time.
    particleHost.seconds = 10.0f;
    cKestruneParticlesDiver diver(100);
    auto visible = [&] {
        int n = 0;
        // A bubble counts as visible when its alpha byte, the top 8 bits of colour, is nonzero;
        // faded bubbles stay in the list, waiting to be reused.
        for (const ParticleNode* p = diver.particles; p; p = p->next) n += (p->colour >> 24) != 0;
        return n;
    };
    particleHost.delta = 0.1f;
    // At 10 s no burst has started, so no bubble shows.
    diver.Emit();
    EXPECT_EQ(visible(), 0);
    // At 13.5 s, more than three seconds have passed, so a burst starts and lastBurst moves to
    // 13.5.
    particleHost.seconds = 13.5f;
    diver.Emit(); // a burst: ten bubbles this frame (budget x dt)
    EXPECT_EQ(visible(), 10);
    // 100 - 10 = 90 bubbles remain for later frames.
    EXPECT_EQ(diver.pending, 90);
    EXPECT_FLOAT_EQ(diver.lastBurst, 13.5f);
    // Keeps the y of the last visible bubble in list order, to check the rise after the next step.
    float y = 0;
    for (const ParticleNode* p = diver.particles; p; p = p->next)
        if (p->colour >> 24) y = p->y;
    // Same time, so no new burst: ten more bubbles come from pending, and the earlier ones move on
    // by one 0.1 s step.
    diver.Emit();
    EXPECT_EQ(visible(), 20);
    // At least one visible bubble must now sit exactly 0.1 above the y recorded before the step.
    bool rose = false;
    for (const ParticleNode* p = diver.particles; p; p = p->next)
        rose |= (p->colour >> 24) != 0 && std::abs(p->y - (y + 0.1f)) < 1e-4;
    EXPECT_TRUE(rose);
    DynArray<RenderQueueEntry> list;
    // The whole diver goes into the queue as one object entry, not one entry per bubble.
    diver.Submit(list);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.data[0].kind, kRenderKindObject);
}

TEST_F(Particles, ParBlocksRoundTripAndUnknownOrDamagedBlocksAreSkipped)
{
    StartWithImages();
    const std::string path = (work_.path() / "save").string();
    {
        // The file holds, in order: snow, an unknown "PAR" effect named Volcano with 5 bytes,
        // rain, a "Fountain" block whose 12-byte length does not fit a fountain payload, the
        // fountain, then END.
        const int out = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        cKestruneWeatherSnow snow(WeatherParams{1, 2, 3, 4, 0, 6, 8, 9, 10});
        cKestruneWeatherRain rain(WeatherParams{1, 2, 3, 4, 0, 6, 12, -1, 0.5f});
        cKestruneFountain fountain(FountainParams{1, 2, 3, 0.8f, 0, 5, 20});
        ASSERT_EQ(snow.WriteBlock(out), 0);
        WriteSavegameBlockHeader(out, "PAR", "Volcano", 5);
        _write(out, "xxxxx", 5);
        ASSERT_EQ(rain.WriteBlock(out), 0);
        WriteSavegameBlockHeader(out, "PAR", "Fountain", 12);
        _write(out, "yyyyyyyyyyyy", 12);
        ASSERT_EQ(fountain.WriteBlock(out), 0);
        WriteSavegameBlockHeader(out, "END", "", 0);
        _close(out);
    }
    const int in = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    SavegameBlockHeader header;
    // ReadRestOfFile leaves the first header in header; a zero first tag byte would mean no block
    // was read.
    SavegameReader inBlocks = ReadRestOfFile(in, header);
    ASSERT_NE(header.tag[0], 0);
    std::vector<cKestruneParticleSystem*> loaded;
    // Each LoadParticleBlock call uses up one block and reads the next header, so the loop stops
    // at END. It returns null for a block it does not build.
    while (std::strcmp(header.tag, "PAR") == 0)
        loaded.push_back(LoadParticleBlock(inBlocks, header));
    _close(in);
    EXPECT_STREQ(header.tag, "END");
    ASSERT_EQ(loaded.size(), 5u);
    EXPECT_EQ(loaded[1], nullptr); // unknown effect, skipped
    EXPECT_EQ(loaded[3], nullptr); // damaged length, reported
    // Only the damaged Fountain block is reported; the unknown name is skipped without a report.
    EXPECT_EQ(reports.reports.size(), 1u);
    auto* snow = dynamic_cast<cKestruneWeatherSnow*>(loaded[0]);
    auto* rain = dynamic_cast<cKestruneWeatherRain*>(loaded[2]);
    auto* fountain = dynamic_cast<cKestruneFountain*>(loaded[4]);
    ASSERT_TRUE(snow && rain && fountain);
    EXPECT_FLOAT_EQ(snow->params.extra2, 10.0f);
    EXPECT_EQ(snow->params.count, 8);
    EXPECT_FLOAT_EQ(rain->params.extra1, -1.0f);
    EXPECT_EQ(Count(rain->drops), 12);
    EXPECT_FLOAT_EQ(fountain->params.spread, 0.8f); // as held, not doubled again
    // The loaded effects belong to the test and are released through Destroy; the null entries are
    // passed over.
    for (auto* effect : loaded)
        if (effect) effect->Destroy();

    // Payload readers: exact sizes only; counts are clamped when built.
    uint8_t bytes[kWeatherBlockSize] = {};
    WeatherParams weather;
    // One byte short of kWeatherBlockSize is refused.
    EXPECT_FALSE(ReadWeatherBlock(bytes, kWeatherBlockSize - 1, weather));
    FountainParams jets;
    // The fountain reader refuses a payload of weather size.
    EXPECT_FALSE(ReadFountainBlock(bytes, kWeatherBlockSize, jets));
    const int32_t huge = -5;
    // -5 written into the word at offset 24 is accepted by the reader; the constructor then clamps
    // it to an empty buffer with no drops.
    std::memcpy(bytes + 24, &huge, 4);
    ASSERT_TRUE(ReadWeatherBlock(bytes, kWeatherBlockSize, weather));
    cKestruneWeatherRain none(weather);
    EXPECT_EQ(none.bufferLength, 0);
    EXPECT_EQ(none.drops, nullptr);
}

TEST_F(Particles, TheObjectListSavesEachEffectAndLoadsEveryParBlockBack)
{
    StartWithImages();
    const std::string path = (work_.path() / "list").string();
    const std::string cut = (work_.path() / "cut").string();
    {
        DynArray<cKestruneParticleSystem*> objects;
        cKestruneWeatherRain rain(WeatherParams{1, 2, 3, 4, 0, 6, 12, -1, 0.5f});
        cKestruneParticlesZodiac wake(10); // keeps nothing in a savegame
        cKestruneFountain fountain(FountainParams{1, 2, 3, 0.8f, 0, 5, 20});
        objects.Add(&rain);
        objects.Add(&wake);
        objects.Add(&fountain);
        int out = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        // SaveParticleBlocks writes one block for each effect that has one; the wake writes none,
        // so the file gets two blocks.
        ASSERT_EQ(SaveParticleBlocks(out, objects), 0);
        WriteSavegameBlockHeader(out, "END", "", 0);
        _close(out);
        // A file that ends after its last effect, with no END block.
        out = _open(cut.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        // Only rain's block is written, so reading runs off the end of the file instead of finding
        // a tag.
        ASSERT_EQ(rain.WriteBlock(out), 0);
        _close(out);
    }
    DynArray<cKestruneParticleSystem*> loaded;
    SavegameBlockHeader header;
    int in = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    SavegameReader inBlocks = ReadRestOfFile(in, header);
    ASSERT_NE(header.tag[0], 0);
    // Reads the PAR blocks in a row, adds each effect it builds to loaded, and leaves header at
    // the first tag of another kind.
    LoadParticleBlocks(inBlocks, header, loaded);
    _close(in);
    EXPECT_STREQ(header.tag, "END");
    ASSERT_EQ(loaded.count, 2);
    auto* rain = dynamic_cast<cKestruneWeatherRain*>(loaded.data[0]);
    auto* fountain = dynamic_cast<cKestruneFountain*>(loaded.data[1]);
    ASSERT_TRUE(rain && fountain);
    EXPECT_EQ(rain->params.count, 12);
    EXPECT_FLOAT_EQ(fountain->params.spread, 0.8f);

    in = _open(cut.c_str(), _O_RDONLY | _O_BINARY);
    inBlocks = ReadRestOfFile(in, header);
    ASSERT_NE(header.tag[0], 0);
    // loaded still holds the two effects from the first file, so the rain from the cut file is
    // appended as a third.
    LoadParticleBlocks(inBlocks, header, loaded);
    _close(in);
    EXPECT_EQ(loaded.count, 3);
    // With no END block, the header after the last block is left with an empty tag.
    EXPECT_EQ(header.tag[0], '\0');
    for (int32_t i = 0; i < loaded.count; ++i)
        loaded.data[i]->Destroy();
}

} // namespace
} // namespace vls::test
