/*
 * Holds the process-wide world host and gives the null host's answers. WorldHost() returns the
 * installed host, or a static null host when none is installed, so callers always get a usable
 * reference. The null host answers false, zero or null and does nothing, except that
 * ScreenControlDone reports true and SetPendingScene deletes the scene it is given. HasVideo,
 * FrameTime and ScenePending are defined on the base class and forward to the graphics host. The
 * cursor and band members read or write the current graphics object and fall back to its class
 * constants when there is none.
 */
#include "engine/world/world_host.h"

#include "engine/render/graphics_host.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/savegame_host.h"
#include "platform/crt/crt_io.h"

namespace {
cKestruneNullWorldHost g_baseHost;
// Stays null until SetWorldHost installs a host; the host is not owned here, so it must outlive
// its installation.
cKestruneWorldHost* g_host = nullptr;
} // namespace

// Passing null goes back to the static null host on the next WorldHost() call.
void SetWorldHost(cKestruneWorldHost* host) { g_host = host; }
cKestruneWorldHost& WorldHost() { return g_host ? *g_host : g_baseHost; }

bool cKestruneNullWorldHost::HasPlayer() { return false; }
bool cKestruneNullWorldHost::PlayerPosition(float& x, float& y, float& z)
{
    // The outputs are zeroed as well as false returned, so a caller that reads them anyway sees
    // the origin.
    x = y = z = 0.0f;
    return false;
}
void cKestruneNullWorldHost::SetPlayerPosition(float, float, float) {}
float cKestruneNullWorldHost::PlayerFloorHeight(float, float) { return 0.0f; }
void cKestruneNullWorldHost::BindWalkMaps(cKestruneScene&) {}
void cKestruneNullWorldHost::UpdatePlayer() {}
void cKestruneNullWorldHost::UpdateSceneCharacters(cKestruneScene&) {}
void cKestruneNullWorldHost::ReleasePlayerSceneLinks() {}
bool cKestruneNullWorldHost::PlayerWalking() { return false; }
bool cKestruneNullWorldHost::WalkToScreenPoint(int32_t, int32_t, bool) { return false; }
void cKestruneNullWorldHost::DeleteSceneCharacters(cKestruneScene&) {}
void cKestruneNullWorldHost::SetCamera(const granny_camera&) {}
void cKestruneNullWorldHost::ClearSpecialBehavior() {}
void cKestruneNullWorldHost::ClearLights() {}
void cKestruneNullWorldHost::PurgeMeshSpriteCache() {}
void cKestruneNullWorldHost::StopSceneSounds() {}
void cKestruneNullWorldHost::ReleaseAllTexts() {}
void cKestruneNullWorldHost::ClearGraphicsObjects() {}
int32_t cKestruneNullWorldHost::InventoryBarState() { return 0; }
void cKestruneNullWorldHost::SetInventoryBarState(int32_t) {}
void cKestruneNullWorldHost::CloseInventoryBar() {}
bool cKestruneNullWorldHost::InventoryMouseOverItem() { return false; }
int32_t cKestruneNullWorldHost::HeldItemCursor() { return 0; }
void cKestruneNullWorldHost::InventoryClick(bool) {}
int32_t cKestruneNullWorldHost::DialogueState() { return 0; }
void cKestruneNullWorldHost::ResetDialogue() {}
void cKestruneNullWorldHost::UpdateDialogue() {}
bool cKestruneNullWorldHost::MenuOpen() { return false; }
void cKestruneNullWorldHost::MenuInput() {}
void cKestruneNullWorldHost::MessengerClick() {}
bool cKestruneNullWorldHost::MessengerOverPad() { return false; }
bool cKestruneNullWorldHost::HasScreenControl() { return false; }
// Reports done rather than pending, so a caller waiting for a screen control to finish does not
// wait when there is none.
bool cKestruneNullWorldHost::ScreenControlDone() { return true; }
void cKestruneNullWorldHost::ScreenControlInput() {}
void cKestruneNullWorldHost::DeleteScreenControl() {}
// Defined on the base class, so every host, null or installed, gets the graphics host's answer
// unless it overrides it.
bool cKestruneWorldHost::HasVideo() { return GraphicsHost().HasVideo(); }
bool cKestruneNullWorldHost::UpdateHoverHotspot(cKestruneScene&, int32_t, int32_t) { return false; }
bool cKestruneNullWorldHost::HasHoverHotspot(cKestruneScene&) { return false; }
int32_t cKestruneNullWorldHost::HoverHotspotCursor(cKestruneScene&) { return 0; }
void cKestruneNullWorldHost::HotspotUse(cKestruneScene&, bool) {}
void cKestruneNullWorldHost::HotspotLook(cKestruneScene&, bool) {}
void cKestruneNullWorldHost::BindExitHotspot(int32_t) {}
void cKestruneWorldHost::SetCursor(int32_t cursor)
{
    // With no current graphics object the cursor is silently not set.
    if (cKestruneGraphics* const graphics = cKestruneGraphics::Current())
        graphics->cursorIndex = cursor;
}
// The letterbox edges are the scene band's rows, so both pairs always agree.
int32_t cKestruneWorldHost::LetterboxTop() { return BandTop(); }
int32_t cKestruneWorldHost::LetterboxBottom() { return BandBottom(); }
int32_t cKestruneWorldHost::BandTop()
{
    const cKestruneGraphics* const graphics = cKestruneGraphics::Current();
    // Without a graphics object the class's default band rows are returned instead.
    return graphics ? graphics->band.top : cKestruneGraphics::kBandTop;
}
int32_t cKestruneWorldHost::BandBottom()
{
    const cKestruneGraphics* const graphics = cKestruneGraphics::Current();
    return graphics ? graphics->band.bottom : cKestruneGraphics::kBandBottom;
}
uint32_t cKestruneWorldHost::FrameTime() { return GraphicsHost().FrameTime(); }
void cKestruneNullWorldHost::TickClock() {}
void cKestruneNullWorldHost::DropTimers() {}
bool cKestruneWorldHost::ScenePending() { return GraphicsHost().ScenePending(); }
void cKestruneNullWorldHost::SetPreviousSceneName(const char*) {}
cKestruneScene* cKestruneNullWorldHost::CurrentScene() { return nullptr; }
// False means no block was written, matching the base contract for a missing live character.
bool cKestruneNullWorldHost::SaveCharacterBlock(uint32_t, const char*, int) { return false; }

void cKestruneNullWorldHost::RestoreCharacter(cKestruneScene&, ScriptValue*, const SavedCharacter&) {}
void cKestruneNullWorldHost::TakeProjectItems(const ProjectHeader&) {}
void cKestruneNullWorldHost::CreateDialogue() {}
void cKestruneNullWorldHost::DeleteDialogue() {}
void cKestruneNullWorldHost::DeletePlayer() {}
// The null host keeps no pending scene, so it takes ownership and deletes the one handed in; a
// null pointer is a no-op delete.
void cKestruneNullWorldHost::SetPendingScene(cKestruneScene* scene) { delete scene; }
