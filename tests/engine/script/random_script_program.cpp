/*
 * Builds random script programs for tests from a stream of choices: a seeded mixer, or bytes taken
 * from a buffer. Either way, the same input gives the same program. Generator first plans each of
 * one to three scripts (variables, `var` header lines and function names), then writes every
 * function's statements as text lines into the plan that `current_` selects. Native call sites are
 * declared in the header on first use. Start values, optional globals and a list of runs complete
 * the RandomProgram, which Dump renders as text. Every `c_` call consumes input, so reordering any
 * choice changes all later output for a given seed.
 */
#include "tests/engine/script/random_script_program.h"

#include "engine/script/script_format.h"

#include <climits>
#include <cstring>
#include <map>
#include <sstream>

namespace vls::test {

// Adds a fixed odd increment to the 64-bit state, then mixes it through two xor-shift-multiply
// rounds and a final xor-shift. The result is reduced modulo n, so any n of 0 or 1 yields 0 while
// still advancing the state.
std::uint32_t SeededChoices::Below(std::uint32_t n)
{
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return n > 1 ? static_cast<std::uint32_t>(z % n) : 0;
}

// Takes one input byte for each 8 bits needed to cover n and packs them big-endian before the
// modulo. For n = 300: span 1 takes a byte, span 256 takes a second, and span 65536 stops, so the
// value is b1*256 + b2 reduced mod 300. An n of 0 or 1 consumes nothing.
std::uint32_t ByteChoices::Below(std::uint32_t n)
{
    if (n <= 1)
        return 0;
    std::uint32_t value = 0;
    for (std::uint64_t span = 1; span < n; span <<= 8) {
        // Once the buffer is spent, every byte reads as 0, so an exhausted input keeps choosing
        // the first option.
        const std::uint32_t byte = at_ < size_ ? data_[at_++] : 0;
        value = (value << 8) | byte;
    }
    return value % n;
}

namespace {

// The natives the player registers; t__Missing is never registered.
constexpr const char* kRecord = "t__Record";
constexpr const char* kSuspend = "t__Suspend";
constexpr const char* kFail = "t__Fail";
constexpr const char* kAgain = "t__Again";
constexpr const char* kRunByName = "t__Run";
constexpr const char* kMissing = "t__Missing";
constexpr const char* kDelete = "t__Delete";
constexpr const char* kResumeNow = "t__ResumeNow";
constexpr const char* kRetype = "t__Retype";
constexpr const char* kPoint = "t__Point";

// Variables every script has, in this order; the natives' reference results
// name one of the first eight, which no loop counts with.
struct FixedVariable {
    const char* name;
    std::uint32_t type;
    const char* className;
};
// Each script's variable list, header and start values begin with these entries in this order.
// PlanScript reads `className` by the same index.
constexpr FixedVariable kFixed[] = {
    {"i0", kScriptInteger, ""},
    {"i1", kScriptInteger, ""},
    {"f0", kScriptFloat, ""},
    {"f1", kScriptFloat, ""},
    {"s0", kScriptString, ""},
    {"s1", kScriptString, ""},
    {"b0", kScriptBoolean, ""},
    {"o0", kScriptObject, "cCharacter"},
    {"o1", kScriptObject, "cObject"},
    {"r0", kScriptReference, ""},
    {"x0", 7, ""}, // of a tag from kOddScriptTags
};
// Index 10, the `x0` entry. PlanScript replaces its tag per script with one drawn from
// kOddScriptTags.
constexpr std::size_t kOddTagVariable = std::size(kFixed) - 1;
// A reference held by a global names one of the variables every script has.
constexpr std::uint32_t kGlobalReferences = 8;
// Counters are named `c0`, `c1` and `c2`. Loop picks its counter by nesting depth.
constexpr int kLoopCounters = 3;
// Includes `gA` and `Ga`, which differ only in letter case.
constexpr const char* kGlobalNames[] = {"gA", "gB", "gC", "Ga"};
constexpr std::uint32_t kGlobalTypes[] = {
    kScriptInteger, kScriptFloat, kScriptString, kScriptBoolean, kScriptObject, kScriptReference, 7};

constexpr std::int32_t kIntegers[] = {0, 1, -1, 2, 3, 7, -7, 100, 255, 65536, INT_MAX, INT_MIN, INT_MIN + 1};
// Raw 32-bit patterns, emitted through `push floatbits` and printed by Hex.
constexpr std::uint32_t kFloatBits[] = {0x00000000u, 0x80000000u, 0x3F000000u, 0x3FC00000u, 0xC0100000u,
    0x40490FDBu, 0x501502F9u, 0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x00000001u, 0x4F000000u, 0xCF000000u};
constexpr const char* kTexts[] = {"", "a", "ab", "true", "TRUE", "5", "12", "abc", "-3", "2.5", "x y",
    "\\xe9t\\xe9", "a rather long text of more than thirty characters"};
// Tags for raw operands; never the string's, whose operand is a text.
constexpr std::uint32_t kTags[] = {0, 1, 2, 4, 7, 8, 200, 255};
constexpr const char* kUnary[] = {"neg", "tobool", "not", "nonneg"};
constexpr const char* kBinary[] = {"add", "mul", "div", "or", "and", "xor", "eq"};
// Result spellings passed to Site as a call site's declared result, numeric forms among them.
constexpr const char* kResultTypes[] = {
    "int", "float", "string", "bool", "object", "ref", "7", "0", "257", "258", "0x103", "0xFFFFFFFF"};

// Chooses one element of a fixed-size array through Below(N), so each pick consumes choices like
// any other decision.
template <typename T, std::size_t N>
const T& Pick(ProgramChoices& c, const T (&items)[N])
{
    return items[c.Below(N)];
}

// Formats eight upper-case hex digits after `0x`, e.g. 0x3F000000. That is ten characters and the
// terminator, within the 16-byte buffer.
std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// A function name of the given length, of letters, digits and underscores.
std::string FunctionName(ProgramChoices& c, std::size_t length)
{
    // The first character is drawn from the first 52 entries, letters only. Later ones use all 63,
    // since `sizeof - 1` drops the terminator.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
    std::string name;
    for (std::size_t i = 0; i < length; ++i)
        name += kLetters[c.Below(i == 0 ? 52 : sizeof kLetters - 1)];
    return name;
}

// Returns the name unchanged 60% of the time. Otherwise each ASCII letter independently flips case
// with 50% chance by xoring 0x20, e.g. `a` (0x61) becomes `A` (0x41). Digits and underscores stay
// as they are.
std::string ScrambleCase(ProgramChoices& c, const std::string& name)
{
    std::string out = name;
    if (c.Percent(60))
        return out;
    for (char& ch : out) {
        if (c.Percent(50) && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')))
            ch ^= 0x20;
    }
    return out;
}

// Holds one Plan per script slot. Emit, Label and Site all write through `plan()`, so `current_`
// must name the intended script before any statement or expression is generated.
class Generator {
public:
    Generator(ProgramChoices& choices, const ProgramShapes& shapes) : c_(choices), shapes_(shapes) {}
    RandomProgram Make();

private:
    struct Variable {
        std::string name;
        std::uint32_t type;
    };
    struct Plan {
        // `assignable` marks where the fixed and global variables end and `depth` and the counters
        // begin.
        std::vector<Variable> variables; // fixed, globals, then depth and the loop counters
        // `var` lines come first; `callsite` lines are appended later, in the order Site first
        // meets each key.
        std::vector<std::string> header;
        std::vector<std::string> functions;
        // Deduplicates call sites: one declared name per native, argument count and result
        // combination within a script.
        std::map<std::string, std::string> sites; // "native/args/result" -> declared name
        std::vector<std::string> code;
        // Per-script counter, so label names restart at L0 in each script.
        int labels = 0;
        std::uint32_t assignable = 0; // the variables before depth and the counters
    };

    void PlanScript(int index);
    void WriteFunction(int script, const std::string& name);
    StartValue Start(const Variable& variable, std::uint32_t assignable);

    // Statements and expressions write to the current script's code.
    void Emit(const std::string& line) { plan().code.push_back(line); }
    std::string Label() { return "L" + std::to_string(plan().labels++); }
    Plan& plan() { return plans_[current_]; }
    const std::string& Site(const std::string& native, std::uint32_t arguments, const std::string& result);

    void Statements(int depth, std::uint32_t count, bool inLoop);
    void Statement(int depth, bool inLoop);
    void Assign();
    void Condition(const std::string& label);
    void If(int depth, bool inLoop);
    void Loop(int depth);
    void RunByName(bool guarded);
    void Again();
    void Failure();
    // Pushes one value; returns how many unary instructions end it.
    int Expression(int depth);
    int Leaf();
    void Constant();
    void NativeCall(int depth, const char* native, const std::string& result);
    std::string VariableName(bool assignable);
    std::string CallVariable();
    std::string TargetName(int target);

    ProgramChoices& c_;
    ProgramShapes shapes_;
    Plan plans_[3];
    int scriptCount_ = 1;
    int current_ = 0;
};

// All scripts are planned before any code is written. That lets TargetName pick function names
// from scripts whose code does not exist yet.
RandomProgram Generator::Make()
{
    scriptCount_ = 1 + static_cast<int>(c_.Below(3));
    for (int s = 0; s < scriptCount_; ++s)
        PlanScript(s);
    RandomProgram program;
    for (int s = 0; s < scriptCount_; ++s) {
        current_ = s;
        for (const std::string& name : plans_[s].functions)
            WriteFunction(s, name);
        // One `end` follows the last function of each script.
        Emit("end");
        RandomScript script;
        std::ostringstream text;
        for (const std::string& line : plans_[s].header)
            text << line << '\n';
        for (const std::string& line : plans_[s].code)
            text << (line.back() == ':' || line.rfind("func ", 0) == 0 ? "" : "    ") << line << '\n';
        script.source = text.str();
        // Start values are drawn after the code is written, one per variable in declaration order,
        // with references bounded by that script's assignable count.
        for (const Variable& v : plans_[s].variables)
            script.start.push_back(Start(v, plans_[s].assignable));
        program.scripts.push_back(script);
    }

    // Globals a loaded game left, some of a tag no script variable has.
    if (c_.Percent(30)) {
        for (const char* name : kGlobalNames) {
            if (c_.Percent(50))
                continue;
            StartGlobal global;
            global.name = name;
            // Half of the kept globals take a tag from kOddScriptTags. A reference global picks an
            // index below kGlobalReferences.
            global.type = c_.Percent(50) ? Pick(c_, kOddScriptTags) : Pick(c_, kGlobalTypes);
            global.value = Start({name, global.type}, kGlobalReferences);
            program.globals.push_back(global);
        }
    }

    // The first run always starts `main` in the room script, the only script whose plan contains
    // `main`.
    program.runs.push_back({RandomRun::Kind::Start, kRoomScript, "main", 0});
    const std::uint32_t more = c_.Below(6);
    for (std::uint32_t i = 0; i < more; ++i) {
        RandomRun run;
        const std::uint32_t kind = c_.Below(10);
        // Script and start name are chosen before the kind for every run, so Resume and AfterCall
        // runs consume these choices too. PlanScript gives each script at least one function, so
        // the Below bound is never zero.
        run.script = static_cast<int>(c_.Below(static_cast<std::uint32_t>(scriptCount_)));
        const auto& functions = plans_[run.script].functions;
        run.start = ScrambleCase(c_, functions[c_.Below(static_cast<std::uint32_t>(functions.size()))]);
        // Below(10) splits as 0–3 Resume, 4 Crowded with `room` 0–63, 5 an empty or unknown start
        // name, and 6 AfterCall with `room` 0–7. For 7–9, the run keeps RandomRun's default kind.
        if (kind < 4) {
            run.kind = RandomRun::Kind::Resume;
        } else if (kind == 4) {
            run.kind = RandomRun::Kind::Crowded;
            run.room = c_.Below(64);
        } else if (kind == 5) {
            run.start = c_.Percent(50) ? "" : "no_such_function";
        } else if (kind == 6) {
            run.kind = RandomRun::Kind::AfterCall;
            run.room = c_.Below(8);
        }
        program.runs.push_back(run);
    }
    return program;
}

void Generator::PlanScript(int index)
{
    current_ = index;
    Plan& p = plan();
    for (const FixedVariable& v : kFixed)
        p.variables.push_back({v.name, v.type});
    // Only the `x0` entry gets its type changed here; the other fixed entries keep their kFixed
    // tags.
    p.variables[kOddTagVariable].type = Pick(c_, kOddScriptTags);
    std::vector<std::string> globals;
    // Zero to three script globals, named `g0`, `g1`, ... locally. Each is bound to a name from
    // kGlobalNames, and two may be bound to the same name.
    const std::uint32_t globalCount = c_.Below(4);
    for (std::uint32_t i = 0; i < globalCount; ++i) {
        p.variables.push_back({"g" + std::to_string(i), Pick(c_, kGlobalTypes)});
        globals.push_back(Pick(c_, kGlobalNames));
    }
    // VariableName(true) draws only below this bound, so no statement assigns `depth` or a loop
    // counter.
    p.assignable = static_cast<std::uint32_t>(p.variables.size());
    p.variables.push_back({"depth", kScriptInteger});
    for (int i = 0; i < kLoopCounters; ++i)
        p.variables.push_back({"c" + std::to_string(i), kScriptInteger});

    for (std::size_t i = 0; i < p.variables.size(); ++i) {
        const Variable& v = p.variables[i];
        std::string line = "var " + v.name + ' ' + std::to_string(v.type);
        if (i < std::size(kFixed) && kFixed[i].className[0])
            line += std::string(" class ") + kFixed[i].className;
        // The global name at `globals[i - 11]` lines up because globals are pushed right after the
        // eleven fixed entries.
        if (i >= std::size(kFixed) && i < p.assignable)
            line += " global " + globals[i - std::size(kFixed)];
        p.header.push_back(line);
    }

    if (index == kRoomScript)
        p.functions.push_back("main");
    // One to three generated names follow `main`, which only the room script gets.
    const std::uint32_t functionCount = 1 + c_.Below(3);
    static constexpr std::size_t kLengths[] = {1, 2, 5, 8, 15, 16, 17, 31, 32, 33, 40, 63};
    for (std::uint32_t i = 0; i < functionCount; ++i) {
        std::string name = FunctionName(c_, Pick(c_, kLengths));
        if (!p.functions.empty() && c_.Percent(30)) {
            // A name that differs from another of the script in one
            // character alone, as numbered handlers do.
            name = p.functions[c_.Below(static_cast<std::uint32_t>(p.functions.size()))];
            // Position 0 always becomes `q`, so a copied name never starts with `7`. From `main`,
            // position 2 gives `maqn` or `ma7n`. If that character already is the chosen one, the
            // name repeats.
            const std::uint32_t at = c_.Below(static_cast<std::uint32_t>(name.size()));
            name[at] = at > 0 && c_.Percent(50) ? '7' : 'q';
        }
        if (c_.Percent(8))
            name = std::to_string(c_.Below(100)); // a name that is a number
        p.functions.push_back(name);
    }
}

// Fills the view that matches the type. Objects are 0, 7, 14 or 21; references are a variable
// index below `assignable`; odd tags get an integer 0–999.
StartValue Generator::Start(const Variable& variable, std::uint32_t assignable)
{
    StartValue v;
    switch (variable.type) {
    case kScriptInteger: v.intValue = Pick(c_, kIntegers); break;
    case kScriptFloat: v.floatBits = Pick(c_, kFloatBits); break;
    case kScriptString: v.text = Pick(c_, kTexts); break;
    case kScriptBoolean: v.boolValue = static_cast<std::uint8_t>(c_.Below(2)); break;
    case kScriptObject: v.object = c_.Below(4) * 7; break;
    case kScriptReference: v.intValue = static_cast<std::int32_t>(c_.Below(assignable)); break;
    default: v.intValue = static_cast<std::int32_t>(c_.Below(1000)); break;
    }
    // Views out of step with the type, as a cross-type assignment leaves them.
    if (c_.Percent(20)) {
        v.floatBits = Pick(c_, kFloatBits);
        v.text = Pick(c_, kTexts);
        // A reference keeps its integer, so the index it holds stays below the bound.
        if (variable.type != kScriptReference)
            v.intValue = Pick(c_, kIntegers);
        v.boolValue = static_cast<std::uint8_t>(c_.Below(2));
    }
    // Counters and the depth start at 0, as their loops and guards expect.
    if (variable.name == "depth" || (variable.name[0] == 'c' && variable.name.size() == 2))
        v = StartValue{};
    return v;
}

// Returns a reference into the map, which stays valid as later sites are inserted. First use of
// `t__Run/2/int` declares `callsite k0 t__Run 2 int`, and later uses return `k0`.
const std::string& Generator::Site(const std::string& native, std::uint32_t arguments, const std::string& result)
{
    const std::string key = native + '/' + std::to_string(arguments) + '/' + result;
    auto found = plan().sites.find(key);
    if (found != plan().sites.end())
        return found->second;
    const std::string name = "k" + std::to_string(plan().sites.size());
    plan().header.push_back("callsite " + name + ' ' + native + ' ' + std::to_string(arguments) + ' ' + result);
    return plan().sites.emplace(key, name).first->second;
}

void Generator::WriteFunction(int script, const std::string& name)
{
    Emit("func \"" + name + "\"");
    // The room script's `main` gets 3–10 statements; other functions get 1–8.
    Statements(0, (script == kRoomScript && name == "main" ? 3 : 1) + c_.Below(8), false);
    // Out of 20: 1 ends with `end`, 2 returns an expression's value, 3 returns after pushing the
    // register, and the other 17 just return.
    const std::uint32_t ending = c_.Below(20);
    if (ending == 1)
        Emit("end");
    else if (ending == 2) {
        Expression(1); // a value left pushed for the caller
        Emit("ret");
    } else if (ending == 3) {
        Emit("pushreg"); // shows the scratch value on the stack
        Emit("ret");
    } else
        Emit("ret");
}

void Generator::Statements(int depth, std::uint32_t count, bool inLoop)
{
    for (std::uint32_t i = 0; i < count; ++i)
        Statement(depth, inLoop);
}

void Generator::Statement(int depth, bool inLoop)
{
    // Ranges fall through. At depth 2, kinds 55–66 reach RunByName. Inside a loop, 82–83 become a
    // conditional return. Kinds 87–88 reach the register assignment, since 89 is caught first.
    const std::uint32_t kind = c_.Below(100);
    if (kind < 30)
        return Assign();
    if (kind < 36) { // a native's result taken by a bare assignment
        Emit("push ref " + VariableName(true));
        NativeCall(1, kRecord, Pick(c_, kResultTypes));
        return Emit("assign");
    }
    if (kind < 41) {
        Expression(0);
        return Emit("popreg");
    }
    if (kind < 48) {
        NativeCall(1, kRecord, Pick(c_, kResultTypes));
        return Emit("popreg");
    }
    if (kind < 55) {
        const char* op = c_.Percent(50) ? "inc" : "dec";
        if (c_.Percent(5)) {
            Emit(std::string(op) + " int 3"); // not a reference: does nothing
            return;
        }
        return Emit(std::string(op) + " ref " + VariableName(true));
    }
    if (kind < 62 && depth < 2)
        return If(depth, inLoop);
    if (kind < 67 && depth < 2)
        return Loop(depth);
    if (kind < 75)
        return RunByName(c_.Percent(90));
    if (kind < 79) {
        NativeCall(1, kSuspend, Pick(c_, kResultTypes));
        return Emit("popreg");
    }
    if (kind < 82)
        return Again();
    // Kept out of loops, where each pass would push one more value.
    if (kind < 84 && !inLoop) {
        Expression(1); // a value nobody takes
        return;
    }
    if (kind < 87) { // a return taken on a condition
        const std::string skip = Label();
        Condition(skip);
        Emit("ret");
        return Emit(skip + ":");
    }
    if (kind == 89) {
        NativeCall(1, kPoint, Pick(c_, kResultTypes));
        return Emit("popreg");
    }
    if (kind < 90) {
        Emit("push ref " + VariableName(true));
        Emit("pushreg");
        return Emit("assign");
    }
    if (kind < 93) {
        Emit("pushvar ref r0"); // an assignment through a reference variable
        Expression(1);
        return Emit("assign");
    }
    if (kind < 95) { // code that never runs
        const std::string over = Label();
        Emit("jmp " + over);
        // Raw bytes the jump skips, so they are never executed.
        Emit(".byte 5 0 25 200");
        return Emit(over + ":");
    }
    if (kind < 97)
        return Failure();
    if (kind < 99) {
        NativeCall(1, kind == 97 ? kResumeNow : kRetype, Pick(c_, kResultTypes));
        return Emit("popreg");
    }
    if (c_.Percent(50)) { // leaving a scene deletes its script
        static constexpr int kTargets[] = {-2, -1, 0};
        // Targets 0, -1 and -2 are the selectors RunByName and TargetName use for the current,
        // project and scene scripts.
        Emit("push int " + std::to_string(Pick(c_, kTargets)));
        Emit("native - " + Site(kDelete, 1, "int"));
        return Emit("popreg");
    }
    return Assign();
}

// The target is always an assignable variable. With `unaryChainBeforeAssign` off, a unary chain is
// cut to one instruction. An expression ending in two or more counted unary instructions gets
// `push int 0` and `add` appended, so `assign` does not follow them directly.
void Generator::Assign()
{
    Emit("push ref " + VariableName(true));
    if (c_.Percent(25)) {
        // A leaf through a chain of unary instructions, the shape that
        // compiled `v = -bool(x)` and `b = not (n >= 0)` make.
        Leaf();
        std::uint32_t chain = 1 + c_.Below(4);
        if (!shapes_.unaryChainBeforeAssign)
            chain = 1;
        for (std::uint32_t i = 0; i < chain; ++i)
            Emit(Pick(c_, kUnary));
    } else {
        const int trailing = Expression(0);
        if (trailing >= 2 && !shapes_.unaryChainBeforeAssign) {
            Emit("push int 0");
            Emit("add");
        }
    }
    Emit("assign");
}

void Generator::Condition(const std::string& label)
{
    Expression(1);
    Emit(std::string(c_.Percent(50) ? "jz " : "jnz ") + label);
}

// Both labels are allocated before the bodies, so nested statements get higher label numbers. The
// else branch appears half the time.
void Generator::If(int depth, bool inLoop)
{
    const std::string otherwise = Label();
    Condition(otherwise);
    Statements(depth + 1, 1 + c_.Below(3), inLoop);
    if (c_.Percent(50)) {
        const std::string done = Label();
        Emit("jmp " + done);
        Emit(otherwise + ":");
        Statements(depth + 1, 1 + c_.Below(3), inLoop);
        Emit(done + ":");
    } else {
        Emit(otherwise + ":");
    }
}

// Counts with a counter no statement assigns, and leaves once it reaches the
// bound: a nested run of the same function that reset it ends the loop too.
void Generator::Loop(int depth)
{
    // Loop is reached only at depth 0 or 1, so it uses `c0` or `c1`.
    const std::string counter = "c" + std::to_string(depth);
    const std::string top = Label();
    Emit("push ref " + counter);
    Emit("push int 0");
    Emit("assign");
    Emit(top + ":");
    Statements(depth + 1, 1 + c_.Below(3), true);
    Emit("inc ref " + counter);
    Emit("pushvar ref " + counter);
    // A bound of 1–5. The test pushes counter minus bound, then `nonneg`, and `jz` jumps back.
    // With bound 3 and no reset, the body runs three times.
    Emit("push int " + std::to_string(1 + c_.Below(5)));
    Emit("neg");
    Emit("add");
    Emit("nonneg");
    Emit("jz " + top);
}

std::string Generator::TargetName(int target)
{
    // Any target other than 0, -1 or -2 (5, -3 or 1 here) names no script and skips straight to
    // the fallbacks. So does a script index at or past `scriptCount_`.
    const int script = target == 0 ? current_ : target == -1 ? kProjectScript : target == -2 ? kSceneScript : -1;
    // Out of 20: 0–15 pick a real function of the chosen script, 16 gives an empty name, 17 gives
    // `#` and a number, and the rest give a random 1–100 character name.
    const std::uint32_t kind = c_.Below(20);
    if (script >= 0 && script < scriptCount_ && kind < 16) {
        const auto& functions = plans_[script].functions;
        return ScrambleCase(c_, functions[c_.Below(static_cast<std::uint32_t>(functions.size()))]);
    }
    if (kind == 16)
        return "";
    if (kind == 17)
        return "#" + std::to_string(c_.Below(40));
    return FunctionName(c_, 1 + c_.Below(100)); // most likely no such function
}

void Generator::RunByName(bool guarded)
{
    const std::string skip = Label();
    if (guarded) {
        // Bounds recursion: a run goes deeper only while depth is below the bound.
        Emit("inc ref depth");
        Emit("pushvar ref depth");
        // Runs are skipped once `depth` reaches the bound of 2–5. The skip label sits above `dec
        // ref depth`, so the decrement runs on both paths and the counter stays balanced.
        Emit("push int " + std::to_string(2 + c_.Below(4)));
        Emit("neg");
        Emit("add");
        Emit("nonneg");
        Emit("jnz " + skip);
    }
    static constexpr int kTargets[] = {0, 0, 0, -1, -1, -2, -2, 5, -3, 1};
    const int target = Pick(c_, kTargets);
    const std::string result = Pick(c_, kResultTypes);
    // Below 2 assigns the result to a pushed reference, 2–8 pops it to the register, and 9 leaves
    // it on the stack.
    const std::uint32_t use = c_.Below(10);
    if (use < 2)
        Emit("push ref " + VariableName(true));
    const std::uint32_t arguments = c_.Percent(5) ? 3 : 2;
    if (arguments == 3)
        Constant();
    // In 17 of 20 cases the script selector is pushed as an int; otherwise it is a float, a string
    // or `i0`'s current value.
    const std::uint32_t form = c_.Below(20);
    if (form == 0)
        Emit("push float 0");
    else if (form == 1)
        Emit("push string \"0\"");
    else if (form == 2)
        Emit("pushvar ref i0");
    else
        Emit("push int " + std::to_string(target));
    const std::uint32_t name = c_.Below(20);
    if (name == 0) {
        Emit("push int " + std::to_string(c_.Below(100))); // a name that is a number
    } else if (name < 3) {
        // A name that a variable holds, which may name another function at
        // each call from the same place.
        const std::string holder = VariableName(true);
        // This overwrites an assignable variable with the name before pushing its value.
        Emit("push ref " + holder);
        Emit("push string \"" + TargetName(target) + "\"");
        Emit("assign");
        Emit("pushvar ref " + holder);
    } else {
        Emit("push string \"" + TargetName(target) + "\"");
    }
    Emit("native " + CallVariable() + ' ' + Site(kRunByName, arguments, result));
    if (use < 2)
        Emit("assign");
    else if (use < 9)
        Emit("popreg");
    // else the result stays pushed
    if (c_.Percent(30)) {
        // The same call site again at once, with a name of the same length
        // that differs in one character: another function, or none.
        std::string sibling = TargetName(target);
        if (!sibling.empty()) {
            const std::uint32_t at = c_.Below(static_cast<std::uint32_t>(sibling.size()));
            // The changed character always differs: `q` becomes `7`, or `r` at position 0, and
            // anything else becomes `q`. For example, `abc` at position 1 becomes `aqc`.
            sibling[at] = sibling[at] == 'q' ? (at > 0 ? '7' : 'r') : 'q';
        }
        Emit("push int " + std::to_string(target));
        Emit("push string \"" + sibling + "\"");
        // Reuses the first call's site only when that call took two arguments; after a
        // three-argument call the key differs, so a new site is declared.
        Emit("native - " + Site(kRunByName, 2, result));
        Emit("popreg");
    }
    if (guarded) {
        Emit(skip + ":");
        Emit("dec ref depth");
    }
}

// Same guard shape as RunByName, with a fixed bound of 3. The name is drawn as for the current
// script.
void Generator::Again()
{
    const std::string skip = Label();
    Emit("inc ref depth");
    Emit("pushvar ref depth");
    Emit("push int 3");
    Emit("neg");
    Emit("add");
    Emit("nonneg");
    Emit("jnz " + skip);
    Emit("push string \"" + TargetName(0) + "\"");
    Emit("native - " + Site(kAgain, 1, Pick(c_, kResultTypes)));
    Emit("popreg");
    Emit(skip + ":");
    Emit("dec ref depth");
}

void Generator::Failure()
{
    static constexpr const char* kUnsupported[] = {".byte 5", ".byte 0", ".byte 25", ".byte 128"};
    // Out of 6: 0 raw unsupported bytes, 1 integer 1 divided by 0, 2 `end`, 3 a call to the
    // unregistered native, and 4–5 the failing native.
    switch (c_.Below(6)) {
    case 0: Emit(Pick(c_, kUnsupported)); break; // not supported: the run ends
    case 1:
        Emit("push int 1");
        Emit("push int 0");
        Emit("div");
        Emit("popreg");
        break;
    case 2: Emit("end"); break;
    case 3:
        NativeCall(1, kMissing, "int");
        Emit("popreg");
        break;
    default:
        NativeCall(1, kFail, Pick(c_, kResultTypes));
        Emit("popreg");
        break;
    }
}

int Generator::Expression(int depth)
{
    // From depth 4, every expression is a leaf, which bounds recursion.
    const std::uint32_t kind = depth >= 4 ? 0 : c_.Below(100);
    if (kind < 35)
        return Leaf();
    // A counted unary chain: the inner count plus one to three operators, one 60% of the time.
    if (kind < 50) {
        int trailing = Expression(depth + 1);
        const std::uint32_t chain = 1 + (c_.Percent(40) ? c_.Below(3) : 0);
        for (std::uint32_t i = 0; i < chain; ++i, ++trailing)
            Emit(Pick(c_, kUnary));
        return trailing;
    }
    if (kind < 75) {
        const char* op = Pick(c_, kBinary);
        Expression(depth + 1);
        // An integer divisor is or-ed with 1, so it is odd and never zero, e.g. 0 becomes 1 and
        // 100 becomes 101. A float divisor comes from kFloatBits as it stands.
        if (std::strcmp(op, "div") == 0 && c_.Percent(70))
            Emit(c_.Percent(50) ? "push int " + std::to_string(Pick(c_, kIntegers) | 1)
                                : "push floatbits " + Hex(Pick(c_, kFloatBits)));
        else
            Expression(depth + 1);
        Emit(op);
        return 0;
    }
    // The `neg`/`add` pair counts as one trailing instruction, and each following `nonneg` or
    // `not` adds one: the result is 1, 2 or 3.
    if (kind < 90) { // a - b, and the orderings made of it
        Expression(depth + 1);
        Expression(depth + 1);
        Emit("neg");
        Emit("add");
        if (kind < 80)
            return 1;
        Emit("nonneg");
        if (kind < 85)
            return 2;
        Emit("not");
        return 3;
    }
    NativeCall(depth + 1, kRecord, Pick(c_, kResultTypes));
    return 0;
}

int Generator::Leaf()
{
    // Out of 100: 40 read any variable (including `depth` and the counters), 35 a constant, 7 the
    // register, 6 an object, 6 a reference and 6 a raw tagged operand.
    const std::uint32_t kind = c_.Below(100);
    if (kind < 40)
        Emit("pushvar ref " + VariableName(false));
    else if (kind < 75)
        Constant();
    else if (kind < 82)
        Emit("pushreg");
    else if (kind < 88)
        Emit("push object " + (c_.Percent(80) ? std::string(c_.Percent(50) ? "o0" : "o1") : VariableName(false)));
    else if (kind < 94)
        Emit("push ref " + VariableName(false));
    else
        Emit("push tag " + std::to_string(Pick(c_, kTags)) + ' ' + std::to_string(c_.Below(1000)));
    return 0;
}

void Generator::Constant()
{
    switch (c_.Below(4)) {
    case 0: Emit("push int " + std::to_string(Pick(c_, kIntegers))); break;
    case 1: Emit("push floatbits " + Hex(Pick(c_, kFloatBits))); break;
    case 2: Emit(std::string("push string \"") + Pick(c_, kTexts) + "\""); break;
    // A tenth of boolean constants use 2, neither `true` nor `false`.
    default: Emit(c_.Percent(90) ? std::string("push bool ") + (c_.Percent(50) ? "true" : "false") : "push bool 2"); break;
    }
}

void Generator::NativeCall(int depth, const char* native, const std::string& result)
{
    // Zero to four arguments. The count is part of the site key, so one native called with
    // different counts declares separate sites.
    const std::uint32_t arguments = c_.Below(5);
    for (std::uint32_t i = 0; i < arguments; ++i)
        Expression(depth + 1);
    Emit("native " + CallVariable() + ' ' + Site(native, arguments, result));
}

std::string Generator::VariableName(bool assignable)
{
    const Plan& p = plan();
    // `true` limits the draw to fixed and global variables; `false` also includes `depth` and the
    // counters.
    const auto count = static_cast<std::uint32_t>(assignable ? p.assignable : p.variables.size());
    return p.variables[c_.Below(count)].name;
}

std::string Generator::CallVariable()
{
    // Out of 10: 4 `-`, 2 `o0`, 2 `o1`, 1 `#999`, and 1 any variable.
    const std::uint32_t kind = c_.Below(10);
    if (kind < 4)
        return "-";
    if (kind < 8)
        return kind < 6 ? "o0" : "o1";
    if (kind == 8)
        return "#999"; // past the end: the last variable
    return VariableName(false);
}

} // namespace

// A fresh Generator per call, so the program depends only on the choices and shapes given.
RandomProgram GenerateScriptProgram(ProgramChoices& choices, const ProgramShapes& shapes)
{
    return Generator(choices, shapes).Make();
}

std::string RandomProgram::Dump() const
{
    // Script indices map to these names, and `scriptCount_` never exceeds three.
    static const char* const kNames[] = {"room", "scene", "project"};
    std::ostringstream out;
    for (std::size_t s = 0; s < scripts.size(); ++s) {
        out << "== " << kNames[s] << " script\n" << scripts[s].source << "-- start values\n";
        for (std::size_t i = 0; i < scripts[s].start.size(); ++i) {
            const StartValue& v = scripts[s].start[i];
            out << "  #" << i << " int " << v.intValue << " float " << Hex(v.floatBits) << " bool "
                << int(v.boolValue) << " text '" << v.text << "' object " << v.object << '\n';
        }
    }
    for (const StartGlobal& global : globals) {
        out << "== global " << global.name << " tag " << global.type << " int " << global.value.intValue << " float "
            << Hex(global.value.floatBits) << " bool " << int(global.value.boolValue) << " text '" << global.value.text
            << "'\n";
    }
    out << "== runs\n";
    for (const RandomRun& run : runs) {
        // Resume and AfterCall lines show no script or start name, even though Make fills them in
        // for every run.
        if (run.kind == RandomRun::Kind::Resume) {
            out << "  resume\n";
            continue;
        }
        if (run.kind == RandomRun::Kind::AfterCall) {
            out << "  after a call, with result " << run.room << '\n';
            continue;
        }
        out << "  " << kNames[run.script] << " \"" << run.start << '"';
        if (run.kind == RandomRun::Kind::Crowded)
            out << " with " << run.room << " bytes free";
        out << '\n';
    }
    return out.str();
}

} // namespace vls::test
