#pragma once

// The X keyboard focus kept on the program's active window. A window
// manager that focused one of our menus gives the focus to no window when
// the menu goes, and without one the focus of a destroyed window goes
// nowhere: no key would reach the program any more.

struct SDL_Window;

namespace vls::backend {

// `window` was told it lost the focus. When the focus went to no window
// at all, or is back on this one, the window takes it (again) and true is
// answered: the loss is no loss. False when another window has the focus.
bool KeepFocusGoneNowhere(SDL_Window* window);

// The X window that has the keyboard focus now (asked through `window`'s
// display): 0 for none, the pointer's root, or when not on X.
unsigned long FocusedXWindow(SDL_Window* window);

}  // namespace vls::backend
