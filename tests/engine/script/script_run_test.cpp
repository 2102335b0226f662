// Start points, globals, native calls, suspension and re-entrant runs.

#include "engine/script/script_call_frame.h"
#include "engine/script/script_format.h"
#include "tests/engine/script/script_test_support.h"
#include "tools/script_assembler.h"

#include <iterator>

namespace vls::test {
namespace {

TEST_F(ScriptTest, EmptyNameStartsAtOffsetZeroAndEndPublishesNothing)
{
    // The script declares a global but stops at end, so Run returns -1 and the global table stays
    // empty; only a run that ends with ret publishes.
    const auto script = Load("var g int global shared\n end\n");
    EXPECT_EQ(script->Run(""), -1);
    EXPECT_EQ(globals.Count(), 0);
    EXPECT_TRUE(link.reports.empty());
}

TEST_F(ScriptTest, FunctionsAreFoundIgnoringCaseFirstInTableOrder)
{
    const auto script = Load("var r int\n"
                             "func initiate\n push ref r\n push int 1\n assign\n ret\n"
                             "func INITIATE\n push ref r\n push int 2\n assign\n ret\n");
    // Both "Initiate" and the later "INITIATE" match the first table entry "initiate", so r stays
    // 1 and the second function is never reached.
    EXPECT_EQ(script->Run("Initiate"), 0);
    EXPECT_EQ(script->Variable(0)->intValue, 1);
    EXPECT_EQ(script->Run("INITIATE"), 0);
    EXPECT_EQ(script->Variable(0)->intValue, 1);
    // A name that matches no function gives -10 and no report, unlike the failures that return -1.
    EXPECT_EQ(script->Run("missing"), -10);
    EXPECT_TRUE(link.reports.empty());
}

TEST_F(ScriptTest, ScriptWithoutTablesLoadsAndRuns)
{
    // With neither a variable nor a function table the empty name still starts at offset 0 and ret
    // gives 0.
    const auto script = Load("ret\n");
    EXPECT_EQ(script->variables.count, 0);
    EXPECT_EQ(script->Run(""), 0);
}

TEST_F(ScriptTest, GlobalsAreSharedOnReturnOnly)
{
    // publish ends with ret and shares counter under g_counter; keep ends with end and does not.
    const auto sceneA = Load("var counter int global g_counter\n"
                             "func publish\n push ref counter\n push int 7\n assign\n ret\n"
                             "func keep\n push ref counter\n push int 99\n assign\n end\n");
    // sceneB's seen is bound to the same global name, so it reads what sceneA last published
    // rather than its own copy.
    const auto sceneB = Load("var mine int\n var seen int global g_counter\n"
                             "func look\n push ref mine\n pushvar ref seen\n assign\n ret\n");
    EXPECT_EQ(sceneA->Run("publish"), 0);
    ASSERT_EQ(globals.Count(), 1);
    EXPECT_EQ(sceneB->Run("look"), 0);
    EXPECT_EQ(sceneB->Variable(0)->intValue, 7);
    // A run ending with the end instruction does not publish its change.
    EXPECT_EQ(sceneA->Run("keep"), -1);
    // Still 7, not 99: the keep run's assignment never left sceneA.
    EXPECT_EQ(sceneB->Run("look"), 0);
    EXPECT_EQ(sceneB->Variable(0)->intValue, 7);
    // A fresh global starts from the variable's type with zero views.
    EXPECT_EQ(globals.FetchGlobal("nothing", kScriptFloat).type, kScriptFloat);
}

TEST_F(ScriptTest, GlobalVariablesKeepTheirOwnNameAndClass)
{
    // The local name and class stay on the variable; only the global entry carries the shared
    // name.
    const auto script = Load("var ___pc object class cCharacter global ___playercharacter\n ret\n");
    EXPECT_EQ(script->Run(""), 0);
    EXPECT_STREQ(script->Variable(0)->name.GetText(), "___pc");
    EXPECT_STREQ(script->Variable(0)->className.GetText(), "cCharacter");
    ASSERT_EQ(globals.Count(), 1);
    EXPECT_STREQ(globals.Entry(0).globalName.GetText(), "___playercharacter");
}

TEST_F(ScriptTest, JumpsAreAbsoluteAndOffset65535IsReachable)
{
    // jmp takes three bytes (0..2), the padding fills 3..65534, so ret sits at exactly 65535 and
    // the two-byte absolute target reaches it.
    std::string source = "jmp 65535\n";
    for (int i = 0; i < 65535 - 3; ++i)
        source += ".byte 0\n";
    source += "ret\n";
    // AsWritten keeps the code as assembled, which the size check of 65536 bytes relies on.
    const auto script = Load(source, tools::ScriptCodeEnd::AsWritten);
    ASSERT_EQ(script->codeSize, 65536u);
    EXPECT_EQ(script->Run(""), 0);
    EXPECT_TRUE(link.reports.empty());
}

TEST_F(ScriptTest, ConditionalJumpsFollowTheBooleanView)
{
    // Counts down from 3 with the jump-if-true loop; the jump-if-false skips.
    const auto script = Load("var n int\n var hits int\n"
                             "push ref n\n push int 3\n assign\n"
                             "loop:\n inc ref hits\n dec ref n\n pushvar ref n\n jnz loop\n"
                             "push string \"x\"\n jz skip\n inc ref hits\n"
                             "skip:\n ret\n");
    EXPECT_EQ(script->Run(""), 0);
    // Three loop passes give hits 3; jz skip is then taken because the text "x" is false in the
    // boolean view, so the last inc never runs.
    EXPECT_EQ(script->Variable(1)->intValue, 3);
}

TEST_F(ScriptTest, ComparisonBeforeAConditionalJumpLeavesTheStackAsItWas)
{
    // Each eq is followed by a conditional jump, taken and not taken; the
    // value below the compared pair must come out untouched.
    const auto script = Load("var r int\n var hits int\n"
                             "push int 7\n push int 1\n push int 1\n eq\n jz wrong\n inc ref hits\n"
                             "push int 1\n push int 2\n eq\n jnz wrong\n inc ref hits\n"
                             "push int 3\n push int 3\n eq\n jnz right\n"
                             "wrong:\n ret\n"
                             "right:\n inc ref hits\n popreg\n push ref r\n pushreg\n assign\n ret\n");
    // Trace: 1 eq 1 is true so jz falls through (hits 1); 1 eq 2 is false so jnz falls through
    // (hits 2); 3 eq 3 is true so jnz goes to right (hits 3), where popreg takes the 7 and r
    // receives it.
    EXPECT_EQ(script->Run(""), 0);
    EXPECT_EQ(script->Variable(1)->intValue, 3);
    EXPECT_EQ(script->Variable(0)->intValue, 7);
    // An empty stack shows that each eq with its jump consumed both compared values and the
    // comparison result.
    EXPECT_EQ(script->sp, 0u);
    EXPECT_TRUE(link.reports.empty()) << link.LastText();
}

TEST_F(ScriptTest, ScriptThatIsNotLiveNeverRuns)
{
    auto script = Load("ret\n");
    // Removed from the live set, the script refuses to run; adding it back is enough to run again.
    RemoveLiveScript(script.get());
    EXPECT_EQ(script->Run(""), -1);
    AddLiveScript(script.get());
    EXPECT_EQ(script->Run(""), 0);
}

// Natives for the call tests.
int g_calls = 0;
// Holds the resume point SuspendScript returned, for the test to pass to ResumeScript.
std::string g_resumePoint;
cKestruneScript* g_suspended = nullptr;

std::int32_t CountNative(ScriptCallFrame* frame)
{
    ++g_calls;
    // The result shows the call site's argument count, e.g. 40 for a site with no arguments.
    frame->result.intValue = 40 + frame->arguments.count;
    return 0;
}

std::int32_t SuspendNative(ScriptCallFrame* frame)
{
    g_suspended = frame->script;
    g_resumePoint = SuspendScript(frame->script);
    // This result lands on the stack when the run resumes, as the resume test reads.
    frame->result.intValue = 5;
    return 0;
}

std::int32_t ReadPastArgumentsNative(ScriptCallFrame* frame)
{
    // Reads argument slot 3 whatever the call site's count, so a site with fewer arguments shows
    // what such a read yields.
    frame->result.SetText(frame->Argument(3).GetText());
    frame->result.type = kScriptString;
    return 0;
}

class ScriptCallTest : public ScriptTest {
protected:
    // Natives and the counters above are shared by every test, so each test starts by registering
    // them and clearing captures and counts.
    ScriptCallTest()
    {
        RegisterScriptNative("test__Capture", CaptureNative);
        RegisterScriptNative("test__Count", CountNative);
        RegisterScriptNative("test__Suspend", SuspendNative);
        RegisterScriptNative("test__ReadPast", ReadPastArgumentsNative);
        CapturedCalls().clear();
        g_calls = 0;
        g_suspended = nullptr;
    }
};

TEST_F(ScriptCallTest, ArgumentsArriveInCallOrderWithTheObjectAndTheResult)
{
    int hero = 0;
    const auto script = Load("callsite cap test__Capture 3 int\n callsite count test__Count 0 int\n"
                             "var who object class cCharacter\n"
                             "push int 1\n push string \"two\"\n push float 3\n native who cap\n"
                             "native - count\n native - cap\n end\n");
    const cObjectHandleEntry heroEntry(&hero, ObjectKind::Test);
    // Variable 0 is who, the object that "native who cap" hands the native along with its three
    // arguments.
    script->Variable(0)->object = heroEntry.Handle();
    EXPECT_EQ(script->Run(""), -1);
    ASSERT_EQ(CapturedCalls().size(), 1u);
    const std::vector<ScriptValue>& args = CapturedCalls()[0];
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0].intValue, 1);
    EXPECT_STREQ(args[1].GetText(), "two");
    EXPECT_EQ(args[2].floatValue, 3.0f);
    EXPECT_EQ(g_calls, 1);
    // The count native's result (40 + no arguments) was left on the stack; the
    // last capture with argument count 3 would underflow, so the run stops.
    EXPECT_EQ(link.LastText(), "Script stack underflow.");
}

// One call frame serves every call at its depth: each argument must take
// the views of its new value, whatever the last call left in that slot.
TEST_F(ScriptCallTest, ArgumentsTakeTheirViewsAfresh)
{
    const auto script = Load("callsite cap test__Capture 1 int\n"
                             "push string \"true\"\n native - cap\n popreg\n"
                             "push string \"tru\"\n native - cap\n popreg\n"
                             "push string \"truex\"\n native - cap\n popreg\n"
                             "push int 7\n native - cap\n popreg\n"
                             "push string \"\"\n native - cap\n popreg\n"
                             "push bool true\n native - cap\n popreg\n"
                             "push string \"TRUE\"\n native - cap\n popreg\n"
                             "push float 2.5\n native - cap\n popreg\n"
                             "push string \"true\"\n native - cap\n popreg\n ret\n");
    EXPECT_EQ(script->Run(""), 0);
    struct Want {
        std::uint32_t type;
        const char* text;
        std::int32_t integer;
        bool truth;
    };
    // Only the exact text "true" reads as true: "tru", "truex", "TRUE" and "" are false; int 7
    // reads as text "7" and true; float 2.5 gives integer 2.
    const Want wants[] = {{kScriptString, "true", 0, true}, {kScriptString, "tru", 0, false},
        {kScriptString, "truex", 0, false}, {kScriptInteger, "7", 7, true}, {kScriptString, "", 0, false},
        {kScriptBoolean, "true", 1, true}, {kScriptString, "TRUE", 0, false}, {kScriptFloat, "2.5", 2, true},
        {kScriptString, "true", 0, true}};
    ASSERT_EQ(CapturedCalls().size(), std::size(wants));
    for (std::size_t i = 0; i < std::size(wants); ++i) {
        const ScriptValue& v = CapturedCalls()[i].at(0);
        EXPECT_EQ(v.type, wants[i].type) << i;
        EXPECT_STREQ(v.GetText(), wants[i].text) << i;
        EXPECT_EQ(v.intValue, wants[i].integer) << i;
        EXPECT_EQ(v.boolValue != 0, wants[i].truth) << i;
        // None of the pushed values is an object, so a handle left in the shared slot by anything
        // earlier must not show through.
        EXPECT_EQ(v.object, kNoObject) << i;
    }
}

// Texts of every length up to past the short ones, pushed on an empty stack
// and above a value, arrive whole; the value below stays for the next pop.
TEST_F(ScriptCallTest, ArgumentTextsOfEveryLengthArriveWhole)
{
    // Lengths 0 to 17 cover the empty text, the short ones and one past them.
    for (std::size_t length = 0; length <= 17; ++length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i);
        const auto script = Load("callsite cap test__Capture 1 int\n callsite two test__Capture 2 int\n"
                                 "func bottom\n push string \"" + text + "\"\n native - cap\n popreg\n ret\n"
                                 "func above\n push int 9\n push string \"" + text
            + "\"\n native - two\n popreg\n ret\n");
        // bottom runs again after above, so a slot last filled by a two-argument call is reused by
        // a one-argument one.
        for (const char* start : {"bottom", "above", "bottom"}) {
            CapturedCalls().clear();
            EXPECT_EQ(script->Run(start), 0) << length << start;
            ASSERT_EQ(CapturedCalls().size(), 1u) << length << start;
            const std::vector<ScriptValue>& got = CapturedCalls()[0];
            EXPECT_EQ(got.back().type, static_cast<std::uint32_t>(kScriptString)) << length << start;
            EXPECT_EQ(std::string(got.back().GetText()), text) << length << start;
            // Only the above run has two arguments, and the 9 pushed first must arrive first.
            if (got.size() == 2) {
                EXPECT_EQ(got[0].intValue, 9) << length << start;
            }
            // popreg took the native's result, so each run leaves the stack empty.
            EXPECT_EQ(script->sp, 0u) << length << start;
        }
    }
    EXPECT_TRUE(link.reports.empty()) << link.LastText();
}

TEST_F(ScriptCallTest, CallSitesShareOneCacheEntryAcrossScripts)
{
    const auto first = Load("callsite a test__Count 0 int\n callsite b test__Count 0 int\n"
                            "native - a\n native - b\n end\n");
    const auto second = Load("callsite c test__Count 0 int\n native - c\n end\n");
    // A call site starts unbound; binding happens at its first call.
    EXPECT_EQ(first->callSites.data[0].binding, -1);
    first->Run("");
    second->Run("");
    // One call each from sites a, b and c.
    EXPECT_EQ(g_calls, 3);
    // All three sites, across two scripts, name the same native and so share the single cache
    // entry 0.
    EXPECT_EQ(natives.entries.count, 1);
    EXPECT_EQ(first->callSites.data[1].binding, 0);
    EXPECT_EQ(second->callSites.data[0].binding, 0);
}

TEST_F(ScriptCallTest, StoredBindingSlotIsIgnoredOnLoad)
{
    ScriptStream stream;
    // The stored binding 7 must be dropped on load; the site reads -1 and binds at its first call.
    stream.callSites.push_back({"test__Count", 0, kScriptInteger, 7});
    stream.code = {kOpEnd};
    const std::vector<std::uint8_t> bytes = EncodeScriptStream(stream);
    cKestruneScript script;
    ASSERT_EQ(script.LoadFromMemory(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(script.callSites.data[0].binding, -1);
}

TEST_F(ScriptCallTest, UnknownNativeIsAFatalReportAndEndsTheRun)
{
    const auto script = Load("callsite x test__Nope 0 int\n native - x\n ret\n");
    EXPECT_EQ(script->Run(""), -1);
    ASSERT_EQ(link.reports.size(), 1u);
    EXPECT_EQ(link.reports[0].text, "Function test__Nope not found!");
    EXPECT_EQ(link.reports[0].module, "script");
    EXPECT_EQ(link.reports[0].fatal, 1);
    // Nothing is tried in another case.
    RegisterScriptNative("TEST__NOPE", CountNative);
    EXPECT_EQ(cKestruneScript::BindNative("test__Nope"), -1);
}

TEST_F(ScriptCallTest, NativeReadingMissingArgumentsGetsEmptyValues)
{
    const auto script = Load("callsite none test__ReadPast 0 string\n callsite two test__ReadPast 2 string\n"
                             "callsite cap test__Capture 1 int\n"
                             "native - none\n native - cap\n push int 1\n push string \"last\"\n native - two\n"
                             "native - cap\n end\n");
    script->Run("");
    ASSERT_EQ(CapturedCalls().size(), 2u);
    // The site with no arguments reads an empty text for slot 3.
    EXPECT_STREQ(CapturedCalls()[0][0].GetText(), "");
    EXPECT_STREQ(CapturedCalls()[1][0].GetText(), "last");
}

TEST_F(ScriptCallTest, SuspendedScriptResumesAfterTheCallWithItsStack)
{
    const auto script = Load("var after int\n callsite wait test__Suspend 0 int\n callsite cap test__Capture 2 int\n"
                             "func talk\n push int 11\n native - wait\n"
                             "push ref after\n push int 1\n assign\n native - cap\n ret\n end\n");
    // A suspending call stops the run with -1 and raises suspendCount to 1.
    EXPECT_EQ(script->Run("talk"), -1);
    EXPECT_EQ(script->suspendCount, 1);
    EXPECT_EQ(g_resumePoint, "#13");
    // The assignment after the call has not run yet.
    EXPECT_EQ(script->Variable(0)->intValue, 0);
    // A named run while suspended keeps the stack.
    EXPECT_EQ(script->Run("missing"), -10);

    EXPECT_EQ(ResumeScript(script.get(), g_resumePoint.c_str()), 0);
    EXPECT_EQ(script->suspendCount, 0);
    EXPECT_EQ(script->Variable(0)->intValue, 1);
    ASSERT_EQ(CapturedCalls().size(), 1u);
    EXPECT_EQ(CapturedCalls()[0][0].intValue, 11); // the value pushed before the call
    EXPECT_EQ(CapturedCalls()[0][1].intValue, 5);  // the suspended call's result
    // A second resume does not drive the count below zero.
    EXPECT_EQ(script->Run("#33"), 0);
    EXPECT_EQ(script->suspendCount, 0);
}

TEST_F(ScriptCallTest, AGlobalSetBeforeASuspendingCallSurvivesTheResume)
{
    const auto script = Load("var counter int global g_counter\n callsite wait test__Suspend 0 int\n"
                             "func talk\n push ref counter\n push int 3\n assign\n native - wait\n ret\n end\n");
    const auto other = Load("var mine int\n var seen int global g_counter\n"
                            "func look\n push ref mine\n pushvar ref seen\n assign\n ret\n");
    // The assignment and the suspending call happen in this run, which then stops with -1.
    EXPECT_EQ(script->Run("talk"), -1);
    // Other scripts see the value while the line plays ...
    EXPECT_EQ(other->Run("look"), 0);
    EXPECT_EQ(other->Variable(0)->intValue, 3);
    // ... and the resume's reload does not take it back.
    EXPECT_EQ(ResumeScript(script.get(), g_resumePoint.c_str()), 0);
    EXPECT_EQ(script->Variable(0)->intValue, 3);
    // The global table itself still holds 3 after the resume.
    EXPECT_EQ(globals.FetchGlobal("g_counter", kScriptInteger).intValue, 3);
}

TEST_F(ScriptCallTest, ResumeOfADestroyedScriptDoesNothing)
{
    auto script = Load("callsite wait test__Suspend 0 int\n native - wait\n ret\n end\n");
    script->Run("");
    cKestruneScript* const stale = script.get();
    script.reset();
    // ResumeScript returns -1 for a script that has already been deleted.
    EXPECT_EQ(ResumeScript(stale, g_resumePoint.c_str()), -1);
}

// Runs "inner" of the calling script from inside a call, as natives that
// evaluate a function of their own script do.
std::int32_t ReenterNative(ScriptCallFrame* frame)
{
    cKestruneScript* const script = frame->script;
    // PushFrame before the nested run and PopFrame after it let the inner run use the stack
    // without disturbing the outer run's values and pc.
    script->PushFrame();
    script->Run("inner");
    script->PopFrame();
    return 0;
}

std::int32_t ReenterWithoutFrameNative(ScriptCallFrame* frame)
{
    // Without a frame the native saves pc and sp itself and puts them back, dropping whatever the
    // inner run pushed.
    const std::uint32_t pc = frame->script->pc;
    const std::uint32_t sp = frame->script->sp;
    frame->script->Run("inner");
    frame->script->pc = pc;
    frame->script->sp = sp;
    return 0;
}

TEST_F(ScriptCallTest, ReentrantRunKeepsTheOuterStackAndSeesPublishedGlobals)
{
    RegisterScriptNative("test__Reenter", ReenterNative);
    RegisterScriptNative("test__ReenterBare", ReenterWithoutFrameNative);
    const auto script = Load("var g int global g_inner\n var seen int\n"
                             "callsite re test__Reenter 0 int\n callsite bare test__ReenterBare 0 int\n"
                             "callsite cap test__Capture 4 int\n"
                             "func main\n push int 111\n push int 222\n native - re\n"
                             "push ref seen\n pushvar ref g\n assign\n native - bare\n native - cap\n end\n"
                             "func inner\n push int 1\n push int 2\n push int 3\n push int 4\n"
                             "push ref g\n push int 55\n assign\n ret\n");
    // -1 because main ends with end; no report may come from either nested run.
    EXPECT_EQ(script->Run("main"), -1);
    ASSERT_TRUE(link.reports.empty()) << link.LastText();
    ASSERT_EQ(CapturedCalls().size(), 1u);
    // The stack under cap holds 111, 222 and both natives' results, so the inner run's pushes 1 to
    // 4 must not be what cap reads.
    EXPECT_EQ(CapturedCalls()[0][0].intValue, 111);
    EXPECT_EQ(CapturedCalls()[0][1].intValue, 222);
    // 55 shows the nested run's ret published g_inner and the outer pushvar saw it.
    EXPECT_EQ(script->Variable(1)->intValue, 55);
    // Each PushFrame was matched by a PopFrame, so no frame is left.
    EXPECT_EQ(script->frames, nullptr);
}

std::int32_t DeleteCallerNative(ScriptCallFrame* frame)
{
    DeleteScript(frame->script);
    return 0;
}

std::int32_t RunInnerNative(ScriptCallFrame* frame)
{
    frame->script->Run("inner");
    return 0;
}

// Run under the sanitizers, these catch any write into the freed script.
TEST_F(ScriptCallTest, ANativeThatDeletesItsCallerEndsTheRunAndFreesItAfterwards)
{
    RegisterScriptNative("test__DeleteCaller", DeleteCallerNative);
    RegisterScriptNative("test__RunInner", RunInnerNative);
    const char* const source = "callsite del test__DeleteCaller 0 int\n callsite count test__Count 0 int\n"
                               "callsite inner test__RunInner 0 int\n"
                               "func direct\n native - del\n native - count\n ret\n"
                               "func nested\n native - inner\n native - count\n ret\n"
                               "func inner\n native - del\n native - count\n ret\n";
    for (const char* start : {"direct", "nested"}) {
        // Ownership is released because the del native deletes the script during its own run.
        cKestruneScript* const script = Load(source).release();
        EXPECT_EQ(script->Run(start), -1) << start;
        // Zero calls: after del nothing further runs, neither in inner nor back in nested.
        EXPECT_EQ(g_calls, 0) << start;
        // The script is no longer live once its run has ended.
        EXPECT_FALSE(IsLiveScript(script)) << start;
        EXPECT_TRUE(link.reports.empty()) << link.LastText();
    }
    // A script that is not running goes at once.
    cKestruneScript* const idle = Load(source).release();
    DeleteScript(idle);
    // The idle script goes at once, and no script from the earlier runs is left live either.
    EXPECT_EQ(LiveScripts().count, 0);
}

} // namespace
// A text operand is pushed from its NUL back to its first character, so the
// one whose NUL is the last byte of the code must arrive whole too; the run
// then overruns the code and keeps its stack.
TEST_F(ScriptTest, TextThatEndsTheCodeIsPushedWhole)
{
    // The empty, one-letter and seventeen-letter texts each end the code with their NUL, as the
    // script has no ret.
    for (const std::string text : {"", "a", "abcdefghijklmnopq"}) {
        const auto script = Load("push int 7\n push string \"" + text + "\"\n");
        // The run overruns the code and returns -1, but the stack keeps both pushed values.
        EXPECT_EQ(script->Run(""), -1) << text;
        const ScriptValue pushed = script->Pop();
        EXPECT_EQ(pushed.type, kScriptString) << text;
        EXPECT_EQ(std::string(pushed.GetText()), text);
        // The 7 under the text is intact, so the text push wrote nothing below it.
        EXPECT_EQ(script->Pop().intValue, 7) << text;
    }
}

} // namespace vls::test
