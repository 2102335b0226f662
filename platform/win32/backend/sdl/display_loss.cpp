#include "platform/win32/backend/sdl/display_loss.h"

#include "platform/win32/kernel/last_words.h"
#include "platform/win32/kernel/state_folder.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>
#include <unistd.h>

namespace vls::backend {
namespace {

int OnDisplayLost(Display* display)
{
    const char* name = display ? DisplayString(display) : nullptr;
    char report[512];
    std::snprintf(report, sizeof report, "Lost the connection to the display %s; the program ends.\n",
                  name && *name ? name : "");
    std::fflush(stdout);
    std::fflush(stderr);
    vls::win32::SayLastWords(report);
    vls::win32::LeaveStateFolders();
    // Nothing may run on: every exit handler would touch the window system.
    _exit(kDisplayLostStatus);
}

XErrorHandler g_previousErrorHandler = nullptr;

// A request that names a window destroyed meanwhile (a menu gone while the
// server still had an event or a focus change for it) fails with BadWindow:
// X is asynchronous, so that is a race, not a fault, and Xlib's default
// answer, ending the process, would end the program for it. A focus
// request is as racy: it fails with BadMatch when the window is not
// viewable yet (a window manager has not mapped it) or no longer is, and
// the focus then simply stays where it was.
int OnRequestFailed(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;
    if (error->request_code == X_SetInputFocus && error->error_code == BadMatch)
        return 0;
    return g_previousErrorHandler ? g_previousErrorHandler(display, error) : 0;
}

}  // namespace

void WatchForLostDisplay()
{
    XSetIOErrorHandler(OnDisplayLost);
    XErrorHandler previous = XSetErrorHandler(OnRequestFailed);
    if (previous != OnRequestFailed)
        g_previousErrorHandler = previous;
}

}  // namespace vls::backend
