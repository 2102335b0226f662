/*
 * Keeps the single graphics host that the renderer asks for engine state and in-frame drawing, and
 * supplies the fixed answers of the null host. GraphicsHost() sends every query to the installed
 * host, or to a file-level null host when none is set, so callers always get a usable reference.
 * The null host answers with constant values and does no work, except Sleep, which really blocks.
 * GraphicsSecondsSince builds on whichever host's frame time is current.
 */
#include "engine/render/graphics_host.h"

#include "engine/script/kestrune_script.h"

#include <unistd.h>

namespace {
// Lives for the whole program, so the reference GraphicsHost returns stays valid whatever is
// installed or removed.
cKestruneNullGraphicsHost gDefaultHost;
// Not owned: nothing here deletes it, so an installed host must outlive its use or be replaced
// with null first.
cKestruneGraphicsHost* gHost = nullptr;
}  // namespace

void SetGraphicsHost(cKestruneGraphicsHost* host) { gHost = host; }
cKestruneGraphicsHost& GraphicsHost() { return gHost ? *gHost : gDefaultHost; }

double GraphicsSecondsSince(uint32_t t, float factor)
{
    // Example: t = 1000, now 1500, factor 2 gives 500 × about 0.001 × 2, about 1.0 s. The guard
    // keeps the unsigned subtraction from wrapping. With the null host now is 0, so any t above 0
    // gives 0.
    const uint32_t now = GraphicsHost().FrameTime();
    // The single-precision 0.001 widened to double, as the frame clock uses it.
    return t <= now ? (now - t) * static_cast<double>(0.001f) * factor : 0.0;
}

HWND cKestruneNullGraphicsHost::Window() { return nullptr; }
int32_t cKestruneNullGraphicsHost::SimpleShadows() { return 0; }
int32_t cKestruneNullGraphicsHost::Antialiasing() { return 0; }
int32_t cKestruneNullGraphicsHost::Gamma() { return 127; }
int32_t cKestruneNullGraphicsHost::SFXVolume() { return 255; }
uint32_t cKestruneNullGraphicsHost::FrameTime() { return 0; }
float cKestruneNullGraphicsHost::FrameSeconds() { return 0.0f; }
float cKestruneNullGraphicsHost::FrameDeltaSeconds() { return 0.0f; }
float cKestruneNullGraphicsHost::CameraNear() { return 1.0f; }
float cKestruneNullGraphicsHost::CameraFar() { return 1000.0f; }

// Identity matrices leave sprite positions untransformed when no engine camera exists.
void cKestruneNullGraphicsHost::GetCamera(D3DXMATRIX& view, D3DXMATRIX& projection)
{
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
}

void cKestruneNullGraphicsHost::CollectMeshSprites(DynArray<RenderQueueEntry>&) {}
void cKestruneNullGraphicsHost::RenderMeshSprite(void*, const D3DXMATRIX&, int32_t) {}

// Up is +Y at the origin, so code that reads the frame gets a unit axis rather than a zero vector.
void cKestruneNullGraphicsHost::MeshSpriteFrame(void*, D3DXVECTOR3& position, D3DXVECTOR3& up)
{
    position = D3DXVECTOR3(0, 0, 0);
    up = D3DXVECTOR3(0, 1, 0);
}

void cKestruneNullGraphicsHost::ReleaseSkinBuffers() {}
void cKestruneNullGraphicsHost::RecreateSkinBuffers() {}
bool cKestruneNullGraphicsHost::HasVideo() { return false; }
void cKestruneNullGraphicsHost::VideoUpdate() {}
bool cKestruneNullGraphicsHost::VideoRealtime() { return false; }
void cKestruneNullGraphicsHost::VideoDraw(int32_t) {}
void cKestruneNullGraphicsHost::GameplayUpdate() {}
uint32_t cKestruneNullGraphicsHost::GameState() { return 0; }
bool cKestruneNullGraphicsHost::HasScene() { return false; }
void cKestruneNullGraphicsHost::SceneSubmit(DynArray<RenderQueueEntry>&) {}
bool cKestruneNullGraphicsHost::GetMirrorView(KestruneMirrorView&) { return false; }
int32_t cKestruneNullGraphicsHost::MouseX() { return 0; }
int32_t cKestruneNullGraphicsHost::MouseY() { return 0; }
int32_t cKestruneNullGraphicsHost::FadeActive() { return 0; }
uint32_t cKestruneNullGraphicsHost::FadeStart() { return 0; }
float cKestruneNullGraphicsHost::FadeRate() { return 1.0f; }
bool cKestruneNullGraphicsHost::ScenePending() { return false; }
bool cKestruneNullGraphicsHost::LoadRequested() { return false; }
bool cKestruneNullGraphicsHost::Inactive() { return false; }
void cKestruneNullGraphicsHost::PumpMessages() {}
// Unlike the other null answers this really waits, through usleep, which counts microseconds,
// hence milliseconds × 1000.
void cKestruneNullGraphicsHost::Sleep(uint32_t milliseconds) { usleep(milliseconds * 1000); }

void* cKestruneNullGraphicsHost::HoveredHotspot(const char** name)
{
    // The name is cleared too, so a caller never keeps a stale pointer that was already in its
    // variable.
    if (name) *name = nullptr;
    return nullptr;
}

void cKestruneNullGraphicsHost::MessengerRender() {}
void cKestruneNullGraphicsHost::HintsRender() {}
void cKestruneNullGraphicsHost::InventoryBarRender() {}
bool cKestruneNullGraphicsHost::HasScreenControl() { return false; }
void cKestruneNullGraphicsHost::ScreenControlRender() {}
bool cKestruneNullGraphicsHost::MenuOpen() { return false; }
void cKestruneNullGraphicsHost::MenuRender() {}
int32_t cKestruneNullGraphicsHost::DialogueState() { return 0; }
const void* cKestruneNullGraphicsHost::TakeDialogueHighlight() { return nullptr; }
cKestruneImage* cKestruneNullGraphicsHost::HandItemIcon() { return nullptr; }
cKestruneImage* cKestruneNullGraphicsHost::HandItemCursor() { return nullptr; }
std::vector<cKestruneImage*> cKestruneNullGraphicsHost::SceneOverlaysNamed(const char*) { return {}; }

// The only member with a base body. A null script, as a resolved reference to a gone script
// arrives, is skipped, and a live one runs the named function.
void cKestruneGraphicsHost::RunScript(cKestruneScript* script, const char* function)
{
    if (script) script->Run(function);
}
