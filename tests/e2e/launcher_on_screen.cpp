/*
 * Sets up and plays the launcher for the real-window tests. Start installs a game whose engine is
 * a script leaving a mark file, puts a recording page opener first on the path, launches the
 * program and waits for a still picture; Key, ShiftTab, Opened and EngineStarted all act on the
 * program Start launched. Results are read back from the files these scripts leave.
 */
#include "tests/e2e/launcher_on_screen.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace vls::e2e {

void InstallLauncherGame(DrivenProgram& program)
{
    // The script touches "engine-started" in its own folder via dirname of $0, which EngineStarted
    // looks for.
    program.work.write("vls", "#!/bin/sh\ntouch \"$(dirname \"$0\")/engine-started\"\n");
    std::filesystem::permissions(program.work / "vls", std::filesystem::perms::owner_all);
    for (int i = 1; i <= 16; ++i) {
        char name[16];
        // Names run resource.001 to resource.016, thirteen characters plus the terminator in a
        // 16-byte buffer.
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
    // Pixels are copied row by row, so a 241x25 part holds 6025 pixels in row order.
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            part.pixels.push_back(shot.At(x, y));
    return part;
}


bool LauncherOnScreen::Start(bool windowManager, const std::function<void(DrivenProgram&)>& prepare)
{
    if (!run.Ready())
        return false;
    if (windowManager) {
        wm = std::make_unique<test::WindowManagerRun>(run.screen.Name());
        if (!wm->Running())
            return false;
    }
    auto& p = run.program;
    InstallLauncherGame(p);
    std::filesystem::create_directories(p.work / "bin");
    // Each address is appended as one line to opened.txt, the file Opened reads.
    p.work.write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + (p.work / "opened.txt").string() + "\"\n");
    std::filesystem::permissions(p.work / "bin/xdg-open", std::filesystem::perms::owner_all);
    // The bin folder comes first on PATH, so this opener is found before any other xdg-open.
    p.environment.emplace_back("PATH", (p.work / "bin").string() + ":/usr/bin:/bin");
    // Runs after the install and before the launch, so it may alter files, environment or prefix.
    if (prepare)
        prepare(p);
    if (!run.Start(""))
        return false;
    const auto w = run.Window();
    if (!w)
        return false;
    run.x->MoveTo(w->x + 60, w->y + 60);
    run.WaitUntilStill();
    return true;
}

test::ScreenImage LauncherOnScreen::Key(const char* keysym, const Shows& shows)
{
    run.x->KeyTap(keysym);
    run.x->Pause(100);
    // The wait's result is ignored: after ten seconds the still picture is returned anyway, and
    // the caller's checks judge it.
    if (shows)
        test::XDriver::WaitUntil([&] { return shows(run.Shot()); }, std::chrono::seconds(10));
    return run.WaitUntilStill();
}

test::ScreenImage LauncherOnScreen::ShiftTab(const Shows& shows)
{
    run.x->Chord({"Shift_L", "Tab"});
    run.x->Pause(100);
    if (shows)
        test::XDriver::WaitUntil([&] { return shows(run.Shot()); }, std::chrono::seconds(10));
    return run.WaitUntilStill();
}

std::string LauncherOnScreen::Opened() const
{
    const auto path = run.program.work / "opened.txt";
    // No file yet means no page was opened: an empty string.
    return std::filesystem::exists(path) ? run.program.work.read("opened.txt") : std::string();
}

bool LauncherOnScreen::EngineStarted() const { return std::filesystem::exists(run.program.work / "engine-started"); }

}  // namespace vls::e2e
