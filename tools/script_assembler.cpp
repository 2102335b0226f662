/*
 * Turns the text form of a script into a ScriptStream, one line at a time. AssembleScript splits
 * the source at '\n', Tokenise cuts each line into bare or quoted tokens, and Assembler::Line
 * either records a declaration (variable, call site, function, label) or appends instruction bytes
 * to the stream's code. A jump or function target that names a label is written as a placeholder
 * and listed, because the label may be defined on a later line; Finish must run after the last
 * line to patch these from the label map. Multi-byte values go out low byte first.
 * AssembleScriptBytes wraps all of this, encodes the stream, and throws on error.
 */
#include "tools/script_assembler.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

namespace vls::tools {

namespace {

// quoted keeps text written in "..." apart from bare text: a quoted "12" is a label name rather
// than a number in Target and func, and a quoted "#3" is not taken as an index.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits at whitespace, and a ';' outside quotes ends the line; inside quotes ';' and spaces are
// kept. It fails only on a string with no closing quote, and it appends to tokens rather than
// clearing them.
bool Tokenise(const std::string& line, std::vector<Token>& tokens, std::string& error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ';')
            break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char ch = line[i++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                // A backslash as the line's last character is kept as itself, and the string is
                // then reported as unterminated.
                if (ch == '\\' && i < line.size()) {
                    const char e = line[i++];
                    if (e == 'n')
                        ch = '\n';
                    else if (e == 't')
                        ch = '\t';
                    else if (e == 'x' && i + 2 <= line.size()) {
                        ch = static_cast<char>(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16));
                        i += 2;
                    } else
                        ch = e;
                }
                token.text.push_back(ch);
            }
            if (!closed) {
                error = "unterminated string";
                return false;
            }
        } else {
            // A bare token also stops at ';', so "jmp loop;note" gives the token "loop".
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != ';')
                token.text.push_back(line[i++]);
        }
        tokens.push_back(token);
    }
    return true;
}

// strtoll with base 0 takes decimal, 0x hex and leading-zero octal ("010" is 8), and the whole
// text must be consumed, so "12abc" gives nothing.
std::optional<std::int64_t> ParseInteger(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (*end != 0)
        return std::nullopt;
    return value;
}

// Known names map to their type constants; any other integer is accepted and cut to 32 bits, so
// "7" gives type 7.
std::optional<std::uint32_t> ParseTypeName(const std::string& text)
{
    static const std::map<std::string, std::uint32_t> names = {{"int", kScriptInteger}, {"float", kScriptFloat},
        {"string", kScriptString}, {"bool", kScriptBoolean}, {"object", kScriptObject}, {"ref", kScriptReference}};
    const auto found = names.find(text);
    if (found != names.end())
        return found->second;
    if (const auto number = ParseInteger(text))
        return static_cast<std::uint32_t>(*number);
    return std::nullopt;
}

// Instructions that are a single opcode byte with no operand.
const std::map<std::string, std::uint8_t>& PlainOpcodes()
{
    static const std::map<std::string, std::uint8_t> opcodes = {{"end", kOpEnd}, {"add", kOpAdd},
        {"assign", kOpAssign}, {"neg", kOpNegate}, {"mul", kOpMultiply}, {"div", kOpDivide},
        {"pushreg", kOpPushScratch}, {"popreg", kOpPopScratch}, {"tobool", kOpToBoolean}, {"or", kOpOr},
        {"and", kOpAnd}, {"xor", kOpXor}, {"not", kOpNot}, {"nonneg", kOpTestNonNegative}, {"ret", kOpReturn},
        {"eq", kOpEqual}};
    return opcodes;
}

// Instructions whose opcode byte is followed by one typed operand, written by Operand.
const std::map<std::string, std::uint8_t>& OperandOpcodes()
{
    static const std::map<std::string, std::uint8_t> opcodes
        = {{"push", kOpPush}, {"pushvar", kOpPushVariable}, {"inc", kOpIncrement}, {"dec", kOpDecrement}};
    return opcodes;
}

// Instructions whose opcode byte is followed by a 16-bit target, written by Target.
const std::map<std::string, std::uint8_t>& JumpOpcodes()
{
    static const std::map<std::string, std::uint8_t> opcodes
        = {{"jmp", kOpJump}, {"jz", kOpJumpIfFalse}, {"jnz", kOpJumpIfTrue}};
    return opcodes;
}

// Holds state across lines: labels_ maps a label to its code offset, callSiteNames_ maps a
// call-site name to its index, and fixups_ and functionTargets_ list the places that Finish
// patches. line is advanced by AssembleScript and stored with each fixup so that errors can name
// it.
class Assembler {
public:
    explicit Assembler(ScriptStream& out) : out_(out) {}

    bool Line(const std::vector<Token>& t, std::string& error);
    bool Finish(std::string& error);

private:
    // at is the offset of a two-byte placeholder in the code.
    struct Fixup {
        std::size_t at;
        std::string label;
        int line;
        bool function;
    };

    void Emit8(std::uint8_t v) { out_.code.push_back(v); }
    // Little-endian: 0x1234 is written as 0x34 then 0x12.
    void Emit16(std::uint16_t v)
    {
        Emit8(static_cast<std::uint8_t>(v));
        Emit8(static_cast<std::uint8_t>(v >> 8));
    }
    void Emit32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Emit8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    bool Variable(const Token& token, std::uint32_t& index, std::string& error) const;
    bool Operand(const std::vector<Token>& t, std::size_t at, std::string& error);
    bool Target(const Token& token, std::string& error);

    ScriptStream& out_;
    std::map<std::string, std::uint32_t> labels_;
    std::map<std::string, std::uint32_t> callSiteNames_;
    std::vector<Fixup> fixups_;
    std::vector<std::pair<std::size_t, std::string>> functionTargets_;

public:
    int line = 0;
};

// An unquoted "#N" is a direct index and is not checked against the variable count. Otherwise the
// first variable with that name, declared on an earlier line, wins; a '#' token whose rest is not
// a number falls through to that name search.
bool Assembler::Variable(const Token& token, std::uint32_t& index, std::string& error) const
{
    if (!token.quoted && token.text.size() > 1 && token.text[0] == '#') {
        if (const auto number = ParseInteger(token.text.substr(1))) {
            index = static_cast<std::uint32_t>(*number);
            return true;
        }
    }
    for (std::size_t i = 0; i < out_.variables.size(); ++i) {
        if (out_.variables[i].name == token.text) {
            index = static_cast<std::uint32_t>(i);
            return true;
        }
    }
    error = "unknown variable " + token.text;
    return false;
}

// An operand is one type byte and its payload: t[at] gives the kind and t[at + 1] the value.
bool Assembler::Operand(const std::vector<Token>& t, std::size_t at, std::string& error)
{
    if (at + 1 >= t.size()) {
        error = "operand needs a type and a value";
        return false;
    }
    const std::string& kind = t[at].text;
    const Token& value = t[at + 1];
    if (kind == "string") {
        // A string's bytes are followed by a zero byte.
        Emit8(kScriptString);
        for (const char c : value.text)
            Emit8(static_cast<std::uint8_t>(c));
        Emit8(0);
        return true;
    }
    if (kind == "object" || kind == "ref") {
        std::uint32_t index;
        if (!Variable(value, index, error))
            return false;
        Emit8(kind == "object" ? kScriptObject : kScriptReference);
        Emit32(index);
        return true;
    }
    // The float must use the whole text, and its bit pattern is written, so "1.5" gives
    // 0x3FC00000.
    if (kind == "float") {
        char* end = nullptr;
        const float f = std::strtof(value.text.c_str(), &end);
        if (*end != 0) {
            error = "bad float " + value.text;
            return false;
        }
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Emit8(kScriptFloat);
        Emit32(bits);
        return true;
    }
    // true and false are handled here; any other bool value falls through to the numeric path
    // below, as in "bool 1".
    if (kind == "bool" && (value.text == "true" || value.text == "false")) {
        Emit8(kScriptBoolean);
        Emit32(value.text == "true" ? 1 : 0);
        return true;
    }
    // tag writes any type byte followed by a raw 32-bit value, so it needs three tokens after the
    // opcode.
    if (kind == "tag") {
        const auto tag = ParseInteger(value.text);
        const auto raw = at + 2 < t.size() ? ParseInteger(t[at + 2].text) : std::nullopt;
        if (!tag || !raw) {
            error = "tag needs a type byte and a 32-bit value";
            return false;
        }
        Emit8(static_cast<std::uint8_t>(*tag));
        Emit32(static_cast<std::uint32_t>(*raw));
        return true;
    }
    // int, floatbits and numeric bool share this path, and the value is cut to 32 bits, so "int
    // -1" gives FF FF FF FF.
    const auto number = ParseInteger(value.text);
    if (!number) {
        error = "bad number " + value.text;
        return false;
    }
    if (kind == "int")
        Emit8(kScriptInteger);
    else if (kind == "floatbits")
        Emit8(kScriptFloat);
    else if (kind == "bool")
        Emit8(kScriptBoolean);
    else {
        error = "unknown operand type " + kind;
        return false;
    }
    Emit32(static_cast<std::uint32_t>(*number));
    return true;
}

// An unquoted number from 0 to 0xFFFF is written directly. Anything else becomes a zero
// placeholder; its offset is recorded before Emit16, so the fixup points at the placeholder's
// first byte.
bool Assembler::Target(const Token& token, std::string& error)
{
    if (const auto number = ParseInteger(token.text); number && !token.quoted) {
        if (*number < 0 || *number > 0xFFFF) {
            error = "jump target out of range";
            return false;
        }
        Emit16(static_cast<std::uint16_t>(*number));
        return true;
    }
    fixups_.push_back({out_.code.size(), token.text, line, false});
    Emit16(0);
    return true;
}

// The order of checks matters. A label is recognised only when it is the line's single token, so
// "loop:" defines a label but "loop: add" is an unknown statement.
bool Assembler::Line(const std::vector<Token>& t, std::string& error)
{
    if (t.empty())
        return true;
    const std::string& head = t[0].text;
    if (!t[0].quoted && head.size() > 1 && head.back() == ':' && t.size() == 1) {
        // A label defined again is overwritten, and since Finish runs after every line, the last
        // definition is used everywhere, including by earlier jumps.
        labels_[head.substr(0, head.size() - 1)] = static_cast<std::uint32_t>(out_.code.size());
        return true;
    }
    if (head == "var") {
        if (t.size() < 3) {
            error = "var NAME TYPE";
            return false;
        }
        ScriptVariableRecord record;
        record.name = t[1].text;
        const auto type = ParseTypeName(t[2].text);
        if (!type) {
            error = "unknown type " + t[2].text;
            return false;
        }
        record.type = *type;
        // Attributes come in pairs, and a trailing token without a partner is ignored.
        for (std::size_t i = 3; i + 1 < t.size(); i += 2) {
            if (t[i].text == "class")
                record.className = t[i + 1].text;
            else if (t[i].text == "global")
                record.globalName = t[i + 1].text;
            else {
                error = "unknown var attribute " + t[i].text;
                return false;
            }
        }
        out_.variables.push_back(record);
        return true;
    }
    if (head == "callsite") {
        if (t.size() != 5) {
            error = "callsite NAME NATIVE ARGS RESULT";
            return false;
        }
        ScriptCallSite site;
        site.nativeName = t[2].text;
        const auto args = ParseInteger(t[3].text);
        const auto result = ParseTypeName(t[4].text);
        if (!args || !result) {
            error = "bad callsite counts";
            return false;
        }
        site.argumentCount = static_cast<std::uint32_t>(*args);
        site.resultType = *result;
        // The index is the declaration order. A repeated name points to the newer site, but both
        // sites stay in the list.
        callSiteNames_[t[1].text] = static_cast<std::uint32_t>(out_.callSites.size());
        out_.callSites.push_back(site);
        return true;
    }
    if (head == "func") {
        if (t.size() < 2) {
            error = "func NAME [TARGET]";
            return false;
        }
        ScriptFunction function;
        function.name = t[1].text;
        // By default the function starts at the current code size. An unquoted number replaces
        // that; any other token names a label that Finish resolves.
        function.offset = static_cast<std::uint32_t>(out_.code.size());
        if (t.size() > 2) {
            if (const auto number = ParseInteger(t[2].text); number && !t[2].quoted)
                function.offset = static_cast<std::uint32_t>(*number);
            else
                functionTargets_.push_back({out_.functions.size(), t[2].text});
        }
        out_.functions.push_back(function);
        return true;
    }
    // Lookup runs plain, then operand, then jump opcodes; extra tokens after a plain opcode are
    // ignored.
    if (const auto plain = PlainOpcodes().find(head); plain != PlainOpcodes().end()) {
        Emit8(plain->second);
        return true;
    }
    if (const auto withOperand = OperandOpcodes().find(head); withOperand != OperandOpcodes().end()) {
        Emit8(withOperand->second);
        // at is 1, so the kind is t[1] and the value is t[2].
        return Operand(t, 1, error);
    }
    if (const auto jump = JumpOpcodes().find(head); jump != JumpOpcodes().end()) {
        if (t.size() != 2) {
            error = head + " TARGET";
            return false;
        }
        Emit8(jump->second);
        return Target(t[1], error);
    }
    if (head == "native") {
        if (t.size() != 3) {
            error = "native VAR CALLSITE";
            return false;
        }
        // "-" leaves 0xFFFFFFFF as the variable.
        std::uint32_t variable = 0xFFFFFFFFu;
        if (t[1].text != "-" && !Variable(t[1], variable, error))
            return false;
        std::uint32_t site;
        // Declared names are tried before "#N", and the site index is cut to 16 bits when written.
        if (const auto found = callSiteNames_.find(t[2].text); found != callSiteNames_.end())
            site = found->second;
        else if (t[2].text.size() > 1 && t[2].text[0] == '#' && ParseInteger(t[2].text.substr(1)))
            site = static_cast<std::uint32_t>(*ParseInteger(t[2].text.substr(1)));
        else {
            error = "unknown call site " + t[2].text;
            return false;
        }
        // Layout: opcode, 32-bit variable index, 16-bit call-site index.
        Emit8(kOpCallNative);
        Emit32(variable);
        Emit16(static_cast<std::uint16_t>(site));
        return true;
    }
    // Each number is cut to the directive's width, so ".byte 256" writes 0.
    if (head == ".byte" || head == ".u16" || head == ".u32") {
        for (std::size_t i = 1; i < t.size(); ++i) {
            const auto number = ParseInteger(t[i].text);
            if (!number) {
                error = "bad number " + t[i].text;
                return false;
            }
            if (head == ".byte")
                Emit8(static_cast<std::uint8_t>(*number));
            else if (head == ".u16")
                Emit16(static_cast<std::uint16_t>(*number));
            else
                Emit32(static_cast<std::uint32_t>(*number));
        }
        return true;
    }
    error = "unknown statement " + head;
    return false;
}

bool Assembler::Finish(std::string& error)
{
    // Jump targets are 16 bits, so a label past 0xFFFF is rejected, and the message carries the
    // line of the jump.
    for (const Fixup& fixup : fixups_) {
        const auto found = labels_.find(fixup.label);
        if (found == labels_.end() || found->second > 0xFFFF) {
            error = "line " + std::to_string(fixup.line) + ": unknown or unreachable label " + fixup.label;
            return false;
        }
        out_.code[fixup.at] = static_cast<std::uint8_t>(found->second);
        out_.code[fixup.at + 1] = static_cast<std::uint8_t>(found->second >> 8);
    }
    // Function offsets are 32 bits and have no such limit.
    for (const auto& [index, label] : functionTargets_) {
        const auto found = labels_.find(label);
        if (found == labels_.end()) {
            error = "unknown label " + label;
            return false;
        }
        out_.functions[index].offset = found->second;
    }
    return true;
}

} // namespace

// out is reset first, so a failed run leaves only what was assembled before the error.
bool AssembleScript(const std::string& source, ScriptStream& out, std::string& error, ScriptCodeEnd end)
{
    out = ScriptStream{};
    Assembler assembler(out);
    std::size_t start = 0;
    // Using <= means the text after the last '\n' is still a line, an empty one when the source
    // ends with a newline; lines are counted from 1 and the first error stops the run.
    while (start <= source.size()) {
        // This end is the line's end and shadows the parameter, which is used again after the
        // loop.
        std::size_t end = source.find('\n', start);
        if (end == std::string::npos)
            end = source.size();
        ++assembler.line;
        std::vector<Token> tokens;
        std::string lineError;
        if (!Tokenise(source.substr(start, end - start), tokens, lineError)
            || !assembler.Line(tokens, lineError)) {
            error = "line " + std::to_string(assembler.line) + ": " + lineError;
            return false;
        }
        start = end + 1;
    }
    if (!assembler.Finish(error))
        return false;
    // The end byte is added only in EndInstruction mode, when the code is empty or its last byte
    // is not kOpEnd.
    if (end == ScriptCodeEnd::EndInstruction && (out.code.empty() || out.code.back() != kOpEnd))
        out.code.push_back(kOpEnd);
    return true;
}

// The thrown message is AssembleScript's error, "line N: ..." for errors found while reading a
// line.
std::vector<std::uint8_t> AssembleScriptBytes(const std::string& source, ScriptCodeEnd end)
{
    ScriptStream stream;
    std::string error;
    if (!AssembleScript(source, stream, error, end))
        throw std::runtime_error(error);
    return EncodeScriptStream(stream);
}

} // namespace vls::tools
