// Close requests that reach both programs where their message loop is not
// the one waiting: an error box up on a real display (with X core fonts and
// without), a font library call that never returns, the launcher's first moments, and
// a launcher that gives way to one already running.
#include "tests/e2e/driven_program.h"
#include "tests/support/demo_data.h"
#include "tests/support/x_driver.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using vls::e2e::DrivenProgram;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kShutDownLines = "Destroying Kestrune object...\nDestroying window...\n-- Shut down successful.\n";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A bitmap font in the X server's text form: every printable Latin-1 letter
// a filled cell, enough for any client that asks for a 12-point font.
std::string BitmapFont(const std::string& name)
{
    std::string font = "STARTFONT 2.1\nFONT " + name +
                       "\nSIZE 12 96 96\nFONTBOUNDINGBOX 8 16 0 -4\nSTARTPROPERTIES 2\nFONT_ASCENT 12\n"
                       "FONT_DESCENT 4\nENDPROPERTIES\nCHARS 190\n";
    for (int code = 32; code < 256; ++code) {
        if (code >= 127 && code < 161)
            continue;
        font += "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
                "\nSWIDTH 600 0\nDWIDTH 8 0\nBBX 8 16 0 -4\nBITMAP\n";
        for (int row = 0; row < 16; ++row)
            font += code == 32 ? "00\n" : "7E\n";
        font += "ENDCHAR\n";
    }
    return font + "ENDFONT\n";
}

// A core font folder of the test's own: the same face for Latin-1 and for
// Unicode, named as the desktop's helpers for boxes ask for a font.
void WriteCoreFonts(const std::filesystem::path& folder)
{
    const std::string latin = "-vls-plain-medium-r-normal--16-120-96-96-p-80-iso8859-1";
    const std::string unicode = "-vls-plain-medium-r-normal--16-120-96-96-p-80-iso10646-1";
    std::ofstream(folder / "latin.bdf") << BitmapFont(latin);
    std::ofstream(folder / "unicode.bdf") << BitmapFont(unicode);
    std::ofstream(folder / "fonts.dir") << "2\nlatin.bdf " << latin << "\nunicode.bdf " << unicode << "\n";
}

// The processes whose parent is this test but for its X servers: with the
// test as the subreaper, a helper that outlived its program is among them.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const pid_t pid = std::atoi(entry->d_name);
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        std::string name;
        bool running = false;
        pid_t parent = 0;
        while (pid > 0 && std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0)
                name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("State:", 0) == 0)
                running = line.find('Z') == std::string::npos;  // an ended one waits only to be reaped
            else if (line.rfind("PPid:", 0) == 0)
                parent = std::atoi(line.c_str() + 5);
        }
        if (parent == getpid() && running && name != "Xvfb")
            children.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return children;
}

// Makes this test the reaper of its programs' orphans while it lives, and
// ends any it finds at the end.
class OrphanWatch {
public:
    OrphanWatch() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~OrphanWatch()
    {
        for (const pid_t pid : Children()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    // The helpers left once the program has ended and been waited for.
    std::vector<pid_t> Left() { return Children(); }
};

// Whether the program has a message box of its own up: announced as one of
// its windows, and mapped on the display under its caption.
std::optional<vls::test::XWindowInfo> WaitForOwnBox(DrivenProgram& program, vls::test::XDriver& x,
    const std::string& caption)
{
    if (!vls::test::XDriver::WaitUntil([&] { return program.Announced("VlsMessageBox"); }, 30s))
        return std::nullopt;
    return x.WaitForWindow(program.Pid(), caption, 10s);
}

// The launcher from a folder of its own, beside a picture it cannot read:
// its start stops at a box that says so.
std::filesystem::path LauncherWithADamagedPicture(const vls::test::TempDir& folder)
{
    const std::filesystem::path built = std::filesystem::path(VLSLAUNCH_PROGRAM_PATH).parent_path();
    for (const char* name : {"vlslaunch", "vlslaunch.bin", "launcher.str", "launcher.mus", "launcher.sn1", "launcher.sn2"}) {
        std::error_code error;
        std::filesystem::create_hard_link(built / name, folder / name, error);
        if (error)
            std::filesystem::copy_file(built / name, folder / name);
    }
    folder.write("launcher.bmp", "BM not a picture");
    return folder / "vlslaunch";
}

struct BoxCase {
    const char* program;
    bool coreFonts;
};

// SIGTERM while an error box is up at the start: the box closes with its
// cancel answer, the program shuts down in order, and nothing of it stays
// on the screen or among the processes. Both kinds of display are made here,
// so the outcome is the same whatever fonts the machine has.
TEST(StopRequests, ASignalClosesAnErrorBoxAndEndsTheProgramInOrder)
{
    const BoxCase cases[] = {{"vls", false}, {"vls", true}, {"vlslaunch", false}, {"vlslaunch", true}};
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.coreFonts ? " on a display with core fonts" : " on a bare display"));
        vls::test::TempDir fonts;
        vls::test::TempDir launcherFolder;
        if (c.coreFonts)
            WriteCoreFonts(fonts.path());
        OrphanWatch orphans;
        vls::test::VirtualScreen screen(1280, 1024, c.coreFonts ? "built-ins," + fonts.path().string() : "built-ins");
        if (screen.Name().empty())
            GTEST_SKIP() << "no Xvfb to run a display of our own";
        vls::test::XDriver x(screen.Name().c_str());
        ASSERT_TRUE(x.Open());
        const bool engine = std::string(c.program) == "vls";
        // The engine without data stops at its error box.
        DrivenProgram program(engine ? VLS_PROGRAM_PATH : LauncherWithADamagedPicture(launcherFolder).string());
        program.environment = {{"VEILSTRAND_BACKEND", "sdl"}, {"DISPLAY", screen.Name()}, {"WAYLAND_DISPLAY", ""},
            {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
        program.Start("", "");
        const std::string caption = engine ? "An error occured..." : "Veilstrand";
        const auto box = WaitForOwnBox(program, x, caption);
        ASSERT_TRUE(box) << program.Errors();
        // A message is wrapped to a box that a reader takes in at a glance.
        EXPECT_LE(box->width, 640) << program.Errors();
        program.Signal(SIGTERM);
        const int status = program.Wait(20s);
        // The terminal has the box's text, and nothing of a desktop's helper
        // for boxes that the user never asked for.
        const std::string errors = program.Errors();
        for (const char* helper : {"zenity", "kdialog", "message box of the desktop"})
            EXPECT_EQ(errors.find(helper), std::string::npos) << errors;
        if (engine) {
            // The box's cancel answer to a fatal error: a failed run.
            EXPECT_EQ(status, 1) << errors;
            EXPECT_TRUE(EndsWith(program.work.read("kestrune.log"), kShutDownLines)) << program.work.read("kestrune.log");
            EXPECT_NE(errors.find("Reading resource map file failed."), std::string::npos) << errors;
        } else {
            EXPECT_EQ(status, 0) << errors;
            EXPECT_NE(errors.find("could not be read"), std::string::npos) << errors;
        }
        EXPECT_EQ(orphans.Left(), std::vector<pid_t>{}) << "a helper of the program outlived it";
    }
}

// Waits until the program's process runs the program's own file (its exec
// has happened), so a signal from then on is the program's to take.
bool WaitForExec(const DrivenProgram& program, const std::string& name)
{
    for (int i = 0; i < 100000; ++i) {
        std::ifstream comm("/proc/" + std::to_string(program.Pid()) + "/comm");
        std::string current;
        if (std::getline(comm, current) && current.rfind(name, 0) == 0)
            return true;
        std::this_thread::sleep_for(100us);
    }
    return false;
}

// Waits until the launcher holds `signal` from its start: blocked by its
// starter (from the first instruction until the launcher program installs
// its handlers), or caught by the launcher program `vlslaunch.bin`. A signal
// in the moment between the exec and that first instruction takes its
// default action, whatever the program does.
bool WaitUntilHeld(const DrivenProgram& program, int signal)
{
    for (int i = 0; i < 100000; ++i) {
        std::ifstream status("/proc/" + std::to_string(program.Pid()) + "/status");
        std::string line;
        std::string name;
        bool blocked = false;
        bool caught = false;
        while (std::getline(status, line)) {
            const auto bit = [&] { return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1; };
            if (line.rfind("Name:", 0) == 0)
                name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("SigBlk:", 0) == 0)
                blocked = bit();
            else if (line.rfind("SigCgt:", 0) == 0)
                caught = bit();
        }
        // The test's own child holds nothing until it runs the launcher.
        if ((name == "vlslaunch" && blocked) || (name == "vlslaunch.bin" && (blocked || caught)))
            return true;
        std::this_thread::sleep_for(100us);
    }
    return false;
}

}  // namespace

// The launcher holds SIGINT, SIGTERM and SIGHUP from its first instruction:
// one sent while the libraries load, the fonts are read or the skin is made,
// long before the first window, still closes it in order.
TEST(StopRequests, TheLauncherTakesACloseSignalBeforeItsFirstWindow)
{
    struct Case {
        int signal;
        int moment;  // milliseconds after its first instruction
    };
    const Case cases[] = {{SIGTERM, 0}, {SIGINT, 5}, {SIGHUP, 15}, {SIGTERM, 40}, {SIGINT, 80}, {SIGHUP, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.moment) + " ms, signal " + std::to_string(c.signal));
        DrivenProgram program(VLSLAUNCH_PROGRAM_PATH);
        program.environment = {{"SDL_AUDIODRIVER", "dummy"}};
        program.Start("", "");
        ASSERT_TRUE(WaitUntilHeld(program, c.signal)) << "the launcher neither holds nor catches the signal";
        std::this_thread::sleep_for(std::chrono::milliseconds(c.moment));
        program.Signal(c.signal);
        EXPECT_EQ(program.Wait(30s), 0) << program.Errors();
    }
}

// A FIFO in the place of the user's font configuration holds the font
// library in its open for good, outside any message loop. A close signal
// still ends the launcher within seconds, saying why, as the signal itself
// would.
TEST(StopRequests, ASignalEndsALauncherHeldInTheFontLibrary)
{
    DrivenProgram program(VLSLAUNCH_PROGRAM_PATH);
    vls::test::TempDir home;
    const std::filesystem::path fonts = home.path() / "config" / "fontconfig";
    std::filesystem::create_directories(fonts);
    ASSERT_EQ(mkfifo((fonts / "fonts.conf").c_str(), 0600), 0);
    program.environment = {{"HOME", home.path().string()}, {"XDG_DATA_HOME", (home.path() / "data").string()},
        {"XDG_CACHE_HOME", (home.path() / "cache").string()}, {"XDG_CONFIG_HOME", (home.path() / "config").string()},
        {"SDL_AUDIODRIVER", "dummy"}};
    program.Start("", "");
    ASSERT_TRUE(WaitForExec(program, "vlslaunch"));
    // Held: asleep in the open of the FIFO, which no writer ever opens.
    const auto held = [&] {
        std::ifstream syscall("/proc/" + std::to_string(program.Pid()) + "/syscall");
        std::string number;
        return syscall >> number && number == "257";  // openat
    };
    ASSERT_TRUE(vls::test::XDriver::WaitUntil(held, 30s)) << program.Errors();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(held()) << "not held in the font library";
    const auto sent = Clock::now();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(20s), -SIGTERM) << program.Errors();
    EXPECT_LT(Clock::now() - sent, 8s);
    EXPECT_NE(program.Errors().find("vlslaunch: no answer to SIGTERM for 3 seconds"), std::string::npos)
        << program.Errors();
    EXPECT_TRUE(std::filesystem::is_empty(program.runtime.path())) << "the state folder outlived the launcher";
}

// A launcher that finds the launcher or the engine running on its settings
// shows nothing and ends with status 0, as it always did, but says on
// standard error what runs and where.
TEST(StopRequests, ALauncherThatGivesWaySaysWhatRuns)
{
    struct Case {
        const char* what;
        const char* program;
        const char* windowClass;
    };
    const Case cases[] = {{"the launcher", VLSLAUNCH_PROGRAM_PATH, "TApplication"},
        {"the engine", VLS_PROGRAM_PATH, "Quib-Velt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenProgram first(c.program);
        vls::test::CopyDemoArchive(first.work.path());
        first.environment = {{"SDL_AUDIODRIVER", "dummy"}};
        first.Start("", "");
        ASSERT_TRUE(vls::test::XDriver::WaitUntil([&] { return first.Announced(c.windowClass); }, 60s))
            << first.Errors();
        DrivenProgram second(VLSLAUNCH_PROGRAM_PATH);
        second.environment = {{"VEILSTRAND_CONFIG", first.config.path().string()},
            {"XDG_RUNTIME_DIR", first.runtime.path().string()}, {"SDL_AUDIODRIVER", "dummy"}};
        second.Start("", "");
        EXPECT_EQ(second.Wait(20s), 0);
        const std::string expected = std::string(c.what) + " (process " + std::to_string(first.Pid()) +
                                     ") already runs on the settings folder " + first.config.path().string();
        EXPECT_NE(second.Errors().find(expected), std::string::npos) << second.Errors();
        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait(30s), 0) << first.Errors();
    }
}
