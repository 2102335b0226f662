// Both programs on a machine whose sound library finds no device, on the
// SDL backend and a display of their own: the sound library's own lines
// about the missing card stay off standard error, which holds only the
// program's one line saying that it runs silent.
#include "tests/e2e/driven_program.h"
#include "tests/support/demo_data.h"
#include "tests/support/x_driver.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

namespace {

using vls::e2e::DrivenProgram;
using namespace std::chrono_literals;

TEST(NoSoundDevice, StandardErrorHoldsOnlyTheProgramsOwnLine)
{
    const struct {
        const char* name;
        const char* path;
        const char* windowClass;
    } programs[] = {{"vls", VLS_PROGRAM_PATH, "Quib-Velt"}, {"vlslaunch", VLSLAUNCH_PROGRAM_PATH, "TApplication"}};
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        vls::test::VirtualScreen screen;
        if (screen.Name().empty())
            GTEST_SKIP() << "no Xvfb to run a display of our own";
        DrivenProgram program(p.path);
        vls::test::CopyDemoArchive(program.work.path());
        // ALSA with a configuration of its own that names no device: it finds
        // none whatever cards the machine has, and says so in lines of its
        // own (without ALSA at all the open fails as well, silently).
        program.config.write("no-cards.conf", "");
        program.environment = {{"VEILSTRAND_BACKEND", "sdl"}, {"DISPLAY", screen.Name()}, {"WAYLAND_DISPLAY", ""},
                               {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "alsa"},
                               {"ALSA_CONFIG_PATH", (program.config.path() / "no-cards.conf").string()}};
        program.Start("", "");
        ASSERT_TRUE(vls::test::XDriver::WaitUntil([&] { return program.Announced(p.windowClass); }, 60s))
            << program.Errors();
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(30s), 0) << program.Errors();
        const std::string errors = program.Errors();
        const std::string start = std::string(p.name) + ": no sound device could be opened (";
        EXPECT_EQ(errors.rfind(start, 0), 0u) << errors;
        EXPECT_TRUE(errors.ends_with("): running silent\n")) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line only:\n" << errors;
    }
}

} // namespace
