#pragma once

// The launcher in a folder of its own as it is installed, its own files
// beside it, and an installed game (a stand-in engine) in another folder that
// the settings name; the launcher runs in the game's folder.

#include "tests/e2e/driven_program.h"
#include "tests/support/temp_dir.h"

namespace vls::e2e {

struct InstalledLauncher {
    InstalledLauncher();
    vls::test::TempDir launcher;
    vls::test::TempDir game;
    DrivenProgram run;
};

}  // namespace vls::e2e
