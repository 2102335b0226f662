// The engine in a real window through the SDL backend, played by real X
// input: the start, a walk on the quay, and the menu, seen on the screen.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/e2e/real_window.h"
#include "tests/support/demo_data.h"

namespace {

using namespace std::chrono_literals;
using vls::e2e::DifferingPixels;
using vls::e2e::RealWindowRun;
using vls::test::XDriver;

}  // namespace

TEST(VlsWindow, StartWalkAndMenuPlayedByRealInput)
{
    RealWindowRun run(VLS_PROGRAM_PATH);
    if (!run.Ready())
        GTEST_SKIP() << "no X server with XTest";
    vls::test::CopyDemoArchive(run.program.work.path());
    ASSERT_TRUE(run.Start("")) << run.program.Errors();
    const auto window = run.Window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width, 1024);
    EXPECT_EQ(window->height, 768);

    // The harbour settles; then a click on the quay sets the player walking,
    // which the picture shows while the walk lasts.
    run.x->Pause(1500);
    const vls::test::ScreenImage still = run.Shot();
    run.Click(300, 560);
    ASSERT_TRUE(XDriver::WaitUntil([&] { return DifferingPixels(still, run.Shot()) > 500; }, 10s));

    // Escape brings the menu over most of the screen.
    run.x->Pause(2500);
    const vls::test::ScreenImage walked = run.Shot();
    run.x->KeyTap("Escape");
    ASSERT_TRUE(XDriver::WaitUntil([&] { return DifferingPixels(walked, run.Shot()) > 1024 * 768 / 4; }, 10s));

    // Asked to end, the engine shuts down in order; the menu wrote the game.
    run.program.Signal(SIGTERM);
    EXPECT_EQ(run.program.Wait(30s), 0) << run.program.Errors();
    EXPECT_NE(run.program.work.read("kestrune.log").find("-- Shut down successful."), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(run.program.work / "lastgame"));
}

// From where a new game puts the player the rope is a short walk away: a
// right click on it, by real input, walks him there and he says what it is
// (its speech is looked for, which the trace of opened files shows).
TEST(VlsWindow, TheRopeLookedAtFromTheStartByRealInputIsSaid)
{
    RealWindowRun run(VLS_PROGRAM_PATH);
    if (!run.Ready())
        GTEST_SKIP() << "no X server with XTest";
    vls::test::CopyDemoArchive(run.program.work.path());
    const std::filesystem::path trace = run.program.config / "opens.txt";
    run.program.environment.push_back({"VEILSTRAND_TRACE_OPENS", trace.string()});
    ASSERT_TRUE(run.Start("")) << run.program.Errors();
    run.x->Pause(1500);
    const auto window = run.Window();
    ASSERT_TRUE(window);
    run.x->Click(window->x + 150, window->y + 528, 3);
    const auto said = [&] { return run.program.config.read("opens.txt").find("/updates/say_rope_look.ogg") != std::string::npos; };
    EXPECT_TRUE(XDriver::WaitUntil(said, 15s)) << "the rope's line";
    run.program.Signal(SIGTERM);
    EXPECT_EQ(run.program.Wait(30s), 0) << run.program.Errors();
}

