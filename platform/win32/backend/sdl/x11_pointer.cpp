/*
 * Reads where the X server put the pointer, out of the raw window-system events SDL can pass on.
 * WatchX11Pointer turns on SDL_SYSWMEVENT delivery, which SDL leaves off by default, and only
 * under the x11 driver; X11PointerOf sees no raw event until it has run. X11PointerOf copies
 * screen and window coordinates out of motion, button and enter events. X11WindowOf gives an SDL
 * window's X id, to match against X11Pointer::window.
 */
#include "platform/win32/backend/sdl/x11_pointer.h"

#include <SDL_syswm.h>

#include <cstring>

namespace vls::backend {

bool WatchX11Pointer()
{
    const char* const driver = SDL_GetCurrentVideoDriver();
    // The driver is null while no video subsystem is running.
    if (!driver || std::strcmp(driver, "x11") != 0)
        return false;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

X11Pointer X11PointerOf(const SDL_Event& event)
{
    X11Pointer p;
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return p;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    switch (x.type) {
    case MotionNotify:
        // The braces fill X11Pointer's fields in declaration order, so button and press keep their
        // defaults here.
        p = {X11PointerKind::Motion, x.xmotion.x_root, x.xmotion.y_root, x.xmotion.x, x.xmotion.y, x.xmotion.window};
        break;
    case ButtonPress:
    case ButtonRelease:
        p = {X11PointerKind::Button, x.xbutton.x_root, x.xbutton.y_root, x.xbutton.x, x.xbutton.y, x.xbutton.window,
             x.xbutton.button, x.type == ButtonPress};
        break;
    // Only entering is read: LeaveNotify falls to default and yields kind None.
    case EnterNotify:
        p = {X11PointerKind::Crossing, x.xcrossing.x_root, x.xcrossing.y_root, x.xcrossing.x, x.xcrossing.y,
             x.xcrossing.window};
        break;
    default: break;
    }
    return p;
}

unsigned long X11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless info.version is filled in first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

}  // namespace vls::backend
