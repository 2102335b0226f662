/*
 * Acts on the display as a minimal desktop that minimizes. The constructor opens its own
 * connection, makes a 1x1 check window and names it on the root along with the minimize action,
 * then listens for substructure changes there. Serve drains the queued events, unmapping each
 * window whose WM_CHANGE_STATE message asks for IconicState and marking it iconic; BringBack marks
 * a window normal and maps it raised. The destructor removes both root properties and the check
 * window before closing the connection.
 */
#include "tests/support/x_minimizing_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vls::test {
namespace {

// WM_STATE holds two 32-bit words, the state and an icon window; None is written for the icon.
void SetWmState(Display* d, Window w, long state)
{
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    const long data[2] = {state, None};
    XChangeProperty(d, w, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data), 2);
}

}  // namespace

MinimizingDesktop::MinimizingDesktop(const std::string& display)
{
    display_ = XOpenDisplay(display.c_str());
    if (!display_)
        return;
    Display* d = display_;
    const Window root = DefaultRootWindow(d);
    // At (-10,-10) and 1x1 the check window lies off the screen; nothing here maps it.
    check_ = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const Window self = check_;
    // The check window names itself as well as being named by the root; a reader compares the two
    // to tell that the manager is still there.
    XChangeProperty(d, check_, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&self), 1);
    XChangeProperty(d, root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&self), 1);
    const Atom supported[] = {XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False),
                              XInternAtom(d, "_NET_WM_ACTION_MINIMIZE", False)};
    XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 2);
    // The iconify requests go to the root for whoever listens there.
    XSelectInput(d, root, SubstructureNotifyMask);
    // The sync makes the properties and the event selection reach the server before the
    // constructor returns, so a program started afterwards sees them.
    XSync(d, False);
}

MinimizingDesktop::~MinimizingDesktop()
{
    if (!display_)
        return;
    const Window root = DefaultRootWindow(display_);
    XDeleteProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTED", False));
    XDestroyWindow(display_, check_);
    XCloseDisplay(display_);
}

int MinimizingDesktop::Serve()
{
    if (!display_)
        return 0;
    const Atom changeState = XInternAtom(display_, "WM_CHANGE_STATE", False);
    int served = 0;
    // XPending counts only events that have already arrived, so Serve answers what was sent so far
    // and returns; a later request waits for the next call.
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        // Every other event, such as the substructure notifications, is read and dropped.
        if (e.type == ClientMessage && e.xclient.message_type == changeState && e.xclient.data.l[0] == IconicState) {
            XUnmapWindow(display_, e.xclient.window);
            SetWmState(display_, e.xclient.window, IconicState);
            ++served;
        }
    }
    XSync(display_, False);
    return served;
}

void MinimizingDesktop::BringBack(unsigned long window)
{
    if (!display_)
        return;
    SetWmState(display_, window, NormalState);
    // The state is set to normal before the window is mapped and raised, and both go out in one
    // sync.
    XMapRaised(display_, window);
    XSync(display_, False);
}

}  // namespace vls::test
