// Files far longer than any of their kind, and the install of large
// archives: each program names what it refused, and one SIGTERM ends it in
// order within the time the watchdog allows.
#include "tests/e2e/driven_program.h"
#include "tests/e2e/installed_launcher.h"
#include "tests/support/demo_data.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using vls::e2e::DrivenProgram;
using vls::e2e::InstalledLauncher;
using Clock = std::chrono::steady_clock;

// The watchdog's time: a program that is answered later is held, not busy.
constexpr auto kAnswerTime = std::chrono::seconds(3);
constexpr std::uintmax_t kGigabyte = std::uintmax_t{1} << 30;

// A sparse file of `size` bytes that begins with `start`.
void WriteSparse(const fs::path& file, const std::string& start, std::uintmax_t size)
{
    std::ofstream(file, std::ios::binary) << start;
    fs::resize_file(file, size);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int LineCount(const fs::path& file)
{
    std::ifstream in(file);
    return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// Sends one SIGTERM once the program has taken its handlers and played
// `steps` steps of its script; gives the exit status and how long the
// program took to end after the signal.
std::pair<int, Clock::duration> OneSignal(DrivenProgram& program, const fs::path& ack, int steps)
{
    EXPECT_TRUE(WaitUntil([&] { return program.CatchesTerminate() && LineCount(ack) >= steps; }))
        << program.Errors();
    const auto sent = Clock::now();
    program.Signal(SIGTERM);
    const int status = program.Wait(std::chrono::seconds(60));
    return {status, Clock::now() - sent};
}


}  // namespace

// A text table and a sound of 1 GB beside the launcher: each is said with
// its name and length, and neither holds the start or the close.
TEST(LongWorkStop, ALauncherTableAndSoundLongerThanAnyAreNamedAndOneSignalEndsIt)
{
    InstalledLauncher installed;
    fs::remove(installed.launcher / "launcher.str");
    fs::remove(installed.launcher / "launcher.mus");
    WriteSparse(installed.launcher / "launcher.str", "Los\r\n", kGigabyte);
    WriteSparse(installed.launcher / "launcher.mus", "OggS", kGigabyte);
    DrivenProgram& run = installed.run;
    const fs::path ack = run.config / "input.ack";
    run.Start(run.config.write("input.txt", "step 100\nstep 100\n").string(), ack.string());
    const auto [status, took] = OneSignal(run, ack, 2);
    EXPECT_EQ(status, 0) << run.Errors();
    EXPECT_LT(took, kAnswerTime);
    const fs::path folder = fs::canonical(installed.launcher.path());
    const std::string errors = run.Errors();
    EXPECT_NE(errors.find("The text table " + (folder / "launcher.str").string() +
                          " could not be read: it is 1073741824 bytes long, more than any text table (1048576)."),
        std::string::npos)
        << errors;
    EXPECT_NE(errors.find((folder / "launcher.mus").string() +
                          ": it is 1073741824 bytes long, more than any sound (536870912); it is passed over."),
        std::string::npos)
        << errors;
}

// A sound of 1 GB in the engine's override folder, in place of one the demo
// plays at its start: said with its name and length, and the start and the
// close take their usual time.
TEST(LongWorkStop, AnEngineSoundLongerThanAnyIsNamedAndOneSignalEndsTheEngine)
{
    // Which sound the demo looks for first, from a trace of a short run.
    DrivenProgram traced(VLS_PROGRAM_PATH);
    vls::test::CopyDemoArchive(traced.work.path());
    const fs::path trace = traced.config / "opens.txt";
    traced.environment = {{"VEILSTRAND_TRACE_OPENS", trace.string()}};
    traced.Start(traced.config.write("input.txt", "step 3000\nclose\nstep 1000\n").string(), "");
    ASSERT_EQ(traced.Wait(), 0) << traced.Errors();
    std::string sound;
    std::istringstream lines(traced.config.read("opens.txt"));
    const std::string updates = fs::canonical(traced.work.path()).string() + "/updates/";
    for (std::string line; sound.empty() && std::getline(lines, line);) {
        const std::string name = line.size() > 2 ? line.substr(2) : "";
        const std::string extension = fs::path(name).extension().string();
        if (name.rfind(updates, 0) == 0 && (extension == ".wav" || extension == ".ogg"))
            sound = name.substr(updates.size());
    }
    ASSERT_FALSE(sound.empty()) << "the demo plays no sound at its start";

    DrivenProgram program(VLS_PROGRAM_PATH);
    vls::test::CopyDemoArchive(program.work.path());
    fs::create_directories(program.work / "updates");
    WriteSparse(program.work / "updates" / sound, "RIFF", kGigabyte);
    const fs::path ack = program.config / "input.ack";
    const auto start = Clock::now();
    program.Start(program.config.write("input.txt", "step 3000\nstep 100\n").string(), ack.string());
    const auto [status, took] = OneSignal(program, ack, 2);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(status, 0) << program.Errors();
    EXPECT_LT(took, kAnswerTime);
    const std::string errors = program.Errors();
    EXPECT_NE(errors.find(sound), std::string::npos) << errors;
    EXPECT_NE(errors.find("File reading failed: it is 1073741824 bytes long, more than any file read whole (536870912)."),
        std::string::npos)
        << errors;
}

// One SIGTERM while the launcher copies archives of 1 GB from the disc:
// the copy stops within the watchdog's time, no piece of it is left, and
// standard error says what is in place and what not.
TEST(LongWorkStop, ASignalDuringTheInstallOfLargeArchivesStopsItWithNoPieceLeft)
{
    InstalledLauncher installed;
    struct statvfs space {};
    if (statvfs(installed.game.path().c_str(), &space) != 0 ||
        std::uintmax_t{space.f_bavail} * space.f_frsize < 4 * kGigabyte)
        GTEST_SKIP() << "the install wants 3 GiB free beside the game";
    vls::test::TempDir disc;
    for (int i = 1; i <= 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "resource.%03d", i);
        WriteSparse(disc / name, "archive", kGigabyte);
    }
    DrivenProgram& run = installed.run;
    fs::create_directories(run.config / "drives");
    fs::create_directory_symlink(disc.path(), run.config / "drives" / "e:");
    // The table beside the launcher shows the install button (line 38), and
    // names the registry value of the install folder (line 35).
    std::string table;
    for (int i = 0; i < 39; ++i)
        table += (i == 38 ? "x" : i == 35 ? "InstallPath" : "line " + std::to_string(i)) + "\r\n";
    fs::remove(installed.launcher / "launcher.str");
    installed.launcher.write("launcher.str", table);
    const fs::path ack = run.config / "input.ack";
    run.Start(run.config.write("input.txt", "step 1500\nclick 310 300\nstep 100\n").string(), ack.string());
    const auto copying = [&] {
        for (const auto& entry : fs::directory_iterator(installed.game.path()))
            if (entry.path().filename().string().find(".vls-copy-") != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(copying)) << run.Errors();
    const auto sent = Clock::now();
    run.Signal(SIGTERM);
    const int status = run.Wait(std::chrono::seconds(60));
    EXPECT_LT(Clock::now() - sent, kAnswerTime);
    EXPECT_EQ(status, 0) << run.Errors();
    int inPlace = 0;
    for (const auto& entry : fs::directory_iterator(installed.game.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".vls-copy-"), std::string::npos) << name;
        inPlace += name.rfind("resource.", 0) == 0;
    }
    EXPECT_LT(inPlace, 16);
    const std::string errors = run.Errors();
    EXPECT_NE(errors.find("vlslaunch: the data-file install was stopped by the close request: "), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("resource.016 are not."), std::string::npos) << errors;
}
