/*
 * Binds the script machine's output natives, each a function that takes a ScriptCallFrame and
 * returns a status, to the engine's scene, view, graphics, video, lighting, sound and hint
 * services. Every native first fetches the service it needs through a Current() or host accessor
 * and does nothing when that service is absent. Most natives return 0 whatever happens and leave
 * the frame's result untouched. Objects made here, such as effects, overlay images and videos, are
 * handed to a graphics list, a view or the native host, or are deleted when they cannot be placed
 * or loaded. Some natives store the calling script and a function name on an image or the gameplay
 * state so that a later frame can call back into the script. RegisterOutputNatives publishes the
 * whole table under its script names and is the only code outside this translation unit that
 * reaches these functions.
 */
#include "engine/natives/engine_natives.h"

#include "engine/audio/kestrune_sound.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/natives/native_host.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_hints.h"
#include "engine/render/kestrune_image.h"
#include "engine/render/kestrune_particles.h"
#include "engine/render/kestrune_sprites.h"
#include "engine/render/kestrune_video.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/script_call_frame.h"
#include "engine/script/script_natives.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/kestrune_view.h"
#include "engine/base/retired_objects.h"
#include "engine/world/world_host.h"
#include "platform/win32/winmm/mmsystem.h"

#include <cstring>
#include <string>

namespace {

// Weather types accepted by cOutput__CreateWeather; any other value, 1 included, is refused with
// -1.
constexpr std::int32_t kRain = 0;
constexpr std::int32_t kSnow = 2;
// A mode value that cOutput__SetOverlayMode treats as a flag: it sets carryOver and leaves the
// play mode alone.
constexpr std::int32_t kCarryOverMode = 128;
// Depth given to whichever image cOutput__SetMirrorLayer picks as the mirror layer.
constexpr float kMirrorLayerDepth = 99.9f;

cKestruneScene* Scene() { return WorldHost().CurrentScene(); }

// View i of the current scene by the DynArray rule; null without a scene or views.
cKestruneView* ViewArgument(const ScriptCallFrame* frame, std::int32_t argument)
{
    cKestruneScene* const scene = Scene();
    if (!scene || scene->views.count == 0)
        return nullptr;
    const std::int32_t index = frame->Argument(argument).intValue;
    // Out-of-range indices fall to the last view: with 3 views, index 5 or -1 both give
    // views.data[2]. The early return keeps this from reading data[-1] when the list is empty.
    return scene->views.data[index >= 0 && index < scene->views.count ? index : scene->views.count - 1];
}

void HideHints()
{
    if (cKestruneHints* const hints = NativeHost().Hints())
        hints->Show(0);
}

// Takes ownership of effect: it either joins the current graphics object list or is destroyed at
// once, so callers must not touch it afterwards.
void AddGraphicsObject(cKestruneParticleSystem* effect)
{
    if (cKestruneGraphics* const graphics = cKestruneGraphics::Current())
        graphics->objects.Add(effect);
    else
        effect->Destroy();
}

// Every overlay of that name in every view of the current scene.
template <typename Fn>
void EachOverlayNamed(const char* name, Fn fn)
{
    // Names are compared exactly and case-sensitively, and several overlays in different views can
    // share a name, so fn may run many times or not at all.
    cKestruneScene* const scene = Scene();
    for (std::int32_t v = 0; scene && v < scene->views.count; ++v) {
        const DynArray<cKestruneImage*>& overlays = scene->views.data[v]->overlays;
        for (std::int32_t i = 0; i < overlays.count; ++i)
            if (std::strcmp(overlays.data[i]->name.GetText(), name) == 0)
                fn(*overlays.data[i]);
    }
}

// Frame 0 selects the end-of-play callback; any other frame number sets the per-frame callback and
// the frame it fires at, leaving the end callback as it was.
void SetCallback(cKestruneImage& image, cKestruneScript* script, std::int32_t frame, const char* function)
{
    if (frame == 0) {
        image.endCallbackScript = script;
        image.endCallbackName = function;
    } else {
        image.frameCallbackScript = script;
        image.frameCallbackName = function;
        image.frameCallbackFrame = frame;
    }
}

// Only the scene's saveName changes; nothing is shown from here.
std::int32_t cOutput__PutCaption(ScriptCallFrame* frame)
{
    if (cKestruneScene* const scene = Scene())
        scene->saveName = frame->Argument(0).GetText();
    return 0;
}

std::int32_t cOutput__Print(ScriptCallFrame* frame)
{
    NativeHost().Print(frame->Argument(0).GetText(), frame->Argument(1).GetText(), frame->script);
    return 0;
}

// Argument 0 is the type; arguments 1 to 6 fill the six floats in the order of the floats array,
// argument 7 is the count and 8 and 9 the two extras.
std::int32_t cOutput__CreateWeather(ScriptCallFrame* frame)
{
    const std::int32_t type = frame->Argument(0).intValue;
    if (type != kRain && type != kSnow)
        return -1;
    WeatherParams params;
    // The pointer table lets one loop map argument i+1 to the i-th field, so its order must match
    // the script's argument order.
    float* const floats[] = {&params.centreX, &params.centreZ, &params.halfWidth, &params.top, &params.bottom,
                             &params.speed};
    for (std::int32_t i = 0; i < 6; ++i)
        *floats[i] = frame->Argument(i + 1).floatValue;
    params.count = frame->Argument(7).intValue;
    params.extra1 = frame->Argument(8).floatValue;
    params.extra2 = frame->Argument(9).floatValue;
    // The effect is allocated before AddGraphicsObject decides whether it survives.
    if (type == kSnow)
        AddGraphicsObject(new cKestruneWeatherSnow(params));
    else
        AddGraphicsObject(new cKestruneWeatherRain(params));
    return 0;
}

std::int32_t cOutput__CreateParticleFountain(ScriptCallFrame* frame)
{
    FountainParams params;
    params.x = frame->Argument(0).floatValue;
    params.y = frame->Argument(1).floatValue;
    params.z = frame->Argument(2).floatValue;
    // The script gives half the spread: an argument of 1.5 is stored as 3.0.
    params.spread = frame->Argument(3).floatValue * 2.0f;
    params.ground = frame->Argument(4).floatValue;
    params.speed = frame->Argument(5).floatValue;
    params.count = frame->Argument(6).intValue;
    AddGraphicsObject(new cKestruneFountain(params));
    return 0;
}

// Adds the named overlay to one view once; a second call with the same name in that view returns
// before any file is opened.
std::int32_t cOutput__LoadOverlayIntoView(ScriptCallFrame* frame)
{
    cKestruneView* const view = ViewArgument(frame, 0);
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    const char* const name = frame->Argument(1).GetText();
    if (!view || !files)
        return 0;
    for (std::int32_t i = 0; i < view->overlays.count; ++i)
        if (std::strcmp(view->overlays.data[i]->name.GetText(), name) == 0)
            return 0;
    // The resource name joins the view name and the overlay name, for example view "hall" and name
    // "door" give "hall_door.image".
    const std::string resource = std::string(view->Name()) + "_" + name + ".image";
    // A missing file and a failed open both leave slot at 0 or below, and the call ends quietly.
    const std::int32_t slot = files->Exists(resource.c_str()) ? files->Open(resource.c_str()) : 0;
    if (slot <= 0)
        return 0;
    auto* const image = new cKestruneImage(0);
    // The slot is closed whether or not Load succeeds; a nonzero result means the image is
    // discarded.
    const std::int32_t loaded = image->Load(slot);
    files->Close(slot);
    if (loaded != 0) {
        delete image;
        return 0;
    }
    image->name = name;
    // New overlays start in play mode 0 and are marked for shared callbacks before the view takes
    // ownership.
    image->SetPlayMode(0, 0);
    image->sharedCallbacks = 1;
    view->overlays.Add(image);
    return 0;
}

std::int32_t cOutput__SetOverlayMode(ScriptCallFrame* frame)
{
    const std::int32_t mode = frame->Argument(1).intValue;
    EachOverlayNamed(frame->Argument(0).GetText(), [mode](cKestruneImage& overlay) {
        // Mode 128 only sets carryOver; other modes are applied only when they differ from the
        // current one, so repeating a mode does not restart it.
        if (mode == kCarryOverMode)
            overlay.carryOver = 1;
        else if (overlay.playMode != mode)
            overlay.SetPlayMode(mode, 0);
    });
    return 0;
}

std::int32_t cOutput__SetOverlayFrame(ScriptCallFrame* frame)
{
    const std::int32_t index = frame->Argument(1).intValue;
    EachOverlayNamed(frame->Argument(0).GetText(), [index](cKestruneImage& overlay) { overlay.SetFrame(index); });
    return 0;
}

std::int32_t cOutput__SetOverlayCallback(ScriptCallFrame* frame)
{
    const std::int32_t at = frame->Argument(1).intValue;
    // The function name is held in a local string for the whole loop, so each matching overlay is
    // given the same text through c_str().
    const std::string function = frame->Argument(2).GetText();
    EachOverlayNamed(frame->Argument(0).GetText(),
                     [&](cKestruneImage& overlay) { SetCallback(overlay, frame->script, at, function.c_str()); });
    return 0;
}

// realtime is 1 for a realtime video, which also loads the camera and height motion tracks; 0 for
// a plain one.
void StartVideo(ScriptCallFrame* frame, std::int32_t realtime, const char* cameraTrack, const char* heightTrack)
{
    auto* const video = new cKestruneVideo();
    // A video with no picture would hold the screen (or the script) with
    // nothing to end it: the script goes on at once instead.
    if (video->Open(cString(frame->Argument(0).GetText()), realtime) != 0 || !video->image) {
        delete video;
        return;
    }
    if (realtime)
        video->LoadMotion(cString(cameraTrack), cString(heightTrack));
    // With a calling script, the video's end callback is set to the name SuspendScript returns for
    // it, so the script is resumed through that callback when the picture ends; without a script
    // no callback is set.
    if (video->image && frame->script) {
        video->image->endCallbackScript = frame->script;
        video->image->endCallbackName = SuspendScript(frame->script).c_str();
    }
    // Only a video that opened with an image reaches the host's queue; from here the host owns it.
    NativeHost().QueueVideo(video);
}

std::int32_t cOutput__PlayVideo(ScriptCallFrame* frame)
{
    StartVideo(frame, 0, "", "");
    return 0;
}

std::int32_t cOutput__PlayRealtimeVideo(ScriptCallFrame* frame)
{
    HideHints();
    // Both track names are copied into local strings before StartVideo, which receives them as
    // plain pointers.
    const std::string camera = frame->Argument(1).GetText();
    const std::string height = frame->Argument(2).GetText();
    StartVideo(frame, 1, camera.c_str(), height.c_str());
    return 0;
}

// Acts on the video the host is playing now; with none, or one without an image, only the hints
// are hidden.
std::int32_t cOutput__SetVideoCallback(ScriptCallFrame* frame)
{
    HideHints();
    cKestruneVideo* const video = NativeHost().CurrentVideo();
    if (video && video->image)
        SetCallback(*video->image, frame->script, frame->Argument(1).intValue, frame->Argument(2).GetText());
    return 0;
}

// Takes the image just above layer as the view's mirror layer and removes it from the image list,
// remembering where it was.
std::int32_t cOutput__SetMirrorLayer(ScriptCallFrame* frame)
{
    cKestruneView* const view = ViewArgument(frame, 0);
    const std::int32_t layer = frame->Argument(1).intValue;
    // The layers of a view not shown yet are read now, to be chosen from.
    if (view)
        view->LoadPicture();
    if (!view || layer < 0 || layer >= view->images.count)
        return 0;
    // With 4 images, layer 1 makes images[2] the mirror, removes it and stores index 2; layer 3
    // gives next 4, so images[3] itself becomes the mirror, stays listed and the index is 4.
    const std::int32_t next = layer + 1;
    cKestruneImage* const mirror = view->images.data[next < view->images.count ? next : view->images.count - 1];
    // A mirror layer taken out of the list before belongs to the view alone:
    // replacing it must not lose it.
    bool listed = false;
    // listed tells whether the current mirror layer is still in the image list, where the list
    // owns it.
    for (std::int32_t i = 0; i < view->images.count; ++i)
        listed = listed || view->images.data[i] == view->mirrorLayer;
    // It may be drawing now: a script that runs from its own callback lands here.
    if (view->mirrorLayer && view->mirrorLayer != mirror && !listed)
        RetireForDeletion(view->mirrorLayer);
    view->mirrorLayer = mirror;
    mirror->alphaTest = 0;
    mirror->SetDepth(kMirrorLayerDepth);
    // The image is removed only when it is the one after layer; the last-image case leaves the
    // list as it was.
    if (next < view->images.count)
        view->images.RemoveAt(next);
    view->mirrorLayerIndex = next;
    return 0;
}

std::int32_t cOutput__CreateFloorMirror(ScriptCallFrame* frame)
{
    if (cKestruneView* const view = ViewArgument(frame, 0))
        view->floorMirror = 1;
    return 0;
}

// Arguments 1 to 4 form the mirror's plane, copied in order into plane[0] to plane[3].
std::int32_t cOutput__CreateMirror(ScriptCallFrame* frame)
{
    cKestruneView* const view = ViewArgument(frame, 0);
    if (!view)
        return 0;
    KestruneMirrorRecord mirror;
    for (std::int32_t i = 0; i < 4; ++i)
        mirror.plane[i] = frame->Argument(i + 1).floatValue;
    view->mirrors.Add(mirror);
    return 0;
}

// Only the count is reset; the array keeps its storage for later cOutput__CreateMirror calls.
std::int32_t cOutput__RemoveMirrors(ScriptCallFrame* frame)
{
    if (cKestruneView* const view = ViewArgument(frame, 0))
        view->mirrors.count = 0;
    return 0;
}

std::int32_t cOutput__Fade(ScriptCallFrame* frame)
{
    HideHints();
    cKestruneGameplay* const gameplay = cKestruneGameplay::Current();
    if (!gameplay)
        return 0;
    // Fade length in seconds: 0.5 gives a rate of 2 per second, and zero or a negative value gives
    // the huge rate below.
    const float seconds = frame->Argument(0).floatValue;
    // A fade of no length has already ended when the next frame looks.
    gameplay->fadeRate = seconds > 0.0f ? 1.0f / seconds : 1.0e9f;
    // timeGetTime gives milliseconds, the start against which the rate is applied.
    gameplay->fadeStart = timeGetTime();
    const std::int32_t direction = frame->Argument(1).intValue;
    // Direction 0 sets fadeActive to 1 and direction 1 to 2; any other value leaves fadeActive as
    // it was while the rest of the fade is still reset.
    if (direction == 0)
        gameplay->fadeActive = 1;
    else if (direction == 1)
        gameplay->fadeActive = 2;
    gameplay->fadeSound = frame->Argument(2).boolValue;
    const char* const function = frame->Argument(3).GetText();
    // An empty function name stores no script, so the end of the fade calls nothing back.
    gameplay->fadeScript = function[0] ? frame->script : nullptr;
    gameplay->fadeFunction = function;
    return 0;
}

// Arguments 0 to 2 become the three ambient components in order.
std::int32_t cOutput__SetAmbientLight(ScriptCallFrame* frame)
{
    if (cKestruneSprites* const sprites = cKestruneSprites::Current())
        for (std::int32_t i = 0; i < 3; ++i)
            sprites->ambient[i] = frame->Argument(i).floatValue;
    return 0;
}

std::int32_t cOutput__AddLight(ScriptCallFrame* frame)
{
    if (cKestruneSprites* const sprites = cKestruneSprites::Current())
        sprites->AddLight(frame->Argument(0).floatValue, frame->Argument(1).floatValue, frame->Argument(2).floatValue,
                          frame->Argument(3).floatValue, frame->Argument(4).floatValue, frame->Argument(5).floatValue,
                          frame->Argument(6).floatValue);
    return 0;
}

std::int32_t cOutput__SetLightEnable(ScriptCallFrame* frame)
{
    cKestruneSprites* const sprites = cKestruneSprites::Current();
    const std::int32_t light = frame->Argument(0).intValue;
    // A light index outside the current list is ignored rather than rejected.
    if (sprites && light >= 0 && light < sprites->lights.count)
        sprites->lights.data[light].enabled = frame->Argument(1).boolValue;
    return 0;
}

std::int32_t cOutput__SetShadowVector(ScriptCallFrame* frame)
{
    if (cKestruneSprites* const sprites = cKestruneSprites::Current())
        for (std::int32_t i = 0; i < 3; ++i)
            sprites->shadowVector[i] = frame->Argument(i).floatValue;
    return 0;
}

// Argument 1 names the script function called back for this music, with argument 2 passed through
// as an unsigned value.
std::int32_t cOutput__PlayMusic(ScriptCallFrame* frame)
{
    if (cKestruneSound* const sound = cKestruneSound::Current())
        sound->PlayMusic(frame->Argument(0).GetText(), frame->script, frame->Argument(1).GetText(),
                         static_cast<std::uint32_t>(frame->Argument(2).intValue), false);
    return 0;
}

std::int32_t cOutput__StopMusic(ScriptCallFrame* frame)
{
    if (cKestruneSound* const sound = cKestruneSound::Current())
        sound->StopMusic(frame->Argument(0).floatValue, static_cast<std::uint32_t>(frame->Argument(1).intValue));
    return 0;
}

std::int32_t cOutput__SetupSound(ScriptCallFrame* frame)
{
    if (cKestruneSound* const sound = cKestruneSound::Current())
        sound->SetupSound(frame->Argument(0).intValue, frame->Argument(1).GetText(),
                          static_cast<std::uint32_t>(frame->Argument(2).intValue));
    return 0;
}

std::int32_t cOutput__LoadSound(ScriptCallFrame* frame)
{
    if (cKestruneSound* const sound = cKestruneSound::Current())
        sound->LoadSound(frame->Argument(0).intValue);
    return 0;
}

std::int32_t cOutput__PlaySound(ScriptCallFrame* frame)
{
    if (cKestruneSound* const sound = cKestruneSound::Current())
        sound->PlaySound(frame->Argument(0).intValue, frame->Argument(1).floatValue, frame->Argument(2).floatValue,
                         frame->script, frame->Argument(3).GetText(),
                         static_cast<std::uint32_t>(frame->Argument(4).intValue));
    return 0;
}

std::int32_t cOutput__StopSound(ScriptCallFrame* frame)
{
    if (cKestruneSound* const sound = cKestruneSound::Current())
        sound->StopSound(frame->Argument(0).intValue);
    return 0;
}

std::int32_t cOutput__PlayEmittedSound(ScriptCallFrame* frame)
{
    if (cKestruneSound* const sound = cKestruneSound::Current())
        sound->PlayEmittedSound(frame->Argument(0).intValue, frame->Argument(1).floatValue,
                                frame->Argument(2).floatValue, frame->Argument(3).floatValue,
                                frame->Argument(4).floatValue, frame->script, frame->Argument(5).GetText(),
                                frame->Argument(6).intValue);
    return 0;
}

std::int32_t cOutput__SetFootstepSound(ScriptCallFrame* frame)
{
    if (cKestruneSound* const sound = cKestruneSound::Current())
        sound->footstepSound = frame->Argument(0).intValue;
    return 0;
}

std::int32_t cOutput__AddHint(ScriptCallFrame* frame)
{
    if (cKestruneHints* const hints = NativeHost().Hints())
        hints->AddHint(frame->Argument(0).intValue, frame->Argument(1).intValue, frame->Argument(2).intValue,
                       frame->Argument(3).intValue, frame->Argument(4).intValue);
    return 0;
}

} // namespace

// Must run once before scripts call any of these natives, so their names resolve.
void RegisterOutputNatives()
{
    struct Entry {
        const char* name;
        ScriptNative native;
    };
    // Each entry's name is the script-visible name; a typo here leaves that native unreachable
    // from scripts.
    static const Entry kNatives[] = {
        {"cOutput__PutCaption", cOutput__PutCaption},
        {"cOutput__Print", cOutput__Print},
        {"cOutput__CreateWeather", cOutput__CreateWeather},
        {"cOutput__CreateParticleFountain", cOutput__CreateParticleFountain},
        {"cOutput__LoadOverlayIntoView", cOutput__LoadOverlayIntoView},
        {"cOutput__SetOverlayMode", cOutput__SetOverlayMode},
        {"cOutput__SetOverlayFrame", cOutput__SetOverlayFrame},
        {"cOutput__SetOverlayCallback", cOutput__SetOverlayCallback},
        {"cOutput__PlayVideo", cOutput__PlayVideo},
        {"cOutput__PlayRealtimeVideo", cOutput__PlayRealtimeVideo},
        {"cOutput__SetVideoCallback", cOutput__SetVideoCallback},
        {"cOutput__SetMirrorLayer", cOutput__SetMirrorLayer},
        {"cOutput__CreateFloorMirror", cOutput__CreateFloorMirror},
        {"cOutput__CreateMirror", cOutput__CreateMirror},
        {"cOutput__RemoveMirrors", cOutput__RemoveMirrors},
        {"cOutput__Fade", cOutput__Fade},
        {"cOutput__SetAmbientLight", cOutput__SetAmbientLight},
        {"cOutput__AddLight", cOutput__AddLight},
        {"cOutput__SetLightEnable", cOutput__SetLightEnable},
        {"cOutput__SetShadowVector", cOutput__SetShadowVector},
        {"cOutput__PlayMusic", cOutput__PlayMusic},
        {"cOutput__StopMusic", cOutput__StopMusic},
        {"cOutput__SetupSound", cOutput__SetupSound},
        {"cOutput__LoadSound", cOutput__LoadSound},
        {"cOutput__PlaySound", cOutput__PlaySound},
        {"cOutput__StopSound", cOutput__StopSound},
        {"cOutput__PlayEmittedSound", cOutput__PlayEmittedSound},
        {"cOutput__SetFootstepSound", cOutput__SetFootstepSound},
        {"cOutput__AddHint", cOutput__AddHint},
    };
    for (const Entry& entry : kNatives)
        RegisterScriptNative(entry.name, entry.native);
}
