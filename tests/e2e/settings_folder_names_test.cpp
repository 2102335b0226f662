// One settings folder, however VEILSTRAND_CONFIG spells it: the programs
// that share it see each other, and the engine the launcher starts in the
// game's folder reads the same settings.
#include "tests/e2e/driven_program.h"
#include "tests/support/demo_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using vls::e2e::DrivenProgram;
namespace fs = std::filesystem;

struct Spelling {
    const char* what;
    // VEILSTRAND_CONFIG as written, for a program started in `base`, where
    // the folder is "settings".
    std::string (*name)(const fs::path& base);
};

const Spelling kSpellings[] = {
    {"absolute", [](const fs::path& base) { return (base / "settings").string(); }},
    {"a trailing slash", [](const fs::path& base) { return (base / "settings").string() + "/"; }},
    {"./", [](const fs::path&) { return std::string("./settings"); }},
    {"relative", [](const fs::path&) { return std::string("settings"); }},
    {"through ..", [](const fs::path& base) { return (base / "game" / ".." / "settings" / ".").string(); }},
    {"a link", [](const fs::path& base) { return (base / "settings-link").string(); }},
};

// A base folder with the settings (naming the game's folder as the install
// folder), the game with an engine that records which settings it reads from
// its working folder, and a link to the settings.
struct Installed {
    vls::test::TempDir base;
    fs::path settings = fs::canonical(base.path()) / "settings";
    Installed()
    {
        const fs::path game = fs::canonical(base.path()) / "game";
        base.write("settings/user.reg", "REGEDIT4\n\n[Software\\Quarrybend\\Veilstrand]\n\"InstallPath\"=\"" +
                                            game.string() + "\"\n\"Speakermode\"=dword:00000003\n");
        base.write("game/vls", "#!/bin/sh\n{ echo \"$VEILSTRAND_CONFIG\"; cat \"$VEILSTRAND_CONFIG/user.reg\"; } "
                               "> seen.tmp && mv seen.tmp seen.txt\n");
        fs::permissions(game / "vls", fs::perms::owner_all);
        fs::create_directory_symlink(settings, base / "settings-link");
    }
};

void UseSpelling(DrivenProgram& program, const Installed& installed, const Spelling& spelling)
{
    program.folder = installed.base.path();
    program.environment.emplace_back("VEILSTRAND_CONFIG", spelling.name(installed.base.path()));
}

// Whether the file holds this many lines within a minute.
bool LineCountReaches(const fs::path& file, int lines)
{
    for (int i = 0; i < 2400; ++i) {
        std::ifstream in(file);
        if (std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n') >= lines)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

}  // namespace

// Each spelling runs beside the next one: the second launcher finds the
// first, names the folder in its one settled form, and ends.
TEST(SettingsFolderNames, EverySpellingOfOneFolderRunsOneProgramAtATime)
{
    Installed installed;
    const size_t count = std::size(kSpellings);
    for (size_t i = 0; i < count; ++i) {
        const Spelling& first = kSpellings[i];
        const Spelling& second = kSpellings[(i + 1) % count];
        SCOPED_TRACE(std::string(first.what) + " then " + second.what);
        DrivenProgram running(VLSLAUNCH_PROGRAM_PATH);
        UseSpelling(running, installed, first);
        const std::string ack = (running.config / "first.ack").string();
        running.Start(running.config.write("hold.txt", "step 500\n").string(), ack);
        ASSERT_TRUE(LineCountReaches(ack, 1)) << running.Errors();

        DrivenProgram late(VLSLAUNCH_PROGRAM_PATH);
        UseSpelling(late, installed, second);
        late.environment.emplace_back("XDG_RUNTIME_DIR", running.runtime.path().string());
        late.Start("", "");
        EXPECT_EQ(late.Wait(std::chrono::seconds(30)), 0);
        EXPECT_NE(late.Errors().find("already runs on the settings folder " + installed.settings.string() + ":"),
            std::string::npos)
            << late.Errors();
        running.Signal(SIGTERM);
        EXPECT_EQ(running.Wait(std::chrono::seconds(30)), 0) << running.Errors();
    }
}

// The engine on a relative name of the folder holds off a launcher started
// on a link to it.
TEST(SettingsFolderNames, ALauncherGivesWayToTheEngineOnTheFolderSpelledOtherwise)
{
    Installed installed;
    DrivenProgram engine(VLS_PROGRAM_PATH);
    vls::test::CopyDemoArchive(engine.work.path());
    engine.environment.emplace_back(
        "VEILSTRAND_CONFIG", fs::relative(installed.settings, fs::canonical(engine.work.path())).string() + "/");
    const std::string ack = (engine.config / "engine.ack").string();
    engine.Start(engine.config.write("hold.txt", "step 500\n").string(), ack);
    ASSERT_TRUE(LineCountReaches(ack, 1)) << engine.Errors();
    ASSERT_TRUE(engine.Announced("Quib-Velt"));

    DrivenProgram launcher(VLSLAUNCH_PROGRAM_PATH);
    UseSpelling(launcher, installed, kSpellings[std::size(kSpellings) - 1]);
    launcher.environment.emplace_back("XDG_RUNTIME_DIR", engine.runtime.path().string());
    launcher.Start("", "");
    EXPECT_EQ(launcher.Wait(std::chrono::seconds(30)), 0);
    EXPECT_NE(launcher.Errors().find("vlslaunch: the engine (process "), std::string::npos) << launcher.Errors();
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.Wait(std::chrono::seconds(30)), 0) << engine.Errors();
}

// The start button runs the engine in the game's folder: whatever spelling
// the launcher had, the engine gets the folder it can find from there.
TEST(SettingsFolderNames, TheEngineTheLauncherStartsReadsTheUsersSettings)
{
    for (const Spelling& spelling : kSpellings) {
        SCOPED_TRACE(spelling.what);
        Installed installed;
        DrivenProgram launcher(VLSLAUNCH_PROGRAM_PATH);
        UseSpelling(launcher, installed, spelling);
        // No display and no backend named: the headless backend, with the
        // shell's launches run, not recorded.
        launcher.environment.emplace_back("VEILSTRAND_BACKEND", "");
        launcher.environment.emplace_back("DISPLAY", "");
        launcher.environment.emplace_back("WAYLAND_DISPLAY", "");
        launcher.environment.emplace_back("SDL_AUDIODRIVER", "dummy");
        launcher.Start(launcher.config.write("start.txt", "step 1500\nclick 310 252\nstep 100\nstep 100\n").string(), "");
        EXPECT_EQ(launcher.Wait(std::chrono::seconds(30)), 0) << launcher.Errors();
        const fs::path seen = installed.base / "game" / "seen.txt";
        ASSERT_TRUE(LineCountReaches(seen, 2)) << launcher.Errors();
        const std::string text = installed.base.read("game/seen.txt");
        EXPECT_EQ(text.substr(0, text.find('\n')), installed.settings.string());
        EXPECT_NE(text.find("\"Speakermode\"=dword:00000003"), std::string::npos) << text;
    }
}
