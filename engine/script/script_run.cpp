#include "engine/base/engine_link.h"
#include "engine/script/script_fast_dispatch.h"
#include "engine/script/script_machine_internal.h"
#include "engine/script/script_typed.h"

#include <climits>
#include <string_view>

using namespace script_detail;

// "#" followed by decimal digits; anything after the digits is ignored. A
// number too large for the code saturates and fails the first fetch.
std::uint32_t script_detail::ParseResumeOffset(const char* digits)
{
    std::uint64_t offset = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        offset = offset * 10 + static_cast<std::uint32_t>(*digits - '0');
        if (offset > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(offset);
}

std::string cKestruneScript::RunPlace() const
{
    std::string place = role_;
    if (!place.empty())
        place += ':';
    if (runStart_.named) {
        for (std::int32_t i = 0; i < functions.count; ++i) {
            if (functions.data[i].offset == runStart_.offset)
                return place + functions.data[i].name;
        }
    }
    return place + '#' + std::to_string(runStart_.offset);
}

std::int32_t cKestruneScript::Fail(const char* message)
{
    // An unsupported opcode is reported without a place, as the data's
    // authors know it. Told by its text: equal literals need not share an
    // address (the sanitizer build gives each its own).
    const std::string place = std::string_view(message) == kOpcodeNotSupported ? std::string() : RunPlace();
    ReportError("script", place.c_str(), 0, "%s", message);
    return -1;
}

std::int32_t cKestruneScript::FailAt(const char* message, RunStart start)
{
    const RunStart outer = runStart_;
    runStart_ = start;
    Fail(message);
    runStart_ = outer;
    return -1;
}

void cKestruneScript::ReportLoadFailure(const char* message) const
{
    ReportError("script", role_.c_str(), 0, "%s", message);
}

void DeleteScript(cKestruneScript* script)
{
    if (!script)
        return;
    if (script->runDepth_ > 0) {
        script->deletePending_ = true;
        RemoveLiveScript(script);
        return;
    }
    delete script;
}

cKestruneScript::RunState& cKestruneScript::AddRunState()
{
    runStates_.push_back(std::make_unique<RunState>());
    return *runStates_.back();
}

// Most runs are short: a function that returns from the fast code never
// needs the run loop. Inline in the one caller, which every run by name or
// by call goes through.
__attribute__((always_inline)) inline std::int32_t cKestruneScript::Start(std::size_t depth)
{
    RunState& state = depth < runStates_.size() ? *runStates_[depth] : AddRunState();
    // The scratch value lives for one run, and the fast code may write it
    // too; the other items are written before they are read.
    state.scratch.type = 0;
    state.scratch.payload = 0;
    state.scratch.text.clear();
    const std::vector<ScriptInstruction>& table = program_.instructions;
    const ScriptInstruction* first = nullptr;
    // Past the code the run loop reports the overrun.
    if (pc < table.size() - 1) {
        first = &table[pc];
        // Room and variables as the run loop's entry into the fast code
        // wants them; otherwise the run loop enters it itself or runs the
        // long form.
        if (first->op == ScriptOp::Fast && sp + kFastRoomSlots * 5u <= kStackLast
            && program_.fastHighestVariable < static_cast<std::uint32_t>(variables.count)) {
            ScriptFastState& fastState = FastStateOf(state);
            std::uint32_t index = first->a;
            const FastEnd stop = RunScriptFastCode(program_.fast.data(), index, fastState);
            // A native call left pc and sp in the script, as the run loop's
            // own calls do.
            if (stop == kEnded)
                return -1;
            if (stop == kReload) {
                first = nullptr;
            } else {
                sp = fastState.top;
                // A return stops with its long form, which is made below.
                const ScriptFastInstruction& stopped = program_.fast[index];
                if (stop == kSpent) {
                    pc = stopped.end;
                    return Fail(kJumpBudgetSpent);
                }
                first = &stopped.general;
            }
        }
        if (first && first->op == ScriptOp::Return) {
            pc = first->next;
            StoreGlobals();
            return 0;
        }
    }
    return Execute(state, first);
}

std::int32_t cKestruneScript::Run(const char* name)
{
    // A script leaves the live list only through DeleteScript, which marks
    // a script whose run is in progress: such a run need not search the list.
    if ((runDepth_ > 0 ? deletePending_ : !IsLiveScript(this)) || !code)
        return -1;
    if (!name)
        name = "";
    if (name[0] != 0 && name[0] != '#') {
        return RunFunctionAt(FunctionStart(*this, FindFunction(name)));
    }
    const std::uint32_t start = name[0] == 0 ? 0 : ParseResumeOffset(name + 1);
    // Only a damaged savegame can leave sp outside the stack.
    if (sp > kStackLast)
        return FailAt(kStackOverflow, {start, false});
    const std::uint32_t base = EnterBase();
    pc = start;
    if (name[0] == '#' && suspendCount > 0)
        --suspendCount;
    return RunFromPc(base, false);
}

// A run that starts while another run of this script waits inside a native
// call works above that run's stack top; a suspended run keeps its stack.
std::uint32_t cKestruneScript::EnterBase()
{
    const std::uint32_t base = runDepth_ > 0 ? sp : 0;
    if (suspendCount == 0)
        sp = base;
    return base;
}

std::int32_t cKestruneScript::RunFunctionAt(std::optional<std::uint32_t> start)
{
    if (sp > kStackLast)
        return start ? FailAt(kStackOverflow, {*start, true}) : Fail(kStackOverflow);
    const std::uint32_t base = EnterBase();
    if (!start)
        return -10;
    pc = *start;
    return RunFromPc(base, true);
}

__attribute__((always_inline)) inline std::int32_t cKestruneScript::RunFromPc(std::uint32_t base, bool named)
{
    const RunStart outerStart = runStart_;
    runStart_ = {pc, named};
    LoadGlobals();
    if (const char* const refusal = RunRefusal()) {
        Fail(refusal);
        runStart_ = outerStart;
        return -1;
    }

    const std::uint32_t savedBase = stackBase_;
    stackBase_ = base;
    const auto depth = static_cast<std::size_t>(runDepth_++);
    ++g_nestedRuns;
    const std::int32_t result = Start(depth);
    --g_nestedRuns;
    --runDepth_;
    stackBase_ = savedBase;
    runStart_ = outerStart;
    if (deletePending_) {
        if (runDepth_ == 0)
            delete this;
        return -1;
    }
    return result;
}

std::int32_t cKestruneScript::RunAfterCall(const char* resumePoint, const ScriptValue& result)
{
    if (!resumePoint || resumePoint[0] != '#' || suspendCount > 0 || runDepth_ > 0 || !IsLiveScript(this) || !code)
        return Run(resumePoint);
    sp = 0;
    if (!Push(result))
        return -1;
    // Held as a suspension so that Run keeps the stack it starts with.
    ++suspendCount;
    return Run(resumePoint);
}

// The variable takes the popped value's views and keeps its own type.
void cKestruneScript::AssignItem(
    ScriptValue& variable, std::uint32_t type, std::uint32_t p, const std::string& text) const
{
    if (type == kScriptString)
        AssignTextViews(variable, text.c_str());
    else
        AssignPoppedViews(variable, type, p);
}
