// The folders that announce the programs' windows and hold their named
// mutexes go with the last program that used them, however it ended.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/driven_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using vls::e2e::DrivenProgram;
using vls::e2e::FifoDriver;
using namespace std::chrono_literals;

std::string Left(const DrivenProgram& program)
{
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(program.runtime.path()))
        text += entry.path().string() + "\n";
    return text;
}

// Each run as the test suite runs the programs, on a runtime folder of its
// own: nothing is left in it once the program has ended.
TEST(StateFolders, NoneIsLeftByAProgramThatEnded)
{
    struct Case {
        const char* what;
        const char* program;
        bool demo;
        const char* script;
        int status;
    };
    const Case cases[] = {
        {"the engine closed by its window", VLS_PROGRAM_PATH, true, "step 300\nclose\nstep 1000\n", 0},
        {"the engine ended by a fatal error", VLS_PROGRAM_PATH, false, "step 300\n", 1},
        {"the launcher closed by its window", VLSLAUNCH_PROGRAM_PATH, false, "step 300\nclose\nstep 300\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenProgram program(c.program);
        program.environment = {{"SDL_AUDIODRIVER", "dummy"}};
        if (c.demo) {
            const vls::e2e::DemoRun run = vls::e2e::PlayDemo(program, c.script);
            EXPECT_EQ(run.status, c.status) << run.errors;
        } else {
            const auto input = program.config.write("input.txt", c.script);
            program.Start(input.string(), "");
            EXPECT_EQ(program.Wait(), c.status) << program.Errors();
        }
        EXPECT_EQ(Left(program), "");
    }
}

// A launcher that gives way to a running one leaves the folder to it; the
// one that ran removes it when it closes.
TEST(StateFolders, TheLastProgramOutRemovesThem)
{
    DrivenProgram first(VLSLAUNCH_PROGRAM_PATH);
    FifoDriver driver(first.config);
    first.environment = {{"SDL_AUDIODRIVER", "dummy"}};
    first.Start(driver.InputPath(), driver.AckPath());
    ASSERT_TRUE(driver.Connect());
    driver.Send("step 300\n");
    ASSERT_FALSE(driver.NextAck().empty());

    DrivenProgram second(VLSLAUNCH_PROGRAM_PATH);
    second.environment = {{"VEILSTRAND_CONFIG", first.config.path().string()},
        {"XDG_RUNTIME_DIR", first.runtime.path().string()}, {"SDL_AUDIODRIVER", "dummy"}};
    second.Start("", "");
    EXPECT_EQ(second.Wait(20s), 0);
    EXPECT_NE(second.Errors().find("already runs"), std::string::npos) << second.Errors();
    EXPECT_NE(Left(first), "") << "the running launcher's window is announced";

    driver.Send("close\nstep 300\n");
    EXPECT_EQ(first.Wait(20s), 0) << first.Errors();
    EXPECT_EQ(Left(first), "");
}

}  // namespace
