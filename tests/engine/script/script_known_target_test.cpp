// A run-by-name call site keeps the function it found in the script it ran,
// and a script keeps where its globals lie in the global table: what each
// keeps must give way to every change between calls.

#include "engine/script/script_call_frame.h"
#include "tests/engine/script/script_test_support.h"
#include "tools/script_assembler.h"

#include <optional>

namespace vls::test {
namespace {

cKestruneScript* g_target = nullptr;
int g_nativeCalls = 0;

cKestruneScript* Targets(std::int32_t target, cKestruneScript* caller)
{
    return target == 0 ? caller : target == -1 ? g_target : nullptr;
}

std::int32_t RunByName(ScriptCallFrame* frame)
{
    ++g_nativeCalls;
    if (cKestruneScript* const target = Targets(frame->Argument(0).intValue, frame->script))
        frame->script->RunFunctionOf(target, frame->Argument(1).GetText());
    return 0;
}

void Reload(cKestruneScript& script, const std::string& source)
{
    const std::vector<std::uint8_t> bytes = tools::AssembleScriptBytes(source);
    ASSERT_EQ(script.LoadFromMemory(bytes.data(), bytes.size()), 0);
}

// Functions that each put their own number into r; names that differ in
// their last character only, short and long.
const char* const kNames[] = {"tick_a", "tick_b", "a_function_with_a_name_well_past_sixteen_a",
    "a_function_with_a_name_well_past_sixteen_b"};

std::string Setters(const std::vector<int>& order)
{
    std::string source = "var r int\n";
    for (const int i : order)
        source += std::string("func ") + kNames[i] + "\n push ref r\n push int " + std::to_string(i + 1)
            + "\n assign\n ret\n";
    return source;
}

class KnownTargetTest : public ScriptTest {
protected:
    KnownTargetTest()
    {
        RegisterScriptNative("test__RunKnown", RunByName, ScriptNativeForm::RunsCallingScriptFunction, Targets);
        g_nativeCalls = 0;
    }
    ~KnownTargetTest() override { g_target = nullptr; }

    // A caller that runs, at one call site, the function named by its
    // variable name in the script that target names.
    std::unique_ptr<cKestruneScript> Caller()
    {
        return Load("var name string\n var target int\n callsite run test__RunKnown 2 int\n func main\n"
                    " pushvar ref target\n pushvar ref name\n native - run\n popreg\n ret\n");
    }

    // What r of target is after caller's main ran name there; r starts at 0.
    static std::int32_t Ran(cKestruneScript& caller, cKestruneScript& target, const char* name, int number = -1)
    {
        target.Variable(0)->intValue = 0;
        caller.Variable(0)->SetText(name);
        caller.Variable(1)->intValue = number;
        caller.Run("main");
        return target.Variable(0)->intValue;
    }
};

TEST_F(KnownTargetTest, ACallSiteFollowsTheNameTheTargetAndItsCode)
{
    const auto caller = Caller();
    const auto project = Load(Setters({0, 1, 2, 3}));
    g_target = project.get();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Ran(*caller, *project, kNames[i]), i + 1) << kNames[i] << " round " << round;
    }
    EXPECT_EQ(Ran(*caller, *project, "TICK_B"), 2) << "letter case";
    EXPECT_EQ(Ran(*caller, *project, "tick_"), 0) << "a shorter name";
    EXPECT_EQ(Ran(*caller, *project, "tick_a"), 1);

    // The same name in new code, where it is another function.
    Reload(*project, Setters({3, 2, 1, 0}));
    EXPECT_EQ(Ran(*caller, *project, "tick_a"), 1);
    Reload(*project, Setters({1, 2, 3}));
    EXPECT_EQ(Ran(*caller, *project, "tick_a"), 0) << "no longer there";
    EXPECT_EQ(Ran(*caller, *project, "tick_b"), 2);

    // Another script under the same target number, with the same code.
    const auto other = Load(Setters({1, 2, 3}));
    g_target = other.get();
    project->Variable(0)->intValue = 0;
    EXPECT_EQ(Ran(*caller, *other, "tick_b"), 2);
    EXPECT_EQ(project->Variable(0)->intValue, 0);

    // The calling script itself by number 0, at the same site.
    const auto own = Load("var r int\n var target int\n callsite run test__RunKnown 2 int\n func main\n"
                          " pushvar ref target\n pushvar ref r\n native - run\n popreg\n ret\n"
                          "func tick_b\n push ref target\n push int 9\n assign\n ret\n");
    own->Variable(0)->SetText("tick_b");
    own->Variable(0)->type = kScriptString;
    own->Variable(1)->intValue = 0;
    EXPECT_EQ(own->Run("main"), 0);
    EXPECT_EQ(own->Variable(1)->intValue, 9);
}

TEST_F(KnownTargetTest, ATargetThatCannotRunNowGoesToTheNative)
{
    const auto caller = Caller();
    const auto project = Load(Setters({0, 1}));
    g_target = project.get();
    EXPECT_EQ(Ran(*caller, *project, "tick_a"), 1);
    EXPECT_EQ(g_nativeCalls, 1) << "the binding call";

    // The native runs a suspended script's function all the same.
    project->suspendCount = 1;
    EXPECT_EQ(Ran(*caller, *project, "tick_b"), 2);
    EXPECT_EQ(g_nativeCalls, 2);
    project->suspendCount = 0;
    EXPECT_EQ(Ran(*caller, *project, "tick_a"), 1);
    EXPECT_EQ(g_nativeCalls, 2);

    // A number that names no script now.
    g_target = nullptr;
    EXPECT_EQ(Ran(*caller, *project, "tick_a"), 0);
    EXPECT_EQ(g_nativeCalls, 3);
}

// Functions that each append their digit to r.
std::string Recorders(const std::vector<int>& digits)
{
    std::string source = "var r int\n";
    for (std::size_t i = 0; i < digits.size(); ++i)
        source += std::string("func ") + kNames[i] + "\n push ref r\n pushvar ref r\n push int 10\n mul\n push int "
            + std::to_string(digits[i]) + "\n add\n assign\n ret\n";
    return source;
}

// Calls whose target number and name are constants of the code: one site at
// six places, each with its name, must run at each place the function of
// that name in the script the number names now, however often the site was
// used for another name before.
TEST_F(KnownTargetTest, ConstantNamesAtOneSiteFollowTheirPlacesAndTheTarget)
{
    // The variable gives the caller fast code.
    std::string main = "var unused int\n callsite run test__RunKnown 2 int\n func main\n";
    for (const int i : {0, 1, 2, 3, 1, 0})
        main += std::string(" push int -1\n push string \"") + kNames[i] + "\"\n native - run\n popreg\n";
    const auto caller = Load(main + " ret\n");
    const auto calls = [&](cKestruneScript& target) {
        target.Variable(0)->intValue = 0;
        caller->Run("main");
        return target.Variable(0)->intValue;
    };
    const auto project = Load(Recorders({1, 2, 3, 4}));
    g_target = project.get();
    EXPECT_EQ(calls(*project), 123421);
    EXPECT_EQ(calls(*project), 123421) << "again, with what the site found";
    EXPECT_EQ(g_nativeCalls, 1) << "the binding call";

    Reload(*project, Recorders({5, 6, 7, 8}));
    EXPECT_EQ(calls(*project), 567865) << "new code under the same names";
    const auto other = Load(Recorders({9, 8, 7, 6}));
    g_target = other.get();
    project->Variable(0)->intValue = 0;
    EXPECT_EQ(calls(*other), 987689) << "another script under the number";
    EXPECT_EQ(project->Variable(0)->intValue, 0);

    // The native runs a suspended script's functions.
    other->suspendCount = 1;
    EXPECT_EQ(calls(*other), 987689);
    EXPECT_EQ(g_nativeCalls, 7);
    other->suspendCount = 0;
    EXPECT_EQ(calls(*other), 987689);
    EXPECT_EQ(g_nativeCalls, 7);
}

// A script that loads g_a and g_b into a and b, and one that adds 1 to each.
const char* const kReader = "var a int global g_a\n var b int global g_b\n func get\n ret\n";

ScriptValue Global(const char* name, std::int32_t value)
{
    ScriptValue global = ScriptValue::Integer(value);
    global.globalName = name;
    return global;
}

TEST_F(ScriptTest, ScriptsFindTheirGlobalsAgainWhenTheTableChanges)
{
    const auto reader = Load(kReader);
    const auto values = [&] {
        reader->Run("get");
        return std::to_string(reader->Variable(0)->intValue) + "," + std::to_string(reader->Variable(1)->intValue);
    };
    globals.Add(Global("g_a", 1));
    globals.Add(Global("g_b", 2));
    EXPECT_EQ(values(), "1,2");

    globals.Clear();
    globals.Add(Global("g_b", 7));
    globals.Add(Global("g_a", 5));
    EXPECT_EQ(values(), "5,7") << "the same names in the other order";

    // A restored savegame may list a name twice: the first entry is the global.
    globals.Clear();
    globals.Add(Global("g_a", 3));
    globals.Add(Global("g_b", 4));
    globals.Add(Global("g_a", 8));
    EXPECT_EQ(values(), "3,4");
    EXPECT_EQ(globals.Entry(2).intValue, 8) << "publishing writes the first";

    // A value stored in place changes no layout and is seen.
    globals.StoreGlobal(Global("g_b", 6));
    EXPECT_EQ(values(), "3,6");

    // Another table installed, then tables made one after another in the
    // same storage.
    ScriptGlobalTable other;
    other.Add(Global("g_b", 11));
    SetScriptGlobalTable(&other);
    EXPECT_EQ(values(), "0,11") << "g_a is not in that table";
    EXPECT_EQ(other.Count(), 2) << "published on return";
    std::optional<ScriptGlobalTable> table;
    for (int i = 0; i < 3; ++i) {
        table.emplace();
        table->Add(Global(i % 2 ? "g_a" : "g_b", 20 + i));
        SetScriptGlobalTable(&*table);
        EXPECT_EQ(values(), i % 2 ? "21,0" : "0," + std::to_string(20 + i)) << i;
        SetScriptGlobalTable(&globals);
        table.reset();
    }
    EXPECT_EQ(values(), "3,6");
}

TEST_F(ScriptTest, APublishedGlobalIsFoundByTheWindowsAfterIt)
{
    // Two windows onto one global that the table lacks: the first adds it,
    // the second writes into that entry instead of adding another.
    const auto script = Load("var a int global g_x\n var b int global g_x\n func set\n push ref a\n push int 4\n"
                             " assign\n push ref b\n push int 5\n assign\n ret\n");
    EXPECT_EQ(script->Run("set"), 0);
    ASSERT_EQ(globals.Count(), 1);
    EXPECT_EQ(globals.Entry(0).intValue, 5);
}

} // namespace
} // namespace vls::test
