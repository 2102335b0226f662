#pragma once

// How the runners of the fast code (script_typed.h) hand on to each other,
// and how the run loop enters them; shared by the files that define runners
// and those that run them, not for other users.

#include "engine/script/script_machine_internal.h"

#define VLS_INLINE __attribute__((always_inline)) inline

namespace script_detail {

// How a run of the fast code ends: the chain ran out and the fast code goes
// on at the offset; the run loop runs the long form of the instruction
// there (its `general`); that instruction spent the last jump of the jump
// budget; a native moved pc, changed the tables or left no room on the
// stack, and the run loop takes up pc, sp and the tables again and goes on
// from pc; a native ended the run (a failure, or it deleted the script); or
// the instruction is a return, which the caller of the fast code makes.
enum FastEnd : std::uint64_t { kGoOn = 0, kLongForm = 1, kSpent = 2, kReload = 3, kEnded = 4, kReturned = 5 };

VLS_INLINE std::uint64_t EndAt(FastEnd end, const ScriptFastInstruction& in, const std::uint8_t* code)
{
    return std::uint64_t{end} << 32 | static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(&in) - code);
}

#define VLS_RUNNER_ARGUMENTS_TAIL ScriptFastState &s, ScriptValue *vars, std::uint8_t *code, std::uint32_t chain
#define VLS_RUNNER_ARGUMENTS ScriptFastInstruction &in, VLS_RUNNER_ARGUMENTS_TAIL
// What a runner passes on to the next.
#define VLS_GO_ON s, vars, code, chain

// Runs the instruction at offset, whose runner goes on from there.
VLS_INLINE std::uint64_t GoTo(std::uint32_t offset, VLS_RUNNER_ARGUMENTS_TAIL)
{
    if (chain == 0)
        return offset;
    ScriptFastInstruction& next = *reinterpret_cast<ScriptFastInstruction*>(code + offset);
    return next.run(next, s, vars, code, chain - 1);
}

// Runs the instruction after in. The fast code is laid out so that it
// mostly lies right behind in (script_typed.cpp): taken from in's own
// address it is at hand at once, and the test against in.next, which the
// processor predicts, keeps the read of in.next off the path from one
// instruction to the next.
VLS_INLINE std::uint64_t GoNext(const ScriptFastInstruction& in, VLS_RUNNER_ARGUMENTS_TAIL)
{
    if (chain == 0)
        return in.next;
    ScriptFastInstruction& following = const_cast<ScriptFastInstruction&>((&in)[1]);
    if (reinterpret_cast<std::uint8_t*>(&following) - code == in.next) [[likely]]
        return following.run(following, s, vars, code, chain - 1);
    return GoTo(in.next, VLS_GO_ON);
}

// A jump spends one of the jump budget first.
VLS_INLINE std::uint64_t JumpFrom(const ScriptFastInstruction& in, VLS_RUNNER_ARGUMENTS_TAIL)
{
    if (g_jumpBudgetActive && Spent(g_jumpsLeft))
        return EndAt(kSpent, in, code);
    return GoTo(in.jump, VLS_GO_ON);
}

// A test's jump by the truth of its value.
VLS_INLINE std::uint64_t Branch(const ScriptFastInstruction& in, bool value, VLS_RUNNER_ARGUMENTS_TAIL)
{
    if (value == in.whenTrue)
        return JumpFrom(in, VLS_GO_ON);
    return GoNext(in, VLS_GO_ON);
}

std::uint64_t PickFastRunner(VLS_RUNNER_ARGUMENTS);

// The run loop runs this one, and the next run picks again.
VLS_INLINE std::uint64_t Decline(ScriptFastInstruction& in, const std::uint8_t* code)
{
    in.run = &PickFastRunner;
    return EndAt(kLongForm, in, code);
}

// The runners of a bare assignment and bare arithmetic, which take their
// values off the stack (script_fast_stack.cpp).
std::uint64_t AssignPopped(VLS_RUNNER_ARGUMENTS);
// What AssignPopped does with a value of type and payload that is no longer
// on the stack, over the reference on top: false, with nothing done, where
// it would leave the assignment to the long form.
bool AssignToReferenceOnTop(ScriptFastState& s, ScriptValue* vars, std::uint32_t type, std::uint32_t payload);
std::uint64_t BinaryPopped(VLS_RUNNER_ARGUMENTS);
std::uint64_t UnaryPopped(VLS_RUNNER_ARGUMENTS);

// The runners of a constant's push (script_fast_call.cpp). A short text's
// runner copies kShortTextImage bytes of its image, which the code must hold.
std::uint64_t PushConstant(VLS_RUNNER_ARGUMENTS);
std::uint64_t PushConstantText(VLS_RUNNER_ARGUMENTS);
std::uint64_t PushShortConstantText(VLS_RUNNER_ARGUMENTS);
inline constexpr std::uint32_t kShortTextImage = 16;
// Writes what PushShortConstantText copies for a text of length whose stack
// image starts at reversed into the values of its instruction.
void ShortTextImage(const std::uint8_t* reversed, std::uint32_t length, ScriptOperand (&values)[3]);
static_assert(kShortTextImage + 1 <= 2 + kFastRoomSlots * 5, "the copy must stay in the room the fast code keeps");

// Runs the fast code from the instruction at index until one stops, and
// tells how; index is then the instruction that stopped. Inline in the
// run's start, which most calls end in.
inline FastEnd RunScriptFastCode(ScriptFastInstruction* code, std::uint32_t& index, ScriptFastState& state)
{
    // Long enough that handing back costs nothing, short enough for any stack.
    constexpr std::uint32_t kChain = 256;
    constexpr std::uint32_t kInstructionSize = sizeof(ScriptFastInstruction);
    state.code = reinterpret_cast<std::uint8_t*>(code);
    std::uint32_t at = index * kInstructionSize;
    for (;;) {
        ScriptFastInstruction& in = *reinterpret_cast<ScriptFastInstruction*>(state.code + at);
        const std::uint64_t end = in.run(in, state, state.variables, state.code, kChain);
        at = static_cast<std::uint32_t>(end);
        if (end >> 32 != kGoOn) {
            index = at / kInstructionSize;
            return static_cast<FastEnd>(end >> 32);
        }
    }
}

} // namespace script_detail

// Gives in the runner of statement (script_expression.cpp).
void SetUpStatement(ScriptFastInstruction& in, const ScriptStatement& statement, ScriptProgram& program);

// Text statements (script_text_runs.cpp). The one that starts at offset p of
// the decoded code of size bytes, added to program, or kNoTextStatement.
std::uint32_t BuildTextStatement(const std::vector<ScriptInstruction>& decoded, std::uint32_t p, std::uint32_t size,
    ScriptProgram& program);
// The runner of in's text statement when its first piece is a text now, or
// null.
ScriptFastRun TextRunner(const ScriptFastInstruction& in, const ScriptFastState& s, const ScriptValue* vars);
