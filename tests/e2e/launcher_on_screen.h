#pragma once

// What the launcher's real-window plays share: an installed game for it to
// find, the launcher started on it in a real window, and parts of its
// window's pictures.

#include <functional>
#include <memory>
#include <string>

#include "tests/e2e/driven_program.h"
#include "tests/e2e/real_window.h"
#include "tests/support/x_driver.h"

namespace vls::e2e {

// An installed game with its 16 data files, in the install folder the
// registry names; its engine is a script that leaves the file
// "engine-started" beside itself.
void InstallLauncherGame(DrivenProgram& program);

// The part of `shot` in a rectangle of window coordinates.
test::ScreenImage ShotPart(const test::ScreenImage& shot, int left, int top, int width, int height);

// vlslaunch in a real window on an installed game, with a page opener on
// its path that writes down every address it is given, played by keys.
class LauncherOnScreen {
public:
    explicit LauncherOnScreen(const std::string& programPath) : run(programPath) {}
    // Starts it, under a window manager when asked, after `prepare` has
    // seen the program with its game installed; false when no X server
    // with XTest (or no window manager) could be had. The pointer then rests
    // on the bare picture, where the keyboard goes when no window manager
    // gives it out.
    bool Start(bool windowManager, const std::function<void(DrivenProgram&)>& prepare = nullptr);
    // A key (or Shift+Tab), then the picture once it is still again. With
    // `shows`, first until the picture shows what the key is to do (or ten
    // seconds have passed): a loaded machine may take its time to answer.
    using Shows = std::function<bool(const test::ScreenImage&)>;
    test::ScreenImage Key(const char* keysym, const Shows& shows = nullptr);
    test::ScreenImage ShiftTab(const Shows& shows = nullptr);
    // The addresses the page opener was given, a line each.
    std::string Opened() const;
    bool EngineStarted() const;

    RealWindowRun run;
    std::unique_ptr<test::WindowManagerRun> wm;
};

}  // namespace vls::e2e
