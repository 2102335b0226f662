// The demo's scripts, each loaded by its own carrier in the running engine,
// take a resume point exactly where one of their calls ends, as their code
// reads instruction by instruction from its start.

#include "engine/script/kestrune_script.h"
#include "engine/script/script_savegame.h"
#include "tests/engine/app/demo_savegames.h"
#include "tests/engine/app/demo_scripts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vls::test {
namespace {

using DemoResumePointsTest = DemoSavegameTest;

TEST_F(DemoResumePointsTest, EveryScriptTakesAResumePointExactlyWhereACallEnds)
{
    StartNewGame();
    const DemoScripts scripts(*engine_);
    std::set<std::string> kinds;
    for (const DemoScripts::Entry& entry : scripts.entries) {
        SCOPED_TRACE(entry.what);
        ASSERT_NE(entry.script, nullptr);
        kinds.insert(entry.kind);
        const std::vector<std::uint32_t> ends = CallEndsInCodeOrder(*entry.script);
        EXPECT_FALSE(ends.empty());
        const std::set<std::uint32_t> callEnds(ends.begin(), ends.end());
        std::vector<std::uint32_t> disagree;
        for (std::uint32_t offset = 0; offset <= entry.script->codeSize + 1; ++offset) {
            const std::string start = "#" + std::to_string(offset);
            if (ScriptStartFits(start.c_str(), *entry.script) != (callEnds.count(offset) > 0))
                disagree.push_back(offset);
        }
        EXPECT_EQ(disagree, std::vector<std::uint32_t>{}) << "offsets where the two readings disagree";
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"project", "scene", "dialogue", "item"})) << "every kind of script";
}

} // namespace
} // namespace vls::test
