/*
 * Decodes the byte code at every offset, not only at instruction starts, into a table of
 * ScriptInstruction, so a jump to any offset finds a decoded instruction; one more entry past the
 * end fails with FailOverrun. The Translator constructor works out once where the next NUL lies
 * from each offset, and Operand reads that for text operands. Run then keeps a reversed copy of
 * the code and, when fast code is asked for, builds statements and then fast code from the table,
 * in that order.
 */
#include "engine/script/script_format.h"
#include "engine/script/script_program.h"
#include "engine/script/script_typed.h"

#include <array>
#include <atomic>
#include <iterator>
#include <utility>

namespace {

std::uint32_t LoadLittle32(const std::uint8_t* p)
{
    // Little-endian: bytes 01 02 00 00 give 0x201, which is 513.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// What each opcode without operands stands for; the others are unsupported.
constexpr auto kOperandless = [] {
    // Every byte starts as Unsupported; Decode handles the opcodes with operands before it falls
    // back to this table.
    std::array<ScriptOp, 256> ops{};
    ops.fill(ScriptOp::Unsupported);
    const std::pair<std::uint8_t, ScriptOp> known[] = {{kOpAdd, ScriptOp::Add}, {kOpAssign, ScriptOp::Assign},
        {kOpNegate, ScriptOp::Negate}, {kOpMultiply, ScriptOp::Multiply}, {kOpDivide, ScriptOp::Divide},
        {kOpPushScratch, ScriptOp::PushScratch}, {kOpPopScratch, ScriptOp::PopScratch},
        {kOpToBoolean, ScriptOp::ToBoolean}, {kOpOr, ScriptOp::Or}, {kOpAnd, ScriptOp::And}, {kOpXor, ScriptOp::Xor},
        {kOpNot, ScriptOp::Not}, {kOpTestNonNegative, ScriptOp::TestNonNegative}, {kOpReturn, ScriptOp::Return},
        {kOpEqual, ScriptOp::Equal}, {kOpEnd, ScriptOp::End}};
    for (const auto& [opcode, op] : known)
        ops[opcode] = op;
    return ops;
}();

class Translator {
public:
    Translator(const std::uint8_t* code, std::uint32_t size, std::int32_t variableCount, bool fastCode)
        : code_(code), size_(size), variableCount_(variableCount), fastCode_(fastCode), nul_(size + 1)
    {
        // The first NUL at or after each offset, so that no string operand
        // is scanned more than once however many offsets start inside it.
        nul_[size] = size;
        // Walks backward so each entry reuses the one after it: for bytes x, y, 0 with size 3,
        // nul_ is 2, 2, 2, 3, where 3 means there is no NUL before the end.
        for (std::uint32_t i = size; i-- > 0;)
            nul_[i] = code[i] == 0 ? i : nul_[i + 1];
    }

    ScriptProgram Run()
    {
        // Atomic, so translations on different threads still get distinct serials.
        static std::atomic<std::uint64_t> translations{0};
        ScriptProgram out;
        out.serial = ++translations;
        std::vector<ScriptInstruction>& program = out.instructions;
        // One entry per byte offset, plus one at size that any next or target running off the code
        // reaches.
        program.resize(static_cast<std::size_t>(size_) + 1);
        for (std::uint32_t p = 0; p < size_; ++p)
            program[p] = Decode(p);
        program[size_] = Fail(ScriptOp::FailOverrun, size_);
        // Byte i of the code lies at reversedCode[size - 1 - i].
        out.reversedCode.assign(std::make_reverse_iterator(code_ + size_), std::make_reverse_iterator(code_));
        if (!fastCode_)
            return out;
        // Statements come first because the fast code reads statementAt.
        BuildScriptStatements(size_, out);
        BuildScriptFastCode(out, size_, variableCount_);
        return out;
    }

private:
    // The failing offset goes in the field that otherwise holds next.
    static ScriptInstruction Fail(ScriptOp op, std::uint32_t pc) { return ScriptInstruction{op, 0, pc}; }

    // The typed operand at q, as an instruction with op PushValue, PushText
    // or PushObject, or the failure that decoding it meets.
    ScriptInstruction Operand(std::uint32_t q) const
    {
        if (q >= size_)
            return Fail(ScriptOp::FailOverrun, q);
        ScriptInstruction in;
        in.type = code_[q];
        if (in.type == kScriptString) {
            // The text runs from q + 1 up to the first NUL; with no NUL before the end, end equals
            // size and the operand fails.
            const std::uint32_t end = nul_[q + 1];
            if (end >= size_)
                return Fail(ScriptOp::FailOverrun, q + 1);
            // For a string type byte at 10, text at 11 and 12 and its NUL at 13, this gives next
            // 14, a 11 and b 2.
            return ScriptInstruction{ScriptOp::PushText, in.type, end + 1, q + 1, end - (q + 1)};
        }
        // Four payload bytes must follow the type byte; the subtraction cannot wrap because q <
        // size here.
        if (size_ - (q + 1) < 4)
            return Fail(ScriptOp::FailOverrun, q + 1);
        const std::uint32_t raw = LoadLittle32(code_ + q + 1);
        in.next = q + 5;
        in.op = ScriptOp::PushValue;
        switch (in.type) {
        case kScriptInteger:
        case kScriptFloat:
            in.a = raw;
            break;
        case kScriptBoolean:
            // A boolean's payload becomes 0 or 1.
            in.a = raw != 0;
            break;
        case kScriptObject:
        case kScriptReference:
            // A negative index, or a script with no variables at all, fails with the offset past
            // the payload.
            if (static_cast<std::int32_t>(raw) < 0 || variableCount_ <= 0)
                return Fail(ScriptOp::FailBadVariable, q + 5);
            in.op = in.type == kScriptObject ? ScriptOp::PushObject : ScriptOp::PushValue;
            in.a = raw;
            break;
        default:
            // Other types keep only their type in a, and the payload is skipped.
            in.a = in.type;
            break;
        }
        return in;
    }

    ScriptInstruction JumpTo(std::uint32_t p, ScriptOp inside, ScriptOp outside) const
    {
        // Two target bytes must follow the opcode.
        if (p + 1 > size_ || size_ - (p + 1) < 2)
            return Fail(ScriptOp::FailOverrun, p + 1);
        const auto target = static_cast<std::uint32_t>(code_[p + 1] | code_[p + 2] << 8);
        // The target is sixteen bits, low byte first; a target at or past size gets the Outside
        // form of the op.
        return ScriptInstruction{target < size_ ? inside : outside, 0, p + 3, target};
    }

    ScriptInstruction Decode(std::uint32_t p) const
    {
        // Runs at every offset, inside operands too, so any byte may be read as an opcode.
        switch (code_[p]) {
        case kOpPush:
            return Operand(p + 1);
        case kOpPushVariable: {
            ScriptInstruction in = Operand(p + 1);
            if (in.op == ScriptOp::PushValue && in.type == kScriptReference)
                in.op = ScriptOp::PushVariable;
            return in;
        }
        case kOpIncrement:
        case kOpDecrement: {
            ScriptInstruction in = Operand(p + 1);
            if (in.op == ScriptOp::FailOverrun || in.op == ScriptOp::FailBadVariable)
                return in;
            // The operand is consumed whatever it is: an object only touches, a reference counts,
            // and anything else does nothing.
            if (in.op == ScriptOp::PushObject)
                in.op = ScriptOp::TouchObject;
            else if (in.type == kScriptReference)
                in.op = code_[p] == kOpIncrement ? ScriptOp::Increment : ScriptOp::Decrement;
            else
                in.op = ScriptOp::Nop;
            return in;
        }
        case kOpJump:
            return JumpTo(p, ScriptOp::Jump, ScriptOp::JumpOutside);
        case kOpJumpIfFalse:
            return JumpTo(p, ScriptOp::JumpIfFalse, ScriptOp::JumpIfFalseOutside);
        case kOpJumpIfTrue:
            return JumpTo(p, ScriptOp::JumpIfTrue, ScriptOp::JumpIfTrueOutside);
        case kOpCallNative: {
            // Four bytes for a, then two for b, low byte first, so next is p + 7.
            if (size_ - (p + 1) < 6)
                return Fail(ScriptOp::FailOverrun, p + 1);
            return ScriptInstruction{ScriptOp::CallNative, 0, p + 7, LoadLittle32(code_ + p + 1),
                static_cast<std::uint32_t>(code_[p + 5] | code_[p + 6] << 8)};
        }
        default:
            return ScriptInstruction{kOperandless[code_[p]], 0, p + 1};
        }
    }

    const std::uint8_t* code_;
    std::uint32_t size_;
    std::int32_t variableCount_;
    bool fastCode_;
    // nul_[i] is the offset of the first NUL at or after i, or size when there is none.
    std::vector<std::uint32_t> nul_;
};

} // namespace

ScriptProgram TranslateScript(
    const std::uint8_t* code, std::uint32_t size, std::int32_t variableCount, bool fastCode)
{
    return Translator(code, size, variableCount, fastCode).Run();
}
