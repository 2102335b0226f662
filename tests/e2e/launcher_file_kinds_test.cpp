// Every file the launcher opens in one run - found by tracing its opens - is
// replaced in turn by a folder, a FIFO and a link to a device: the launcher
// neither hangs nor aborts, and says which name it passed over and what
// stands there, under the name it used.
#include "tests/e2e/driven_program.h"
#include "tests/e2e/installed_launcher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vls::e2e::DrivenProgram;

constexpr const char* kScript = "step 100\nclose\nstep 100\n";

struct Kind {
    const char* what;
    std::function<bool(const fs::path&)> make;
    const char* said;  // what the launcher says stands there
};

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); }, "it is a folder, not a file"},
        {"a FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }, "it is a FIFO, not a file"},
        {"a link to /dev/zero", [](const fs::path& p) { return symlink("/dev/zero", p.c_str()) == 0; },
            "it is a link to /dev/zero, which is a device, not a file"},
    };
    return kinds;
}

// The installed launcher, with a text table of the game's own in the game's
// folder.
struct Installation : vls::e2e::InstalledLauncher {
    Installation()
    {
        const fs::path built = fs::path(VLSLAUNCH_PROGRAM_PATH).parent_path();
        fs::copy_file(built / "launcher.str", game / "launcher.str");
    }
};

// Paths of the two folders named in a trace of the opens.
std::set<fs::path> TracedNames(const std::string& trace, const std::vector<fs::path>& folders)
{
    std::set<fs::path> names;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() < 2)
            continue;
        const fs::path path = fs::path(line.substr(2)).lexically_normal();
        for (const fs::path& folder : folders)
            if (path.parent_path() == folder)
                names.insert(path);
    }
    return names;
}

TEST(LauncherFileKinds, NoNameInAFilesPlaceHangsTheLauncherAndEachIsSaidAsWhatItIs)
{
    // The run on untouched folders, traced.
    Installation traced;
    traced.run.environment.push_back({"VEILSTRAND_TRACE_OPENS", (traced.run.config / "opens.txt").string()});
    const auto input = traced.run.config.write("input.txt", kScript);
    traced.run.Start(input.string(), "");
    ASSERT_EQ(traced.run.Wait(), 0) << traced.run.Errors();
    const fs::path launcherDir = fs::canonical(traced.launcher.path());
    const fs::path gameDir = fs::canonical(traced.game.path());
    const std::set<fs::path> names = TracedNames(traced.run.config.read("opens.txt"), {launcherDir, gameDir});
    for (const fs::path& expected : {launcherDir / "launcher.bmp", launcherDir / "launcher.str",
             launcherDir / "launcher.mus", launcherDir / "launcher.sn1", launcherDir / "launcher.sn2",
             gameDir / "launcher.str"})
        EXPECT_EQ(names.count(expected), 1u) << expected << " is missing from the trace";

    struct Case {
        bool inGame;
        std::string name;
        const Kind* kind;
    };
    std::vector<Case> cases;
    for (const fs::path& name : names)
        for (const Kind& kind : Kinds())
            cases.push_back({name.parent_path() == gameDir, name.filename().string(), &kind});
    const std::vector<std::string> failures = vls::e2e::RunSideBySide(cases.size(), 6, [&](size_t i, const auto& start) {
        const Case& c = cases[i];
        const auto installed = std::make_unique<Installation>();
        DrivenProgram& run = installed->run;
        const fs::path place = (c.inGame ? installed->game : installed->launcher) / c.name;
        fs::remove(place);
        if (!c.kind->make(place))
            return std::string("could not be made");
        start(run, run.config.write("input.txt", kScript).string());
        const int status = run.Wait(std::chrono::seconds(60));
        const std::string said = run.Errors();
        std::ostringstream failure;
        if (status == -1000)
            failure << "hangs; ";
        else if (status != 0)
            failure << "exit status " << status << "; ";
        // In a box's text ("The sound <name> could not...") or in the open's
        // own line ("<name>: it is a FIFO...").
        const std::string shown = (fs::canonical(place.parent_path()) / c.name).string();
        if (said.find(shown + " ") == std::string::npos && said.find(shown + ": ") == std::string::npos)
            failure << "the name " << shown << " is not said; ";
        if (said.find(c.kind->said) == std::string::npos)
            failure << "\"" << c.kind->said << "\" is not said; ";
        if (!failure.str().empty())
            failure << "it said: " << said;
        return failure.str();
    });
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(failures[i], "") << cases[i].kind->what << " at " << (cases[i].inGame ? "game/" : "launcher/")
                                   << cases[i].name;
}

}  // namespace

namespace {

// A FIFO named like a font in the user's font folder, beside a real font:
// the font library opens every name it is given as a font, so the programs
// that draw with the control library hand it only files. Each program
// starts, runs its script and ends, and says which name it passed over.
TEST(LauncherFileKinds, AFifoAmongTheUsersFontsHoldsNeitherTheLauncherNorTheGallery)
{
    for (const char* path : {VLSLAUNCH_PROGRAM_PATH, GALLERY_PROGRAM_PATH}) {
        SCOPED_TRACE(path);
        DrivenProgram program(path);
        vls::test::TempDir home;
        const fs::path fonts = home.path() / "data" / "fonts";
        fs::create_directories(fonts / "more");
        ASSERT_EQ(mkfifo((fonts / "held.ttf").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((fonts / "more" / "deeper.otf").c_str(), 0600), 0);
        std::error_code ignored;
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "own.ttf", ignored);
        program.environment = {{"HOME", home.path().string()}, {"XDG_DATA_HOME", (home.path() / "data").string()},
            {"XDG_CACHE_HOME", (home.path() / "cache").string()},
            {"XDG_CONFIG_HOME", (home.path() / "config").string()}, {"SDL_AUDIODRIVER", "dummy"}};
        const auto script = program.config.write("input.txt", kScript);
        program.Start(script.string(), "");
        const int status = program.Wait(std::chrono::seconds(60));
        EXPECT_NE(status, -1000) << "held; " << program.Errors();
        EXPECT_EQ(status, 0) << program.Errors();
        for (const fs::path& fifo : {fonts / "held.ttf", fonts / "more" / "deeper.otf"})
            EXPECT_NE(program.Errors().find(fifo.string() + ": it is a FIFO, not a file; it is passed over."),
                std::string::npos)
                << program.Errors();
    }
}

}  // namespace
