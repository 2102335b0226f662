#pragma once

// The pointer as the X server saw it at each of its events. SDL hands on a
// pointer event at coordinates relative to the window it happened in, as
// that window stood when the server made the event; a window that moves
// (a caption drag moves it on every motion) has moved on by the time the
// event is read, so no window position known then turns those coordinates
// back into the place on the screen. Every X pointer event also carries
// that place itself, read here from SDL's copy of the raw event.

#include <SDL.h>

namespace vls::backend {

enum class X11PointerKind { None, Motion, Button, Crossing };

struct X11Pointer {
    X11PointerKind kind = X11PointerKind::None;
    int rootX = 0;  // on the screen, when the server made the event
    int rootY = 0;
    int x = 0;  // relative to `window`, at the same moment
    int y = 0;
    unsigned long window = 0;  // the X window the event was reported on
    unsigned button = 0;       // Button: X's number (1 left, 2 middle, 3 right)
    bool press = false;        // Button: down
};

// Makes SDL pass on the raw events of the window system; false when SDL
// draws through a driver other than X.
bool WatchX11Pointer();
// The pointer of an SDL_SYSWMEVENT that carries one (kind None otherwise).
X11Pointer X11PointerOf(const SDL_Event& event);
// The X window of an SDL window; 0 when it has none.
unsigned long X11WindowOf(SDL_Window* window);

}  // namespace vls::backend
