#include "engine/base/engine_link.h"
#include "engine/script/script_call_frame.h"
#include "engine/script/script_fast_dispatch.h"
#include "engine/script/script_machine_internal.h"
#include "engine/script/script_natives.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace script_detail;

const ScriptValue ScriptCallFrame::kNoArgument;

std::int32_t cKestruneScript::BindNative(const char* name)
{
    ScriptNativeCache& cache = GetScriptNativeCache();
    const std::int32_t cached = cache.Find(name);
    if (cached >= 0)
        return cached;
    if (const std::int32_t added = cache.AddRegistered(name); added >= 0)
        return added;
    ReportError("script", "", 1, "Function %s not found!", name);
    return -1;
}

namespace {

// Call frames are kept for reuse, one per nesting level of native calls, so
// that a call allocates nothing for values without text. A frame belongs to
// its call only while the native runs. The frames are chained from the
// outermost level down, and g_nextFrame is the one the next call takes.
struct PooledCallFrame {
    ScriptCallFrame frame;
    PooledCallFrame* deeper = nullptr;
};
std::vector<std::unique_ptr<PooledCallFrame>> g_framePool;
PooledCallFrame* g_nextFrame = nullptr;

// A call one level deeper than any before it adds a frame; the call is kept
// out of the way of the others.
[[gnu::noinline]] PooledCallFrame* AddCallFrame()
{
    g_framePool.push_back(std::make_unique<PooledCallFrame>());
    PooledCallFrame* const added = g_framePool.back().get();
    if (g_framePool.size() > 1)
        g_framePool[g_framePool.size() - 2]->deeper = added;
    return added;
}

class CallDepth {
public:
    CallDepth() : taken_(g_nextFrame)
    {
        if (!taken_) [[unlikely]]
            taken_ = AddCallFrame();
        g_nextFrame = taken_->deeper;
    }
    ~CallDepth() { g_nextFrame = taken_; }
    ScriptCallFrame& Frame() const { return taken_->frame; }

private:
    PooledCallFrame* taken_;
};

// A text of up to 15 characters on top of the stack, as most texts handed to
// natives are (names of functions, items, characters): its characters lie
// reversed below the type byte at top, after the NUL that opens it. The text
// comes out in order, closed by a NUL and filled with NULs to the end. False
// for a longer text, or one whose NUL is not above base (a value of the run
// below, or no text at all).
VLS_INLINE bool ReadShortText(
    const std::uint8_t* stack, std::uint32_t top, std::uint32_t base, char (&text)[16], std::uint32_t& length)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    // The NUL is looked for a byte at a time and the image read from it, so
    // that a text pushed whole (as the fast code pushes a constant) is read
    // back from inside that one store: a word across its start would wait
    // for the store to reach the cache.
    if (top <= base + 1)
        return false;
    const std::uint32_t above = top - 1 - base;
    const std::uint32_t limit = above < 16 ? above : 16;
    std::uint32_t n = 0;
    while (n < limit && stack[top - 1 - n] != 0)
        ++n;
    if (n == limit)
        return false;
    const std::uint32_t nul = top - 1 - n;
    if (nul + 16 > kScriptStackSize)
        return false;
    // One load of the sixteen bytes, which a push of them just before, in
    // one store, hands on at once.
    std::uint64_t low, high;
#if defined(__SSE2__)
    const __m128i image = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stack + nul));
    low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(image));
    high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(image, image)));
#else
    std::memcpy(&low, stack + nul, sizeof low);
    std::memcpy(&high, stack + nul + 8, sizeof high);
#endif
    // The sixteen bytes back to front, moved down so that the first
    // character, which lies just below the type byte, comes first.
    unsigned __int128 ordered = static_cast<unsigned __int128>(__builtin_bswap64(low)) << 64 | __builtin_bswap64(high);
    ordered >>= 8 * (15 - n);
    std::memcpy(text, &ordered, sizeof text);
    length = n;
    return true;
}

} // namespace

// A value that PopPlainArgument leaves: a text of up to 15 characters into
// an argument that carries no names takes its views here; every other value
// goes through PopInto. The caller has checked that sp lies in the stack;
// pops only lower it.
inline bool cKestruneScript::PopArgument(ScriptValue& argument)
{
    char text[16];
    std::uint32_t length;
    if (sp < stackBase_ + 5 || stack[sp] != kScriptString
        || (argument.name.GetText()[0] | argument.className.GetText()[0] | argument.globalName.GetText()[0]) != 0
        || !ReadShortText(stack, sp, stackBase_, text, length))
        return PopInto(argument);
    // The same text again (an argument a call site passes every time) keeps
    // the storage it has.
    argument.SetText(text, length);
    argument.type = kScriptString;
    argument.intValue = 0;
    argument.floatValue = 0.0f;
    argument.boolValue = length == 4 && std::memcmp(text, "true", 4) == 0;
    argument.object = kNoObject;
    sp -= length + 2;
    return true;
}

namespace {

// PopArgument's commonest case, a number or a boolean into an argument that
// carries no names, on a stack top kept in a register: the stores into the
// argument may alias any byte, and would make a member top be read again.
// False, with nothing taken, for every other case.
inline bool PopPlainArgument(const std::uint8_t* stack, std::uint32_t& top, std::uint32_t base, ScriptValue& argument)
{
    std::uint32_t type, payload;
    if (!PeekPlain(stack, top, base, type, payload)
        || (type != kScriptInteger && type != kScriptFloat && type != kScriptBoolean)
        || (argument.name.GetText()[0] | argument.className.GetText()[0] | argument.globalName.GetText()[0]) != 0)
        return false;
    top -= 5;
    argument.type = type;
    AssignPlainViews(argument, type, payload);
    return true;
}

} // namespace

// The payload of a fresh value of type, other than a text: what a native's
// result holds when the native sets none.
VLS_INLINE std::uint32_t EmptyResultPayload(std::uint32_t type)
{
    return type >= kScriptInteger && type <= kScriptReference && type != kScriptString ? 0 : type;
}

// The text on top of the stack, above the run's base, as a C string: into
// shortName when it has up to 15 characters, else into longName.
VLS_INLINE const char* ReadCallName(const std::uint8_t* stack, std::uint32_t top, std::uint32_t base,
    char (&shortName)[16], std::string& longName, std::uint32_t& length)
{
    if (ReadShortText(stack, top, base, shortName, length))
        return shortName;
    const std::uint32_t start = FindTextStart(stack, top, base);
    if (start == 0)
        return nullptr;
    length = top - 1 - start;
    longName.resize(length);
    std::reverse_copy(stack + start + 1, stack + top, longName.begin());
    return longName.c_str();
}

bool cKestruneScript::HoldsCallName(const TargetCall& known, std::uint32_t top) const
{
    const auto n = static_cast<std::uint32_t>(known.image.size()) - 1;
    if (known.image.empty() || top <= stackBase_ + n + 1)
        return false;
    return std::memcmp(stack + top - 1 - n, known.image.data(), n + 1) == 0;
}

cKestruneScript::TargetCall& cKestruneScript::RememberTargetCall(std::uint32_t siteIndex, const char* name,
    std::uint32_t length, const cKestruneScript& target, std::int32_t found, std::uint64_t namedIn,
    std::uint32_t namedAt)
{
    if (targetCalls_.size() != static_cast<std::size_t>(callSites.count))
        targetCalls_.resize(static_cast<std::size_t>(callSites.count));
    TargetCall& known = targetCalls_[siteIndex];
    if (known.text.size() != length || std::memcmp(known.text.data(), name, length) != 0) {
        known.text.assign(name, length);
        known.image.assign(1, '\0');
        known.image.append(known.text.rbegin(), known.text.rend());
    }
    known.namedIn = namedIn;
    known.namedAt = namedAt;
    known.target = &target;
    known.serial = target.serial_;
    known.program = target.program_.serial;
    known.functions = target.functions.data;
    known.functionCount = target.functions.count;
    known.start = FunctionStart(target, found);
    return known;
}

// The script a call of target number runs a function of, when both it and
// this script are in the plain state of a run, or null.
VLS_INLINE cKestruneScript* cKestruneScript::CallTarget(std::int32_t number, ScriptCallTargets targets)
{
    if (suspendCount != 0 || deletePending_)
        return nullptr;
    cKestruneScript* const target = number == 0 ? this : targets ? targets(number, this) : nullptr;
    if (!target || (target != this && (target->suspendCount != 0 || target->deletePending_)))
        return nullptr;
    return target;
}

// Finds the function name in target, as Run would, and keeps it for the
// site (namedIn and namedAt tell where the name came from); null for a
// script that Run would refuse (not live, or without code).
const cKestruneScript::TargetCall* cKestruneScript::FindCalledFunction(std::uint32_t siteIndex,
    const cKestruneScript& target, const char* name, std::uint32_t length, std::uint64_t namedIn, std::uint32_t namedAt)
{
    const bool runs = &target == this || (target.code && (target.runDepth_ > 0 || IsLiveScript(&target)));
    if (!runs)
        return nullptr;
    const std::int32_t found = target.FindFunction(name);
    if (callSites.count <= 0 || siteIndex >= static_cast<std::uint32_t>(callSites.count)) {
        static TargetCall once;
        once.start = FunctionStart(target, found);
        return &once;
    }
    return &RememberTargetCall(siteIndex, name, length, target, found, namedIn, namedAt);
}

// The call itself, with sp lowered below its arguments, of the function
// known found in target; known is null for a target that Run would refuse.
VLS_INLINE std::int32_t cKestruneScript::CallFoundFunction(
    cKestruneScript& target, const TargetCall* known, std::uint32_t resultType, bool pushResult)
{
    // As the native: PushFrame, the target's Run, PopFrame. The caller runs
    // in the plain state of a run, which a run of its own function keeps.
    PushFrame();
    if (known)
        target.RunFunctionAt(known->start);
    PopFrame();
    if (deletePending_)
        return -1;
    // As after a native: a run that suspended publishes its globals.
    if (suspendCount > 0)
        StoreGlobals();
    if (!pushResult)
        return 0;
    // The call site's result as a fresh value of its type.
    const bool pushed = resultType == kScriptString ? PushText(stack, sp, "", 0)
                                                    : PushPayload(stack, sp, resultType, EmptyResultPayload(resultType));
    return pushed ? 0 : Fail(kStackOverflow);
}

// A call of a script function through a native of the
// RunsCallingScriptFunction form, run as the native would run it, without a
// call frame: kNotOwnFunctionCall, with nothing taken, when the arguments on
// the stack are not an integer and a text that names a function, when the
// integer names no script (targets gives the others than 0, this one), or
// when this script or the one named is not in the plain state of a run
// (suspended, being deleted); otherwise what CallNativeBody returns. A call
// site that runs the same name in the same script again finds the function
// as it did the time before.
VLS_INLINE std::int32_t cKestruneScript::CallOwnFunction(std::uint32_t top, std::uint32_t siteIndex,
    std::uint32_t argumentCount, std::uint32_t resultType, bool pushResult, ScriptCallTargets targets)
{
    if (argumentCount != 2 || top > kStackLast || stack[top] != kScriptString)
        return kNotOwnFunctionCall;
    char shortName[16];
    static std::string longName;
    std::uint32_t length = 0;
    // Null while the name is known only as the one the site ran last.
    const char* name = nullptr;
    const TargetCall* known = siteIndex < targetCalls_.size() ? &targetCalls_[siteIndex] : nullptr;
    if (known && known->namedIn == 0 && HoldsCallName(*known, top)) {
        length = static_cast<std::uint32_t>(known->text.size());
    } else {
        known = nullptr;
        name = ReadCallName(stack, top, stackBase_, shortName, longName, length);
        // An empty name or a resume point is run from elsewhere than a function.
        if (!name || length == 0 || name[0] == '#')
            return kNotOwnFunctionCall;
    }
    const std::uint32_t at = top - length - 2;
    std::uint32_t type, number;
    if (!PeekPlain(stack, at, stackBase_, type, number) || type != kScriptInteger)
        return kNotOwnFunctionCall;
    cKestruneScript* const target = CallTarget(static_cast<std::int32_t>(number), targets);
    if (!target)
        return kNotOwnFunctionCall;
    sp = at - 5;
    if (!known || !KnowsTarget(*known, *target) || !target->code)
        known = FindCalledFunction(siteIndex, *target, name ? name : known->text.c_str(), length, 0, 0);
    return CallFoundFunction(*target, known, resultType, pushResult);
}

// CallOwnFunction for a call whose target number and name are constants of
// the code, which the fast code has not pushed: the name's characters lie at
// code offset nameAt, length long. The site knows the function by where the
// name lies.
VLS_INLINE std::int32_t cKestruneScript::CallConstantFunction(std::int32_t number, std::uint32_t nameAt,
    std::uint32_t length, std::uint32_t siteIndex, std::uint32_t resultType, bool pushResult, ScriptCallTargets targets)
{
    cKestruneScript* const target = CallTarget(number, targets);
    if (!target)
        return kNotOwnFunctionCall;
    const TargetCall* known = siteIndex < targetCalls_.size() ? &targetCalls_[siteIndex] : nullptr;
    if (!known || known->namedIn != program_.serial || known->namedAt != nameAt || !KnowsTarget(*known, *target)
        || !target->code) [[unlikely]] {
        // The text's characters lie in the reversed code just above its NUL.
        const std::uint8_t* const image =
            program_.reversedCode.data() + program_.reversedCode.size() - 1 - (nameAt + length);
        std::string text(length, '\0');
        std::reverse_copy(image + 1, image + 1 + length, text.begin());
        if (text.empty() || text[0] == '#')
            return kNotOwnFunctionCall;
        known = FindCalledFunction(siteIndex, *target, text.c_str(), length, program_.serial, nameAt);
    }
    return CallFoundFunction(*target, known, resultType, pushResult);
}

// Both callers have it inline: a call from the fast code passes through no
// more calls than the native's own.
__attribute__((always_inline)) inline std::int32_t cKestruneScript::CallNativeBody(
    std::uint32_t callSiteIndex, std::uint32_t variableIndex, bool* bound, HeldResult* held)
{
    if (callSites.count <= 0 || static_cast<std::int32_t>(callSiteIndex) < 0)
        return Fail(kBadCallSite);
    ScriptCallSite& site = callSites.At(static_cast<std::int32_t>(callSiteIndex));
    // The fast code gives such sites a runner of their own.
    if (!bound && CallsOwnFunction(site)) {
        const std::int32_t result = CallOwnFunction(sp, callSiteIndex, site.argumentCount, site.resultType, true,
            GetScriptNativeCache().entries.At(site.binding).targets);
        if (result != kNotOwnFunctionCall)
            return result;
    }

    const CallDepth depth;
    ScriptCallFrame& frame = depth.Frame();
    frame.engine = g_engine;
    frame.script = this;
    frame.result.Reset(site.resultType);
    const ScriptValue* const target = Variable(static_cast<std::int32_t>(variableIndex));
    frame.object = target ? target->object : kNoObject;

    // The last argument is on top; argument 0 is the value pushed first.
    DynArray<ScriptValue>& arguments = frame.arguments;
    arguments.count = 0;
    if (site.argumentCount > 0) {
        const std::uint64_t available = sp > stackBase_ ? (sp - stackBase_) / 2 : 0;
        // A damaged savegame or a native may have moved sp past the stack's
        // end, and the pops below read the stack without checking it.
        if (site.argumentCount > available || sp > kStackLast)
            return Fail(kStackUnderflow);
        const auto count = static_cast<std::int32_t>(site.argumentCount);
        if (arguments.capacity < count)
            arguments.SetCapacity(count);
        ScriptValue* const first = arguments.data;
        const std::uint8_t* const bytes = stack;
        const std::uint32_t base = stackBase_;
        std::uint32_t top = sp;
        for (ScriptValue* argument = first + count; argument != first;) {
            if (PopPlainArgument(bytes, top, base, *--argument))
                continue;
            sp = top;
            if (!PopArgument(*argument))
                return Fail(kStackUnderflow);
            top = sp;
        }
        sp = top;
        arguments.count = count;
    }

    if (site.binding == -1) {
        site.binding = BindNative(site.nativeName.c_str());
        if (bound)
            *bound = true;
    }
    // The binder's report is fatal; when the reporter returns all the same,
    // the run ends here.
    if (site.binding < 0)
        return -1;
    const ScriptNativeCache& cache = GetScriptNativeCache();
    if (cache.entries.count <= 0)
        return Fail(kBadCallSite);
    const std::int32_t suspensionsBefore = suspendCount;
    // A suspension made for a call further out (before the native ran this
    // script again) stays that call's.
    const std::int32_t outerSuspension = suspendedAtDepth_;
    suspendedAtDepth_ = 0;
    cache.entries.At(site.binding).function(&frame);
    const bool suspended = runDepth_ > 0 && suspendedAtDepth_ == runDepth_;
    suspendedAtDepth_ = outerSuspension;
    // The native deleted this script: its run ends here, nothing more is
    // written into it.
    if (deletePending_)
        return -1;
    // A suspended run ends at the end instruction, which publishes nothing,
    // and the resume reloads the globals: without this, a global the script
    // set before a spoken line or a video would be lost when it resumes.
    if (suspendCount > suspensionsBefore)
        StoreGlobals();

    // The payload of each type is the field the type names, so the result
    // is pushed without normalising the frame's copy first.
    const ScriptValue& result = frame.result;
    const std::uint32_t type = result.type;
    if (type != kScriptString) {
        const std::uint32_t payload =
            type == kScriptInteger ? static_cast<std::uint32_t>(result.intValue) : PayloadOf(result);
        // A suspended run leaves the result on the stack for the resume.
        if (held && !suspended && PopsAsItself(type)) {
            *held = {true, type, payload};
            return 0;
        }
        if (!PushPayload(stack, sp, type, payload))
            return Fail(kStackOverflow);
        return suspended ? kCallSuspended : 0;
    }
    if (!PushText(stack, sp, result.GetText(), static_cast<std::size_t>(result.Text().GetLength())))
        return Fail(kStackOverflow);
    return suspended ? kCallSuspended : 0;
}

std::int32_t cKestruneScript::CallNative(std::uint32_t callSiteIndex, std::uint32_t variableIndex)
{
    const std::int32_t result = CallNativeBody(callSiteIndex, variableIndex, nullptr, nullptr);
    return result == kCallSuspended ? 0 : result;
}

std::int32_t cKestruneScript::CallNativeInRun(std::uint32_t callSiteIndex, std::uint32_t variableIndex)
{
    return CallNativeBody(callSiteIndex, variableIndex, nullptr, nullptr);
}

__attribute__((always_inline)) inline std::int32_t cKestruneScript::CallNativeInFastCode(
    const ScriptInstruction& call, ScriptFastState& state, bool* bound, HeldResult* held)
{
    // A native may load other code into the script, which frees call: what
    // is compared after the call is taken before it.
    const std::uint32_t next = call.next;
    pc = next;
    sp = state.top;
    const std::uint64_t serial = program_.serial;
    // A suspension ends the run at the call, as a failure does.
    if (CallNativeBody(call.b, call.a, bound, held) != 0)
        return -1;
    // A native may suspend the script (moving pc), grow the variable table
    // or load other code into the script. The run loop then goes on at pc,
    // and a held result goes on the stack as the run loop has it.
    if (pc != next || variables.data != state.variables || variables.count != state.variableCount
        || program_.serial != serial || sp + kFastRoomSlots * 5u > kStackLast) {
        if (held && held->held && !PushPayload(stack, sp, held->type, held->payload))
            return Fail(kStackOverflow);
        return 1;
    }
    state.top = sp;
    return 0;
}

// Whether in's call site is bound to a native that runs a function of its
// calling script, with the two arguments such a call has, once it is bound;
// in.constant then records the native cache installation the answer holds
// for, and in.variable the site's result type (the call sites are the
// program's for its life).
bool cKestruneScript::OwnFunctionSiteNow(ScriptFastInstruction& in, const cKestruneScript& script)
{
    const auto index = static_cast<std::int32_t>(in.general.b);
    if (script.callSites.count <= 0 || index < 0)
        return false;
    const ScriptCallSite& site = script.callSites.At(index);
    if (site.binding < 0)
        return false;
    in.constant = g_nativeCacheInstallations;
    in.variable = site.resultType;
    in.callTargets = GetScriptNativeCache().entries.At(site.binding).targets;
    return site.argumentCount == 2 && CallsOwnFunction(site);
}

std::uint64_t cKestruneScript::RunNativeInFastCode(VLS_RUNNER_ARGUMENTS)
{
    // A site bound, in the native cache installed now, to a native that runs
    // a function of its calling script takes the runner of such calls, for
    // as long as that cache stays installed. in.constant tells which
    // installation the site was last looked at in.
    cKestruneScript& script = *s.script;
    if (in.constant != g_nativeCacheInstallations) [[unlikely]] {
        if (OwnFunctionSiteNow(in, script)) {
            in.run = &RunOwnFunctionCallInFastCode;
            return RunOwnFunctionCallInFastCode(in, VLS_GO_ON);
        }
    }
    bool bound = false;
    // A popreg or a bare assignment after the call takes a result other than
    // a text straight from the call; the fast code goes on after it.
    HeldResult held;
    const std::int32_t result = script.CallNativeInFastCode(
        in.general, s, &bound, in.resultPopped || in.resultAssigned ? &held : nullptr);
    if (bound && result == 0 && OwnFunctionSiteNow(in, script))
        in.run = &RunOwnFunctionCallInFastCode;
    // Past a native that ended the run or changed what the fast code stands
    // on, in may be gone, and only its address is passed on.
    if (result < 0)
        return EndAt(kEnded, in, code);
    if (result > 0)
        return EndAt(kReload, in, code);
    if (!held.held)
        return GoNext(in, VLS_GO_ON);
    const std::uint32_t after = reinterpret_cast<const ScriptFastInstruction*>(code + in.next)->next;
    if (in.resultPopped) {
        *s.scratchType = held.type;
        *s.scratchPayload = held.payload;
        return GoTo(after, VLS_GO_ON);
    }
    if (AssignToReferenceOnTop(s, vars, held.type, held.payload))
        return GoTo(after, VLS_GO_ON);
    // What the assignment's runner leaves to the long form goes there with
    // the result on the stack, as the call would have left it.
    WriteStackValue(s.stack, s.top, held.type, held.payload);
    s.top += 5;
    return GoNext(in, VLS_GO_ON);
}

// A call of a script function from the fast code at the call site in,
// which call(pushResult) makes as CallOwnFunction does: the run loop takes
// over where the call changed what the fast code stands on. A popreg that
// follows takes a result other than a text straight into the scratch value:
// the result is not pushed, and the popreg is passed. The call may load
// other code into the script, which frees in: the offset after it, the
// result type and the program serial come from before the call, and in is
// read again only where the code is the same. Where call gives
// kNotOwnFunctionCall, with nothing else done, the run goes on in
// declined(). Every way on is a tail call, so that the runners after the
// call do not return through this one.
template <typename Call, typename Declined>
VLS_INLINE std::uint64_t cKestruneScript::MakeOwnCall(
    ScriptFastInstruction& in, Call call, Declined declined, VLS_RUNNER_ARGUMENTS_TAIL)
{
    cKestruneScript& script = *s.script;
    const std::uint32_t next = in.general.next;
    script.pc = next;
    script.sp = s.top;
    const std::uint64_t serial = script.program_.serial;
    const std::uint32_t resultType = in.variable;
    const bool popped = in.resultPopped && PopsAsItself(resultType);
    const std::int32_t result = call(!popped);
    if (result == kNotOwnFunctionCall)
        return declined();
    if (result < 0)
        return EndAt(kEnded, in, code);
    if (script.pc != next || script.variables.data != s.variables || script.variables.count != s.variableCount
        || script.program_.serial != serial || script.sp + kFastRoomSlots * 5u > kStackLast) {
        // The run loop goes on at the popreg, which takes the result.
        if (popped && !PushPayload(script.stack, script.sp, resultType, EmptyResultPayload(resultType))) {
            script.Fail(kStackOverflow);
            return EndAt(kEnded, in, code);
        }
        return EndAt(kReload, in, code);
    }
    s.top = script.sp;
    if (!popped)
        return GoNext(in, VLS_GO_ON);
    *s.scratchType = resultType;
    *s.scratchPayload = EmptyResultPayload(resultType);
    const ScriptFastInstruction& popreg = *reinterpret_cast<const ScriptFastInstruction*>(code + in.next);
    return GoTo(popreg.next, VLS_GO_ON);
}

// The runner of a call site bound to a native that runs a function of its
// calling script: the call runs as CallNativeInFastCode would run it, but
// for the native, which the machine stands in for.
std::uint64_t cKestruneScript::RunOwnFunctionCallInFastCode(VLS_RUNNER_ARGUMENTS)
{
    // Once another native cache is installed the site goes back to the
    // runner of every native call, which hands it over again if it fits.
    if (in.constant != g_nativeCacheInstallations) [[unlikely]] {
        in.run = &RunNativeInFastCode;
        return RunNativeInFastCode(in, VLS_GO_ON);
    }
    const std::uint32_t top = s.top;
    // Arguments of other kinds go to the native.
    return MakeOwnCall(
        in,
        [&](bool pushResult) {
            return s.script->CallOwnFunction(top, in.general.b, 2, in.variable, pushResult, in.callTargets);
        },
        [&] { return RunNativeInFastCode(in, VLS_GO_ON); }, VLS_GO_ON);
}

// The pushes of a target number and of a function's name, both constants,
// and the call of a site that runs a function by name, in one: in is the
// number's push, which holds where the call lies in jump, and where the
// name lies in the code and its length in constant and variable. The
// arguments never go on the stack, which the call would take them off
// again. Until the site is known to be such a call, and when the call cannot
// be made this way, the three run one by one.
std::uint64_t cKestruneScript::RunConstantCallInFastCode(VLS_RUNNER_ARGUMENTS)
{
    ScriptFastInstruction& callIn = *reinterpret_cast<ScriptFastInstruction*>(code + in.jump);
    // The pushes would find the room they keep, or leave to the long form.
    if (callIn.run != &RunOwnFunctionCallInFastCode || callIn.constant != g_nativeCacheInstallations
        || s.top + 5 + in.variable + 2 + kFastRoomSlots * 5u > kStackLast)
        return PushConstant(in, VLS_GO_ON);
    return MakeOwnCall(
        callIn,
        [&](bool pushResult) {
            return s.script->CallConstantFunction(static_cast<std::int32_t>(in.general.a), in.constant,
                in.variable, callIn.general.b, callIn.variable, pushResult, callIn.callTargets);
        },
        [&] { return PushConstant(in, VLS_GO_ON); }, VLS_GO_ON);
}
