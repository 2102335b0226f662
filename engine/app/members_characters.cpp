/*
 * The world host's calls on the player, the scene's characters and the scene's hotspots, reaching
 * the player through the engine's gameplay member. Each player call looks the player up first and,
 * when gameplay or the player is absent, does nothing or returns false, zero or zeroed
 * coordinates. Hover state lives in the scene's hoverHotspot: UpdateHoverHotspot sets it from a
 * screen point, and the cursor, use and look calls read it, so they act on whatever the last
 * update found.
 */
#include "engine/app/default_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/kestrune_sprites.h"
#include "engine/script/script_format.h"
#include "engine/script/script_value.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_hotspot.h"
#include "engine/world/kestrune_player_control.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/kestrune_view.h"
#include "engine/world/scene_characters.h"

namespace {

// Looked up on every call, so once DeletePlayer clears the pointer no caller reaches the deleted
// character.
cKestruneCharacter* Player(cKestruneEngine& engine)
{
    return engine.gameplay ? engine.gameplay->playerCharacter : nullptr;
}

} // namespace

bool cKestruneEngineWorldHost::HasPlayer() { return Player(engine_) != nullptr; }

bool cKestruneEngineWorldHost::PlayerPosition(float& x, float& y, float& z)
{
    cKestruneCharacter* const player = Player(engine_);
    if (!player) {
        // The outputs are zeroed so a caller that ignores the result still reads defined
        // coordinates.
        x = y = z = 0.0f;
        return false;
    }
    player->model->GetPosition(&x, &y, &z);
    return true;
}

void cKestruneEngineWorldHost::SetPlayerPosition(float x, float y, float z)
{
    if (cKestruneCharacter* const player = Player(engine_))
        player->controller->SetPosition(x, y, z);
}

float cKestruneEngineWorldHost::PlayerFloorHeight(float x, float z)
{
    cKestruneCharacter* const player = Player(engine_);
    return player ? player->controller->GetHeight(x, z) : 0.0f;
}

void cKestruneEngineWorldHost::BindWalkMaps(cKestruneScene& scene)
{
    if (cKestruneCharacter* const player = Player(engine_))
        player->controller->BindWalkMap();
    for (std::int32_t i = 0; i < scene.characters.count; ++i)
        scene.characters.data[i]->controller->BindWalkMap();
}

// The player outlives scenes and its walk map holds the layers of the scene
// it was bound to: once a scene is deleted it binds again to what is current
// (nothing during a scene change, until the next scene's entry binds its own),
// so a scene that fails to load leaves it no freed layers to walk on.
void cKestruneEngineWorldHost::RebindPlayerWalkMap()
{
    if (cKestruneCharacter* const player = Player(engine_))
        player->controller->BindWalkMap();
}

void cKestruneEngineWorldHost::UpdatePlayer()
{
    if (cKestruneCharacter* const player = Player(engine_))
        player->UpdateAnimation();
}

void cKestruneEngineWorldHost::UpdateSceneCharacters(cKestruneScene& scene)
{
    for (std::int32_t i = 0; i < scene.characters.count; ++i)
        scene.characters.data[i]->UpdateAnimation();
}

void cKestruneEngineWorldHost::ReleasePlayerSceneLinks()
{
    cKestruneCharacter* const player = Player(engine_);
    if (!player)
        return;
    player->DropSlot1();
    player->hotspotIndex = -1;
    player->UnlinkObject();
}

bool cKestruneEngineWorldHost::PlayerWalking()
{
    const cKestruneCharacter* const player = Player(engine_);
    return player && player->controller->walking;
}

bool cKestruneEngineWorldHost::WalkToScreenPoint(int32_t x, int32_t y, bool run)
{
    cKestruneCharacter* const player = Player(engine_);
    D3DXVECTOR3 floor;
    // A nonzero result from ScreenToWorld counts as a miss: the player is not moved and false is
    // returned.
    if (!player || !engine_.sprites || engine_.sprites->ScreenToWorld(x, y, &floor) != 0)
        return false;
    player->controller->WalkTo(floor.x, floor.y, floor.z, 0.0f, 0.0f);
    if (run)
        player->controller->SetRun(1);
    return true;
}

void cKestruneEngineWorldHost::DeleteSceneCharacters(cKestruneScene& scene) { ::DeleteSceneCharacters(scene); }

void cKestruneEngineWorldHost::DeletePlayer()
{
    if (engine_.gameplay) {
        // The pointer is cleared after the delete so every later Player lookup sees no player.
        delete engine_.gameplay->playerCharacter;
        engine_.gameplay->playerCharacter = nullptr;
    }
}

bool cKestruneEngineWorldHost::SaveCharacterBlock(uint32_t character, const char* name, int file)
{
    // The player is rejected here even when found, because he already has his own "$pc$" block.
    const auto* const found = ResolveObjectAs<cKestruneCharacter>(character, ObjectKind::Character);
    // The player is saved once, as "$pc$", and made again by his setup on
    // load; a scene variable that holds him must not bring back a second one.
    if (!found || found == Player(engine_))
        return false;
    found->SaveBlock(file, name);
    return true;
}

void cKestruneEngineWorldHost::RestoreCharacter(cKestruneScene& scene, ScriptValue* variable, const SavedCharacter& saved)
{
    RestoreSceneCharacter(scene, variable, saved);
}

bool cKestruneEngineWorldHost::UpdateHoverHotspot(cKestruneScene& scene, int32_t x, int32_t y)
{
    // Cleared first, so a point over no hotspot leaves nothing hovered.
    scene.hoverHotspot = nullptr;
    // A hit hotspot with an object or character wins at once; among plain hits the last one in the
    // list stays. For example, with plain A then B-with-object both hit, A is set, then B replaces
    // it and is returned; if only A and a plain C are hit, C remains.
    for (std::int32_t i = 0; i < scene.hotspots.count; ++i) {
        cKestruneHotspot* const hotspot = scene.hotspots.data[i];
        if (!hotspot->HitTest(x, y))
            continue;
        scene.hoverHotspot = hotspot;
        if (hotspot->object || hotspot->character)
            return true;
    }
    if (scene.hoverHotspot)
        return true;
    // A scene without a current view is not in a detail view.
    cKestruneHotspot* const exit = engine_.gameplay ? engine_.gameplay->exitHotspot : nullptr;
    // The exit hotspot is tried only when no scene hotspot was hit and the current view is a
    // detail view.
    if (exit && scene.currentView && scene.currentView->IsDetailView() && exit->HitTest(x, y)) {
        scene.hoverHotspot = exit;
        return true;
    }
    return false;
}

bool cKestruneEngineWorldHost::HasHoverHotspot(cKestruneScene& scene) { return scene.hoverHotspot != nullptr; }

int32_t cKestruneEngineWorldHost::HoverHotspotCursor(cKestruneScene& scene)
{
    // Cursor 0 stands for no hovered hotspot.
    return scene.hoverHotspot ? scene.hoverHotspot->GetCursor() : 0;
}

void cKestruneEngineWorldHost::HotspotUse(cKestruneScene& scene, bool run)
{
    if (cKestruneHotspot* const hotspot = scene.hoverHotspot)
        run ? hotspot->UseRun() : hotspot->Use();
}

void cKestruneEngineWorldHost::HotspotLook(cKestruneScene& scene, bool run)
{
    if (cKestruneHotspot* const hotspot = scene.hoverHotspot)
        run ? hotspot->LookRun() : hotspot->Look();
}

void cKestruneEngineWorldHost::BindExitHotspot(int32_t viewIndex)
{
    cKestruneHotspot* const exit = engine_.gameplay ? engine_.gameplay->exitHotspot : nullptr;
    // Only the first area is retargeted; a negative index or an exit without areas leaves it
    // unchanged.
    if (exit && !exit->data.areas.empty() && viewIndex >= 0)
        exit->data.areas[0].viewIndex = static_cast<std::uint32_t>(viewIndex);
}
