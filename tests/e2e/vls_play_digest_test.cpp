// The engine's digest of what the player sees, one line at the end of each
// step of its input script: a walk under way and where it ends, the menu
// open and the menu that may open, each read at its own step.

#include "tests/e2e/demo_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using vls::e2e::DrivenProgram;

std::string Field(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find("\t" + key + "=");
    if (at == std::string::npos)
        return "(none)";
    const std::size_t from = at + key.size() + 2;
    return line.substr(from, line.find('\t', from) - from);
}

TEST(VlsPlayDigest, EachStepEndsWithALineOfWhatThePlayerSees)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    const std::string digest = (program.config / "digest.txt").string();
    program.environment = {{"VEILSTRAND_DIGEST", digest}};
    const vls::e2e::DemoRun run = vls::e2e::PlayDemo(program,
        "step 500\nclick 700 600\nstep 300\nkey ESCAPE\nstep 100\nkey ESCAPE\nstep 3000\nclose\nstep 1000\n");
    vls::e2e::ExpectOrderlyRun(run);

    std::vector<std::string> lines;
    std::ifstream in(digest);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), std::to_string(i + 1)) << lines[i];

    EXPECT_EQ(Field(lines[0], "room"), "harbour");
    EXPECT_EQ(Field(lines[0], "walk"), "1 standing");
    EXPECT_EQ(Field(lines[0], "state"), "0x207");
    EXPECT_EQ(Field(lines[0], "held"), "-");
    EXPECT_EQ(Field(lines[0], "menu"), "may");
    // The click sends the player off; the menu opens over the walk, and the
    // walk ends where it was going.
    const std::string walk = Field(lines[1], "walk");
    ASSERT_EQ(walk.rfind("1 walking to ", 0), 0u) << lines[1];
    EXPECT_EQ(Field(lines[2], "menu"), "open");
    EXPECT_EQ(Field(lines[3], "menu"), "may");
    EXPECT_EQ(Field(lines[3], "walk"), "1 standing");
    const std::string target = walk.substr(std::string("1 walking to ").size());
    EXPECT_EQ(Field(lines[3], "pc"), target.substr(0, target.find(' ')) + " 0 " + target.substr(target.find(' ') + 1))
        << "the player stands on the walk's target";
}

} // namespace
