// Assignments whose value passes through several unary instructions in a
// row: the fast code must apply every one of them, as the long form does.

#include "tests/engine/script/script_test_support.h"
#include "tests/support/label_name.h"

#include <cstring>

namespace vls::test {
namespace {

std::string Views(const ScriptValue& v)
{
    std::uint32_t floatBits;
    std::memcpy(&floatBits, &v.floatValue, sizeof floatBits);
    return std::to_string(v.type) + " int " + std::to_string(v.intValue) + " float " + std::to_string(floatBits)
        + " bool " + std::to_string(int{v.boolValue}) + " text '" + v.GetText() + "'";
}

struct ChainCase {
    const char* label;
    const char* source;
    const char* expected; // the views of variable 0 after two runs
};

// n >= 0 is "nonneg"; "tobool" makes a boolean; "not" inverts one.
const ChainCase kChains[] = {
    {"not of test non-negative", R"(
var b bool
var n int
    push ref n
    push int 7
    assign
    push ref b
    pushvar ref n
    nonneg
    not
    assign
    ret
)", "4 int 0 float 0 bool 0 text 'false'"},
    {"negate of to-boolean", R"(
var n int
var x int
    push ref x
    push int 9
    assign
    push ref n
    pushvar ref x
    tobool
    neg
    assign
    ret
)", "1 int 1 float 1065353216 bool 1 text 'true'"},
    {"double negate of a float", R"(
var f float
var x float
    push ref x
    push float 2.5
    assign
    push ref f
    pushvar ref x
    neg
    neg
    assign
    ret
)", "2 int 2 float 1075838976 bool 1 text '2.5'"},
    {"three steps on a constant", R"(
var b bool
    push ref b
    push int -4
    nonneg
    not
    not
    assign
    ret
)", "4 int 0 float 0 bool 0 text 'false'"},
    {"negate then test non-negative", R"(
var b bool
var x int
    push ref x
    push int 3
    assign
    push ref b
    pushvar ref x
    neg
    nonneg
    assign
    ret
)", "4 int 0 float 0 bool 0 text 'false'"},
    {"not of not of a boolean variable", R"(
var b bool
var c bool
    push ref c
    push bool true
    assign
    push ref b
    pushvar ref c
    not
    not
    tobool
    not
    assign
    ret
)", "4 int 0 float 0 bool 0 text 'false'"},
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.label; }

class UnaryChainTable : public ScriptTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(UnaryChainTable, EveryStepOfTheChainApplies)
{
    const ChainCase& c = GetParam();
    std::string seen[2];
    for (int fast = 0; fast < 2; ++fast) {
        SetScriptFastCode(fast != 0);
        const auto script = Load(c.source);
        SetScriptFastCode(true);
        // The second run goes through the runner the first one picked.
        ASSERT_EQ(script->Run(""), 0);
        ASSERT_EQ(script->Run(""), 0);
        seen[fast] = Views(script->variables.data[0]);
    }
    EXPECT_EQ(seen[0], c.expected);
    EXPECT_EQ(seen[1], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Chains, UnaryChainTable, ::testing::ValuesIn(kChains), LabelName());

// Every chain of two and three unary steps on values of each type, into
// variables of each type: the fast code against the long form.
TEST_F(ScriptTest, UnaryChainsOfEveryOrderAgreeWithTheLongForm)
{
    const char* const ops[] = {"neg", "tobool", "not", "nonneg"};
    const char* const values[] = {"int 5", "int -3", "int 0", "float 2.5", "float -0.5", "bool true", "bool false"};
    RegisterScriptNative("test__Capture", CaptureNative);
    for (const char* value : values) {
        // x takes the value's type; the result of every assignment goes to a
        // native that logs it.
        std::string source = "var r int\nvar f float\nvar b bool\nvar x int\ncallsite cap test__Capture 1 int\n"
                             "    push ref x\n    push "
            + std::string(value) + "\n    assign\n";
        std::vector<std::string> chains;
        for (int length = 2; length <= 3; ++length) {
            const int count = length == 2 ? 16 : 64;
            for (int k = 0; k < count; ++k) {
                std::string chain;
                for (int s = 0, code = k; s < length; ++s, code /= 4)
                    chain += std::string("    ") + ops[code % 4] + "\n";
                for (const char* target : {"r", "f", "b"}) {
                    const std::string log = std::string("    pushvar ref ") + target + "\n    native - cap\n    popreg\n";
                    source += std::string("    push ref ") + target + "\n    pushvar ref x\n" + chain + "    assign\n" + log;
                    source += std::string("    push ref ") + target + "\n    push " + value + "\n" + chain
                        + "    assign\n" + log;
                    chains.push_back(value + (" into " + std::string(target) + ":\n") + chain);
                }
            }
        }
        source += "    ret\n";
        std::vector<std::string> seen[2];
        for (int fast = 0; fast < 2; ++fast) {
            SetScriptFastCode(fast != 0);
            const auto script = Load(source);
            SetScriptFastCode(true);
            CapturedCalls().clear();
            ASSERT_EQ(script->Run(""), 0);
            for (const auto& call : CapturedCalls())
                seen[fast].push_back(Views(call[0]));
        }
        ASSERT_EQ(seen[0].size(), 2 * chains.size());
        ASSERT_EQ(seen[1].size(), seen[0].size());
        for (std::size_t i = 0; i < seen[0].size(); ++i)
            ASSERT_EQ(seen[1][i], seen[0][i]) << (i % 2 ? "constant " : "variable ") << chains[i / 2];
    }
}

} // namespace
} // namespace vls::test
