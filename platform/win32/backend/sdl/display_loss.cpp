#include "platform/win32/backend/sdl/display_loss.h"

#include "platform/win32/kernel/last_words.h"
#include "platform/win32/kernel/state_folder.h"

#include <X11/Xlib.h>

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

}  // namespace

void WatchForLostDisplay()
{
    XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace vls::backend
