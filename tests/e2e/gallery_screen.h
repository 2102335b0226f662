#pragma once

// The control gallery run through the SDL backend in a real window on a
// virtual X server of its own, played by real X input.

#include "tests/e2e/driven_program.h"
#include "tests/support/x_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vls::e2e {

class GalleryOnScreen {
public:
    // With a window manager when `managed` (and one is installed).
    explicit GalleryOnScreen(bool managed);
    ~GalleryOnScreen();

    // Starts the gallery; false when no screen, manager or window came up
    // (why() says which).
    bool Start();
    const std::string& Why() const { return why_; }
    bool Managed() const { return wm_ && wm_->Running(); }

    test::XDriver& X() { return *x_; }
    // The virtual X server's name (":N").
    const std::string& Display() const { return screen_.Name(); }
    DrivenProgram& Program() { return program_; }
    // The MDI parent's window as the server has it now.
    std::optional<test::XWindowInfo> Parent();
    // The screen inside the parent's window, after `settleMs` of quiet.
    test::ScreenImage Shot(int settleMs = 300);
    // Saves a PNG of the parent's window where $VLS_SHOTS_DIR (when set)
    // says, under `name`.
    void Keep(const std::string& name, const test::ScreenImage& image);

private:
    test::VirtualScreen screen_;
    std::unique_ptr<test::XDriver> x_;
    std::unique_ptr<test::WindowManagerRun> wm_;
    DrivenProgram program_;
    bool managedWanted_;
    std::string why_;
};

// A place in the gallery's parent window, from its upper-left corner.
struct Spot {
    int x;
    int y;
};

// The gallery started for each test, without a window manager or with
// one (the parameter), and the looks a play takes at it.
class GalleryScreenTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Words given to the gallery on its command line.
    virtual std::vector<std::string> Arguments() { return {}; }

    test::XDriver& X() { return gallery_->X(); }
    int Sx(Spot s) const { return origin_.x + s.x; }
    int Sy(Spot s) const { return origin_.y + s.y; }
    void Click(Spot s, int button = 1) { X().Click(Sx(s), Sy(s), button); }
    std::uint32_t At(const test::ScreenImage& shot, Spot s) const { return shot.At(Sx(s), Sy(s)); }

    // The program answers in its own time (a loaded machine runs it slowly):
    // each look waits until what the test expects is there, or a few
    // seconds have passed, and hands over what is there then.
    test::ScreenImage ShotWhen(const std::function<bool(const test::ScreenImage&)>& expected);
    std::size_t WindowCountWhen(std::size_t expected);

    static constexpr std::chrono::milliseconds kPatience{8000};
    std::unique_ptr<GalleryOnScreen> gallery_;
    test::XWindowInfo origin_;
};

}  // namespace vls::e2e
