// A text variable tested against a text constant, as a handler tells an
// item by its name: the fast code compares the variable's text in place and
// must agree with the run loop on every pair.

#include "tests/engine/script/script_test_support.h"

#include <string>

namespace vls::test {
namespace {

// Whether the test of a variable holding mine against the constant theirs
// takes the equal branch, fast or plain.
bool TestsEqual(bool fast, const std::string& mine, const std::string& theirs)
{
    SetScriptFastCode(fast);
    const std::vector<std::uint8_t> bytes = tools::AssembleScriptBytes(
        "var item string\n var r int\n pushvar ref item\n push string \"" + theirs
        + "\"\n eq\n jz differ\n push ref r\n push int 1\n assign\n differ:\n ret\n");
    cKestruneScript script;
    EXPECT_EQ(script.LoadFromMemory(bytes.data(), bytes.size()), 0);
    script.Variable(0)->SetText(mine.c_str());
    // Twice: the first run picks the runner, the second runs it.
    EXPECT_EQ(script.Run(""), 0);
    script.Variable(1)->intValue = 0;
    EXPECT_EQ(script.Run(""), 0);
    return script.Variable(1)->intValue == 1;
}

TEST_F(ScriptTest, ATextVariableAgainstAConstantIgnoresOnlyAsciiCase)
{
    const struct {
        const char* mine;
        const char* theirs;
        bool equal;
    } kPairs[] = {
        {"Rope", "rope", true},
        {"LANTERN", "lantern", true},
        {"rope", "rope ", false},
        {"ropes", "rope", false},
        {"", "", true},
        {"", "a", false},
        {"a", "", false},
        {"@", "`", false},   // one bit apart, but no letters
        {"[", "{", false},
        {"\xC4pfel", "\xE4pfel", false}, // only ASCII letters fold
        {"k\xE9y", "K\xE9Y", true},
    };
    for (const auto& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.mine) + " / " + pair.theirs);
        EXPECT_EQ(TestsEqual(true, pair.mine, pair.theirs), pair.equal);
        EXPECT_EQ(TestsEqual(false, pair.mine, pair.theirs), pair.equal);
    }
    EXPECT_TRUE(link.reports.empty()) << link.LastText();
}

// A variable's text kept with its length: a text grown and cut in place
// is compared at its new length.
TEST_F(ScriptTest, ATextChangedInPlaceIsComparedAtItsNewLength)
{
    const auto script = Load("var item string\n var r int\n"
                             "func grow\n inc ref item\n pushvar ref item\n push string \"key \"\n eq\n jz no\n"
                             " push ref r\n push int 1\n assign\n no:\n ret\n"
                             "func cut\n dec ref item\n pushvar ref item\n push string \"key\"\n eq\n jz no2\n"
                             " push ref r\n push int 2\n assign\n no2:\n ret\n");
    script->Variable(0)->SetText("key");
    EXPECT_EQ(script->Run("grow"), 0);
    EXPECT_EQ(script->Variable(1)->intValue, 1);
    EXPECT_EQ(script->Run("cut"), 0);
    EXPECT_EQ(script->Variable(1)->intValue, 2);
}

} // namespace
} // namespace vls::test
