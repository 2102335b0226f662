// The machine's reports name the script and where its failing run started,
// so that a data author can find the code.

#include "tests/engine/script/script_test_support.h"

#include "engine/script/script_call_frame.h"
#include "engine/script/script_format.h"
#include "tools/script_assembler.h"

#include <string>

namespace vls::test {
namespace {

std::int32_t RunInner(ScriptCallFrame* frame)
{
    frame->script->RunNested("inner");
    return 0;
}

class ScriptReportPlaceTest : public ScriptTest, public ::testing::WithParamInterface<bool> {
protected:
    ScriptReportPlaceTest()
    {
        RegisterScriptNative("test__RunInner", RunInner);
        SetScriptFastCode(GetParam());
    }

    std::unique_ptr<cKestruneScript> LoadAs(const char* role, const std::string& source)
    {
        auto script = Load(source);
        script->SetRole(role);
        return script;
    }

    std::string OnlyPlace() const
    {
        EXPECT_EQ(link.reports.size(), 1u);
        return link.reports.empty() ? std::string("<none>") : link.reports[0].where;
    }
};

TEST_P(ScriptReportPlaceTest, EachFailureNamesTheRoleAndTheRunsStart)
{
    const char* const source = "var r int\n"
                               " add\n"                                  // 0: underflow from offset 0
                               "func divide\n push int 1\n push int 0\n div\n ret\n"
                               "func deep\n push ref r\n push int 1\n add\n add\n ret\n"
                               "resumed:\n jmp 0xFFF0\n";
    const struct {
        const char* start;
        const char* message;
        const char* where;
    } kCases[] = {
        {"", "Script stack underflow.", "hut.scene:#0"},
        {"DIVIDE", "Script integer division by zero.", "hut.scene:divide"},
        {"deep", "Script stack underflow.", "hut.scene:deep"},
        {"#30", "Script jump target lies outside the code.", "hut.scene:#30"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.start);
        link.reports.clear();
        const auto script = LoadAs("hut.scene", source);
        EXPECT_EQ(script->Run(row.start), -1);
        EXPECT_EQ(OnlyPlace(), row.where);
        EXPECT_EQ(link.LastText(), row.message);
        EXPECT_EQ(link.reports[0].module, "script");
    }
}

// A script that nothing gave a role is named by its start alone.
TEST_P(ScriptReportPlaceTest, WithoutARoleTheStartAloneIsThePlace)
{
    const auto script = Load("func f\n add\n ret\n");
    EXPECT_EQ(script->Run("f"), -1);
    EXPECT_EQ(OnlyPlace(), "f");
}

// The unsupported opcode keeps its report without a place.
TEST_P(ScriptReportPlaceTest, AnUnsupportedOpcodeHasNoPlace)
{
    const auto script = LoadAs("project", "func f\n .byte 0x19\n ret\n");
    EXPECT_EQ(script->Run("f"), -1);
    EXPECT_EQ(OnlyPlace(), "");
    EXPECT_EQ(link.LastText(), "Opcode not supported.");
}

// A run nested in a call names its own function; the outer run, failing
// after it, names its own again.
TEST_P(ScriptReportPlaceTest, ANestedRunNamesItsOwnFunction)
{
    const auto script = LoadAs("talk.dialogue", "callsite nest test__RunInner 0 int\n"
                                                "func outer\n native - nest\n popreg\n popreg\n ret\n"
                                                "func inner\n push int 4\n push int 0\n div\n ret\n");
    EXPECT_EQ(script->Run("outer"), -1);
    ASSERT_EQ(link.reports.size(), 2u);
    EXPECT_EQ(link.reports[0].where, "talk.dialogue:inner");
    EXPECT_EQ(link.reports[0].text, "Script integer division by zero.");
    EXPECT_EQ(link.reports[1].where, "talk.dialogue:outer");
    EXPECT_EQ(link.reports[1].text, "Script stack underflow.");
}

INSTANTIATE_TEST_SUITE_P(FastAndPlain, ScriptReportPlaceTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fast" : "Plain"; });

// A stream that claims more than its resource holds is refused, and the
// report names the script it was to be.
TEST_F(ScriptTest, AnOverclaimingStreamIsReportedUnderItsRole)
{
    const std::vector<std::uint8_t> whole = tools::AssembleScriptBytes("var r int\n ret\n");
    for (const std::uint32_t offset : {0u, 4u}) {
        SCOPED_TRACE(offset);
        std::vector<std::uint8_t> bytes = whole;
        bytes[offset + 3] = 0x7F;
        link.reports.clear();
        cKestruneScript script;
        script.SetRole("project");
        EXPECT_EQ(script.LoadFromMemory(bytes.data(), bytes.size()), -1);
        ASSERT_EQ(link.reports.size(), 1u);
        EXPECT_EQ(link.reports[0].where, "project");
        EXPECT_EQ(link.reports[0].text, "Compiled script is larger than the rest of its resource.");
        EXPECT_FALSE(script.HasCode());
        EXPECT_EQ(script.Run(""), -1);
    }
}

} // namespace
} // namespace vls::test
