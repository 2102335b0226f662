// Damaged scripts and streams: every one ends with a report, never a crash.

#include "engine/script/script_call_frame.h"
#include "engine/script/script_format.h"
#include "tests/engine/script/script_test_support.h"
#include "tools/script_assembler.h"
#include "tests/support/label_name.h"

namespace vls::test {
namespace {

// A damaged source to assemble, the single report its run must end with, and a label for naming
// the case's test.
struct DamageCase {
    const char* label;
    const char* source;
    const char* report;
};

// Sources use `.byte` to lay raw bytes where the assembler would not write such code; the first
// cases stop short of a whole instruction.
const DamageCase kDamageCases[] = {
    {"no end instruction", "push int 1\n", "Script code ends inside an instruction."},
    {"truncated operand", ".byte 1 1 0 0\n", "Script code ends inside an instruction."},
    {"string operand without terminator", ".byte 1 3 0x61 0x62\n", "Script code ends inside an instruction."},
    {"truncated jump", ".byte 0x13 0\n", "Script code ends inside an instruction."},
    {"truncated call", ".byte 0x17 0 0 0 0 0\n", "Script code ends inside an instruction."},
    {"jump past the code", "jmp 100\n end\n", "Script jump target lies outside the code."},
    {"opcode 0x00", ".byte 0x00\n end\n", "Opcode not supported."},
    {"opcode 0x05", ".byte 0x05\n end\n", "Opcode not supported."},
    {"opcode 0x19", ".byte 0x19\n end\n", "Opcode not supported."},
    {"opcode 0x80", ".byte 0x80\n end\n", "Opcode not supported."},
    {"opcode 0xFE", ".byte 0xFE\n end\n", "Opcode not supported."},
    {"endless pushes", "loop:\n push int 1\n jmp loop\n", "Script stack overflow."},
    {"endless string pushes", "loop:\n push string \"abcdefghijklmnop\"\n jmp loop\n", "Script stack overflow."},
    {"add on an empty stack", "add\n end\n", "Script stack underflow."},
    {"pop into the register from an empty stack", "popreg\n end\n", "Script stack underflow."},
    {"conditional jump on an empty stack", "jz 0\n end\n", "Script stack underflow."},
    {"native pops more than was pushed", "callsite c test__Capture 2 int\n push int 1\n native - c\n end\n",
        "Script stack underflow."},
    {"integer division by zero", "push int 1\n push int 0\n div\n end\n", "Script integer division by zero."},
    {"negative variable index", "var v int\n pushvar ref #-1\n end\n", "Script variable index out of range."},
    {"variable of an empty table", "pushvar ref #0\n end\n", "Script variable index out of range."},
    {"object of an empty table", "push object #0\n end\n", "Script variable index out of range."},
    {"call site of an empty table", "native - #0\n end\n", "Script call-site index out of range."},
};

// Joins the script fixture with gtest value parameters, so each DamageCase runs as a test of its
// own.
class ScriptDamageTable : public ScriptTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ScriptDamageTable, RunStopsWithAReport)
{
    // Only the case whose native pops more than was pushed calls this native; registering it for
    // every case costs nothing.
    RegisterScriptNative("test__Capture", CaptureNative);
    // `AsWritten` keeps the code ending where the source ends, so that cases without an end
    // instruction really run off their last byte.
    const auto script = Load(GetParam().source, tools::ScriptCodeEnd::AsWritten);
    // Every case fails the run with -1 and leaves exactly one non-fatal report from the script
    // module.
    EXPECT_EQ(script->Run(""), -1);
    ASSERT_EQ(link.reports.size(), 1u);
    EXPECT_EQ(link.reports[0].text, GetParam().report);
    EXPECT_EQ(link.reports[0].module, "script");
    EXPECT_EQ(link.reports[0].fatal, 0);
    // Whatever overflowed or underflowed, sp must still be at most the stack's last index.
    EXPECT_LE(script->sp, kScriptStackSize - 1);
}

INSTANTIATE_TEST_SUITE_P(Damaged, ScriptDamageTable, ::testing::ValuesIn(kDamageCases), LabelName());

TEST_F(ScriptTest, ResumePointPastTheCodeStopsWithAReport)
{
    const auto script = Load("end\n");
    // A "#number" entry starts at that offset; 500 lies far past the single end instruction.
    EXPECT_EQ(script->Run("#500"), -1);
    EXPECT_EQ(link.LastText(), "Script code ends inside an instruction.");
    // The number has more digits than any 64-bit integer holds, and the run must still just fail.
    EXPECT_EQ(script->Run("#99999999999999999999"), -1);
}

// Runs by name the function its second argument names, inside the running script.
std::int32_t RunByNameHere(ScriptCallFrame* frame)
{
    frame->script->RunNested(frame->Argument(1).GetText());
    return 0;
}

// A function table entry whose start lies past the code, every offset up to
// the largest: a run of it by name, and a call of it from the code (its name
// a constant, or taken from a variable), stop with the report a run from
// past the code gives.
TEST_F(ScriptTest, AFunctionStartingPastTheCodeStopsWithAReport)
{
    RegisterScriptNative("test__RunHere", RunByNameHere, ScriptNativeForm::RunsCallingScriptFunction);
    // 500 lies past the short code; the other two are the largest 32-bit offsets, where adding
    // even a small size to them wraps.
    for (const std::uint32_t start : {500u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        ScriptStream stream;
        std::string error;
        // Assembled to a stream, not to bytes, so that the function table can be edited before
        // encoding.
        ASSERT_TRUE(tools::AssembleScript(
            "var name string\n callsite run test__RunHere 2 int\n"
            "func main\n push int 0\n push string \"far\"\n native - run\n popreg\n ret\n"
            "func fromname\n push ref name\n push string \"far\"\n assign\n"
            " push int 0\n pushvar ref name\n native - run\n popreg\n ret\n"
            "func far\n ret\n",
            stream, error))
            << error;
        // Only "far" is moved; "main" reaches it through the native by a constant name, "fromname"
        // by the text of the variable name.
        for (ScriptFunction& function : stream.functions) {
            if (function.name == "far")
                function.offset = start;
        }
        const std::vector<std::uint8_t> bytes = EncodeScriptStream(stream);
        cKestruneScript script;
        ASSERT_EQ(script.LoadFromMemory(bytes.data(), bytes.size()), 0);
        // "main" runs again after the failures before it, and must give the same single report.
        for (const char* entry : {"far", "main", "fromname", "main"}) {
            link.reports.clear();
            script.Run(entry);
            ASSERT_EQ(link.reports.size(), 1u) << start << " " << entry;
            EXPECT_EQ(link.reports[0].text, "Script code ends inside an instruction.") << start << " " << entry;
        }
    }
}

TEST_F(ScriptTest, DamagedStackBytesNeverReadBelowTheStack)
{
    const auto script = Load("end\n");
    // A string type byte with no terminator below it, as a damaged savegame could leave.
    script->stack[1] = 'a';
    script->stack[2] = 'b';
    script->stack[3] = kScriptString;
    script->sp = 3;
    // The string's text has no terminator above the stack's bottom, so the pop gives an empty text
    // and an underflow report.
    EXPECT_STREQ(script->Pop().GetText(), "");
    EXPECT_EQ(link.LastText(), "Script stack underflow.");
    // With the top byte now an integer type, the pop must report again instead of reading bytes
    // below the stack.
    script->stack[3] = kScriptInteger;
    script->Pop();
    EXPECT_EQ(link.reports.size(), 2u);
}

// The damage writes value as four little-endian bytes from offset, then drops cut bytes from the
// end of the stream.
struct StreamCase {
    const char* label;
    std::size_t offset; // where the damage goes
    std::uint32_t value;
    std::size_t cut; // bytes removed from the end
};

TEST_F(ScriptTest, DamagedStreamsFailToLoadAndNeverRun)
{
    const std::vector<std::uint8_t> good = tools::AssembleScriptBytes(
        "var v int\n callsite c test__Capture 0 int\n func main\n push int 1\n end\n");
    // Each case overwrites one header word with a size or count that the rest of the stream cannot
    // hold; the last two also cut the stream short.
    const StreamCase cases[] = {
        {"code size past the end", 0, 1000, 0},
        {"variable count past the end", 4, 0xFFFFFFFFu, 0},
        {"function count past the end", 8, 0x40000000u, 0},
        {"call-site count past the end", 12, 2, 0},
        {"truncated code", 0, 7, 1},
        {"truncated header", 0, 7, good.size() - 10},
    };
    for (const StreamCase& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[c.offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.value >> (8 * i));
        bytes.resize(bytes.size() - c.cut);
        cKestruneScript script;
        link.reports.clear();
        EXPECT_EQ(script.LoadFromMemory(bytes.data(), bytes.size()), -1) << c.label;
        // A failed load leaves no code, and a run after it fails too; the load and the run give
        // one report between them.
        EXPECT_FALSE(script.HasCode()) << c.label;
        EXPECT_EQ(script.Run(""), -1) << c.label;
        EXPECT_EQ(link.reports.size(), 1u) << c.label;
    }
}

} // namespace
} // namespace vls::test

namespace vls::test {
namespace {

TEST_F(ScriptTest, JumpBudgetEndsAnEndlessLoop)
{
    const auto script = Load("loop:\n jmp loop\n");
    // The loop never ends by itself, so only the budget stops it; the budget is set back to 0
    // before the check so later tests run as the others leave it.
    SetScriptJumpBudget(1000);
    EXPECT_EQ(script->Run(""), -1);
    SetScriptJumpBudget(0);
    EXPECT_EQ(link.LastText(), "Script jump budget spent.");
}

} // namespace
} // namespace vls::test
