/*
 * Answers whether a window manager that is still running claims to minimize windows.
 * XDesktopMinimizes gets the X display behind an SDL window, then uses ManagerCheckWindow to make
 * sure the manager's check window still exists and names itself. Only then does it look for the
 * minimize action among the atoms the root lists in _NET_SUPPORTED. Every answer is read from the
 * server at call time, and nothing is kept between calls.
 */
#include "platform/win32/backend/sdl/x_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vls::backend {
namespace {

Display* DisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

// The window a manager names on the root as its own, when that window
// still exists and names itself too (a manager that ended leaves the
// root's property behind).
::Window ManagerCheckWindow(Display* display)
{
    // Passing True looks the atom up without creating it, so None means no client ever made it and
    // no manager can have set it.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return None;
    const auto read = [&](::Window on) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        ::Window found = None;
        // Xlib hands back format-32 items as C longs, so one item is read as an unsigned long even
        // where long is 64 bits wide.
        if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            data && type == XA_WINDOW && format == 32 && count == 1)
            found = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return found;
    };
    const ::Window named = read(DefaultRootWindow(display));
    if (named == None)
        return None;
    // A stale id may name no window at all: that error is no failure here.
    XSync(display, False);
    // The XSync before this line sends errors from earlier requests to the old handler. This
    // handler then swallows the BadWindow a destroyed window gives.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const ::Window self = read(named);
    // Syncing again makes any error from the read arrive before the old handler is put back.
    XSync(display, False);
    XSetErrorHandler(previous);
    // An id reused by some other window would not name itself, so that case also counts as no
    // manager.
    return self == named ? named : None;
}

bool Supports(Display* display, const char* what)
{
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom wanted = XInternAtom(display, what, True);
    if (supported == None || wanted == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // At most 4096 atoms are read, and entries past them are not searched.
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    if (data)
        XFree(data);
    return found;
}

}  // namespace

XAnswer XDesktopMinimizes(SDL_Window* window)
{
    Display* display = DisplayOf(window);
    if (!display)
        return XAnswer::NotX;
    // With no live manager the answer is No even if a stale _NET_SUPPORTED remains on the root.
    if (ManagerCheckWindow(display) == None)
        return XAnswer::No;
    return Supports(display, "_NET_WM_ACTION_MINIMIZE") ? XAnswer::Yes : XAnswer::No;
}

}  // namespace vls::backend
