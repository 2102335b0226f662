#include "platform/win32/backend/sdl/focus_keys.h"

namespace vls::backend {
namespace {

// SDL makes its presses up in the same pass as the focus event; a person
// cannot press a key that soon after the window comes to the front.
constexpr Uint32 kSameMomentMs = 5;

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
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            afterFocus_ = true;
            focusTime_ = e.window.timestamp;
        }
        return false;
    }
    if (e.type == SDL_KEYDOWN && afterFocus_ && IsModifier(e.key.keysym.sym) && !e.key.repeat &&
        e.key.timestamp - focusTime_ <= kSameMomentMs)
        return true;
    // Anything the user did in between ends the focus change's moment.
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: afterFocus_ = false; break;
    default: break;
    }
    return false;
}

}  // namespace vls::backend
