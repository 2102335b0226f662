#include "tests/e2e/launcher_on_screen.h"

#include <cstdio>
#include <filesystem>

namespace vls::e2e {

void InstallLauncherGame(DrivenProgram& program)
{
    program.work.write("vls", "#!/bin/sh\ntouch \"$(dirname \"$0\")/engine-started\"\n");
    std::filesystem::permissions(program.work / "vls", std::filesystem::perms::owner_all);
    for (int i = 1; i <= 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "resource.%03d", i);
        program.work.write(name, "data");
    }
    program.config.write("user.reg", "REGEDIT4\n\n[Software\\Quarrybend\\Veilstrand]\n\"InstallPath\"=\"" +
                                         program.work.path().string() + "\"\n");
}

test::ScreenImage ShotPart(const test::ScreenImage& shot, int left, int top, int width, int height)
{
    test::ScreenImage part;
    part.width = width;
    part.height = height;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            part.pixels.push_back(shot.At(x, y));
    return part;
}

}  // namespace vls::e2e
