// Both programs held by something outside them, each ended by one SIGTERM
// within the watchdog's three seconds and saying on standard error what it
// waited for: an X server that stopped answering, a sound device whose open
// blocks, the settings lock held by another process.
#include "tests/e2e/driven_program.h"
#include "tests/support/demo_data.h"
#include "tests/support/x_driver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using vls::e2e::DrivenProgram;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kShutDownLines = "Destroying Kestrune object...\nDestroying window...\n-- Shut down successful.\n";
constexpr const char* kHeldWords = "no answer to SIGTERM for 3 seconds: the program is held in a call that does not "
                                   "return, and ends now.\n";

struct Program {
    const char* name;
    const char* path;
    const char* windowClass;  // announced once its window is up
};

const Program kPrograms[] = {{"vls", VLS_PROGRAM_PATH, "Quib-Velt"}, {"vlslaunch", VLSLAUNCH_PROGRAM_PATH, "TApplication"}};

bool IsEngine(const Program& p) { return std::string(p.name) == "vls"; }

// The program in real windows on `screen`, its sound as `sound` says.
void StartOnScreen(DrivenProgram& program, const Program& p, const vls::test::VirtualScreen& screen,
                   std::vector<std::pair<std::string, std::string>> sound)
{
    if (IsEngine(p))
        vls::test::CopyDemoArchive(program.work.path());
    program.environment = {{"VEILSTRAND_BACKEND", "sdl"}, {"DISPLAY", screen.Name()}, {"WAYLAND_DISPLAY", ""},
                           {"SDL_VIDEODRIVER", "x11"}};
    program.environment.insert(program.environment.end(), sound.begin(), sound.end());
    program.Start("", "");
}

// SIGTERM, and how long the program took to end after it.
std::pair<int, Clock::duration> EndWithOneSignal(DrivenProgram& program)
{
    const auto sent = Clock::now();
    program.Signal(SIGTERM);
    const int status = program.Wait(30s);
    return {status, Clock::now() - sent};
}

bool SaysWithin(const DrivenProgram& program, const std::string& words, std::chrono::milliseconds limit)
{
    return vls::test::XDriver::WaitUntil([&] { return program.Errors().find(words) != std::string::npos; }, limit);
}

// The X server stops answering while the program runs (the engine draws and
// is held before it can take the request; the launcher takes it and is
// held in its shut-down): one SIGTERM ends it in the watchdog's time, and
// it says at once that it waits for the X server.
TEST(OutsideWaits, AnXServerThatStoppedAnsweringHoldsNoProgramPastOneSignal)
{
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        vls::test::VirtualScreen screen;
        if (screen.Name().empty())
            GTEST_SKIP() << "no Xvfb to run a display of our own";
        DrivenProgram program(p.path);
        StartOnScreen(program, p, screen, {{"SDL_AUDIODRIVER", "dummy"}});
        ASSERT_TRUE(vls::test::XDriver::WaitUntil([&] { return program.Announced(p.windowClass); }, 60s))
            << program.Errors();
        std::this_thread::sleep_for(500ms);  // frames drawn through the server
        screen.Freeze(true);
        std::this_thread::sleep_for(300ms);
        const auto [status, took] = EndWithOneSignal(program);
        screen.Freeze(false);
        const std::string errors = program.Errors();
        EXPECT_LT(took, 5000ms) << errors;
        EXPECT_EQ(status, -SIGTERM) << errors;
        // What it waited for, said before it ended.
        const size_t said = errors.find("the X server of display " + screen.Name() + " (");
        EXPECT_NE(said, std::string::npos) << errors;
        EXPECT_LT(said, errors.find(kHeldWords)) << errors;
        if (IsEngine(p)) {
            EXPECT_TRUE(program.work.read("kestrune.log").ends_with(kHeldWords)) << program.work.read("kestrune.log");
        }
    }
}

// A FIFO as the sound device, through ALSA's default device and through
// SDL's file output: the open never returns. The program says at once what
// it waits for; one SIGTERM makes it give the device up and close in order.
TEST(OutsideWaits, ASoundDeviceWhoseOpenBlocksGivesWayToOneSignal)
{
    for (const Program& p : kPrograms) {
        for (const bool alsa : {true, false}) {
            SCOPED_TRACE(std::string(p.name) + (alsa ? " on ALSA's default device" : " on SDL's file output"));
            vls::test::VirtualScreen screen;
            if (screen.Name().empty())
                GTEST_SKIP() << "no Xvfb to run a display of our own";
            DrivenProgram program(p.path);
            const std::string fifo = (program.config.path() / "device").string();
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            // A configuration of ALSA's own, so no card of the machine comes into it.
            program.config.write("fifo.conf", "pcm.null { type null }\npcm.!default { type file slave.pcm \"null\" file \"" +
                                                  fifo + "\" format \"raw\" }\n");
            std::vector<std::pair<std::string, std::string>> sound;
            if (alsa)
                sound = {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", (program.config.path() / "fifo.conf").string()}};
            else
                sound = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", fifo}};
            StartOnScreen(program, p, screen, sound);
            const std::string driver = alsa ? "alsa" : "disk";
            const std::string waiting = "waiting for the sound device (driver " + driver + ") to open";
            ASSERT_TRUE(SaysWithin(program, waiting, 30s)) << program.Errors();
            const auto [status, took] = EndWithOneSignal(program);
            const std::string errors = program.Errors();
            // The wait gives way at once (said below); the rest of the start
            // and the orderly shut-down take their time on a slow machine.
            EXPECT_LT(took, 8000ms) << errors;
            EXPECT_EQ(status, 0) << errors;
            EXPECT_NE(errors.find("no sound device could be opened (the program was asked to close while it waited for "
                                  "the sound device (driver " + driver + ") to open): running silent"),
                      std::string::npos)
                << errors;
            EXPECT_EQ(errors.find("no answer to"), std::string::npos) << errors;
            if (IsEngine(p)) {
                EXPECT_TRUE(program.work.read("kestrune.log").ends_with(kShutDownLines)) << program.work.read("kestrune.log");
            }
        }
    }
}

// Another process holds the settings lock for good (a program stopped with
// Ctrl+Z while it writes them). The program says at once what it waits for;
// one SIGTERM during the wait makes it give the lock up and close in order,
// and without one it goes on read-only after the limit, said once.
TEST(OutsideWaits, ASettingsLockHeldElsewhereGivesWayToOneSignalOrToTheLimit)
{
    for (const Program& p : kPrograms) {
        for (const bool signal : {true, false}) {
            SCOPED_TRACE(std::string(p.name) + (signal ? ", SIGTERM during the wait" : ", waited out"));
            DrivenProgram program(p.path);
            if (IsEngine(p))
                vls::test::CopyDemoArchive(program.work.path());
            program.config.write("user.reg", "REGEDIT4\n\n[Software\\Quarrybend\\Veilstrand]\n\"Subtitle\"=dword:00000001\n");
            const std::string lockPath = (program.config.path() / "user.reg.lock").string();
            const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(flock(lock, LOCK_EX), 0);
            const std::string holder = "another process (process " + std::to_string(getpid()) + ")";
            const std::string waiting = "waiting for the settings lock " + lockPath + ", which " + holder + " holds";
            int status = -1;
            if (signal) {
                program.Start("", "");
                EXPECT_TRUE(SaysWithin(program, waiting, 30s)) << program.Errors();
                const auto [ended, took] = EndWithOneSignal(program);
                status = ended;
                EXPECT_LT(took, 8000ms) << program.Errors();
            } else {
                const auto input = program.work.write("input.txt", "step 300\nclose\nstep 500\n");
                program.Start(input.string(), "");
                status = program.Wait(60s);
            }
            close(lock);
            const std::string errors = program.Errors();
            EXPECT_EQ(status, 0) << errors;
            const auto count = [&](const std::string& part) {
                int n = 0;
                for (size_t at = errors.find(part); at != std::string::npos; at = errors.find(part, at + 1))
                    ++n;
                return n;
            };
            EXPECT_EQ(count(waiting), 1) << errors;
            EXPECT_EQ(count("its settings lock " + lockPath + " is held by " + holder +
                            (signal ? " as the program closes" : " for 3 seconds") +
                            "; its settings are read, but no change is kept."),
                      1)
                << errors;
            EXPECT_EQ(errors.find("no answer to"), std::string::npos) << errors;
            if (IsEngine(p)) {
                EXPECT_TRUE(program.work.read("kestrune.log").ends_with(kShutDownLines)) << program.work.read("kestrune.log");
            }
        }
    }
}

}  // namespace
