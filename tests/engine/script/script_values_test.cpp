// Instructions that compute values, checked through the value a native receives.

#include "engine/script/script_call_frame.h"
#include "engine/script/script_format.h"
#include "tests/engine/script/script_test_support.h"
#include "tests/support/label_name.h"

#include <cmath>
#include <cstring>

namespace vls::test {
namespace {

// One row per computed value: code leaves it on the stack and the native receives it as its only
// argument. The other fields are its expected type tag and its text, integer, float and boolean
// views.
struct ValueCase {
    const char* label;
    const char* code; // leaves one value on the stack
    std::uint32_t type;
    const char* text;
    std::int32_t intValue;
    float floatValue;
    bool boolValue;
};

// Every view follows from the value: for float plus int, 2.5 + 7 stays a float 9.5, its integer
// view truncates to 9 and its text is 9.5. Floats outside the int32 range and NaN take INT32_MIN
// as their integer view, as the divide-by-zero and 3e9 rows show.
const ValueCase kValueCases[] = {
    // Arithmetic goes by the type of the value pushed first.
    {"int plus float", "push int 7\n push float 2.5\n add", kScriptInteger, "9", 9, 9.0f, true},
    {"float plus int", "push float 2.5\n push int 7\n add", kScriptFloat, "9.5", 9, 9.5f, true},
    {"string plus int", "push string \"abc\"\n push int 12\n add", kScriptString, "abc12", 0, 0.0f, false},
    {"int plus string", "push int 12\n push string \"abc\"\n add", kScriptInteger, "12", 12, 12.0f, true},
    {"string plus float", "push string \"x\"\n push float 0.5\n add", kScriptString, "x0.5", 0, 0.0f, false},
    {"string plus bool", "push string \"\"\n push bool true\n add", kScriptString, "true", 0, 0.0f, true},
    {"bool plus int keeps bool", "push bool true\n push int 4\n add", kScriptBoolean, "true", 1, 1.0f, true},
    {"int add wraps", "push int 2147483647\n push int 1\n add", kScriptInteger, "-2147483648", INT32_MIN,
        -2147483648.0f, true},
    {"int multiply wraps", "push int 65536\n push int 65536\n mul", kScriptInteger, "0", 0, 0.0f, false},
    {"int divide truncates", "push int -7\n push int 2\n div", kScriptInteger, "-3", -3, -3.0f, true},
    {"minimum int divided by -1 wraps", "push int -2147483648\n push int -1\n div", kScriptInteger, "-2147483648",
        INT32_MIN, -2147483648.0f, true},
    {"float divide by zero", "push float 1\n push int 0\n div", kScriptFloat, "1.#INF", INT32_MIN, INFINITY, true},
    {"float multiply", "push float 1.5\n push float 4\n mul", kScriptFloat, "6.", 6, 6.0f, true},
    {"negate int", "push int 5\n neg", kScriptInteger, "-5", -5, -5.0f, true},
    {"negate float", "push float 2.5\n neg", kScriptFloat, "-2.5", -2, -2.5f, true},
    {"negate string is unchanged", "push string \"x\"\n neg", kScriptString, "x", 0, 0.0f, false},
    {"int or", "push int 12\n push int 3\n or", kScriptInteger, "15", 15, 15.0f, true},
    {"int and", "push int 12\n push int 10\n and", kScriptInteger, "8", 8, 8.0f, true},
    {"int xor", "push int 12\n push int 10\n xor", kScriptInteger, "6", 6, 6.0f, true},
    {"float or uses the integer views", "push float 2.7\n push float 1.2\n or", kScriptFloat, "3.", 3, 3.0f, true},
    {"bool and", "push bool true\n push bool false\n and", kScriptBoolean, "false", 0, 0.0f, false},
    {"bool xor with int view", "push bool true\n push int 9\n xor", kScriptBoolean, "false", 0, 0.0f, false},
    {"not bool", "push bool true\n not", kScriptBoolean, "false", 0, 0.0f, false},
    {"not int is unchanged", "push int 5\n not", kScriptInteger, "5", 5, 5.0f, true},
    {"to boolean of int", "push int -3\n tobool", kScriptBoolean, "true", 1, 1.0f, true},
    {"to boolean of NaN", "push floatbits 0x7fc00000\n tobool", kScriptBoolean, "false", 0, 0.0f, false},
    {"string TRUE is false", "push string \"TRUE\"\n tobool", kScriptBoolean, "false", 0, 0.0f, false},
    {"string true is true", "push string \"true\"\n tobool", kScriptBoolean, "true", 1, 1.0f, true},
    {"non-negative int", "push int 0\n nonneg", kScriptBoolean, "true", 1, 1.0f, true},
    {"negative int", "push int -1\n nonneg", kScriptBoolean, "false", 0, 0.0f, false},
    {"negative float", "push float -0.5\n nonneg", kScriptBoolean, "false", 0, 0.0f, false},
    {"NaN is not non-negative", "push floatbits 0x7fc00000\n nonneg", kScriptBoolean, "false", 0, 0.0f, false},
    {"equal ignores case", "push string \"Door\"\n push string \"dOOR\"\n eq", kScriptBoolean, "true", 1, 1.0f,
        true},
    {"equal strings differ", "push string \"door\"\n push string \"doors\"\n eq", kScriptBoolean, "false", 0, 0.0f,
        false},
    {"equal int against float view", "push int 3\n push float 3.9\n eq", kScriptBoolean, "true", 1, 1.0f, true},
    {"equal NaN on either side", "push float 1\n push floatbits 0x7fc00000\n eq", kScriptBoolean, "true", 1, 1.0f,
        true},
    {"equal bool against int view", "push bool true\n push int 5\n eq", kScriptBoolean, "true", 1, 1.0f, true},
    {"string against int text", "push string \"12\"\n push int 12\n eq", kScriptBoolean, "true", 1, 1.0f, true},
    // The float's text.
    {"twelve", "push float 12", kScriptFloat, "12.", 12, 12.0f, true},
    {"a half", "push float 0.5", kScriptFloat, "0.5", 0, 0.5f, true},
    {"ten million", "push float 1e7", kScriptFloat, "1.e+007", 10000000, 1e7f, true},
    {"largest fixed", "push float 123456", kScriptFloat, "123456.", 123456, 123456.0f, true},
    {"small exponent", "push float 0.01", kScriptFloat, "1.e-002", 0, 0.01f, true},
    {"six digits", "push float 3.14159274", kScriptFloat, "3.14159", 3, 3.14159274f, true},
    // The notation follows the exponent after rounding to 6 digits.
    {"rounds up into exponent notation", "push float 999999.5", kScriptFloat, "1.e+006", 999999, 999999.5f, true},
    {"rounds up into fixed notation", "push floatbits 0x3dcccccc", kScriptFloat, "0.1", 0, 0.099999994f, true},
    {"rounds up within fixed notation", "push float 99999.95", kScriptFloat, "100000.", 99999, 99999.95f, true},
    {"float too large for int", "push float 3e9", kScriptFloat, "3.e+009", INT32_MIN, 3e9f, true},
    // The integer view at the edges of the int32 range, and of a NaN.
    {"float too small for int", "push float -3e9", kScriptFloat, "-3.e+009", INT32_MIN, -3e9f, true},
    {"largest float below 2^31", "push float 2147483520", kScriptFloat, "2.14748e+009", 2147483520, 2147483520.0f,
        true},
    {"float of the lowest int", "push float -2147483648", kScriptFloat, "-2.14748e+009", INT32_MIN, -2147483648.0f,
        true},
    {"NaN has the lowest int", "push floatbits 0x7fc00000", kScriptFloat, "1.#QNAN", INT32_MIN, NAN, false},
    {"fraction truncates toward zero", "push float -2.75", kScriptFloat, "-2.75", -2, -2.75f, true},
    // The scratch register.
    {"scratch register", "push int 4\n popreg\n pushreg\n pushreg\n add", kScriptInteger, "8", 8, 8.0f, true},
    // An operand of unknown type keeps only its tag and skips its 4 bytes.
    {"unknown operand type", "push tag 9 123\n push int 1\n add", 9, "", 0, 0.0f, false},
};

class ScriptValueTable : public ScriptTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ScriptValueTable, NativeReceivesTheComputedValue)
{
    const ValueCase& c = GetParam();
    RegisterScriptNative("test__Capture", CaptureNative);
    // CapturedCalls is shared by every test, so it is cleared before this case runs.
    CapturedCalls().clear();
    // The value is left on the stack and handed to the native by the call; the code ends with the
    // end instruction, after which Run returns -1.
    const auto script = Load(std::string("callsite cap test__Capture 1 int\n") + c.code + "\n native - cap\n end\n");
    EXPECT_EQ(script->Run(""), -1);
    // An error report stops the case before the captured views are read.
    ASSERT_TRUE(link.reports.empty()) << link.LastText();
    // The native must have run exactly once, with exactly one argument.
    ASSERT_EQ(CapturedCalls().size(), 1u);
    ASSERT_EQ(CapturedCalls()[0].size(), 1u);
    const ScriptValue& v = CapturedCalls()[0][0];
    EXPECT_EQ(v.type, c.type);
    EXPECT_STREQ(v.GetText(), c.text);
    EXPECT_EQ(v.intValue, c.intValue);
    // NaN equals nothing, so the NaN row checks only that the received float is a NaN. Other rows
    // pass on identical bits or on ==, which also lets 0.0 match -0.0.
    if (std::isnan(c.floatValue))
        EXPECT_TRUE(std::isnan(v.floatValue));
    else
        EXPECT_EQ(std::memcmp(&v.floatValue, &c.floatValue, sizeof(float)) == 0 || v.floatValue == c.floatValue,
            true)
            << v.floatValue;
    // The boolean view counts as true when non-zero.
    EXPECT_EQ(v.boolValue != 0, c.boolValue);
}

INSTANTIATE_TEST_SUITE_P(Instructions, ScriptValueTable, ::testing::ValuesIn(kValueCases), LabelName());

TEST_F(ScriptTest, StackEncodingMatchesTheByteLayout)
{
    // A script holding only the end instruction gives the test a stack to push on.
    auto script = Load("end\n");
    // With sp at 0, the first byte pushed lands at stack[1], which is where the expected bytes are
    // compared from.
    script->sp = 0;
    ASSERT_TRUE(script->Push(ScriptValue::Integer(5)));
    ASSERT_TRUE(script->Push(ScriptValue::String("ab")));
    // Integer 5 is four big-endian bytes then its tag 0x01. String ab is a 0 byte, its letters in
    // reverse, then its tag 0x03, so each value's tag sits on top. 5 + 4 bytes gives sp 9.
    const std::uint8_t expected[] = {0x00, 0x00, 0x00, 0x05, 0x01, 0x00, 0x62, 0x61, 0x03};
    EXPECT_EQ(script->sp, 9u);
    EXPECT_EQ(std::memcmp(script->stack + 1, expected, sizeof expected), 0);
    // Pops come back in reverse order: the string first, then the integer, which leaves sp at 0
    // again.
    EXPECT_STREQ(script->Pop().GetText(), "ab");
    const ScriptValue five = script->Pop();
    EXPECT_EQ(five.type, kScriptInteger);
    EXPECT_EQ(five.intValue, 5);
    EXPECT_STREQ(five.GetText(), "5");
    EXPECT_EQ(script->sp, 0u);
    // Name, class and global name do not survive the stack.
    ScriptValue named = ScriptValue::Integer(1);
    named.name = "n";
    named.globalName = "g";
    script->Push(named);
    const ScriptValue back = script->Pop();
    EXPECT_STREQ(back.name.GetText(), "");
    EXPECT_STREQ(back.globalName.GetText(), "");
}

// One row per assignment or step on a variable v of the declared type; intValue and text are v's
// integer and text views afterwards.
struct VariableCase {
    const char* label;
    const char* type;
    const char* code; // works on variable v
    std::int32_t intValue;
    const char* text;
};

// v keeps its declared type but takes the assigned views: float 3.9 into an int gives integer view
// 3 and text 3.9. A step changes one view only: inc on 41 gives integer view 42 while the text
// stays 41, and dec on -2147483648 wraps to INT32_MAX. On a string, inc appends a blank and dec
// drops the last character, and an empty string stays empty. Assign and inc on a non-reference
// leave v at 0 with empty text.
const VariableCase kVariableCases[] = {
    {"float assigned to int keeps the integer view", "int", "push ref v\n push float 3.9\n assign", 3, "3.9"},
    {"string assigned to int", "int", "push ref v\n push string \"5\"\n assign", 0, "5"},
    {"increment int", "int", "push ref v\n push int 41\n assign\n inc ref v", 42, "41"},
    {"decrement int wraps", "int", "push ref v\n push int -2147483648\n assign\n dec ref v", INT32_MAX,
        "-2147483648"},
    {"decrement string", "string", "push ref v\n push string \"ab\"\n assign\n dec ref v", 0, "a"},
    {"decrement empty string", "string", "dec ref v", 0, ""},
    {"increment string appends a blank", "string", "push ref v\n push string \"a\"\n assign\n inc ref v", 0, "a "},
    {"assign to a non-reference does nothing", "int", "push int 3\n push int 4\n assign", 0, ""},
    {"increment of a non-reference does nothing", "int", "inc int 3", 0, ""},
};

class ScriptVariableTable : public ScriptTest, public ::testing::WithParamInterface<VariableCase> {};

TEST_P(ScriptVariableTable, VariableKeepsItsTypeAndTakesTheViews)
{
    const VariableCase& c = GetParam();
    // v is variable 0, the only one declared; ending with the end instruction makes Run return -1.
    const auto script = Load(std::string("var v ") + c.type + "\n" + c.code + "\n end\n");
    EXPECT_EQ(script->Run(""), -1);
    ASSERT_TRUE(link.reports.empty()) << link.LastText();
    const ScriptValue& v = *script->Variable(0);
    EXPECT_STREQ(v.GetText(), c.text);
    EXPECT_EQ(v.intValue, c.intValue);
}

INSTANTIATE_TEST_SUITE_P(Instructions, ScriptVariableTable, ::testing::ValuesIn(kVariableCases), LabelName());

// A float steps by 1.0, from 1.5 to 2.5, and a boolean by one, from false to true and from true
// back to false.
TEST_F(ScriptTest, FloatAndBooleanVariablesStepInPlace)
{
    const auto script = Load("var f float\n var b bool\n"
                             "push ref f\n push float 1.5\n assign\n inc ref f\n inc ref b\n"
                             "pushvar ref f\n popreg\n end\n");
    // The run's result is not checked here; only the variables are.
    script->Run("");
    EXPECT_EQ(script->Variable(0)->floatValue, 2.5f);
    EXPECT_EQ(script->Variable(1)->boolValue, 1);
    const auto down = Load("var b bool\n push ref b\n push bool true\n assign\n dec ref b\n end\n");
    down->Run("");
    EXPECT_EQ(down->Variable(0)->boolValue, 0);
}

TEST_F(ScriptTest, VariableIndexPastTheEndNamesTheLastVariable)
{
    // #7 names an index past the two declared variables; the assignment lands on b, index 1, and a
    // keeps 0.
    const auto script = Load("var a int\n var b int\n push ref #7\n push int 9\n assign\n end\n");
    script->Run("");
    EXPECT_EQ(script->Variable(0)->intValue, 0);
    EXPECT_EQ(script->Variable(1)->intValue, 9);
}

// Operands decoded straight from the code: each type's value, where pc
// stands after it, and the reports of operands that are cut short or name
// no variable (which leave an empty value).
struct OperandCase {
    const char* label;
    const char* code; // the operand at offset 0
    std::uint32_t type;
    const char* text;
    std::int32_t intValue;
    const char* name;
    const char* className;
    // pc after the operand: 5 for a tag and four value bytes, 4 for the string ab (tag, two
    // letters and the terminator), and 1 when the code ends after the tag.
    std::uint32_t pcAfter;
    const char* report;
};

// Operand values are little-endian in the code, unlike the big-endian stack: 1 FE FF FF FF decodes
// to integer -2. A boolean of 2 reads back as integer view 1. A reference takes the name of the
// variable it indexes, and an object takes the class of its variable. A reference with no
// variables declared reports and gives an empty value.
const OperandCase kOperandCases[] = {
    {"integer", ".byte 1 0xFE 0xFF 0xFF 0xFF\n end", kScriptInteger, "-2", -2, "", "", 5, nullptr},
    {"boolean", ".byte 4 2 0 0 0\n end", kScriptBoolean, "true", 1, "", "", 5, nullptr},
    {"string", ".byte 3 0x61 0x62 0\n end", kScriptString, "ab", 0, "", "", 4, nullptr},
    {"reference", "var v int\n var w int\n .byte 6 1 0 0 0\n end", kScriptReference, "", 1, "w", "", 5,
        nullptr},
    {"object", "var o object class cObject\n .byte 5 0 0 0 0\n end", kScriptObject, "", 0, "", "cObject", 5,
        nullptr},
    {"tag of no type", ".byte 9 1 0 0 0\n end", 9, "", 0, "", "", 5, nullptr},
    {"cut short", ".byte 1 7 0", 0, "", 0, "", "", 1, "Script code ends inside an instruction."},
    {"text without end", ".byte 3 0x61", 0, "", 0, "", "", 1, "Script code ends inside an instruction."},
    {"no variable", ".byte 6 0 0 0 0\n end", 0, "", 0, "", "", 5, "Script variable index out of range."},
};

class ScriptOperandTable : public ScriptTest, public ::testing::WithParamInterface<OperandCase> {};

TEST_P(ScriptOperandTable, DecodesOneOperand)
{
    const OperandCase& c = GetParam();
    const auto script = Load(c.code);
    // pc is set to 0 so DecodeOperand reads the operand at offset 0 directly, without running the
    // code.
    script->pc = 0;
    // DecodeOperand moves pc past what it read, and its reports arrive in the recording engine
    // link.
    const ScriptValue value = script->DecodeOperand();
    EXPECT_EQ(value.type, c.type);
    EXPECT_STREQ(value.GetText(), c.text);
    EXPECT_EQ(value.intValue, c.intValue);
    EXPECT_STREQ(value.name.GetText(), c.name);
    EXPECT_STREQ(value.className.GetText(), c.className);
    EXPECT_EQ(script->pc, c.pcAfter);
    // Exactly one report for the rows that name one, none for the others.
    ASSERT_EQ(link.reports.size(), c.report ? 1u : 0u);
    if (c.report) {
        EXPECT_EQ(link.reports[0].text, c.report);
    }
}

INSTANTIATE_TEST_SUITE_P(Operands, ScriptOperandTable, ::testing::ValuesIn(kOperandCases), LabelName());

} // namespace
} // namespace vls::test
