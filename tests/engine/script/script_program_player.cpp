#include "tests/engine/script/script_program_player.h"

#include "engine/base/engine_link.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/script_call_frame.h"
#include "engine/script/script_globals.h"
#include "engine/script/script_natives.h"
#include "tools/script_assembler.h"

#include <cstring>
#include <deque>
#include <memory>
#include <sstream>

namespace vls::test {
namespace {

// Every run gets this many jumps: loops the generator bounds end long before,
// and a counter that an assignment through a reference reset still ends.
constexpr std::uint64_t kJumpsPerRun = 4000;
// The reference results the natives give name one of the first variables,
// which every generated script has and no loop counts with.
constexpr std::int32_t kReferencedVariables = 8;

class PlayLink : public cKestruneEngineLink {
public:
    char* GetErrorText() override { return text_; }
    int Error(const char* module, const char* where, int fatal) override
    {
        reports.push_back(std::string("report ") + module + " | " + where + " | " + text_ + " | "
            + std::to_string(fatal));
        return 0;
    }
    DynArray<cKestruneScript*>& GetLiveScripts() override { return scripts_; }

    std::vector<std::string> reports;

private:
    char text_[kErrorTextSize] = {};
    DynArray<cKestruneScript*> scripts_;
};

struct Play {
    // Owned; a slot is emptied when a native deletes its script.
    cKestruneScript* scripts[3] = {};
    std::vector<std::string> lines;
    std::deque<std::pair<int, std::string>> resumePoints;
    std::deque<std::pair<int, std::string>> handedPoints; // without a suspension
    std::int32_t calls = 0;
};

// The play in progress, for the natives.
Play* g_play = nullptr;
// Whether lines spell out stacks and the variables at each call, or give
// only a digest of them; a play is repeated in full to show a difference.
bool g_spelled = false;

// FNV-1a over what a script shows, eight bytes at a step: a stack of
// several kilobytes is digested at every native call.
struct Digest {
    std::uint64_t value = 0xCBF29CE484222325ull;
    void Add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            value = (value ^ word) * 0x100000001B3ull;
        }
        for (; i < size; ++i)
            value = (value ^ bytes[i]) * 0x100000001B3ull;
    }
    void Add(std::uint32_t number) { Add(&number, sizeof number); }
    void Add(const char* text) { Add(text, std::strlen(text) + 1); }
    void Add(const ScriptValue& v)
    {
        Add(v.type);
        Add(static_cast<std::uint32_t>(v.intValue));
        std::uint32_t floatBits;
        std::memcpy(&floatBits, &v.floatValue, sizeof floatBits);
        Add(floatBits);
        Add(v.boolValue);
        Add(v.GetText());
        Add(v.object);
        Add(v.name.GetText());
        Add(v.className.GetText());
        Add(v.globalName.GetText());
    }
    std::string Text() const { return "digest " + std::to_string(value); }
};

int IndexOf(const cKestruneScript* script)
{
    for (int i = 0; i < 3; ++i) {
        if (g_play->scripts[i] == script)
            return i;
    }
    return -1;
}

std::string Views(const ScriptValue& v)
{
    std::uint32_t floatBits;
    std::memcpy(&floatBits, &v.floatValue, sizeof floatBits);
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%u int %d float %08x bool %u object %u", v.type, v.intValue, floatBits,
        unsigned(v.boolValue), v.object);
    return std::string(numbers) + " text '" + v.GetText() + "' name '" + v.name.GetText() + "' class '"
        + v.className.GetText() + "' global '" + v.globalName.GetText() + "'";
}

// An argument as Views spells it, or its digest: a text that a loop grew to
// kilobytes would otherwise be copied into the line of every call.
std::string ArgumentViews(const ScriptValue& v)
{
    if (g_spelled)
        return Views(v);
    Digest digest;
    digest.Add(v);
    return digest.Text();
}

std::string StackBytes(const cKestruneScript& script)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    const std::uint32_t top = script.sp < kScriptStackSize ? script.sp : kScriptStackSize - 1;
    if (!g_spelled) {
        Digest digest;
        digest.Add(script.stack + 1, top);
        return digest.Text();
    }
    out.reserve(2 * top);
    for (std::uint32_t i = 1; i <= top; ++i) {
        out += kDigits[script.stack[i] >> 4];
        out += kDigits[script.stack[i] & 15];
    }
    return out;
}

std::string VariablesOf(const cKestruneScript& script)
{
    if (!g_spelled) {
        Digest digest;
        for (std::int32_t i = 0; i < script.variables.count; ++i)
            digest.Add(script.variables.data[i]);
        return digest.Text();
    }
    std::string out;
    for (std::int32_t i = 0; i < script.variables.count; ++i)
        out += Views(script.variables.data[i]) + "; ";
    return out;
}

void RecordCall(const char* native, const ScriptCallFrame* frame)
{
    std::string line = std::string("call ") + native + " from " + std::to_string(IndexOf(frame->script))
        + " object " + std::to_string(frame->object) + " result " + std::to_string(frame->result.type) + " args ";
    for (std::int32_t i = 0; i < frame->arguments.count; ++i)
        line += "[" + ArgumentViews(frame->arguments.data[i]) + "] ";
    if (frame->script) {
        line += "| pc " + std::to_string(frame->script->pc) + " sp " + std::to_string(frame->script->sp) + " stack "
            + StackBytes(*frame->script) + " | vars " + VariablesOf(*frame->script);
    }
    g_play->lines.push_back(line);
}

// A result of the site's type that depends on the call and its arguments.
void FillResult(ScriptCallFrame* frame)
{
    const std::int32_t n = ++g_play->calls;
    const ScriptValue& first = frame->Argument(0);
    ScriptValue& result = frame->result;
    switch (result.type) {
    case kScriptInteger:
        // Wraps as the machine's own arithmetic does.
        result.intValue = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(n) * 37u + static_cast<std::uint32_t>(first.intValue));
        break;
    case kScriptFloat: result.floatValue = static_cast<float>(n) * 0.5f + first.floatValue; break;
    case kScriptString: result.SetText(("r" + std::to_string(n) + first.GetText()).c_str()); break;
    case kScriptBoolean: result.boolValue = static_cast<std::uint8_t>(n & 1); break;
    case kScriptObject: result.object = static_cast<ObjectHandle>(n * 3); break;
    case kScriptReference: result.intValue = n % kReferencedVariables; break;
    default: result.intValue = n; break;
    }
}

std::int32_t RecordNative(ScriptCallFrame* frame)
{
    RecordCall("record", frame);
    FillResult(frame);
    return 0;
}

std::int32_t SuspendNative(ScriptCallFrame* frame)
{
    RecordCall("suspend", frame);
    FillResult(frame);
    g_play->resumePoints.emplace_back(IndexOf(frame->script), SuspendScript(frame->script));
    return 0;
}

std::int32_t FailNative(ScriptCallFrame* frame)
{
    RecordCall("fail", frame);
    ReportError("test", "fail", 0, "native failed at call %d", ++g_play->calls);
    return -1;
}

// Runs a function of the calling script again from inside the call, as
// natives that test a dialogue option do.
std::int32_t AgainNative(ScriptCallFrame* frame)
{
    RecordCall("again", frame);
    if (frame->script)
        frame->script->RunNested(frame->Argument(0).GetText());
    FillResult(frame);
    return 0;
}

// The script a run-by-name target names, as the engine's run-by-name native
// and the machine both ask it: -2 the scene script, -1 the project's, 0 the
// calling script; any other target names none.
cKestruneScript* RunByNameTarget(std::int32_t target, cKestruneScript* caller)
{
    switch (target) {
    case -2: return g_play->scripts[kSceneScript];
    case -1: return g_play->scripts[kProjectScript];
    case 0: return caller;
    default: return nullptr;
    }
}

// What the engine's run-by-name native does with the script its target names.
std::int32_t RunByNameNative(ScriptCallFrame* frame)
{
    cKestruneScript* const target = RunByNameTarget(frame->Argument(0).intValue, frame->script);
    if (!target || !frame->script)
        return 0;
    frame->script->RunFunctionOf(target, frame->Argument(1).GetText());
    return 0;
}

// Deletes the scene's or the project's script, or the calling script, as
// leaving a scene does: a run of it in progress ends when the call returns.
std::int32_t DeleteNative(ScriptCallFrame* frame)
{
    RecordCall("delete", frame);
    const std::int32_t target = frame->Argument(0).intValue;
    const int index = target == -2 ? kSceneScript : target == -1 ? kProjectScript : IndexOf(frame->script);
    if (index >= 0 && g_play->scripts[index]) {
        cKestruneScript* const script = g_play->scripts[index];
        g_play->scripts[index] = nullptr;
        DeleteScript(script);
    }
    return 0;
}

// Resumes the oldest suspension from inside a call, as a line that ends
// while another script waits on a native.
std::int32_t ResumeNowNative(ScriptCallFrame* frame)
{
    RecordCall("resume now", frame);
    if (!g_play->resumePoints.empty()) {
        const auto [index, point] = g_play->resumePoints.front();
        g_play->resumePoints.pop_front();
        cKestruneScript* const script = index >= 0 ? g_play->scripts[index] : nullptr;
        const std::int32_t result = script ? ResumeScript(script, point.c_str()) : 2;
        g_play->lines.push_back("resumed inside a call: " + std::to_string(result));
    }
    FillResult(frame);
    return 0;
}

// Gives a variable of the calling script a value of another type, as a
// global of another type or a savegame does, and now and then grows the
// table, which moves it.
std::int32_t RetypeNative(ScriptCallFrame* frame)
{
    RecordCall("retype", frame);
    const std::int32_t n = ++g_play->calls;
    DynArray<ScriptValue>& variables = frame->script->variables;
    if (variables.count > kReferencedVariables) {
        ScriptValue& variable = variables.data[n % kReferencedVariables];
        const cString name = variable.name;
        switch (n % 5) {
        case 0: variable = ScriptValue::Integer(n); break;
        case 1: variable = ScriptValue::Float(static_cast<float>(n) * 0.25f); break;
        case 2: variable = ScriptValue::String(("t" + std::to_string(n)).c_str()); break;
        case 3: variable = ScriptValue::Boolean((n & 1) != 0); break;
        default:
            // A tag the stack's type byte does not hold whole, under the
            // views of an integer.
            variable = ScriptValue::Integer(n);
            variable.type = kOddScriptTags[static_cast<std::size_t>(n) % std::size(kOddScriptTags)];
            break;
        }
        variable.name = name;
    }
    if (n % 3 == 0 && variables.count < 64)
        variables.Add(ScriptValue::Integer(n));
    FillResult(frame);
    return 0;
}

// Hands out a resume point without suspending, as a control that runs the
// rest of the script when it is clicked does.
std::int32_t PointNative(ScriptCallFrame* frame)
{
    RecordCall("point", frame);
    g_play->handedPoints.emplace_back(IndexOf(frame->script), "#" + std::to_string(frame->script->pc));
    FillResult(frame);
    return 0;
}

void ApplyViews(ScriptValue& v, const StartValue& start)
{
    v.intValue = start.intValue;
    std::memcpy(&v.floatValue, &start.floatBits, sizeof v.floatValue);
    v.boolValue = start.boolValue;
    v.SetText(start.text.c_str());
    v.object = start.object;
}

void ApplyStart(cKestruneScript& script, const std::vector<StartValue>& start)
{
    for (std::size_t i = 0; i < start.size() && i < static_cast<std::size_t>(script.variables.count); ++i)
        ApplyViews(script.variables.data[i], start[i]);
}

// Lays out a kept stack that leaves room bytes free, as a suspension that
// left much on the stack would.
void Crowd(cKestruneScript& script, std::uint32_t room)
{
    script.suspendCount += 1;
    for (std::uint32_t i = 0; i < kScriptStackSize; ++i)
        script.stack[i] = static_cast<std::uint8_t>(i * 7);
    script.sp = 0;
    script.Push(ScriptValue(kScriptReference));
    script.sp = static_cast<std::uint32_t>(kScriptStackSize - 1 - room);
}

std::int32_t PlayRun(Play& play, const RandomRun& run)
{
    if (run.kind == RandomRun::Kind::Resume) {
        if (play.resumePoints.empty())
            return 1; // nothing to resume: not a result a run gives
        const auto [index, point] = play.resumePoints.front();
        play.resumePoints.pop_front();
        return index >= 0 && play.scripts[index] ? ResumeScript(play.scripts[index], point.c_str()) : 2;
    }
    if (run.kind == RandomRun::Kind::AfterCall) {
        if (play.handedPoints.empty())
            return 1;
        const auto [index, point] = play.handedPoints.front();
        play.handedPoints.pop_front();
        if (index < 0 || !play.scripts[index])
            return 3;
        static const ScriptValue kResults[] = {ScriptValue::Integer(7), ScriptValue::Float(-0.5f),
            ScriptValue::String("after"), ScriptValue::Boolean(true), ScriptValue(kScriptObject),
            ScriptValue(kScriptReference), ScriptValue(7), ScriptValue::String("")};
        return play.scripts[index]->RunAfterCall(point.c_str(), kResults[run.room % std::size(kResults)]);
    }
    cKestruneScript* const script = play.scripts[run.script];
    if (!script)
        return 3; // deleted
    if (run.kind == RandomRun::Kind::Crowded)
        Crowd(*script, run.room);
    return script->Run(run.start.c_str());
}

} // namespace

std::vector<std::string> PlayScriptProgram(const RandomProgram& program, const PlayWay& way, bool spelled)
{
    g_spelled = spelled;
    PlayLink link;
    cKestruneEngineLink* const previousLink = GetEngineLink();
    SetEngineLink(&link);
    ScriptGlobalTable globals;
    SetScriptGlobalTable(&globals);
    ScriptNativeCache natives;
    SetScriptNativeCache(&natives);
    RegisterScriptNative("t__Record", RecordNative);
    RegisterScriptNative("t__Suspend", SuspendNative);
    RegisterScriptNative("t__Fail", FailNative);
    RegisterScriptNative("t__Again", AgainNative);
    RegisterScriptNative("t__Delete", DeleteNative);
    RegisterScriptNative("t__ResumeNow", ResumeNowNative);
    RegisterScriptNative("t__Retype", RetypeNative);
    RegisterScriptNative("t__Point", PointNative);
    if (way.runByNameRecognised)
        RegisterScriptNative("t__Run", RunByNameNative, ScriptNativeForm::RunsCallingScriptFunction, RunByNameTarget);
    else
        RegisterScriptNative("t__Run", RunByNameNative);

    for (const StartGlobal& start : program.globals) {
        ScriptValue global(start.type);
        global.globalName = start.name.c_str();
        ApplyViews(global, start.value);
        globals.Add(global);
    }

    Play play;
    g_play = &play;
    SetScriptFastCode(way.fastCode);
    for (std::size_t s = 0; s < program.scripts.size() && s < 3; ++s) {
        const std::vector<std::uint8_t> bytes = tools::AssembleScriptBytes(program.scripts[s].source);
        play.scripts[s] = new cKestruneScript();
        if (play.scripts[s]->LoadFromMemory(bytes.data(), bytes.size()) != 0)
            play.lines.push_back("script " + std::to_string(s) + " did not load");
        ApplyStart(*play.scripts[s], program.scripts[s].start);
    }
    SetScriptFastCode(true);

    for (std::size_t r = 0; r < program.runs.size(); ++r) {
        SetScriptJumpBudget(kJumpsPerRun);
        const std::int32_t result = PlayRun(play, program.runs[r]);
        SetScriptJumpBudget(0);
        std::string line = "run " + std::to_string(r) + " gives " + std::to_string(result);
        for (int s = 0; s < 3; ++s) {
            if (const cKestruneScript* script = play.scripts[s]) {
                line += " | script " + std::to_string(s) + " pc " + std::to_string(script->pc) + " sp "
                    + std::to_string(script->sp) + " suspended " + std::to_string(script->suspendCount)
                    + (script->frames ? " with frames" : "") + " stack " + StackBytes(*script);
            }
        }
        play.lines.push_back(line);
    }
    for (int s = 0; s < 3; ++s) {
        if (const cKestruneScript* script = play.scripts[s]) {
            for (std::int32_t i = 0; i < script->variables.count; ++i)
                play.lines.push_back("script " + std::to_string(s) + " variable " + std::to_string(i) + ": "
                    + Views(script->variables.data[i]));
        }
    }
    for (std::int32_t i = 0; i < globals.Count(); ++i)
        play.lines.push_back("global " + Views(globals.Entry(i)));
    play.lines.insert(play.lines.end(), link.reports.begin(), link.reports.end());

    for (cKestruneScript*& script : play.scripts) {
        DeleteScript(script);
        script = nullptr;
    }
    g_play = nullptr;
    SetScriptNativeCache(nullptr);
    SetScriptGlobalTable(nullptr);
    SetEngineLink(previousLink);
    return std::move(play.lines);
}

std::string CompareScriptProgramWays(const RandomProgram& program)
{
    const std::vector<std::string> quickPlain = PlayScriptProgram(program, kPlainWay, false);
    for (const PlayWay& way : {kFastWay, kNativeWay}) {
        if (PlayScriptProgram(program, way, false) == quickPlain)
            continue;
        const std::vector<std::string> plain = PlayScriptProgram(program, kPlainWay, true);
        const std::vector<std::string> other = PlayScriptProgram(program, way, true);
        std::size_t at = 0;
        while (at < plain.size() && at < other.size() && plain[at] == other[at])
            ++at;
        std::ostringstream out;
        out << "the " << way.label << " way differs from the plain way at line " << at << '\n';
        for (std::size_t i = at >= 3 ? at - 3 : 0; i < at; ++i)
            out << "  both:  " << plain[i] << '\n';
        out << "  plain: " << (at < plain.size() ? plain[at] : "(nothing)") << '\n';
        out << "  " << way.label << ": " << (at < other.size() ? other[at] : "(nothing)") << '\n';
        return out.str();
    }
    return {};
}

} // namespace vls::test
