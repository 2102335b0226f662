/*
 * Reads where the X server shows an SDL window and which root it lives on, and picks out configure
 * and reparent notices from raw X events. Each query first gets the window's SDL system info and
 * checks that it runs on X. Off X it answers false or 0.
 */
#include "platform/win32/backend/sdl/x_place.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace vls::backend {
namespace {

bool X11Of(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    // SDL_VERSION must fill info.version before SDL_GetWindowWMInfo is called, because that call
    // checks the version it is handed.
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool XPlaceOf(SDL_Window* window, int& x, int& y, int& width, int& height)
{
    SDL_SysWMinfo info;
    if (!X11Of(window, info))
        return false;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes))
        return false;
    ::Window child = None;
    // Translating the window's own origin (0,0) into root coordinates gives its screen corner even
    // inside a frame. The x and y in the attributes count from the parent, and for a framed window
    // the parent is the frame.
    if (!XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

unsigned long XConfiguredWindow(const SDL_Event& event, unsigned long* parent)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    switch (x.type) {
    case ConfigureNotify: return x.xconfigure.window;
    case ReparentNotify:
        if (parent)
            *parent = x.xreparent.parent;
        return x.xreparent.window;
    default: return 0;
    }
}

void WatchXFrame(SDL_Window* window, unsigned long frame)
{
    SDL_SysWMinfo info;
    if (!X11Of(window, info) || frame == None)
        return;
    XSelectInput(info.info.x11.display, frame, StructureNotifyMask);
}

unsigned long XRootOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11Of(window, info))
        return 0;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return 0;
    return attributes.root;
}

}  // namespace vls::backend
