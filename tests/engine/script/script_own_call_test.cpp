// Calls of a script's own functions through a native registered as running a
// function of its calling script: the machine runs the calls it recognises
// itself, in the fast code and in the run loop, and hands every other call
// to the native. Each case runs once with the native registered plainly, as
// the reference, and once with the form, with and without the fast code, and
// everything the script shows afterwards must be the same.

#include "engine/script/script_call_frame.h"
#include "tests/engine/script/script_test_support.h"
#include "tests/support/label_name.h"

#include <cstring>

namespace vls::test {
namespace {

int g_nativeCalls = 0;

// What the engine's run-by-name native does for its target 0, the calling
// script; other targets are other scripts, which these tests have none of.
std::int32_t RunOwnFunction(ScriptCallFrame* frame)
{
    ++g_nativeCalls;
    if (frame->Argument(0).intValue == 0)
        frame->script->RunNested(frame->Argument(1).GetText());
    return 0;
}

std::int32_t Suspend(ScriptCallFrame* frame)
{
    SuspendScript(frame->script);
    return 0;
}

std::int32_t DeleteCaller(ScriptCallFrame* frame)
{
    DeleteScript(frame->script);
    return 0;
}

// How a case's script is run.
enum class Way { Native, OwnFast, OwnRunLoop };

// What a run leaves behind that a caller or a savegame could see.
struct Outcome {
    std::int32_t result = 0;
    std::vector<std::string> variables;
    std::vector<std::int32_t> integers; // the variables' integer views
    std::vector<std::string> globals;
    std::vector<std::uint8_t> stack;
    std::uint32_t pc = 0;
    std::int32_t suspendCount = 0;
    bool framesEmpty = true;
    std::vector<std::string> reports;
    int nativeCalls = 0;
};

std::string Describe(const ScriptValue& value)
{
    return std::to_string(value.type) + "/" + std::to_string(value.intValue) + "/"
        + std::to_string(value.floatValue) + "/" + std::to_string(value.boolValue) + "/" + value.GetText();
}

class OwnCallTest : public ScriptTest {
protected:
    OwnCallTest()
    {
        RegisterScriptNative("test__RunOwn", RunOwnFunction, ScriptNativeForm::RunsCallingScriptFunction);
        RegisterScriptNative("test__RunPlain", RunOwnFunction);
        RegisterScriptNative("test__Suspend", Suspend);
        RegisterScriptNative("test__DeleteCaller", DeleteCaller);
        g_nativeCalls = 0;
    }
    ~OwnCallTest() override
    {
        SetScriptFastCode(true);
        SetScriptJumpBudget(0);
    }

    std::uint64_t jumpBudget = 0; // set for each play

    // source names the run native as RUN; the start function runs twice, so
    // that the second run meets the runners the first one picked.
    Outcome Play(const std::string& source, Way way, const char* start = "main")
    {
        SetScriptJumpBudget(jumpBudget);
        std::string text = source;
        for (std::size_t at = text.find("RUN"); at != std::string::npos; at = text.find("RUN", at))
            text.replace(at, 3, way == Way::Native ? "test__RunPlain" : "test__RunOwn");
        SetScriptFastCode(way != Way::OwnRunLoop);
        const auto script = Load(text);
        SetScriptFastCode(true);
        globals.Clear();
        link.reports.clear();
        g_nativeCalls = 0;
        Outcome outcome;
        for (int run = 0; run < 2; ++run)
            outcome.result = script->Run(start);
        SetScriptJumpBudget(0);
        for (std::int32_t i = 0; i < script->variables.count; ++i) {
            outcome.variables.push_back(Describe(script->variables.data[i]));
            outcome.integers.push_back(script->variables.data[i].intValue);
        }
        for (std::int32_t i = 0; i < globals.Count(); ++i)
            outcome.globals.push_back(Describe(globals.Entry(i)));
        outcome.stack.assign(script->stack, script->stack + script->sp + 1);
        outcome.pc = script->pc;
        outcome.suspendCount = script->suspendCount;
        outcome.framesEmpty = script->frames == nullptr;
        for (const RecordingEngineLink::Report& report : link.reports)
            outcome.reports.push_back(report.text);
        outcome.nativeCalls = g_nativeCalls;
        return outcome;
    }

    // The same outcome every way; the native runs only for the call that
    // binds the site and for the calls the machine leaves to it.
    void ExpectTheSameEveryWay(const std::string& source, int nativeCallsLeft, const char* label)
    {
        const Outcome reference = Play(source, Way::Native);
        for (const Way way : {Way::OwnFast, Way::OwnRunLoop}) {
            const char* const wayName = way == Way::OwnFast ? "fast code" : "run loop";
            const Outcome own = Play(source, way);
            EXPECT_EQ(own.result, reference.result) << label << ", " << wayName;
            EXPECT_EQ(own.variables, reference.variables) << label << ", " << wayName;
            EXPECT_EQ(own.globals, reference.globals) << label << ", " << wayName;
            EXPECT_EQ(own.stack, reference.stack) << label << ", " << wayName;
            EXPECT_EQ(own.pc, reference.pc) << label << ", " << wayName;
            EXPECT_EQ(own.suspendCount, reference.suspendCount) << label << ", " << wayName;
            EXPECT_EQ(own.framesEmpty, reference.framesEmpty) << label << ", " << wayName;
            EXPECT_EQ(own.reports, reference.reports) << label << ", " << wayName;
            EXPECT_EQ(own.nativeCalls, nativeCallsLeft) << label << ", " << wayName;
        }
    }
};

struct OwnCallCase {
    const char* label;
    const char* arguments; // what main pushes for the call
    const char* resultType;
    const char* callee; // the body of function f
    int nativeCallsLeft; // calls the native runs, over both runs
};

const OwnCallCase kOwnCalls[] = {
    {"a function of the script", "push int 0\n push string \"f\"", "int",
        " push ref r\n pushvar ref x\n push int 2\n mul\n push int 1\n add\n assign\n ret\n", 1},
    {"a name in other letter case", "push int 0\n push string \"F\"", "int", " inc ref r\n ret\n", 1},
    {"no such function", "push int 0\n push string \"nothing\"", "int", " inc ref r\n ret\n", 1},
    {"a callee that ends", "push int 0\n push string \"f\"", "int", " inc ref r\n end\n", 1},
    {"a callee that returns at once", "push int 0\n push string \"f\"", "int", " ret\n", 1},
    {"a callee that leaves values pushed", "push int 0\n push string \"f\"", "int", " push int 4\n push int 5\n ret\n",
        1},
    {"a callee that fails", "push int 0\n push string \"f\"", "int", " inc ref r\n .byte 5\n ret\n", 1},
    {"a callee that publishes a global", "push int 0\n push string \"f\"", "int",
        " push ref g\n push int 41\n assign\n ret\n", 1},
    // The second run starts while the first waits: the native takes it.
    {"a callee that suspends", "push int 0\n push string \"f\"", "int", " inc ref r\n native - wait\n ret\n", 2},
    {"a text result", "push int 0\n push string \"f\"", "string", " inc ref r\n ret\n", 1},
    {"a float result", "push int 0\n push string \"f\"", "float", " inc ref r\n ret\n", 1},
    {"an object result", "push int 0\n push string \"f\"", "object", " inc ref r\n ret\n", 1},
    {"a name of 16 characters", "push int 0\n push string \"f_of_sixteen_chr\"", "int", " inc ref r\n ret\n", 1},
    {"a name of 50 characters",
        "push int 0\n push string \"a_function_name_of_fifty_characters_for_the_search\"", "int",
        " inc ref r\n ret\n", 1},
    // What the machine does not recognise goes to the native.
    {"another target", "push int 3\n push string \"f\"", "int", " inc ref r\n ret\n", 2},
    {"a float target", "push float 0\n push string \"f\"", "int", " inc ref r\n ret\n", 2},
    {"a name that is a number", "push int 0\n push int 7", "int", " inc ref r\n ret\n", 2},
    // The callee's own call finds nothing above its base but the caller's
    // text: the stack underflows before any native runs.
    {"a call short of arguments in the callee", "push string \"below\"\n push int 0\n push string \"f\"", "int",
        " native - run\n ret\n", 1},
};

class OwnCallTable : public OwnCallTest, public ::testing::WithParamInterface<OwnCallCase> {};

TEST_P(OwnCallTable, RunsAsTheNativeWould)
{
    const OwnCallCase& c = GetParam();
    const std::string source = std::string(R"(
var x int
var r int
var g int global g_window
var kept string
var after int
callsite run RUN 2 )") + c.resultType + R"(
callsite wait test__Suspend 0 int
func main
    push ref x
    push int 6
    assign
    push ref r
    push int 0
    assign
    push int 11
    )" + c.arguments + R"(
    native - run
    popreg
    inc ref after
    push ref kept
    pushreg
    assign
    ret
func f
)" + c.callee + R"(
func f_of_sixteen_chr
    inc ref r
    inc ref r
    ret
func 7
    dec ref r
    ret
)";
    ExpectTheSameEveryWay(source, c.nativeCallsLeft, c.label);
}

INSTANTIATE_TEST_SUITE_P(Calls, OwnCallTable, ::testing::ValuesIn(kOwnCalls), LabelName());

// Each level calls the next by name until n runs out; the stack of every
// level lies above its caller's.
TEST_F(OwnCallTest, RecursiveCallsUnwindLevelByLevel)
{
    const std::string source = R"(
var n int
var depth int
var deepest int
var total int global g_total
callsite run RUN 2 int
func main
    push ref n
    push int 60
    assign
    push int 0
    push string "down"
    native - run
    popreg
    ret
func down
    inc ref depth
    push ref deepest
    pushvar ref depth
    assign
    push ref total
    pushvar ref total
    pushvar ref n
    add
    assign
    dec ref n
    pushvar ref n
    push int 0
    eq
    jnz bottom
    push int 9
    push int 0
    push string "down"
    native - run
    popreg
    popreg
bottom:
    dec ref depth
    ret
)";
    ExpectTheSameEveryWay(source, 1, "recursion");
    const Outcome own = Play(source, Way::OwnFast);
    EXPECT_EQ(own.integers[2], 60);
    EXPECT_TRUE(own.reports.empty());
}

// A function that runs itself by name without end is stopped where runs
// nest too deeply, with a report, and every level goes on after its call.
TEST_F(OwnCallTest, RunningItselfWithoutEndStopsAtTheNestingLimit)
{
    const std::string source = R"(
var n int
var after int
callsite run RUN 2 int
func main
    inc ref n
    push int 0
    push string "main"
    native - run
    popreg
    inc ref after
    ret
)";
    ExpectTheSameEveryWay(source, 1, "without end");
    const Outcome own = Play(source, Way::OwnFast);
    EXPECT_EQ(own.integers, (std::vector<std::int32_t>{400, 400}));
    EXPECT_EQ(own.reports, std::vector<std::string>(2, "Script runs nested too deeply."));
    EXPECT_TRUE(own.framesEmpty);
}

// A function that runs itself twice would take 2^200 runs to reach the
// nesting limit: under the jump budget, as when fuzzing, the runs that start
// inside others are counted too.
TEST_F(OwnCallTest, RunningItselfTwiceStopsAtTheJumpBudget)
{
    const std::string source = R"(
var n int
callsite run RUN 2 int
func main
    inc ref n
    push int 0
    push string "main"
    native - run
    popreg
    push int 0
    push string "main"
    native - run
    popreg
    ret
)";
    jumpBudget = 1000;
    ExpectTheSameEveryWay(source, 1, "twice");
    const Outcome own = Play(source, Way::OwnFast);
    // Each play's budget lets 1000 runs start inside others, then one more
    // attempt fails at every level the second run of the play comes to.
    EXPECT_GE(own.integers[0], 1001);
    EXPECT_LT(own.integers[0], 1100);
    ASSERT_FALSE(own.reports.empty());
    EXPECT_EQ(own.reports.back(), "Script jump budget spent.");
}

// The call is reached after the push of one name and by a jump after the
// push of another: the second run calls the function the stack names.
TEST_F(OwnCallTest, TheNameOnTheStackIsCalledWhereverTheRunComesFrom)
{
    const std::string source = R"(
var r int
var which int
callsite run RUN 2 int
func main
    inc ref which
    pushvar ref which
    push int 2
    eq
    jnz other
    push int 0
    push string "f"
call:
    native - run
    popreg
    ret
other:
    push int 0
    push string "g"
    jmp call
func f
    inc ref r
    ret
func g
    push ref r
    push int 100
    assign
    ret
)";
    ExpectTheSameEveryWay(source, 1, "two names");
    EXPECT_EQ(Play(source, Way::OwnFast).integers[0], 100);
}

// Run under the sanitizers, this catches any write into the freed script.
TEST_F(OwnCallTest, ACalleeThatDeletesTheScriptEndsEveryLevel)
{
    for (const Way way : {Way::Native, Way::OwnFast, Way::OwnRunLoop}) {
        SetScriptFastCode(way != Way::OwnRunLoop);
        cKestruneScript* const script = Load(std::string(R"(
var r int
callsite run )") + (way == Way::Native ? "test__RunPlain" : "test__RunOwn") + R"( 2 int
callsite del test__DeleteCaller 0 int
func main
    push int 0
    push string "f"
    native - run
    popreg
    inc ref r
    ret
func f
    inc ref r
    native - del
    inc ref r
    ret
)").release();
        SetScriptFastCode(true);
        EXPECT_EQ(script->Run("main"), -1);
        EXPECT_FALSE(IsLiveScript(script));
        EXPECT_TRUE(link.reports.empty()) << link.LastText();
    }
}

// A native cache installed after the first calls binds the site's index to
// whatever native it holds there: the calls go to that one, and back to the
// machine when the first cache is installed again.
TEST_F(OwnCallTest, AnotherNativeCacheTakesTheCallsOver)
{
    const auto script = Load(R"(
var r int
callsite run test__RunOwn 2 int
func main
    push int 0
    push string "f"
    native - run
    popreg
    ret
func f
    inc ref r
    ret
)");
    ScriptValue& r = script->variables.data[0];
    EXPECT_EQ(script->Run("main"), 0);
    EXPECT_EQ(script->Run("main"), 0);
    EXPECT_EQ(r.intValue, 2);
    ScriptNativeCache other;
    other.Add("test__Capture", CaptureNative);
    CapturedCalls().clear();
    SetScriptNativeCache(&other);
    EXPECT_EQ(script->Run("main"), 0);
    EXPECT_EQ(r.intValue, 2);
    ASSERT_EQ(CapturedCalls().size(), 1u);
    EXPECT_STREQ(CapturedCalls()[0][1].GetText(), "f");
    SetScriptNativeCache(&natives);
    EXPECT_EQ(script->Run("main"), 0);
    EXPECT_EQ(r.intValue, 3);
    // The first call, which bound the site, went to the native.
    EXPECT_EQ(g_nativeCalls, 1);
    EXPECT_EQ(CapturedCalls().size(), 1u);
    EXPECT_TRUE(link.reports.empty()) << link.LastText();
}

} // namespace
} // namespace vls::test
