#pragma once

// The control gallery run through the SDL backend in a real window on a
// virtual X server of its own, played by real X input.

#include "tests/e2e/driven_program.h"
#include "tests/support/x_driver.h"

#include <memory>
#include <optional>
#include <string>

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

}  // namespace vls::e2e
