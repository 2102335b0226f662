// The shared point-sprite drawing of every particle effect, and the weather
// and fountain effects that scripts create and savegames keep.

#include "engine/render/kestrune_particles.h"

#include "engine/base/engine_link.h"
#include "engine/render/graphics_host.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/image_resource.h"
#include "engine/render/kestrune_image.h"
#include "platform/crt/rand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kPointFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr UINT kPointStride = 16;
constexpr float kLongFrame = 0.15f;
constexpr float kLongFrameStep = 0.1f;
constexpr uint32_t kSplashColour = 0x20202020;
constexpr uint32_t kDropColour = 0x40404040;

IDirect3DDevice8* Device()
{
    // Null when no graphics object is current; every caller then skips drawing but still moves its
    // particles.
    cKestruneGraphics* const graphics = cKestruneGraphics::Current();
    return graphics ? graphics->device : nullptr;
}

// D3D8 takes float render states such as point sizes as DWORD bit patterns; memcpy copies the bits
// with no numeric conversion.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Reports the stage letter passed by DrawList and returns the -1 that DrawList hands back to
// Render.
int32_t DrawFailed(const char* where, HRESULT result)
{
    ReportError("particle", where, 1, "Particle rendering failed. Code: (%08x)", static_cast<unsigned>(result));
    return -1;
}

// Weather moves by at most a tenth of a second in a long frame.
float WeatherStep()
{
    const float dt = GraphicsHost().FrameDeltaSeconds();
    // Example: a 0.3 s frame moves weather by 0.1 s, while a 0.12 s frame moves it by the full
    // 0.12 s.
    return dt > kLongFrame ? kLongFrameStep : dt;
}

void AdditiveStates(IDirect3DDevice8* device)
{
    // Additive blending (ONE, ONE): each point's texture times its vertex colour is added to the
    // frame, so overlapping points brighten.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

void RestoreBlendStates(IDirect3DDevice8* device)
{
    // Puts back ordinary source-alpha blending and texture-only colour and alpha, undoing
    // AdditiveStates.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

// Moves falling splashes (y decreasing by vy), accelerating them by gain per
// second, and frees those below the floor.
void MoveSplashes(ParticleNode*& list, float dt, float floor, float gain)
{
    // Walks by the address of each link, so freeing the head and freeing an inner node take the
    // same path and the list stays intact.
    for (ParticleNode** link = &list; *link;) {
        ParticleNode* const p = *link;
        // A node is tested before it moves, so a splash born exactly at the floor survives until a
        // later step carries it below.
        if (p->y < floor) {
            *link = p->next;
            std::free(p);
            continue;
        }
        p->x += dt * p->vx;
        p->y -= dt * p->vy;
        p->z += dt * p->vz;
        // Splashes start with a negative vy, so they first rise and gain slows them until they
        // fall. Rain with speed 2 gives vy -0.1 and gain 1, so vy reaches 0 after 0.1 s.
        p->vy += gain * dt;
        link = &p->next;
    }
}

ParticleNode* PushSplash(ParticleNode*& list)
{
    // calloc zeroes every field. The node is prepended; on a failed allocation the list is left as
    // it was and null is returned.
    ParticleNode* const node = static_cast<ParticleNode*>(std::calloc(1, sizeof(ParticleNode)));
    if (node) {
        node->next = list;
        list = node;
    }
    return node;
}

} // namespace

float ParticleRandom() { return static_cast<float>(rand()) * (1.0f / 32767.0f); }

void FreeParticles(ParticleNode*& list)
{
    // Leaves list null, so calling it again, or on a list that is already empty, does nothing.
    while (list) {
        ParticleNode* const next = list->next;
        std::free(list);
        list = next;
    }
}

ParticleNode* NewParticles(int32_t n)
{
    ParticleNode* list = nullptr;
    // Stops at the first failed allocation, so the list may hold fewer than n nodes; an n of 0 or
    // less gives null.
    for (int32_t i = 0; i < n; ++i) {
        ParticleNode* const node = static_cast<ParticleNode*>(std::calloc(1, sizeof(ParticleNode)));
        if (!node)
            break;
        node->next = list;
        list = node;
    }
    return list;
}

cKestruneParticles::cKestruneParticles(int32_t count)
{
    // Example: a count of 100000 is held to 65536 and -5 to 0. Each effect copies this clamped
    // value back into its params.
    count = std::clamp(count, 0, kMostParticles);
    // Starting batchStart at the count makes the first AdvanceBatch wrap it to 0, so the first
    // lock of the first draw is a discarding one.
    batchStart = static_cast<uint32_t>(count);
    bufferLength = count;
    // A tenth of the buffer per lock: 100 points give batches of 10, and fewer than 10 points give
    // 0, which DrawList treats as one whole-buffer batch.
    batchSize = static_cast<uint32_t>(count / 10);
    IDirect3DDevice8* const device = Device();
    if (!device)
        return;
    // Room for at least one point even for a count of 0. DYNAMIC usage is what allows the DISCARD
    // and NOOVERWRITE locks DrawList makes.
    const HRESULT result =
        device->CreateVertexBuffer(static_cast<UINT>(std::max(count, 1)) * kPointStride,
                                   D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS | D3DUSAGE_DYNAMIC, kPointFvf,
                                   D3DPOOL_DEFAULT, &vertexBuffer);
    // The effect lives on without a buffer; DrawList then returns -1 for every list it is given.
    if (FAILED(result)) {
        vertexBuffer = nullptr;
        ReportError("particle", "constructor", 1, "Creating vertex buffer failed. Code: (%08x)",
                    static_cast<unsigned>(result));
    }
}

cKestruneParticles::~cKestruneParticles()
{
    // image is owned here. Snow leaves it null and frees its own four images instead.
    delete image;
    if (vertexBuffer)
        vertexBuffer->Release();
}

int32_t cKestruneParticles::Submit(DynArray<RenderQueueEntry>& list)
{
    list.Add(RenderQueueEntry{0.1f, this, kRenderKindObject});
    return 0;
}

void cKestruneParticles::AdvanceBatch()
{
    // Example with 25 points and batches of 2: starts run 0, 2, … 22; at 24 a batch would end at
    // 26, past 25, so it wraps to 0. With batches of 0 the start stays 0.
    batchStart += batchSize;
    // A batch never runs past the buffer's end, whatever the count.
    if (batchStart >= static_cast<uint32_t>(bufferLength) || batchStart + batchSize > static_cast<uint32_t>(bufferLength))
        batchStart = 0;
}

int32_t cKestruneParticles::DrawList(cKestruneImage* texture, const ParticleNode* list)
{
    IDirect3DDevice8* const device = Device();
    if (!device || !vertexBuffer || !texture)
        return -1;
    device->SetTexture(0, texture->FirstTexture());
    // Z writes are off while points draw and turned back on at the end; the depth test itself is
    // not changed here.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(pointSize));
    device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(minPointSize));
    device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(maxPointSize));
    // With A 0, B 0 and C 1 a point's size falls in inverse proportion to its eye distance, held
    // between the minimum and maximum sizes.
    device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.0f));
    device->SetStreamSource(0, vertexBuffer, kPointStride);
    device->SetVertexShader(kPointFvf);

    // A batch size of 0 locks the whole buffer; it is drawn when full.
    const uint32_t capacity = batchSize > 0 ? batchSize : static_cast<uint32_t>(std::max(bufferLength, 1));
    auto lock = [&](BYTE*& out) {
        // DISCARD at the buffer's start hands back fresh memory; NOOVERWRITE elsewhere promises
        // not to touch batches already queued for drawing. A batch size of 0 gives a lock length
        // of 0.
        return vertexBuffer->Lock(batchStart * kPointStride, batchSize * kPointStride, &out,
                                  batchStart != 0 ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD);
    };
    // Advancing before the first lock steps past the batch drawn by the previous call; on the very
    // first draw it wraps from the count to 0.
    AdvanceBatch();
    BYTE* out = nullptr;
    HRESULT result = lock(out);
    if (FAILED(result))
        return DrawFailed("A", result);
    uint32_t written = 0;
    for (const ParticleNode* p = list; p; p = p->next) {
        const float position[3] = {p->x, p->y, p->z};
        // Writes one 16-byte vertex: 12 bytes of position, then the packed colour at offset 12,
        // matching kPointFvf.
        std::memcpy(out + written * kPointStride, position, sizeof position);
        std::memcpy(out + written * kPointStride + 12, &p->colour, 4);
        // A full batch is unlocked, drawn from its start and the next one locked. Stage letters: A
        // first lock, D full-batch draw, B relock, C last draw.
        if (++written < capacity)
            continue;
        vertexBuffer->Unlock();
        result = device->DrawPrimitive(D3DPT_POINTLIST, batchStart, written);
        if (FAILED(result))
            return DrawFailed("D", result);
        AdvanceBatch();
        result = lock(out);
        if (FAILED(result))
            return DrawFailed("B", result);
        written = 0;
    }
    // The last lock is always released, even when nothing was written into it, as with an empty
    // list.
    vertexBuffer->Unlock();
    // Example: 25 nodes with batches of 10 draw 10, then 10, then these last 5.
    if (written > 0) {
        result = device->DrawPrimitive(D3DPT_POINTLIST, batchStart, written);
        if (FAILED(result))
            return DrawFailed("C", result);
    }
    // Point sprites and point scaling are switched off again so later primitives are not drawn as
    // points.
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    return 0;
}

// Snow.

cKestruneWeatherSnow::cKestruneWeatherSnow(const WeatherParams& p) : cKestruneParticles(p.count), params(p)
{
    // The clamped count replaces the script's, so a saved effect records a count that loads.
    params.count = bufferLength;
    pointSize = 0.08f;
    minPointSize = 1.0f;
    maxPointSize = 6.0f;
    // Only images that load are kept, packed from index 0, so imageCount runs from 0 to 4.
    for (const char* name : {"particle_snowflake.image", "particle_snowflake2.image", "particle_snowflake3.image",
                             "particle_snowflake4.image"}) {
        if (cKestruneImage* loaded = LoadImageResource(name))
            images[imageCount++] = loaded;
    }
    for (ParticleNode*& list : lists) {
        // The count is split over four lists, one per image: 10 gives 2 each, 8 in all. At build,
        // flakes are spread over the whole height.
        list = NewParticles(params.count / 4);
        for (ParticleNode* flake = list; flake; flake = flake->next)
            Spawn(*flake, true);
    }
}

cKestruneWeatherSnow::~cKestruneWeatherSnow()
{
    for (ParticleNode*& list : lists)
        FreeParticles(list);
    for (int32_t i = 0; i < imageCount; ++i)
        delete images[i];
}

void cKestruneWeatherSnow::Spawn(ParticleNode& flake, bool atBuild) const
{
    const float h = params.halfWidth, s = params.speed;
    // x and z land uniformly within halfWidth of the centre; y is anywhere in the band at build
    // and the top afterwards. vy falls between s/2 and s.
    flake.x = params.centreX + 2 * h * ParticleRandom() - h;
    flake.y = atBuild ? params.bottom + (params.top - params.bottom) * ParticleRandom() : params.top;
    flake.z = params.centreZ + 2 * h * ParticleRandom() - h;
    flake.vx = (2 * s * ParticleRandom() - s) * 0.1f;
    flake.vy = s / 2 + ParticleRandom() * s / 2;
    flake.vz = (s / 2 * ParticleRandom() - s) * 0.1f;
    flake.colour = 0xFFFFFFFF;
}

int32_t cKestruneWeatherSnow::Render()
{
    const float dt = WeatherStep();
    const float s = params.speed;
    for (ParticleNode* list : lists) {
        for (ParticleNode* p = list; p; p = p->next) {
            // A flake under the bottom is sent back to the top instead of moving that frame.
            if (p->y < params.bottom) {
                Spawn(*p, false);
                continue;
            }
            p->x += dt * p->vx;
            p->y -= dt * p->vy;
            p->z += dt * p->vz;
            // Random jitter every frame; the halvings below keep sideways drift near 0.2 and fall
            // speed within 0 to s.
            p->vx += (ParticleRandom() * s - s / 2) * 0.02f;
            p->vy += (ParticleRandom() * s - s / 2) * 0.05f;
            p->vz += (ParticleRandom() * s - s / 2) * 0.02f;
            if (std::abs(p->vx) > 0.2f)
                p->vx *= 0.5f;
            if (p->vy < 0 || p->vy > s)
                p->vy *= 0.5f;
            if (std::abs(p->vz) > 0.2f)
                p->vz *= 0.5f;
        }
    }
    IDirect3DDevice8* const device = Device();
    // With no device or no images the flakes still move; only the drawing is skipped.
    if (!device || imageCount == 0)
        return 0;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    for (int32_t i = 0; i < 4; ++i) {
        // With fewer than four images the last loaded one draws the remaining lists: two images
        // leave lists 2 and 3 to the second.
        if (DrawList(images[std::min(i, imageCount - 1)], lists[i]) != 0)
            return -1;
    }
    return 0;
}

// Rain.

cKestruneWeatherRain::cKestruneWeatherRain(const WeatherParams& p) : cKestruneParticles(p.count), params(p)
{
    params.count = bufferLength;
    minPointSize = 1.0f;
    maxPointSize = 12.0f;
    image = LoadImageResource("particle_raindrop.image");
    drops = NewParticles(params.count);
    const float h = params.halfWidth, f = params.speed;
    for (ParticleNode* d = drops; d; d = d->next) {
        // One draw g places the drop along a slanted column: a fraction g down from the top and g
        // times the wind along x and z. With top 10, bottom 0 and g 0.5, y is 5 and x is shifted
        // by half of extra1.
        const float g = ParticleRandom();
        d->x = g * params.extra1 + 2 * h * ParticleRandom() + params.centreX - h;
        d->y = params.top - (params.top - params.bottom) * g;
        d->z = g * params.extra2 + 2 * h * ParticleRandom() + params.centreZ - h;
        // Horizontal speed is the wind plus up to a tenth more; fall speed lies between 0.9 and
        // 1.1 times speed.
        d->vx = params.extra1 * 0.1f * ParticleRandom() + params.extra1;
        d->vy = 0.9f * f + 0.2f * f * ParticleRandom();
        d->vz = params.extra2 * 0.1f * ParticleRandom() + params.extra2;
        d->colour = kDropColour;
    }
}

cKestruneWeatherRain::~cKestruneWeatherRain()
{
    FreeParticles(drops);
    FreeParticles(splashes);
}

void cKestruneWeatherRain::Spawn(ParticleNode& d) const
{
    // Leaves y alone; Render sets it before each call.
    const float h = params.halfWidth, f = params.speed;
    d.x = 2 * h * ParticleRandom() + params.centreX - h;
    d.z = 2 * h * ParticleRandom() + params.centreZ - h;
    d.vx = params.extra1 * 0.1f * ParticleRandom() + params.extra1;
    d.vy = 0.9f * f + 0.2f * f * ParticleRandom();
    d.vz = params.extra2 * 0.1f * ParticleRandom() + params.extra2;
}

int32_t cKestruneWeatherRain::Render()
{
    const float dt = WeatherStep();
    const float f = params.speed;
    for (ParticleNode* d = drops; d; d = d->next) {
        if (d->y >= params.bottom) {
            d->x += dt * d->vx;
            d->y -= dt * d->vy;
            d->z += dt * d->vz;
            continue;
        }
        // Up to six splashes per landed drop, fewer if allocation fails. Their horizontal speed
        // lies within speed/20 either way, and they start at the bottom with vy of -speed/20, so
        // they rise first.
        for (int i = 0; i < 6; ++i) {
            ParticleNode* const s = PushSplash(splashes);
            if (!s)
                break;
            s->colour = kSplashColour;
            s->vx = (f / 2 - ParticleRandom() * f) * 0.1f;
            s->x = d->x + s->vx * 0.2f;
            s->vz = (f / 2 - ParticleRandom() * f) * 0.1f;
            s->z = d->z + s->vz * 0.2f;
            s->vy = -0.05f * f;
            s->y = params.bottom;
        }
        // y uses the drop's old vy, before Spawn picks a new one, so a drop restarts up to one
        // frame's fall below the top.
        d->y = params.top - ParticleRandom() * d->vy * dt;
        Spawn(*d);
    }
    IDirect3DDevice8* const device = Device();
    if (!device)
        return 0;
    AdditiveStates(device);
    // DrawList reads pointSize, so it is set before each list: larger points for drops, smaller
    // ones for splashes.
    pointSize = 0.2f;
    // A missing image makes DrawList return -1, but that is passed on only when the image loaded;
    // so a missing image just skips drawing.
    if (DrawList(image, drops) != 0 && image)
        return -1;
    // Splashes move after the drops are drawn and before their own draw, their vy rising by half
    // the speed per second.
    MoveSplashes(splashes, dt, params.bottom, f / 2);
    pointSize = 0.08f;
    if (DrawList(image, splashes) != 0 && image)
        return -1;
    RestoreBlendStates(device);
    return 0;
}

// Fountain.

cKestruneFountain::cKestruneFountain(const FountainParams& p) : cKestruneParticles(p.count), params(p)
{
    params.count = bufferLength;
    pointSize = 0.5f;
    minPointSize = 0.5f;
    maxPointSize = 8.0f;
    image = LoadImageResource("particle_raindrop.image");
    jets = NewParticles(params.count);
    const float v = params.speed;
    for (ParticleNode* j = jets; j; j = j->next) {
        j->x = params.x;
        j->y = params.y;
        j->z = params.z;
        // Jets start at the nozzle with 0.3 sideways; after the first landing each takes a
        // spread-based speed instead.
        j->vx = j->vz = 0.3f;
        j->vy = 0.9f * v + 0.2f * v * ParticleRandom();
        j->colour = kDropColour;
    }
}

cKestruneFountain::~cKestruneFountain()
{
    FreeParticles(jets);
    FreeParticles(splashes);
}

int32_t cKestruneFountain::Render()
{
    const float dt = GraphicsHost().FrameDeltaSeconds();
    const float v = params.speed, sp = params.spread;
    for (ParticleNode* j = jets; j; j = j->next) {
        // Jets rise by vy, which drops by 9.81 per second. The raw frame time is used here, with
        // no cap on long frames as weather has.
        if (j->y >= params.ground) {
            j->x += dt * j->vx;
            j->y += dt * j->vy;
            j->z += dt * j->vz;
            j->vy -= dt * 9.81f;
            continue;
        }
        // Two splashes per landed jet, with horizontal speed within a tenth of speed either way.
        // They rise at half the speed until MoveSplashes' gain of 3 per second turns them down.
        for (int i = 0; i < 2; ++i) {
            ParticleNode* const s = PushSplash(splashes);
            if (!s)
                break;
            s->colour = kSplashColour;
            s->vx = (v / 2 - ParticleRandom() * v) * 0.2f;
            s->x = j->x + s->vx * 0.2f;
            s->vz = (v / 2 - ParticleRandom() * v) * 0.2f;
            s->z = j->z + s->vz * 0.2f;
            s->vy = -v / 2;
            s->y = params.ground;
        }
        j->x = params.x;
        j->y = params.y;
        j->z = params.z;
        // Horizontal speed lies between -spread/2 and spread/2; a spread of 1 gives up to 0.5
        // either way.
        j->vx = sp / 2 - ParticleRandom() * sp;
        j->vz = sp / 2 - ParticleRandom() * sp;
        j->vy = 0.9f * v + 0.2f * v * ParticleRandom();
    }
    IDirect3DDevice8* const device = Device();
    if (!device)
        return 0;
    AdditiveStates(device);
    pointSize = 0.1f;
    // As with rain, -1 is passed on only when the image loaded.
    if (DrawList(image, jets) != 0 && image)
        return -1;
    MoveSplashes(splashes, dt, params.ground, 3.0f);
    pointSize = 0.06f;
    if (DrawList(image, splashes) != 0 && image)
        return -1;
    // Left additive, the states would tint whatever the frame draws next.
    RestoreBlendStates(device);
    return 0;
}
