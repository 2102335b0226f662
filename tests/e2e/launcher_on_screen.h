#pragma once

// What the launcher's real-window plays share: an installed game for it to
// find, and parts of its window's pictures.

#include "tests/e2e/driven_program.h"
#include "tests/support/x_driver.h"

namespace vls::e2e {

// An installed game with its 16 data files, in the install folder the
// registry names; its engine is a script that leaves the file
// "engine-started" beside itself.
void InstallLauncherGame(DrivenProgram& program);

// The part of `shot` in a rectangle of window coordinates.
test::ScreenImage ShotPart(const test::ScreenImage& shot, int left, int top, int width, int height);

}  // namespace vls::e2e
