#pragma once

// What an X desktop offers besides showing windows, asked of the server
// each time (a window manager may come or go while we run).

struct SDL_Window;

namespace vls::backend {

enum class XAnswer { Yes, No, NotX };

// Whether a window manager runs that says (in _NET_SUPPORTED) it minimizes
// windows: one that does not, or none at all, would leave a minimized window
// on the screen, or take it away with no task list to bring it back.
XAnswer XDesktopMinimizes(SDL_Window* window);

}  // namespace vls::backend
