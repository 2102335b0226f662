// Calls of functions of other scripts through the run-by-name native: target
// numbers that the native's ScriptCallTargets resolve name a project script
// and the calling script; the machine makes the calls itself and must leave
// everything as the native does when registered plainly.

#include "engine/script/script_call_frame.h"
#include "tests/engine/script/script_test_support.h"
#include "tests/support/label_name.h"

#include <cstring>

namespace vls::test {
namespace {

// Counts every entry into RunByName under either registered name; it is reset before each way and
// compared with the case's expected count.
int g_nativeCalls = 0;
// Points at the project script only while one way runs and is cleared after it, so Targets turns
// -1 into a script only during a run.
cKestruneScript* g_project = nullptr;

// -1 names the project script, -2 the calling script itself (as a scene's
// own script is when it calls its scene).
cKestruneScript* Targets(std::int32_t target, cKestruneScript* caller)
{
    // Besides -1 and -2, 0 also yields the caller; the project's back function uses it to run its
    // own function own. Any other number, such as 7, yields null.
    return target == -1 ? g_project : target == -2 || target == 0 ? caller : nullptr;
}

// What the engine's run-by-name native does.
std::int32_t RunByName(ScriptCallFrame* frame)
{
    ++g_nativeCalls;
    // Argument 0 is the target number and argument 1 the function name, in the order each case's
    // call pushes them.
    cKestruneScript* const target = Targets(frame->Argument(0).intValue, frame->script);
    if (!target)
        return 0;
    // A call into the calling script runs nested inside the current run rather than as a fresh
    // Run.
    if (target == frame->script) {
        target->RunNested(frame->Argument(1).GetText());
        return 0;
    }
    // Another script's Run is bracketed by the caller's PushFrame and PopFrame, which must stay
    // paired.
    frame->script->PushFrame();
    target->Run(frame->Argument(1).GetText());
    frame->script->PopFrame();
    return 0;
}

struct TargetCase {
    const char* label;
    const char* call;    // pushes the call's two arguments
    bool suspendProject = false;
    bool machineCalls = true; // the machine makes the call, not the native
    // Calls that reach the native all the same: the first at each call site,
    // which binds it.
    int bindings = 1;
    // Main passes its loop three times, so a plain registration sees one native call per pass. For
    // the calls-back row, each pass makes 1 call in main and 2 inside back, giving 9.
    int nativeCalls = 3; // with the native registered plainly
};

const char* const kLong = "a_project_function_with_a_name_longer_than_sixteen";

// A call site binds on its first call: the calls-back row has one site in each script, hence 2
// bindings. Rows with machineCalls false reach the native on every call.
const TargetCase kCases[] = {
    {"a project function", "push int -1\n push string \"tick\""},
    {"a project function with a long name", "push int -1\n push string \"a_project_function_with_a_name_longer_than_sixteen\""},
    {"a long name in other letter case", "push int -1\n push string \"A_PROJECT_FUNCTION_WITH_A_NAME_LONGER_THAN_SIXTEEN\""},
    {"no such project function", "push int -1\n push string \"a_project_function_that_is_not_there_at_all\""},
    {"a project function that calls back", "push int -1\n push string \"back\"", false, true, 2, 9},
    {"a project function that fails", "push int -1\n push string \"broken\""},
    {"the calling script by its own number", "push int -2\n push string \"own_function_with_a_long_name\""},
    {"a target that names no script", "push int 7\n push string \"tick\"", false, false},
    {"a suspended project", "push int -1\n push string \"tick\"", true, false},
};

class TargetCallTable : public ScriptTest, public ::testing::WithParamInterface<TargetCase> {};

// Flattens every variable's tag and views, then pc, sp, the suspend count and the stack bytes from
// index 0 through sp, so any difference in what a run leaves shows in the text.
std::string Views(const cKestruneScript& script)
{
    std::string seen;
    for (std::int32_t i = 0; i < script.variables.count; ++i) {
        const ScriptValue& v = script.variables.data[i];
        seen += std::to_string(v.type) + "/" + std::to_string(v.intValue) + "/" + v.GetText() + "; ";
    }
    return seen + "pc " + std::to_string(script.pc) + " sp " + std::to_string(script.sp) + " suspended "
        + std::to_string(script.suspendCount) + " stack "
        + std::string(script.stack, script.stack + script.sp + 1);
}

TEST_P(TargetCallTable, RunsAsTheNativeWould)
{
    const TargetCase& c = GetParam();
    // The same native under two names: with the RunsCallingScriptFunction form and Targets the
    // machine may make the call itself, while test__RunPlain is entered on every call.
    RegisterScriptNative("test__RunTargets", RunByName, ScriptNativeForm::RunsCallingScriptFunction, Targets);
    RegisterScriptNative("test__RunPlain", RunByName);
    const std::string project = std::string(R"(
var ticks int
var shared int global g_shared
callsite run RUN 2 int
func tick
    inc ref ticks
    push ref shared
    pushvar ref shared
    push int 10
    add
    assign
    ret
func )") + kLong + R"(
    push ref ticks
    pushvar ref ticks
    push int 100
    add
    assign
    ret
func back
    inc ref ticks
    push int -2
    push string "tick"
    native - run
    popreg
    push int 0
    push string "own"
    native - run
    popreg
    ret
func own
    push ref ticks
    push int 1000
    assign
    ret
func broken
    inc ref ticks
    .byte 5
    ret
)";
    // Main sets calls to 3 and loops until jnz sees it reach 0, copying the shared global into
    // seen after each call; the 42 pushed first is popped into the register after the loop.
    const std::string caller = std::string(R"(
var calls int
var seen int
var shared int global g_shared
var owns int
callsite run RUN 2 int
func main
    push int 42
    push ref calls
    push int 3
    assign
loop:
    )") + c.call + R"(
    native - run
    popreg
    push ref seen
    pushvar ref shared
    assign
    dec ref calls
    pushvar ref calls
    jnz loop
    popreg
    ret
func tick
    inc ref owns
    ret
func own_function_with_a_long_name
    push ref owns
    pushvar ref owns
    push int 5
    add
    assign
    ret
)";
    std::vector<std::string> outcomes;
    std::vector<int> nativeCalls;
    for (const char* way : {"plain", "fast", "run loop"}) {
        const bool plain = std::strcmp(way, "plain") == 0;
        const auto replace = [&](std::string source) {
            // Each source names RUN once, on its callsite line, so replacing the first match is
            // enough.
            source.replace(source.find("RUN"), 3, plain ? "test__RunPlain" : "test__RunTargets");
            return source;
        };
        // Fast code is off only for the run-loop way and only while both scripts load; it is on
        // again before main runs.
        SetScriptFastCode(std::strcmp(way, "run loop") != 0);
        const auto projectScript = Load(replace(project));
        const auto callerScript = Load(replace(caller));
        SetScriptFastCode(true);
        g_project = projectScript.get();
        if (c.suspendProject)
            projectScript->suspendCount = 1;
        // Both scripts view g_shared through shared, so clearing it gives each way the same
        // starting global that the project's tick adds 10 to.
        globals.Clear();
        g_nativeCalls = 0;
        link.reports.clear();
        const std::int32_t result = callerScript->Run("main");
        std::string seen = std::to_string(result) + " | " + Views(*callerScript) + " | " + Views(*projectScript);
        for (const auto& report : link.reports)
            seen += " | " + report.text;
        outcomes.push_back(seen);
        nativeCalls.push_back(g_nativeCalls);
        g_project = nullptr;
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    EXPECT_EQ(outcomes[2], outcomes[0]);
    EXPECT_EQ(nativeCalls[0], c.nativeCalls);
    // Where the machine makes the call, the native is entered only to bind, e.g. 2 instead of 9
    // for the calls-back row.
    const int expected = c.machineCalls ? c.bindings : c.nativeCalls;
    EXPECT_EQ(nativeCalls[1], expected) << "fast code";
    EXPECT_EQ(nativeCalls[2], expected) << "run loop";
}

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.label; }

INSTANTIATE_TEST_SUITE_P(Targets, TargetCallTable, ::testing::ValuesIn(kCases), LabelName());

} // namespace
} // namespace vls::test
