// A native that suspends its script (a spoken line, a video) ends the run at
// the call: nothing of the code runs until the resume, whatever byte the
// code ends with.

#include "tests/engine/script/script_test_support.h"

#include "engine/script/script_call_frame.h"

#include <string>

namespace vls::test {
namespace {

std::string g_resumePoint;

std::int32_t SayLine(ScriptCallFrame* frame)
{
    g_resumePoint = SuspendScript(frame->script);
    frame->result.intValue = 9;
    return 0;
}

// Runs "inner" of the calling script inside the call, as a native that
// evaluates a dialogue option does.
std::int32_t RunInner(ScriptCallFrame* frame)
{
    frame->script->RunNested("inner");
    return 0;
}

class ScriptSuspensionTest : public ScriptTest, public ::testing::WithParamInterface<bool> {
protected:
    ScriptSuspensionTest()
    {
        RegisterScriptNative("test__Say", SayLine);
        RegisterScriptNative("test__RunInner", RunInner);
        g_resumePoint.clear();
        SetScriptFastCode(GetParam());
    }

};

// The line is said; after it the call's result is dropped and r set. Each
// row ends the code with another byte, which a run that went on after the
// suspension would execute: the end instruction, a return, the operand of
// a jump (a push opcode cut short), an add and a popreg (which would take
// the call's result and more) and an assignment.
TEST_P(ScriptSuspensionTest, TheRunStopsAtTheCallWhateverTheLastByteIs)
{
    const struct {
        const char* name;
        const char* tail;
    } kLastBytes[] = {
        {"end", " .byte 0xFF\n"},
        {"return", ""},
        {"jump operand", " jmp 0x128\n"},
        {"add", " .byte 0x03\n"},
        {"popreg", " .byte 0x0A\n"},
        {"assign", " .byte 0x04\n"},
    };
    for (const auto& row : kLastBytes) {
        SCOPED_TRACE(row.name);
        link.reports.clear();
        const auto script = Load("var r int\n callsite say test__Say 0 int\n func talk\n"
                                 " push ref r\n push int 7\n native - say\n popreg\n"
                                 " push int 5\n add\n assign\n ret\n"
                + std::string(row.tail),
            tools::ScriptCodeEnd::AsWritten);
        EXPECT_EQ(script->Run("talk"), -1);
        EXPECT_EQ(script->suspendCount, 1);
        EXPECT_EQ(script->Variable(0)->intValue, 0);
        EXPECT_EQ(ResumeScript(script.get(), g_resumePoint.c_str()), 0);
        // The 7 pushed before the call was still on the stack for the add.
        EXPECT_EQ(script->Variable(0)->intValue, 12);
        EXPECT_EQ(script->suspendCount, 0);
        EXPECT_TRUE(link.reports.empty()) << link.LastText();
    }
}

// A run of the script that a native makes inside the call takes its own
// suspension: the outer run goes on after the call, as it would after any
// other nested run.
TEST_P(ScriptSuspensionTest, ASuspensionInANestedRunStopsThatRunOnly)
{
    const auto script = Load("var r int\n var s int\n callsite say test__Say 0 int\n"
                             " callsite nest test__RunInner 0 int\n"
                             "func outer\n native - nest\n popreg\n push ref r\n push int 5\n assign\n ret\n"
                             "func inner\n native - say\n popreg\n push ref s\n push int 6\n assign\n ret\n");
    EXPECT_EQ(script->Run("outer"), 0);
    EXPECT_EQ(script->Variable(0)->intValue, 5);
    EXPECT_EQ(script->Variable(1)->intValue, 0);
    EXPECT_EQ(script->suspendCount, 1);
    EXPECT_TRUE(link.reports.empty()) << link.LastText();
}

INSTANTIATE_TEST_SUITE_P(FastAndPlain, ScriptSuspensionTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fast" : "Plain"; });

} // namespace
} // namespace vls::test
