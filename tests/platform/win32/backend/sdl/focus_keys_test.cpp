// Presses SDL makes up for keys held across a focus change are dropped; the
// same keys pressed by the user are kept.
#include "platform/win32/backend/sdl/focus_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vls::backend::FocusKeySync;

SDL_Event Focus(Uint32 time)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    e.window.timestamp = time;
    return e;
}

SDL_Event Key(bool down, SDL_Keycode key, Uint32 time)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.timestamp = time;
    return e;
}

SDL_Event Motion(Uint32 time)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = time;
    return e;
}

TEST(FocusKeySync, DropsOnlyModifierPressesMadeUpAtAFocusChange)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<bool> dropped;
    };
    const Case cases[] = {
        // Alt+F, the menu's window took the focus and gave it back.
        {"held alt restated twice",
         {Key(true, SDLK_LALT, 900), Key(true, SDLK_f, 1000), Key(false, SDLK_LALT, 1048), Focus(1048),
          Key(true, SDLK_LALT, 1048), Key(false, SDLK_LALT, 1049), Focus(1049), Key(true, SDLK_LALT, 1050)},
         {false, false, false, false, true, false, false, true}},
        {"a letter at the focus change is typed", {Focus(10), Key(true, SDLK_a, 10)}, {false, false}},
        {"alt pressed a moment later is a press", {Focus(10), Key(true, SDLK_LALT, 200)}, {false, false}},
        {"the pointer moved in between", {Focus(10), Motion(11), Key(true, SDLK_LCTRL, 12)}, {false, false, false}},
        {"no focus change", {Key(true, SDLK_LSHIFT, 0), Key(false, SDLK_LSHIFT, 1)}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusKeySync sync;
        std::vector<bool> dropped;
        for (const SDL_Event& e : c.events)
            dropped.push_back(sync.MadeUpPress(e));
        EXPECT_EQ(dropped, c.dropped);
    }
}

}  // namespace
