/*
 * Drops the modifier presses SDL makes up on a focus change. An X key press, seen as a raw
 * window-system event, marks the SDL event right after it as the user's own.
 */
#include "platform/win32/backend/sdl/focus_keys.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace vls::backend {
namespace {

bool IsModifier(SDL_Keycode key)
{
    switch (key) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE: return true;
    default: return false;
    }
}

}  // namespace

bool FocusKeySync::MadeUpPress(const SDL_Event& e)
{
    const bool afterXKeyPress = afterXKeyPress_;
    // The mark covers just the next event: every call clears it.
    afterXKeyPress_ = false;
    if (e.type == SDL_SYSWMEVENT) {
        if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
            // Without raw X events, SDL is not on X and no press is dropped.
            seenX_ = true;
            afterXKeyPress_ = e.syswm.msg->msg.x11.event.type == KeyPress;
        }
        return false;
    }
    // Only modifier presses are dropped; any other key passes even with no X press before it.
    return e.type == SDL_KEYDOWN && seenX_ && !afterXKeyPress && IsModifier(e.key.keysym.sym);
}

}  // namespace vls::backend
