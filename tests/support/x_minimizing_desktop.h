#pragma once

// A stand-in for a window manager that minimizes, on a display (":N")
// while the object lives: it says so on the root (_NET_SUPPORTING_WM_CHECK
// and _NET_WM_ACTION_MINIMIZE in _NET_SUPPORTED), takes a window away when
// its program asks to iconify it (WM_CHANGE_STATE), and brings it back as
// a task list would. It manages nothing else.

#include <string>

struct _XDisplay;

namespace vls::test {

class MinimizingDesktop {
public:
    explicit MinimizingDesktop(const std::string& display);
    ~MinimizingDesktop();
    MinimizingDesktop(const MinimizingDesktop&) = delete;
    MinimizingDesktop& operator=(const MinimizingDesktop&) = delete;

    bool Ready() const { return display_ != nullptr; }
    // Answers the iconify requests sent so far: each window asked for is
    // unmapped and marked iconic. How many were answered.
    int Serve();
    // The user picks the window in the task list: it is mapped again.
    void BringBack(unsigned long window);

private:
    ::_XDisplay* display_ = nullptr;
    unsigned long check_ = 0;
};

}  // namespace vls::test
