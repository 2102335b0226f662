/*
 * Reads and restores X keyboard focus for an SDL window. FocusedXWindow reports the X window that
 * holds the focus, with 0 for none or pointer-root. KeepFocusGoneNowhere, for a shown and
 * unminimized window, hands focus back to that window only when focus points nowhere. It leaves
 * focus alone when another window holds it.
 */
#include "platform/win32/backend/sdl/x_focus.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace vls::backend {
namespace {

bool X11Of(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

::Window FocusNow(Display* display)
{
    ::Window focused = None;
    int mode = RevertToNone;
    XGetInputFocus(display, &focused, &mode);
    return focused;
}

}  // namespace

unsigned long FocusedXWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11Of(window, info))
        return 0;
    const ::Window now = FocusNow(info.info.x11.display);
    // PointerRoot names no single window: focus then follows the pointer, so it is reported as 0
    // like None.
    return now == None || now == PointerRoot ? 0 : now;
}

bool KeepFocusGoneNowhere(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11Of(window, info))
        return false;
    const Uint32 flags = SDL_GetWindowFlags(window);
    // A hidden or minimized window is not given focus, and false is returned.
    if (!(flags & SDL_WINDOW_SHOWN) || (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        return false;
    Display* display = info.info.x11.display;
    const ::Window now = FocusNow(display);
    if (now == info.info.x11.window)
        return true;
    // Focus held by another X window is not taken from it.
    if (now != None && now != PointerRoot)
        return false;
    SDL_SetWindowInputFocus(window);
    // True here means focus was asked for; the request's outcome is not checked.
    return true;
}

}  // namespace vls::backend
