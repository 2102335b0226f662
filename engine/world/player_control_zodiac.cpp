/*
 * Drives a player boat across water floor areas. WalkTo picks a target on the water and the side
 * the boat turns toward. While walking, each Update runs Approach, which changes speed and fires
 * an arrival event, and then Steer, which swings the heading toward the target, weighs the turn
 * animations and moves the boat. Setup loads turn animations A and B onto looping Granny controls,
 * binds the floor areas and starts both engine sounds; UpdateEngineSounds then crossfades their
 * volumes by speed. The wake's matrix follows the model each frame, and Submit queues the wake
 * right behind the boat.
 */
#include "engine/world/player_control_zodiac.h"

#include "engine/audio/kestrune_sound.h"
#include "engine/audio/sound_host.h"
#include "engine/render/kestrune_mesh_animation.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/kestrune_particles.h"
#include "engine/render/sprite_world.h"
#include "engine/world/controller_support.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/kestrune_environment_layer.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/walk_floor.h"
#include "engine/world/world_host.h"
#include "platform/granny/granny.h"

#include <algorithm>
#include <cmath>

namespace {

// Sound definitions the boat's set-up starts.
constexpr std::int32_t kIdleEngineSound = 0;
constexpr std::int32_t kRunningEngineSound = 1;
// Full speed is 1.0, which moves the boat this many units a second.
constexpr float kTopSpeedUnits = 3.0f;
// Speed gained each second while far from the target: from rest the boat needs two seconds to
// reach full speed 1.0.
constexpr float kAcceleration = 0.5f;
// At or below this speed the boat counts as stopped and its walk ends.
constexpr float kStopSpeed = 0.01f;
// Squared distances: the boat speeds up while farther than sqrt(8) from its
// target and runs its event once within sqrt(2).
constexpr float kCoastDistance2 = 8.0f;
constexpr float kEventDistance2 = 2.0f;
// Turn rates (radians a second) above this play the turn animation alone.
constexpr float kFullTurnRate = 0.5f;

} // namespace

// The wake particles are made here and released by Destroy in the destructor.
cKestrunePlayerControlZodiac::cKestrunePlayerControlZodiac(cKestruneCharacter* character)
    : cKestrunePlayerControl(character, kZodiac), wake(new cKestruneParticlesZodiac(kWakeParticles))
{
}

cKestrunePlayerControlZodiac::~cKestrunePlayerControlZodiac()
{
    ReleaseTurns();
    wake->Destroy();
}

// Frees each control before the animation it plays, then nulls all four pointers so LoadTurns can
// call this again before reloading.
void cKestrunePlayerControlZodiac::ReleaseTurns()
{
    GrannyFreeControl(controlA);
    GrannyFreeControl(controlB);
    controlA = controlB = nullptr;
    delete turnA;
    delete turnB;
    turnA = turnB = nullptr;
}

void cKestrunePlayerControlZodiac::LoadTurns(const cString& a, const cString& b)
{
    // Drops animations from an earlier Setup, so a second load replaces them rather than stacking
    // them.
    ReleaseTurns();
    cKestruneMeshSprite* const model = owner ? owner->model : nullptr;
    if (!model)
        return;
    const auto load = [model](const cString& name, cKestruneMeshAnimation*& turn, granny_control*& control) {
        // An empty or missing name leaves that side's animation and control null, so that turn
        // side never shows.
        if (name.GetLength() == 0 || !AnimationResourceExists(name))
            return;
        turn = new cKestruneMeshAnimation(model, cKestruneMeshAnimation::kEaseIn | cKestruneMeshAnimation::kEaseOut);
        turn->Load(name);
        // Each turn runs for good on its own control; Update only weighs it.
        control = turn->grannyAnimation ? model->PlayTrackGroup(turn->grannyAnimation, model->bodyMask) : nullptr;
        GrannySetControlLoopCount(control, 0);
        // Weight 0 keeps the turn unseen until Steer raises it.
        GrannySetControlWeight(control, 0.0f);
    };
    load(a, turnA, controlA);
    load(b, turnB, controlB);
}

void cKestrunePlayerControlZodiac::Setup(const cString* names)
{
    // names holds three entries: turn A, turn B, and the display name given to the player's
    // hotspot.
    LoadTurns(names[0], names[1]);
    const cKestruneGameplay* const gameplay = cKestruneGameplay::Current();
    if (cKestruneCharacter* const player = gameplay ? gameplay->playerCharacter : nullptr;
        player && player->hotspotIndex == -1) {
        player->EnsureHotspot();
        player->hotspotCursor = kPlayerHotspotCursor;
        player->enabled = 1;
        player->displayName = names[2];
    }
    if (owner)
        wake->SetMatrix(owner->model->world, false);
    BindWalkMap();
    float position[3];
    GetPosition(position);
    // Both engine loops start together, idle at full volume and running silent, so
    // UpdateEngineSounds only has to move their volumes with speed.
    engineSounds.Play(kIdleEngineSound, 1.0f, position, kIdleEngineTag);
    engineSounds.Play(kRunningEngineSound, 0.0f, position, kRunningEngineTag);
}

void cKestrunePlayerControlZodiac::BindWalkMap()
{
    // Starts empty each time, so a rebind after a scene change holds only the new scene's floor
    // areas; with no current scene the list stays empty.
    walkLayers.count = 0;
    if (const cKestruneScene* const scene = WorldHost().CurrentScene())
        scene->CollectAreasByPrefix(kFloorLayerPrefix, walkLayers);
}

bool cKestrunePlayerControlZodiac::OnWater(float x, float z)
{
    // Binds lazily: a Setup that ran before a scene existed leaves the list empty, and the first
    // click fills it.
    if (walkLayers.count == 0)
        BindWalkMap();
    return OnFloor(walkLayers, x, z);
}

float cKestrunePlayerControlZodiac::GetHeight(float x, float z)
{
    // Only the first floor area gives the height; with none bound the boat sits at height 0.
    float y = 0.0f;
    if (walkLayers.count > 0)
        walkLayers.data[0]->HeightAt(x, z, y);
    return y;
}

void cKestrunePlayerControlZodiac::WalkTo(float x, float y, float z, float, float)
{
    // A click off the water is ignored, and the current trip goes on unchanged.
    if (!OnWater(x, z))
        return;
    // Clears any arrival event, so SetArrivalEvent must come after WalkTo for a clicked hotspot's
    // event to survive.
    eventScript = nullptr;
    walking = 1;
    boatEvent = 0;
    target[0] = x;
    target[1] = y;
    target[2] = z;
    float position[3], up[3], facing[3];
    GetPosition(position);
    GetAxes(up, facing);
    // The y part of facing x (target - position): below 0 on one side, which
    // turn animation B plays; A plays for the other.
    const float cross = facing[2] * (x - position[0]) - facing[0] * (z - position[2]);
    turnSide = cross < 0.0f ? 1 : 0;
}

void cKestrunePlayerControlZodiac::SetArrivalEvent(cKestruneScript* script, const cString& name,
                                                   cKestruneHotspot* hotspot)
{
    eventScript = script;
    eventName = name;
    eventHotspot = hotspot;
    const char* const text = name.GetText();
    // The test goes one character at a time, so a name shorter than four characters stops at its
    // terminator and counts as no boat event.
    boatEvent = text[0] == 'b' && text[1] == 'o' && text[2] == 'o' && text[3] == 't' ? 1 : 0;
}

void cKestrunePlayerControlZodiac::DropArrivalEvent()
{
    eventScript = nullptr;
    eventName = "";
    eventHotspot = nullptr;
}

void cKestrunePlayerControlZodiac::SetRotation(float a, float b, float c)
{
    cKestrunePlayerControl::SetRotation(a, b, c);
    // Moves the wake to the turned model, passing true where Setup and Update pass false.
    if (owner)
        wake->SetMatrix(owner->model->world, true);
}

void cKestrunePlayerControlZodiac::Approach(float seconds)
{
    float position[3];
    GetPosition(position);
    const float dx = target[0] - position[0];
    const float dz = target[2] - position[2];
    const float distance2 = dx * dx + dz * dz;
    // Far from the target and under full speed, only speed changes this frame; at 60 frames a
    // second it rises by about 0.0083 a frame. A frame that reaches 1.0 while still far falls
    // through to the decay below, so speed hovers around full speed.
    if (speed < 1.0f && distance2 > kCoastDistance2) {
        speed += seconds * kAcceleration;
        return;
    }
    // The event runs on each frame that finds it set with the boat within sqrt(2) of the target.
    if (eventScript && distance2 < kEventDistance2)
        RunArrivalEvent(eventScript, eventName, eventHotspot);
    // A "boot..." event keeps the engine running (the boat leaves the scene).
    if (boatEvent)
        return;
    if (speed <= kStopSpeed) {
        speed = 0.0f;
        walking = 0;
        // A short trip coasts to a stop before it comes within reach of its
        // target (or never sets off): the boat is as near as it goes, and
        // an event still waiting would otherwise never run.
        if (eventScript)
            RunArrivalEvent(eventScript, eventName, eventHotspot);
    } else {
        // Decay is in proportion to speed: at 60 frames a second each frame keeps about 98.3% of
        // it, so falling from 1.0 to kStopSpeed takes near 4.6 seconds.
        speed -= seconds * speed;
    }
}

void cKestrunePlayerControlZodiac::Steer(float seconds)
{
    float position[3], up[3], facing[3];
    GetPosition(position);
    GetAxes(up, facing);
    // Unit direction toward the target in the water plane; it is zero when the boat sits exactly
    // on the target.
    float ux = target[0] - position[0];
    float uz = target[2] - position[2];
    const float length = std::sqrt(ux * ux + uz * uz);
    if (length > 0.0f) {
        ux /= length;
        uz /= length;
    } else {
        ux = uz = 0.0f;
    }
    // The heading moves a fraction k of the way from the current facing to the target direction.
    // At full speed and 60 frames a second that is one sixtieth of the gap each frame, so a slow
    // boat also turns slowly.
    const float k = seconds * speed;
    const float headingX = facing[0] + (ux - facing[0]) * k;
    const float headingZ = facing[2] + (uz - facing[2]) * k;
    SetOrientation(up[0], up[1], up[2], headingX, 0.0f, headingZ);
    float turned[3];
    GetAxes(up, turned);

    // How fast the facing turns, in radians a second.
    const float angle = std::fabs(std::atan2(facing[0] * turned[2] - facing[2] * turned[0],
                                             facing[0] * turned[0] + facing[2] * turned[2]));
    // The atan2 of the cross and dot products of the old and new facing gives the unsigned angle
    // turned this frame; for example, 0.01 radians in 1/60 s is 0.6 radians a second.
    const float rate = seconds > 0.0f ? angle / seconds : 0.0f;
    granny_control* const active = turnSide ? controlB : controlA;
    // The other side is silenced first, so only one turn animation ever carries weight.
    GrannySetControlWeight(turnSide ? controlA : controlB, 0.0f);
    granny_control* const base = owner->model->baseControl;
    if (rate > kFullTurnRate) {
        GrannySetControlWeight(active, 1.0f);
        GrannySetControlWeight(base, 0.0f);
    } else {
        // Below the threshold, the turn and base weights together make 0.5: a rate of 0.2 gives
        // the turn 0.2 and the base 0.3.
        GrannySetControlWeight(active, rate);
        GrannySetControlWeight(base, 0.5f - rate);
    }

    // At full speed the boat moves 3 units a second along its new facing, about 0.05 units a frame
    // at 60 frames a second, and keeps its height.
    const float step = seconds * speed * kTopSpeedUnits;
    SetPosition(position[0] + turned[0] * step, position[1], position[2] + turned[2] * step);
}

void cKestrunePlayerControlZodiac::UpdateEngineSounds()
{
    cKestruneSound* const sound = cKestruneSound::Current();
    if (!sound)
        return;
    // Scales the effect volume setting from 0..255 to 0..1.
    const float sfx = static_cast<float>(SoundHost().Settings().SFXVolume) / 255.0f;
    float position[3];
    GetPosition(position);
    const std::int32_t idleEngine = sound->FindChannel(kIdleEngineTag);
    // Crossfade: at speed 0.25 the idle engine plays at 0.75 and the running engine at 0.25 of the
    // effect volume. The clamps cover speed overshooting 1 while accelerating.
    sound->SetChannelVolume(idleEngine, sfx * std::max(0.0f, 1.0f - speed));
    sound->SetChannelPosition(idleEngine, position[0], position[1], position[2]);
    const std::int32_t runningEngine = sound->FindChannel(kRunningEngineTag);
    sound->SetChannelVolume(runningEngine, sfx * std::min(speed, 1.0f));
    sound->SetChannelPosition(runningEngine, position[0], position[1], position[2]);
}

void cKestrunePlayerControlZodiac::Update()
{
    if (!owner)
        return;
    const float seconds = SpriteWorld().FrameDeltaSeconds();
    if (walking) {
        Approach(seconds);
        Steer(seconds);
    } else {
        // At rest both turns are silenced and the base animation plays at full weight.
        GrannySetControlWeight(controlA, 0.0f);
        GrannySetControlWeight(controlB, 0.0f);
        GrannySetControlWeight(owner->model->baseControl, 1.0f);
    }
    wake->SetMatrix(owner->model->world, false);
    UpdateEngineSounds();
    // The character's own update then advances the model and the linked
    // object, once each.
    idle = 1;
}

void cKestrunePlayerControlZodiac::Submit(DynArray<RenderQueueEntry>& queue)
{
    if (!owner || !owner->visible)
        return;
    owner->model->Submit(queue);
    // Counts the entries before the wake, so the wake's first entry can be found and sorted
    // against the boat's last one.
    const std::int32_t before = queue.count;
    wake->Submit(queue);
    // The wake sorts just behind the boat it trails.
    if (before > 0 && queue.count > before)
        queue.data[before].depth = queue.data[before - 1].depth + 0.0001f;
    if (owner->linkedObject)
        owner->linkedObject->Submit(queue);
}
