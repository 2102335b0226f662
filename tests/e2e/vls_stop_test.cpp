// Starting and stopping the engine as a Linux program: close signals, a
// display that goes away, what reaches the terminal and the log.
#include "tests/e2e/driven_program.h"
#include "tests/support/demo_data.h"
#include "tests/support/open_counter.h"
#include "tests/support/x_driver.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using vls::e2e::DrivenProgram;
using namespace std::chrono_literals;

constexpr const char* kShutDownLines = "Destroying Kestrune object...\nDestroying window...\n-- Shut down successful.\n";
// Written when the start has passed the graphics device: the main loop is near.
constexpr const char* kStartedLine = "Initializing graphics...\n";

// The built demo's archive: the engine starts on its project.
void GiveDemoData(DrivenProgram& program) { vls::test::CopyDemoArchive(program.work.path()); }

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Waits until the program catches close signals and its log shows `line`.
bool WaitUntilRunning(const DrivenProgram& program, const std::string& line)
{
    for (int i = 0; i < 2400; ++i) {
        if (program.CatchesTerminate() && std::filesystem::exists(program.work / "kestrune.log")
            && program.work.read("kestrune.log").find(line) != std::string::npos)
            return true;
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

TEST(VlsStop, RepeatedCloseSignalsLeadToTheOneOrderlyShutDown)
{
    for (const int second : {SIGTERM, SIGINT, SIGHUP}) {
        DrivenProgram program(VLS_PROGRAM_PATH);
        GiveDemoData(program);
        program.Start("", "");
        ASSERT_TRUE(WaitUntilRunning(program, kStartedLine));
        std::this_thread::sleep_for(100ms);  // some frames of the main loop
        program.Signal(SIGTERM);
        std::this_thread::sleep_for(1ms);
        program.Signal(second);
        EXPECT_EQ(program.Wait(), 0) << program.Errors();
        const std::string log = program.work.read("kestrune.log");
        EXPECT_TRUE(EndsWith(log, kShutDownLines)) << log;
        EXPECT_EQ(Count(log, "-- Shut down successful."), 1) << log;
    }
}

// Ctrl+C or SIGTERM at any moment of the start leads to the orderly
// shut-down: sent before the process runs a line of its own (held back by a
// blocked mask until the program takes it), or at some moment after it
// catches the signal, before its window or log exist up to its first frames.
// The previous run's log is replaced whole.
TEST(VlsStop, ACloseSignalDuringTheStartShutsDownInOrder)
{
    for (const int delayMs : {-1, 0, 2, 10, 30, 60, 120}) {
        SCOPED_TRACE(delayMs);
        DrivenProgram program(VLS_PROGRAM_PATH);
        GiveDemoData(program);
        program.work.write("kestrune.log", std::string(5000, 'o') + "\nthe previous run\n");
        const int signal = delayMs % 20 == 0 ? SIGTERM : SIGINT;
        if (delayMs < 0) {
            program.blocked = {SIGINT, SIGTERM};
            program.Start("", "");
            program.Signal(signal);
        } else {
            program.Start("", "");
            bool catches = false;
            for (int i = 0; i < 20000 && !(catches = program.CatchesTerminate()); ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(250));
            ASSERT_TRUE(catches);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            program.Signal(signal);
        }
        EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << program.Errors();
        const std::string log = program.work.read("kestrune.log");
        EXPECT_EQ(log.rfind("-- Kestrune v2.0 runtime started.\n", 0), 0u) << log;
        EXPECT_TRUE(EndsWith(log, kShutDownLines)) << log;
        EXPECT_EQ(log.find("the previous run"), std::string::npos) << log;
    }
}

// Without a sound device the engine runs on, silent, and says so once.
TEST(VlsStop, WithoutASoundDeviceTheEngineSaysItRunsSilent)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    GiveDemoData(program);
    program.environment = {{"VEILSTRAND_BACKEND", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
        {"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", "no-such-sound-driver"}};
    const auto input = program.config.write("input.txt", "step 300\nclose\nstep 500\n");
    program.Start(input.string(), "");
    EXPECT_EQ(program.Wait(), 0) << program.Errors();
    const std::string errors = program.Errors();
    EXPECT_EQ(Count(errors, "no sound device could be opened"), 1) << errors;
    EXPECT_EQ(Count(errors, "running silent"), 1) << errors;
    EXPECT_TRUE(EndsWith(program.work.read("kestrune.log"), kShutDownLines));
}

// The engine closes standard error as it shuts down; the sanitizers still
// have their say after that, and it must reach the terminal, or a leak shows
// only as a failed exit status. The allocator's exit statistics stand in for
// a report: they come at the same moment, on every run.
TEST(VlsStop, OnTheSanitizerBuildWhatTheSanitizersSayAtExitReachesTheTerminal)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the sanitizer build says anything at exit";
#endif
    DrivenProgram program(VLS_PROGRAM_PATH);
    GiveDemoData(program);
    program.environment = {{"ASAN_OPTIONS", "atexit=1"}};
    const auto input = program.config.write("input.txt", "step 100\nclose\nstep 500\n");
    program.Start(input.string(), "");
    EXPECT_EQ(program.Wait(), 0) << program.Errors();
    EXPECT_TRUE(EndsWith(program.work.read("kestrune.log"), kShutDownLines));
    EXPECT_NE(program.Errors().find("AddressSanitizer exit stats"), std::string::npos) << program.Errors();
}

TEST(VlsStop, WithNoDisplayTheErrorBoxAndTheFallbackAreSaidOnTheTerminal)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    // No data, no display, no backend asked for.
    program.environment = {{"VEILSTRAND_BACKEND", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    program.Start("", "");
    EXPECT_NE(program.Wait(), 0);
    const std::string errors = program.Errors();
    EXPECT_EQ(Count(errors, "running without a window"), 1) << errors;
    EXPECT_NE(errors.find("no display"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Reading resource map file failed."), std::string::npos) << errors;
    EXPECT_NE(program.work.read("kestrune.log").find("Reading resource map file failed."), std::string::npos);
}

TEST(VlsStop, ALogThatCannotBeMadeIsSaidOnTheTerminal)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    std::filesystem::create_directory(program.work / "kestrune.log");
    program.Start("", "");
    EXPECT_NE(program.Wait(), 0);
    const std::string errors = program.Errors();
    EXPECT_NE(errors.find("cannot write the log kestrune.log in " + program.work.path().string()), std::string::npos)
        << errors;
    // The run still says why it stopped.
    EXPECT_NE(errors.find("Reading resource map file failed."), std::string::npos) << errors;
}

TEST(VlsStop, TheSettingsFileIsOpenedOnceAtStartUp)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    GiveDemoData(program);
    const auto settings = program.config.write("user.reg",
        "REGEDIT4\n\n[Software\\Quarrybend\\Veilstrand]\n\"Antialiasing\"=dword:00000002\n"
        "\"MusicVolume\"=dword:00000050\n\"Subtitle\"=dword:00000001\n\"Gamma\"=dword:00000003\n");
    vls::test::MakeOld(settings);
    vls::test::OpenCounter opens(program.config.path());
    ASSERT_TRUE(opens.Ready());
    const auto input = program.config.write("input.txt", "step 300\nclose\nstep 500\n");
    program.Start(input.string(), "");
    EXPECT_EQ(program.Wait(), 0) << program.Errors();
    EXPECT_TRUE(EndsWith(program.work.read("kestrune.log"), kShutDownLines));
    EXPECT_EQ(opens.Take("user.reg"), 1);
}

TEST(VlsStop, ALostDisplayEndsTheProgramAtOnceWithItsLogComplete)
{
    vls::test::VirtualScreen display(1280, 1024);
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb to run a display of our own";
    DrivenProgram program(VLS_PROGRAM_PATH);
    GiveDemoData(program);
    program.environment = {{"VEILSTRAND_BACKEND", "sdl"}, {"DISPLAY", display.Name()}, {"WAYLAND_DISPLAY", ""},
        {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
    program.Start("", "");
    ASSERT_TRUE(WaitUntilRunning(program, kStartedLine)) << program.Errors();
    std::this_thread::sleep_for(300ms);  // frames drawn through the display
    display.Kill();
    const int status = program.Wait(std::chrono::seconds(20));
    EXPECT_NE(status, -1000) << "still running after the display went away";
    EXPECT_NE(status, 0);
    const std::string log = program.work.read("kestrune.log");
    EXPECT_EQ(log.rfind("-- Kestrune v2.0 runtime started.\n", 0), 0u) << log;
    EXPECT_NE(log.find(kStartedLine), std::string::npos) << log;
    // Nothing ran on after the loss: its report is the last line.
    EXPECT_TRUE(EndsWith(log, "Lost the connection to the display " + display.Name() + "; the program ends.\n"))
        << log;
    EXPECT_NE(program.Errors().find("Lost the connection to the display"), std::string::npos) << program.Errors();
    // Ended at once, it still took its window's announcement with it.
    EXPECT_TRUE(std::filesystem::is_empty(program.runtime.path()));
}

}  // namespace
