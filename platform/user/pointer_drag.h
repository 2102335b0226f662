#pragma once

// A drag by the pointer: where the button went down on the screen and the
// rectangle that was under way then. Every step of a drag is worked out from
// these two and where the pointer is now, never from the step before: the
// desktop may report one motion or fifty between the press and the release,
// and a step may have been clamped or snapped, yet the drag lands where the
// pointer is. Begin at the press and End at the release or at the loss of
// the capture, so that nothing of one drag reaches the next.

#include "platform/win32/wintypes.h"

namespace vls::user {

class PointerDrag {
public:
    void Begin(POINT pressOnScreen, const RECT& start)
    {
        active_ = true;
        press_ = pressOnScreen;
        start_ = start;
    }
    void End() { *this = PointerDrag{}; }
    bool Active() const { return active_; }
    const RECT& Start() const { return start_; }

    // How far the pointer at `onScreen` is from the press.
    POINT Offset(POINT onScreen) const { return POINT{onScreen.x - press_.x, onScreen.y - press_.y}; }
    // The start rectangle carried along by the pointer at `onScreen`.
    RECT Moved(POINT onScreen) const
    {
        const POINT d = Offset(onScreen);
        return RECT{start_.left + d.x, start_.top + d.y, start_.right + d.x, start_.bottom + d.y};
    }

private:
    bool active_ = false;
    POINT press_{};
    RECT start_{};
};

}  // namespace vls::user
