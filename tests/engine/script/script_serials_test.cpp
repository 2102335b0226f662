// Scripts made only to be looked at (a refused load's) give their serials
// back, so the scripts made next get the identities they would have had.

#include "engine/script/kestrune_script.h"
#include "engine/script/script_identity.h"

#include <gtest/gtest.h>

namespace vls::test {
namespace {

TEST(ScriptSerials, ScriptsGoneSinceAMarkGiveTheirSerialsBackUnlessOneLives)
{
    const ScriptSerialMark mark = MarkScriptSerials();
    cKestruneScript* const looked = new cKestruneScript();
    const std::uint32_t first = ScriptToSaveId(looked);
    DeleteScript(new cKestruneScript());
    DeleteScript(looked);
    ReturnScriptSerials(mark);
    cKestruneScript* const next = new cKestruneScript();
    EXPECT_EQ(ScriptToSaveId(next), first) << "the next script gets the first serial given after the mark";

    // A script made since the mark that still lives keeps every serial
    // taken: none is given twice.
    const ScriptSerialMark again = MarkScriptSerials();
    DeleteScript(new cKestruneScript());
    cKestruneScript* const kept = new cKestruneScript();
    ReturnScriptSerials(again);
    cKestruneScript* const after = new cKestruneScript();
    EXPECT_EQ(ScriptToSaveId(after), ScriptToSaveId(kept) + 1);
    for (cKestruneScript* script : {next, kept, after})
        DeleteScript(script);
}

} // namespace
} // namespace vls::test
