// Presses SDL makes up for modifier keys held across a focus change are
// dropped; every press that an X key event stands behind is kept.
#include <gtest/gtest.h>

#include <vector>

// X's headers define names that gtest's own use: they come after it.
#include "platform/win32/backend/sdl/focus_keys.h"

#include <SDL_syswm.h>

namespace {

using vls::backend::FocusKeySync;

struct Step {
    int xEvent = 0;         // an X event of this type passed on, or
    bool down = false;      // else a key of SDL's
    SDL_Keycode key = 0;
};

TEST(FocusKeySync, DropsModifierPressesNoXKeyEventStandsBehind)
{
    struct Case {
        const char* name;
        bool onX;
        std::vector<Step> steps;
        std::vector<bool> dropped;  // per SDL key event
    };
    const Case cases[] = {
        // Alt+F: the menu's window took the focus and gave it back.
        {"alt restated after focus changes", true,
         {{KeyPress}, {0, true, SDLK_LALT}, {KeyPress}, {0, true, SDLK_f}, {KeyRelease}, {0, false, SDLK_f},
          {FocusIn}, {0, true, SDLK_LALT}, {FocusOut}, {0, false, SDLK_LALT}, {FocusIn}, {0, true, SDLK_LALT}},
         {false, false, false, true, false, true}},
        {"a real alt right after the focus came back", true,
         {{FocusIn}, {KeyPress}, {0, true, SDLK_LALT}, {KeyPress}, {0, true, SDLK_SPACE}},
         {false, false}},
        {"letters are never dropped", true, {{FocusIn}, {0, true, SDLK_a}}, {false}},
        {"not on X: nothing to tell by", false, {{0, true, SDLK_LALT}}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusKeySync sync;
        std::vector<bool> dropped;
        for (const Step& s : c.steps) {
            SDL_Event e{};
            SDL_SysWMmsg msg{};
            if (s.xEvent) {
                msg.subsystem = SDL_SYSWM_X11;
                msg.msg.x11.event.type = s.xEvent;
                e.type = SDL_SYSWMEVENT;
                e.syswm.msg = &msg;
                sync.MadeUpPress(e);
                continue;
            }
            e.type = s.down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = s.key;
            dropped.push_back(sync.MadeUpPress(e));
        }
        EXPECT_EQ(dropped, c.dropped);
    }
}

}  // namespace
