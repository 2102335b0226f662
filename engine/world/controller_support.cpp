/*
 * Shared helpers for the player controllers: loading and querying looping mesh animation cycles,
 * submitting a character's model and linked object to a render queue, and mapping hotspots to and
 * from their position in the current scene's list. The query and stop helpers for cycles accept
 * null and then answer false, zero or an empty name. A hotspot's list position is what a savegame
 * can keep and look up again. RunArrivalEvent relies on that lookup to tell whether a hotspot
 * still belongs to the current scene.
 */
#include "engine/world/controller_support.h"

#include "engine/base/engine_link.h"
#include "engine/render/kestrune_mesh_animation.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/world_block_io.h"
#include "engine/world/world_host.h"

cKestruneMeshAnimation* LoadLoopingCycle(cKestruneMeshSprite* model, const cString& name)
{
    // A missing resource gives callers null rather than an animation object with nothing loaded.
    if (name.GetLength() == 0 || !AnimationResourceExists(name))
        return nullptr;
    auto* cycle = new cKestruneMeshAnimation(model, cKestruneMeshAnimation::kEaseIn | cKestruneMeshAnimation::kEaseOut);
    cycle->Load(name);
    cycle->loop = 1;
    return cycle;
}

bool CyclePlaying(const cKestruneMeshAnimation* cycle) { return cycle && cycle->playing; }

void StopCycleIfPlaying(cKestruneMeshAnimation* cycle)
{
    if (CyclePlaying(cycle))
        cycle->Stop(0.3f);
}

float CycleDuration(const cKestruneMeshAnimation* cycle)
{
    // A cycle without a loaded Granny animation counts as zero seconds, the same as no cycle.
    return cycle && cycle->grannyAnimation ? cycle->grannyAnimation->Duration : 0.0f;
}

const char* CycleName(const cKestruneMeshAnimation* cycle) { return cycle ? cycle->name.GetText() : ""; }

void SubmitOwnerModel(const cKestruneCharacter* owner, DynArray<RenderQueueEntry>& queue)
{
    if (!owner || !owner->visible)
        return;
    owner->model->Submit(queue);
    if (owner->linkedObject)
        owner->linkedObject->Submit(queue);
}

std::int32_t SceneHotspotIndex(const cKestruneHotspot* hotspot)
{
    const cKestruneScene* const scene = WorldHost().CurrentScene();
    if (!scene || !hotspot)
        return -1;
    // The search compares pointers, so the index is valid only for the scene that is current now.
    for (std::int32_t i = 0; i < scene->hotspots.count; ++i) {
        if (scene->hotspots.data[i] == hotspot)
            return i;
    }
    return -1;
}

cKestruneHotspot* SceneHotspotAt(std::int32_t index)
{
    cKestruneScene* const scene = WorldHost().CurrentScene();
    if (!scene || index < 0 || index >= scene->hotspots.count)
        return nullptr;
    return scene->hotspots.data[index];
}

void RunArrivalEvent(cScriptRef& script, cString& name, cKestruneHotspot*& hotspot)
{
    // The values are copied and the references cleared before the script runs, so an arrival event
    // the script sets anew survives this call.
    cKestruneScript* const target = script.Get();
    cKestruneHotspot* const on = hotspot;
    const cString function = name;
    script = nullptr;
    hotspot = nullptr;
    name = "";
    // The hotspot belonged to the scene of the click; after a scene change
    // it is gone and is not handed on.
    if (on && SceneHotspotIndex(on) >= 0)
        WorldHost().CurrentScene()->hoverHotspot = on;
    if (target)
        target->Run(function.GetText());
}
