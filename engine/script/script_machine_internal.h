#pragma once

// Pieces shared by the files of the script machine; not for its users.

#include "engine/script/kestrune_script.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "engine/base/object_handles.h"
#include "engine/script/script_program.h"
#include "engine/script/script_value.h"

// A value as the byte stack holds it: its type byte, its 32-bit payload and,
// for a string, its text. Every view of a popped value is derived from these.
struct cKestruneScript::StackItem {
    std::uint32_t type = 0;
    std::uint32_t payload = 0;
    std::string text;
};

struct cKestruneScript::RunState {
    StackItem scratch; // lives for one run
    StackItem a;
    StackItem b;
    std::string textBuffer;
    // The fast code's state for the runs at this depth, whose pointers into
    // the program are those of the program with the serial fastFor.
    ScriptFastState fast;
    std::uint64_t fastFor = ~std::uint64_t{0};
};

// The fast code's state of a run at state's depth from sp, with the
// variables and the program the script has now.
inline ScriptFastState& cKestruneScript::FastStateOf(RunState& state)
{
    ScriptFastState& fast = state.fast;
    if (state.fastFor != program_.serial) [[unlikely]] {
        fast.steps = program_.steps.data();
        fast.pushed = program_.pushed.data();
        fast.instructions = program_.instructions.data();
        fast.program = &program_;
        fast.text = &state.textBuffer;
        fast.script = this;
        fast.scratchType = &state.scratch.type;
        fast.scratchPayload = &state.scratch.payload;
        state.fastFor = program_.serial;
    }
    fast.stack = stack;
    fast.variables = variables.data;
    fast.variableCount = variables.count;
    fast.top = sp;
    fast.base = stackBase_;
    return fast;
}

namespace script_detail {

// Reports of a run that cannot go on (module "script").
inline constexpr const char* kOpcodeNotSupported = "Opcode not supported.";
inline constexpr const char* kCodeOverrun = "Script code ends inside an instruction.";
inline constexpr const char* kBadVariable = "Script variable index out of range.";
inline constexpr const char* kBadCallSite = "Script call-site index out of range.";
inline constexpr const char* kBadJump = "Script jump target lies outside the code.";
inline constexpr const char* kStackOverflow = "Script stack overflow.";
inline constexpr const char* kStackUnderflow = "Script stack underflow.";
inline constexpr const char* kDivisionByZero = "Script integer division by zero.";
inline constexpr const char* kJumpBudgetSpent = "Script jump budget spent.";
inline constexpr const char* kRunsNestedTooDeeply = "Script runs nested too deeply.";
inline constexpr const char* kScriptLargerThanResource = "Compiled script is larger than the rest of its resource.";

// How many runs, of any script, are in progress, each started inside a
// native that the one before called. A run past kMaxNestedRuns is refused:
// a script that runs itself by name without end would otherwise end the
// program on an exhausted stack. Game scripts nest a few levels.
inline constexpr std::int32_t kMaxNestedRuns = 200;
extern std::int32_t g_nestedRuns;

// The code offset of a resume point's digits (after its "#").
std::uint32_t ParseResumeOffset(const char* digits);


// The jump budget of SetScriptJumpBudget.
extern bool g_jumpBudgetActive;
extern std::uint64_t g_jumpsLeft;

// Whether what is left of a budget is spent; takes one from it otherwise. A
// spent budget stays spent, so the runs that go on after one that ran out
// cannot go on without end.
inline bool Spent(std::uint64_t& left)
{
    if (left == 0)
        return true;
    --left;
    return false;
}

// Runs that may still start inside other runs under the jump budget, which
// sets them to its number of jumps: functions that call themselves more than
// once loop by their calls.
extern std::uint64_t g_nestedRunsLeft;

// Whether another run may start now: not past kMaxNestedRuns, and not past
// the budget's nested runs. The report when not.
inline const char* RunRefusal()
{
    if (g_nestedRuns >= kMaxNestedRuns)
        return kRunsNestedTooDeeply;
    if (g_nestedRuns > 0 && g_jumpBudgetActive && Spent(g_nestedRunsLeft))
        return kJumpBudgetSpent;
    return nullptr;
}

constexpr std::uint32_t kStackLast = kScriptStackSize - 1;

inline float FloatFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
inline std::uint32_t BitsFromFloat(float f) { return std::bit_cast<std::uint32_t>(f); }

// Appends the string view of an item to out.
void AppendTextView(std::uint32_t type, std::uint32_t payload, const std::string& text, std::string& out);
inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool EqualsIgnoringAsciiCase(const char* a, const char* b);


// The stack keeps payloads most significant byte first.
inline std::uint32_t FromStackOrder(std::uint32_t raw)
{
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap32(raw);
    else
        return raw;
}

// The type a value of tag has on the stack, and so for every reader of the
// stack: a push writes the tag's payload under one type byte, which keeps the
// tag's low byte alone (a variable of tag 258 is popped as a float whose bits
// are 258, one of tag 0x103 as a text of the payload's bytes).
constexpr std::uint32_t StackType(std::uint32_t tag) { return tag & 0xFFu; }

// Whether a value of tag comes off the stack as it went on, so that the fast
// code may hand it on without writing its stack image: no text, and a tag
// the type byte holds whole.
constexpr bool PopsAsItself(std::uint32_t tag) { return tag == StackType(tag) && tag != kScriptString; }

// Writes one non-string value as a push does, at the bytes after offset.
inline void WriteStackValue(std::uint8_t* stack, std::uint32_t offset, std::uint32_t type, std::uint32_t payload)
{
    const std::uint32_t raw = FromStackOrder(payload);
    std::memcpy(stack + offset + 1, &raw, sizeof raw);
    stack[offset + 5] = static_cast<std::uint8_t>(StackType(type));
}

// The value whose type byte is at top, when it holds no text and lies above
// base.
__attribute__((always_inline)) inline bool PeekPlain(
    const std::uint8_t* stack, std::uint32_t top, std::uint32_t base, std::uint32_t& type, std::uint32_t& payload)
{
    if (top < base + 5 || stack[top] == kScriptString)
        return false;
    std::uint32_t raw;
    std::memcpy(&raw, stack + top - 4, sizeof raw);
    type = stack[top];
    payload = FromStackOrder(raw);
    return true;
}

// Raw stack moves on a stack buffer; false when the value would cross the top
// or the base.
inline bool PushPayload(std::uint8_t* stack, std::uint32_t& sp, std::uint32_t type, std::uint32_t payload)
{
    if (sp + 5 > kStackLast)
        return false;
    WriteStackValue(stack, sp, type, payload);
    sp += 5;
    return true;
}

bool PushText(std::uint8_t* stack, std::uint32_t& sp, const char* text, std::size_t length);
// The same for a text whose stack image is at hand: image holds the NUL that
// opens the text and then its characters reversed (length + 1 bytes).
inline bool PushTextImage(std::uint8_t* stack, std::uint32_t& sp, const std::uint8_t* image, std::uint32_t length)
{
    if (std::uint64_t{length} + 2 > kStackLast - sp)
        return false;
    std::memcpy(stack + sp + 1, image, std::size_t{length} + 1);
    stack[sp + length + 2] = kScriptString;
    sp += length + 2;
    return true;
}

// The NUL that opens the string whose type byte is at sp, above base (its
// characters lie reversed between the two), or 0 when there is none.
inline std::uint32_t FindTextStart(const std::uint8_t* stack, std::uint32_t sp, std::uint32_t base)
{
    if (sp - 1 <= base)
        return 0;
    // Most texts are short: look at their bytes before calling the library.
    const std::uint32_t near = sp - 1 - base > 24 ? sp - 24 : base + 1;
    for (std::uint32_t k = sp - 1; k >= near; --k) {
        if (stack[k] == 0)
            return k;
    }
    const void* const nul = memrchr(stack + base + 1, 0, near - (base + 1));
    return nul ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - stack) : 0;
}

// Pops the string whose type byte is at sp, above base.
inline bool PopText(const std::uint8_t* stack, std::uint32_t& sp, std::uint32_t base, std::string& out)
{
    const std::uint32_t k = FindTextStart(stack, sp, base);
    if (k == 0)
        return false;
    out.resize(sp - 1 - k);
    std::reverse_copy(stack + k + 1, stack + sp, out.begin());
    sp = k - 1;
    return true;
}

// How many values the stack holds from its unused first byte up to top, read
// from the top down as pops read them; none when the bytes below top are not
// whole values (a text without its NUL, a payload cut short).
std::optional<std::uint32_t> CountStackValues(const std::uint8_t* stack, std::uint32_t top);

// The views of a popped value, derived from its type and payload.
inline std::int32_t IntView(std::uint32_t type, std::uint32_t payload)
{
    if (type == kScriptInteger || type == kScriptReference)
        return static_cast<std::int32_t>(payload);
    if (type == kScriptFloat)
        return TruncateScriptFloat(FloatFromBits(payload));
    if (type == kScriptBoolean)
        return payload != 0;
    return 0;
}

inline float FloatView(std::uint32_t type, std::uint32_t payload)
{
    if (type == kScriptInteger)
        return static_cast<float>(static_cast<std::int32_t>(payload));
    if (type == kScriptFloat)
        return FloatFromBits(payload);
    if (type == kScriptBoolean)
        return payload != 0 ? 1.0f : 0.0f;
    return 0.0f;
}

inline bool BoolView(std::uint32_t type, std::uint32_t payload, const std::string& text)
{
    if (type == kScriptInteger || type == kScriptBoolean)
        return payload != 0;
    if (type == kScriptFloat) {
        const float f = FloatFromBits(payload);
        return f != 0.0f && !std::isnan(f);
    }
    if (type == kScriptString)
        return text == "true";
    return false;
}

// The 32-bit payload a variable or value puts on the stack for its type.
inline std::uint32_t PayloadOf(const ScriptValue& value)
{
    const std::uint32_t type = value.type;
    if (type == kScriptInteger || type == kScriptReference)
        return static_cast<std::uint32_t>(value.intValue);
    if (type == kScriptFloat)
        return BitsFromFloat(value.floatValue);
    if (type == kScriptBoolean)
        return value.boolValue != 0;
    if (type == kScriptObject)
        return value.object;
    return type;
}

// The text of a value that has none.
inline const std::string kNoText;

inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapMultiply(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The views that assigning a number gives a variable (which keeps its type).
inline void AssignIntegerViews(ScriptValue& variable, std::int32_t value)
{
    variable.intValue = value;
    variable.floatValue = static_cast<float>(value);
    variable.boolValue = value != 0;
    variable.SetTextFromInteger(value);
    variable.object = kNoObject;
}

// The views a popped text gives a variable.
inline void AssignTextViews(ScriptValue& variable, const char* text)
{
    variable.SetText(text);
    variable.intValue = 0;
    variable.floatValue = 0.0f;
    variable.boolValue = std::strcmp(text, "true") == 0;
    variable.object = kNoObject;
}

// The views a number or a boolean popped as type gives a variable.
__attribute__((always_inline)) inline void AssignPlainViews(
    ScriptValue& variable, std::uint32_t type, std::uint32_t payload)
{
    if (type == kScriptInteger) {
        AssignIntegerViews(variable, static_cast<std::int32_t>(payload));
    } else if (type == kScriptFloat) {
        const float value = FloatFromBits(payload);
        variable.intValue = TruncateScriptFloat(value);
        variable.floatValue = value;
        variable.boolValue = value != 0.0f && !std::isnan(value);
        variable.SetTextFromFloat(value);
        variable.object = kNoObject;
    } else {
        const bool value = payload != 0;
        variable.intValue = value;
        variable.floatValue = value ? 1.0f : 0.0f;
        variable.boolValue = value;
        variable.SetTextFromBoolean(value);
        variable.object = kNoObject;
    }
}

// The views any popped value but a text gives a variable: an object or a
// reference carries only its payload.
__attribute__((always_inline)) inline void AssignPoppedViews(
    ScriptValue& variable, std::uint32_t type, std::uint32_t payload)
{
    if (type == kScriptInteger || type == kScriptFloat || type == kScriptBoolean) {
        AssignPlainViews(variable, type, payload);
        return;
    }
    variable.intValue = type == kScriptReference ? static_cast<std::int32_t>(payload) : 0;
    variable.floatValue = 0.0f;
    variable.boolValue = 0;
    variable.ClearText();
    variable.object = type == kScriptObject ? payload : kNoObject;
}

// Increment and decrement of a number or boolean in place; false for a
// string, whose text the caller changes.
inline bool CountInPlace(ScriptValue& variable, bool up)
{
    // Counters are integers: their test comes first.
    if (variable.type == kScriptInteger) [[likely]] {
        variable.intValue = WrapAdd(variable.intValue, up ? 1 : -1);
        return true;
    }
    if (variable.type == kScriptFloat)
        variable.floatValue += up ? 1.0f : -1.0f;
    else if (variable.type == kScriptBoolean)
        variable.boolValue = up;
    return variable.type != kScriptString;
}

// The bits of r = a op b. Where two NaNs meet, which one the processor hands
// on depends on the order the compiler gave the operands; one rule for every
// caller: a NaN result is a's NaN when a is one, else b's, made quiet.
inline std::uint32_t FloatResultBits(float a, float b, float r)
{
    if (!std::isnan(r)) [[likely]]
        return BitsFromFloat(r);
    constexpr std::uint32_t kQuiet = 0x00400000u;
    if (std::isnan(a))
        return BitsFromFloat(a) | kQuiet;
    if (std::isnan(b))
        return BitsFromFloat(b) | kQuiet;
    return BitsFromFloat(r);
}

// A binary instruction's result from a (popped second) and b (popped first)
// when a holds no text; bText is b's text when b is a string. False for an
// integer division by zero, which has no result.
inline bool BinaryResult(ScriptOp op, std::uint32_t aType, std::uint32_t a, std::uint32_t bType, std::uint32_t b,
    const std::string& bText, std::uint32_t& resultType, std::uint32_t& result)
{
    resultType = aType;
    result = a;
    switch (op) {
    case ScriptOp::Add:
        if (aType == kScriptInteger)
            result = static_cast<std::uint32_t>(WrapAdd(static_cast<std::int32_t>(a), IntView(bType, b)));
        else if (aType == kScriptFloat)
            result = FloatResultBits(FloatFromBits(a), FloatView(bType, b), FloatFromBits(a) + FloatView(bType, b));
        return true;
    case ScriptOp::Multiply:
        if (aType == kScriptInteger)
            result = static_cast<std::uint32_t>(WrapMultiply(static_cast<std::int32_t>(a), IntView(bType, b)));
        else if (aType == kScriptFloat)
            result = FloatResultBits(FloatFromBits(a), FloatView(bType, b), FloatFromBits(a) * FloatView(bType, b));
        return true;
    case ScriptOp::Divide:
        if (aType == kScriptInteger) {
            const auto dividend = static_cast<std::int32_t>(a);
            const std::int32_t divisor = IntView(bType, b);
            if (divisor == 0)
                return false;
            // The one quotient that overflows wraps, as all integer arithmetic does.
            result = static_cast<std::uint32_t>(divisor == -1 ? WrapMultiply(dividend, -1) : dividend / divisor);
        } else if (aType == kScriptFloat) {
            result = FloatResultBits(FloatFromBits(a), FloatView(bType, b), FloatFromBits(a) / FloatView(bType, b));
        }
        return true;
    case ScriptOp::Or:
    case ScriptOp::And:
    case ScriptOp::Xor: {
        auto combine = [op](std::uint32_t x, std::uint32_t y) {
            return op == ScriptOp::Or ? (x | y) : op == ScriptOp::And ? (x & y) : (x ^ y);
        };
        if (aType == kScriptInteger) {
            result = combine(a, static_cast<std::uint32_t>(IntView(bType, b)));
        } else if (aType == kScriptFloat) {
            const std::uint32_t bits = combine(
                static_cast<std::uint32_t>(IntView(aType, a)), static_cast<std::uint32_t>(IntView(bType, b)));
            result = BitsFromFloat(static_cast<float>(static_cast<std::int32_t>(bits)));
        } else if (aType == kScriptBoolean) {
            result = combine(a != 0, BoolView(bType, b, bText));
        }
        return true;
    }
    case ScriptOp::Equal: {
        bool equal;
        switch (aType) {
        case kScriptInteger:
            equal = static_cast<std::int32_t>(a) == IntView(bType, b);
            break;
        case kScriptFloat: {
            const float x = FloatFromBits(a);
            const float y = FloatView(bType, b);
            equal = std::isnan(x) || std::isnan(y) || x == y;
            break;
        }
        case kScriptBoolean:
            equal = (a != 0) == BoolView(bType, b, bText);
            break;
        case kScriptObject:
            // A stale handle names no object, so it equals an empty one.
            equal = ResolveObject(a, ObjectKind::Any)
                == (bType == kScriptObject ? ResolveObject(b, ObjectKind::Any) : nullptr);
            break;
        default:
            equal = BoolView(aType, a, kNoText);
            break;
        }
        resultType = kScriptBoolean;
        result = equal;
        return true;
    }
    default:
        return true;
    }
}

// A unary instruction's result from b, which holds no text.
inline void UnaryResult(ScriptOp op, std::uint32_t bType, std::uint32_t b, std::uint32_t& resultType, std::uint32_t& result)
{
    resultType = bType;
    result = b;
    switch (op) {
    case ScriptOp::Negate:
        if (bType == kScriptInteger)
            result = 0u - b;
        else if (bType == kScriptFloat)
            result = BitsFromFloat(FloatFromBits(b) * -1.0f);
        return;
    case ScriptOp::ToBoolean:
        resultType = kScriptBoolean;
        result = BoolView(bType, b, kNoText);
        return;
    case ScriptOp::Not:
        if (bType == kScriptBoolean)
            result = b == 0;
        return;
    case ScriptOp::TestNonNegative:
        resultType = kScriptBoolean;
        if (bType == kScriptInteger)
            result = static_cast<std::int32_t>(b) >= 0;
        else if (bType == kScriptFloat)
            result = FloatFromBits(b) >= 0.0f;
        else
            result = BoolView(bType, b, kNoText);
        return;
    default:
        return;
    }
}

} // namespace script_detail
