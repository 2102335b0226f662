#pragma once

// A program played in a real window through the SDL backend, on a virtual X
// server of its own, by real input through XTest.

#include "tests/e2e/driven_program.h"
#include "tests/support/x_driver.h"

#include <memory>
#include <optional>
#include <string>

namespace vls::e2e {

class RealWindowRun {
public:
    explicit RealWindowRun(const std::string& programPath);
    ~RealWindowRun();

    // False when no X server with XTest could be had: the test is skipped.
    bool Ready() const { return ready_; }
    // Starts the program and waits until its window with `title` in its
    // title shows something other than one flat colour; false when it did not.
    bool Start(const std::string& title);
    // The program's window as the X server has it now.
    std::optional<test::XWindowInfo> Window();
    // A picture of the program's window as the screen shows it.
    test::ScreenImage Shot();
    // Waits until `rgb` shows at (x, y) of the window (window coordinates).
    bool WaitForPixel(int x, int y, std::uint32_t rgb);
    // Waits until the window's picture differs from `before`.
    bool WaitForChange(const test::ScreenImage& before);
    // Waits until two pictures a moment apart are the same: an animation
    // or a transition has ended. The still picture, or an empty one.
    test::ScreenImage WaitUntilStill();
    // A click at window coordinates.
    void Click(int x, int y);
    // The program's top window once it shows one beside its main window (a
    // drop-down list, a menu), asked for until a few seconds have passed.
    std::optional<test::XWindowInfo> WaitForPopup();

    DrivenProgram program;
    test::VirtualScreen screen;
    std::unique_ptr<test::XDriver> x;

private:
    bool ready_ = false;
    unsigned long window_ = 0;
};

// Pixels of `a` and `b` (the same size) that differ.
int DifferingPixels(const test::ScreenImage& a, const test::ScreenImage& b);

}  // namespace vls::e2e
