/*
 * Tests the script assembler and disassembler against the engine's stream parser. Text is
 * assembled to bytes, read back with ParseScriptStream, disassembled, and assembled again so the
 * bytes must match. Other tests check exact instruction bytes, error messages that carry line
 * numbers, raw-byte output for cut-off code, and the end instruction that is appended unless
 * ScriptCodeEnd::AsWritten is asked for.
 */
#include "engine/script/script_format.h"
#include "tools/script_assembler.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vls::tools {
namespace {

// Uses every statement form: quoted names, a repeated variable name, an undeclared type number 9,
// labels, raw .byte/.u16/.u32 data, and bytes after `end`.
const char* const kProgram = R"(
var counter int global g_counter
var "odd name" string
var hero object class cCharacter
var dup int
var dup float
var weird 9
callsite say cCharacter__Say 2 int
callsite none cSystem__Nothing 0 0
func initiate
func "Second Function" loop
func odd 3
    push int -5
    push float 2.5
    push floatbits 0x7fc00000
    push string "say \"hi\"\n\x01"
    push string ""
    push bool true
    push bool 7
    push object hero
    push ref "odd name"
    push ref #4
    push tag 9 123
loop:
    pushvar ref counter
    add
    assign
    neg
    mul
    div
    pushreg
    popreg
    tobool
    or
    and
    xor
    not
    nonneg
    inc ref counter
    dec ref #3
    jmp loop
    jz done
    jnz 65535
    native hero say
    native - #7
    eq
done:
    ret
    .byte 0x00 0x19 0xFE
    .u16 0x1234
    .u32 0xdeadbeef
    end
    .byte 0x13 0x01
)";

TEST(ScriptAssembler, DisassemblyAssemblesToTheSameBytes)
{
    const std::vector<std::uint8_t> bytes = AssembleScriptBytes(kProgram);
    ScriptStream parsed;
    ASSERT_TRUE(ParseScriptStream(bytes.data(), bytes.size(), parsed));
    // Both `dup` lines give a variable, so six var lines make six records; variables[5] is
    // `weird`, whose bare type number 9 is stored as is.
    EXPECT_EQ(parsed.variables.size(), 6u);
    EXPECT_EQ(parsed.variables[0].globalName, "g_counter");
    EXPECT_EQ(parsed.variables[2].className, "cCharacter");
    EXPECT_EQ(parsed.variables[5].type, 9u);
    // "odd 3" puts the third function at code offset 3.
    EXPECT_EQ(parsed.functions[2].offset, 3u);
    EXPECT_EQ(parsed.callSites[0].argumentCount, 2u);
    const std::string text = DisassembleScript(parsed);
    EXPECT_EQ(AssembleScriptBytes(text), bytes) << text;
}

TEST(ScriptAssembler, EncodesInstructionsAsTheMachineReadsThem)
{
    const std::vector<std::uint8_t> bytes
        = AssembleScriptBytes("var v int\n callsite c n 1 int\n top:\n push int 258\n jz top\n native v c\n end\n");
    ScriptStream s;
    ASSERT_TRUE(ParseScriptStream(bytes.data(), bytes.size(), s));
    // Traced: push int 258 is 01, type 01, then 258 as four little-endian bytes 02 01 00 00. Next,
    // jz top is 14 with target offset 0 as 00 00. Then native v c is 17 with variable index 0 and
    // call-site index 0, two bytes each. The end is FF.
    const std::vector<std::uint8_t> code = {0x01, 0x01, 0x02, 0x01, 0x00, 0x00, 0x14, 0x00, 0x00, 0x17, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0xFF};
    EXPECT_EQ(s.code, code);
    EXPECT_EQ(bytes.size(), kScriptHeaderSize + kScriptVariableRecordSize + kScriptCallSiteRecordSize + code.size());
}

TEST(ScriptAssembler, ErrorsNameTheLine)
{
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"end\n frobnicate\n", "line 2: unknown statement frobnicate"},
        {"jmp nowhere\n", "line 1: unknown or unreachable label nowhere"},
        {"pushvar ref ghost\n", "line 1: unknown variable ghost"},
        {"push string \"open\n", "line 1: unterminated string"},
        {"push int 1x\n", "line 1: bad number 1x"},
        {"native - ghost\n", "line 1: unknown call site ghost"},
    };
    for (const auto& c : cases) {
        ScriptStream stream;
        std::string error;
        EXPECT_FALSE(AssembleScript(c.source, stream, error)) << c.source;
        EXPECT_EQ(error, c.message);
    }
    // The bytes-returning form throws where AssembleScript returns false.
    EXPECT_THROW(AssembleScriptBytes("bogus\n"), std::runtime_error);
}

TEST(ScriptAssembler, DisassemblesTruncatedCodeAsRawBytes)
{
    ScriptStream stream;
    // A push int whose four-byte operand is cut to two bytes cannot be decoded, so it comes out as
    // .byte lines.
    stream.code = {0x01, 0x01, 0x00, 0x13};
    const std::string text = DisassembleScript(stream);
    EXPECT_NE(text.find(".byte 0x01"), std::string::npos);
    // AsWritten keeps the end instruction off, so the bytes match the stream as given.
    EXPECT_EQ(AssembleScriptBytes(text, ScriptCodeEnd::AsWritten), EncodeScriptStream(stream));
}

// A suspended run stops on the code's last byte, which the format makes
// the end instruction: code that ends otherwise gets one.
TEST(ScriptAssembler, EveryStreamEndsWithTheEndInstruction)
{
    // "push int -1" ends in operand bytes FF, and a real end FF is still appended after them. An
    // `end` already written is not doubled.
    const struct {
        const char* source;
        std::vector<std::uint8_t> tail;
    } cases[] = {
        {"", {0xFF}},
        {"ret\n", {0x15, 0xFF}},
        {"end\n", {0xFF}},
        {"top:\n jmp top\n", {0x13, 0x00, 0x00, 0xFF}},
        {"push int -1\n", {0xFF, 0xFF, 0xFF, 0xFF}},
        {".byte 0x0A\n", {0x0A, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptStream stream;
        std::string error;
        ASSERT_TRUE(AssembleScript(c.source, stream, error)) << error;
        ASSERT_GE(stream.code.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::uint8_t>(stream.code.end() - static_cast<std::ptrdiff_t>(c.tail.size()),
                      stream.code.end()),
            c.tail);
        EXPECT_EQ(stream.code.back(), kOpEnd);
    }
    ScriptStream cut;
    std::string error;
    // With AsWritten, `ret` stays the last byte.
    ASSERT_TRUE(AssembleScript("ret\n", cut, error, ScriptCodeEnd::AsWritten));
    EXPECT_EQ(cut.code, std::vector<std::uint8_t>{0x15});
}

} // namespace
} // namespace vls::tools
