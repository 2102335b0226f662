// A game whose player setup function gives the player its walk cycles and
// then another controller: every load runs that setup before it reads the
// player's block, which puts a model of its own in place of the one the
// setup's replaced controller still plays on. Played on the real engine; on
// the sanitizer build a controller deleted after its model ends the run.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/vls_savegame_view.h"
#include "tools/demo/demo_data.h"
#include "tools/demo/demo_story.h"
#include "tools/inventory_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::PlayDemo;

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The demo's project, its player set up as a diver after his walk cycles.
std::vector<std::uint8_t> DiverProject()
{
    std::string source = vls::tools::DemoProjectScriptSource();
    source = Replaced(source, "func sounds\n", "callsite diver cCharacter__SetupDiverControl 1 int\nfunc sounds\n");
    source = Replaced(source, "    native pc cycles\n    popreg\n",
        "    native pc cycles\n    popreg\n    push string \"figure_walk\"\n    native pc diver\n    popreg\n");
    std::vector<std::uint8_t> project = vls::tools::MakeDemoProject(source);
    const vls::tools::DemoStory story = vls::tools::MakeDemoStory();
    vls::tools::PutProjectItems(project, story.items, story.inventory);
    return project;
}

std::vector<std::string> PlayerControllers(const std::vector<std::uint8_t>& save)
{
    std::vector<std::string> names;
    bool player = false;
    for (const vls::e2e::SavedBlock& block : vls::e2e::ReadBlocks(save)) {
        if (block.tag == "CHR")
            player = block.name == "$pc$";
        if (player && block.tag == "PCR")
            names.push_back(block.name);
    }
    return names;
}

TEST(VlsPlayerSetup, AGameWhosePlayerSetupInstallsAnotherControllerLoadsAgainAndAgain)
{
    DrivenProgram program(VLS_PROGRAM_PATH);
    const std::vector<std::uint8_t> project = DiverProject();
    program.work.write("updates/project", std::string(project.begin(), project.end()));
    const std::string play = std::string("step 500\n") + vls::e2e::kSaveAndClose;
    const DemoRun first = PlayDemo(program, play);
    vls::e2e::ExpectOrderlyRun(first);
    ASSERT_EQ(PlayerControllers(first.lastgame), std::vector<std::string>{"PCtrlDiver"});
    // Each start loads the game the last one left: twice over, so a load
    // also follows a loaded game.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 2));
        const DemoRun next = PlayDemo(program, play);
        vls::e2e::ExpectOrderlyRun(next);
        EXPECT_EQ(next.log.find("refused"), std::string::npos) << next.log;
        EXPECT_EQ(PlayerControllers(next.lastgame), std::vector<std::string>{"PCtrlDiver"});
    }
}

} // namespace
