#pragma once

// A window's place as the X server shows it. A window manager moves a
// window by the frame it put around it and may tell the window nothing, so
// the frame is watched too, and the place is read from the server rather
// than from what an event says.

#include <SDL.h>

namespace vls::backend {

// Where the server shows `window` now: its upper-left corner on the screen,
// inside any frame around it, and its size. False off X or when the server
// could not say.
bool XPlaceOf(SDL_Window* window, int& x, int& y, int& width, int& height);

// The X window that an SDL_SYSWMEVENT says was moved, sized or put into
// another parent (0 for any other event). For a new parent, `parent` is it.
unsigned long XConfiguredWindow(const SDL_Event& event, unsigned long* parent);

// Has the server report moves of `frame`, the window manager's frame
// around `window`, to this program as well.
void WatchXFrame(SDL_Window* window, unsigned long frame);

// The root window of `window`'s screen, 0 off X.
unsigned long XRootOf(SDL_Window* window);

}  // namespace vls::backend
