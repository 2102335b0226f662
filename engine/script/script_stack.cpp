/*
 * Reads and writes the script's byte stack and decodes operands from its code. The stack grows
 * upward from an unused byte 0, with sp on the last byte written and each item's type tag on top:
 * a string is a 0 byte, its characters reversed, then the tag, and any other item takes five
 * bytes. CountStackValues walks that layout downward to check a saved stack. PushText and Push add
 * items, PopInto and Pop take them into a ScriptValue, and FillValue turns a stack item or a
 * decoded operand into a value.
 */
#include "engine/base/engine_link.h"
#include "engine/script/script_machine_internal.h"

#include <charconv>

using namespace script_detail;

namespace script_detail {

// Walks from top down to 0, one item per step, and fails when a string has no start or a plain
// item would reach byte 0. Example: a top of 10 holding two plain items goes 10, 5, 0 and counts
// 2.
std::optional<std::uint32_t> CountStackValues(const std::uint8_t* stack, std::uint32_t top)
{
    std::uint32_t count = 0;
    while (top > 0) {
        if (stack[top] == kScriptString) {
            const std::uint32_t k = FindTextStart(stack, top, 0);
            // A start of 0 is taken as no start found; otherwise the walk continues just below the
            // string's 0 byte.
            if (k == 0)
                return std::nullopt;
            top = k - 1;
        } else {
            if (top < 5)
                return std::nullopt;
            top -= 5;
        }
        ++count;
    }
    return count;
}

// Appends the text form of one item; references, objects and unknown types add nothing.
void AppendTextView(std::uint32_t type, std::uint32_t payload, const std::string& text, std::string& out)
{
    char buffer[kScriptFloatTextSize];
    switch (type) {
    case kScriptInteger: {
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int32_t>(payload));
        (void)error;
        out.append(buffer, end);
        break;
    }
    case kScriptFloat:
        FormatScriptFloat(FloatFromBits(payload), buffer, sizeof buffer);
        out += buffer;
        break;
    case kScriptString:
        out += text;
        break;
    case kScriptBoolean:
        out += payload != 0 ? "true" : "false";
        break;
    default:
        break;
    }
}

// Compares after folding both characters; the loop ends at the first difference or at the shared
// terminator, so a mere prefix is unequal.
bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const char x = FoldAscii(*a);
        if (x != FoldAscii(*b))
            return false;
        if (x == 0)
            return true;
    }
}

bool PushText(std::uint8_t* stack, std::uint32_t& sp, const char* text, std::size_t length)
{
    // The item needs length + 2 bytes above sp, ending no higher than kStackLast; nothing is
    // written when it does not fit.
    if (length + 2 > kStackLast - sp)
        return false;
    // The 0 marker goes first, then the characters last to first, then the tag at the new sp.
    // Example: sp 10 and "ab" put 0 at 11, 'b' at 12, 'a' at 13, the tag at 14, and sp becomes 14.
    std::uint8_t* p = stack + sp + 1;
    *p++ = 0;
    for (std::size_t i = length; i > 0; --i)
        *p++ = static_cast<std::uint8_t>(text[i - 1]);
    *p = kScriptString;
    sp += static_cast<std::uint32_t>(length + 2);
    return true;
}

} // namespace script_detail

// Resets value to the item's type, then sets the one view that type uses; a reference's payload is
// a variable index and also brings that variable's name when the index resolves.
void cKestruneScript::FillValue(const StackItem& item, ScriptValue& value) const
{
    if (item.type == kScriptString)
        value.Reset(item.type, item.text.c_str());
    else
        value.Reset(item.type);
    switch (item.type) {
    case kScriptInteger:
        value.intValue = static_cast<std::int32_t>(item.payload);
        break;
    case kScriptFloat:
        value.floatValue = FloatFromBits(item.payload);
        break;
    case kScriptBoolean:
        value.boolValue = item.payload != 0;
        break;
    case kScriptObject:
        value.object = item.payload;
        break;
    case kScriptReference: {
        value.intValue = static_cast<std::int32_t>(item.payload);
        if (const ScriptValue* const variable = Variable(value.intValue))
            value.name = variable->name;
        break;
    }
    default:
        break;
    }
    value.Normalise();
}

bool cKestruneScript::PopInto(ScriptValue& value)
{
    // Fails when nothing lies above this run's base or when sp is past the buffer.
    if (sp <= stackBase_ || sp > kStackLast)
        return false;
    // Numbers, booleans and strings set every view they have, so only the
    // names need emptying; the other types go the long way.
    const bool named = value.name.GetText()[0] != 0 || value.className.GetText()[0] != 0
        || value.globalName.GetText()[0] != 0;
    if (stack[sp] == kScriptString) {
        const std::uint32_t k = FindTextStart(stack, sp, stackBase_);
        if (k == 0)
            return false;
        // The characters lie reversed from sp - 1 down to k + 1.
        const std::uint8_t* const last = stack + sp - 1;
        const std::uint32_t length = sp - 1 - k;
        if (named)
            value.Reset(kScriptString);
        // A value that takes the same text again (an argument that a call
        // site passes every time) keeps the text it has.
        const char* const old = value.GetText();
        std::uint32_t same = 0;
        // Compares the old text with the stack's reversed characters in place; only a full match
        // with a terminator right at length skips the copy.
        while (same < length && old[same] == static_cast<char>(last[-static_cast<std::ptrdiff_t>(same)]))
            ++same;
        if (same < length || old[length] != 0) {
            poppedText_.resize(length);
            std::reverse_copy(stack + k + 1, stack + sp, poppedText_.begin());
            value.SetText(poppedText_.c_str());
        }
        value.type = kScriptString;
        value.intValue = 0;
        value.floatValue = 0.0f;
        // The boolean view is true only for the exact text true, seen reversed on the stack.
        value.boolValue = length == 4 && std::memcmp(stack + k + 1, "eurt", 4) == 0;
        value.object = kNoObject;
        sp = k - 1;
        return true;
    }
    std::uint32_t type, payload;
    if (!PeekPlain(stack, sp, stackBase_, type, payload))
        return false;
    sp -= 5;
    // Values that carried a name, and types other than the three plain ones, go through FillValue
    // to be fully reset.
    if (named || (type != kScriptInteger && type != kScriptFloat && type != kScriptBoolean)) {
        StackItem item;
        item.type = type;
        item.payload = payload;
        FillValue(item, value);
        return true;
    }
    value.type = type;
    AssignPlainViews(value, type, payload);
    return true;
}

bool cKestruneScript::Push(const ScriptValue& value)
{
    // Normalises a copy, so the caller's value is left as it was; a push that does not fit reports
    // a stack overflow and returns false.
    ScriptValue normalised = value;
    normalised.Normalise();
    const char* const text = normalised.GetText();
    const bool pushed = normalised.type == kScriptString
        ? PushText(stack, sp, text, std::strlen(text))
        : PushPayload(stack, sp, normalised.type, PayloadOf(normalised));
    if (!pushed)
        Fail(kStackOverflow);
    return pushed;
}

ScriptValue cKestruneScript::Pop()
{
    // A failed pop leaves value as it was, empty.
    ScriptValue value;
    if (!PopInto(value))
        Fail(kStackUnderflow);
    return value;
}

// Reads a type byte at pc and its operand, moving pc past both: a string runs to its 0 byte, and
// any other type takes four little-endian bytes. Each overrun or unknown variable is reported and
// yields an empty value.
ScriptValue cKestruneScript::DecodeOperand()
{
    auto fail = [this](const char* error) {
        Fail(error);
        return ScriptValue();
    };
    if (pc >= codeSize)
        return fail(kCodeOverrun);
    StackItem item;
    item.type = code[pc++];
    const ScriptValue* variable = nullptr;
    if (item.type == kScriptString) {
        const void* const nul = std::memchr(code + pc, 0, codeSize - pc);
        if (!nul)
            return fail(kCodeOverrun);
        const auto length = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - (code + pc));
        item.text.assign(reinterpret_cast<const char*>(code + pc), length);
        pc += length + 1;
    } else {
        // Written so that codeSize - 4 cannot wrap below zero.
        if (codeSize < 4 || pc > codeSize - 4)
            return fail(kCodeOverrun);
        const std::uint8_t* const p = code + pc;
        const std::uint32_t raw
            = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        pc += 4;
        // Objects and references name a variable by index; an object then takes that variable's
        // object as its payload.
        const bool named = item.type == kScriptObject || item.type == kScriptReference;
        variable = named ? Variable(static_cast<std::int32_t>(raw)) : nullptr;
        if (named && !variable)
            return fail(kBadVariable);
        // A type tag that names no type is its own payload.
        item.payload = raw;
        if (item.type == kScriptBoolean)
            item.payload = raw != 0;
        else if (item.type == kScriptObject)
            item.payload = variable->object;
        else if (item.type < kScriptInteger || item.type > kScriptReference)
            item.payload = item.type;
    }
    ScriptValue value;
    FillValue(item, value);
    // The operand names the variable; the value carries its class name too.
    if (item.type == kScriptObject)
        value.className = variable->className;
    return value;
}
