// A native may load other code into the very script that called it, as a
// script object reused for another scene or item is: the run goes on at pc
// in the new code, and nothing the call kept of the old code is read again.

#include "engine/script/script_call_frame.h"
#include "tests/engine/script/script_test_support.h"
#include "tests/support/label_name.h"
#include "tools/script_assembler.h"

namespace vls::test {
namespace {

std::vector<std::uint8_t> g_newCode;

std::int32_t LoadNewCode(ScriptCallFrame* frame)
{
    frame->script->LoadFromMemory(g_newCode.data(), g_newCode.size());
    return 0;
}

std::int32_t RunOwn(ScriptCallFrame* frame)
{
    frame->script->RunNested(frame->Argument(1).GetText());
    return 0;
}

cKestruneScript* OwnOnly(std::int32_t target, cKestruneScript* caller) { return target == 0 ? caller : nullptr; }

// Both versions lay their code out alike, so pc after the call is the same
// instruction in each; they differ in the number they assign.
std::string Version(int number)
{
    return "var r int\n callsite load test__LoadNewCode 0 int\n callsite run test__RunOwn 2 int\n"
           "func main\n push int 0\n push string \"inner\"\n native - run\n popreg\n"
           " push ref r\n push int "
        + std::to_string(number)
        + "\n assign\n ret\n"
          "func inner\n native - load\n popreg\n ret\n"
          "func direct\n push ref r\n push int 0\n assign\n native - load\n popreg\n push ref r\n push int "
        + std::to_string(number) + "\n assign\n ret\n";
}

struct ReloadCase {
    const char* label;
    const char* function;
    bool fastCode;
};

class ReloadInCallTable : public ScriptTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadInCallTable, TheRunGoesOnInTheNewCode)
{
    RegisterScriptNative("test__LoadNewCode", LoadNewCode);
    RegisterScriptNative("test__RunOwn", RunOwn, ScriptNativeForm::RunsCallingScriptFunction, OwnOnly);
    SetScriptFastCode(GetParam().fastCode);
    const auto script = Load(Version(1));
    g_newCode = tools::AssembleScriptBytes(Version(2));
    EXPECT_EQ(script->Run(GetParam().function), 0);
    SetScriptFastCode(true);
    EXPECT_EQ(script->Variable(0)->intValue, 2);
    EXPECT_TRUE(link.reports.empty()) << link.LastText();
}

const ReloadCase kCases[] = {
    {"native_call_fast", "direct", true},
    {"native_call_plain", "direct", false},
    {"own_function_call_fast", "main", true},
    {"own_function_call_plain", "main", false},
};
INSTANTIATE_TEST_SUITE_P(Calls, ReloadInCallTable, ::testing::ValuesIn(kCases), LabelName());

} // namespace
} // namespace vls::test
