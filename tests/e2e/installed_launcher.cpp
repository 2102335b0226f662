#include "tests/e2e/installed_launcher.h"

#include <filesystem>
#include <system_error>

namespace vls::e2e {

namespace fs = std::filesystem;

InstalledLauncher::InstalledLauncher() : run((launcher / "vlslaunch").string())
{
    const fs::path built = fs::path(VLSLAUNCH_PROGRAM_PATH).parent_path();
    for (const char* name : {"vlslaunch", "vlslaunch.bin", "launcher.bmp", "launcher.str", "launcher.mus",
             "launcher.sn1", "launcher.sn2"}) {
        std::error_code error;
        // When the hard link fails, for instance across file systems, the file is copied instead.
        fs::create_hard_link(built / name, launcher / name, error);
        if (error)
            fs::copy_file(built / name, launcher / name);
    }
    game.write("vls", "#!/bin/sh\n");
    fs::permissions(game / "vls", fs::perms::owner_all);
    run.config.write("user.reg", "REGEDIT4\n\n[Software\\Quarrybend\\Veilstrand]\n\"InstallPath\"=\"" +
                                     game.path().string() + "\"\n");
    run.folder = game.path();
    run.environment = {{"SDL_AUDIODRIVER", "dummy"}};
}

}  // namespace vls::e2e
