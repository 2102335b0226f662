#pragma once

// Keys that were already down when a window gained the keyboard focus are
// no presses. SDL, told of a focus change, compares its key state with the
// X server's and makes up presses of the modifier keys it finds held:
// without a window manager SDL hands the focus to every window it shows, a
// menu among them, so an Alt held for Alt+F came back as a fresh Alt press
// that closed the menu it had just opened. A desktop does not send keys held
// across an activation as new presses, and neither do we. A press the user
// made comes from an X key event, which SDL passes on just before it.

#include <SDL.h>

namespace vls::backend {

class FocusKeySync {
public:
    // Called for every event SDL gives, in order; true when the event is a
    // press that no X key event stands behind.
    bool MadeUpPress(const SDL_Event& e);

private:
    bool seenX_ = false;          // X events are passed on: SDL runs on X
    bool afterXKeyPress_ = false;  // the event before was an X key press
};

}  // namespace vls::backend
