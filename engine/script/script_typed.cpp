#include "engine/script/script_typed.h"

#include "engine/script/script_fast_dispatch.h"

#include <algorithm>
#include <utility>

using namespace script_detail;

namespace {

constexpr std::uint32_t kNoFastInstruction = 0xFFFFFFFFu;
constexpr std::uint32_t kFastInstructionSize = sizeof(ScriptFastInstruction);

// Counting in place; a string's text is left to the run loop.
template <bool Up>
std::uint64_t Count(VLS_RUNNER_ARGUMENTS)
{
    ScriptValue& variable = vars[in.variable];
    if (!CountInPlace(variable, Up))
        return EndAt(kLongForm, in, code);
    return GoNext(in, VLS_GO_ON);
}

std::uint64_t Next(VLS_RUNNER_ARGUMENTS) { return GoNext(in, VLS_GO_ON); }

std::uint64_t Jump(VLS_RUNNER_ARGUMENTS) { return JumpFrom(in, VLS_GO_ON); }

// Stop gives the instruction to the long form, Return to the caller of the
// fast code.
template <FastEnd End>
std::uint64_t EndHere(VLS_RUNNER_ARGUMENTS)
{
    (void)s, (void)vars, (void)chain;
    return EndAt(End, in, code);
}
constexpr ScriptFastRun Stop = &EndHere<kLongForm>;
constexpr ScriptFastRun Return = &EndHere<kReturned>;

} // namespace

// The first run of an instruction that a text statement starts at too, and
// the next after one of the two gave the run to the long form: the text
// statement when its first piece is a text now, else the other. Where
// neither fits, the offset is given back to the run loop for good.
std::uint64_t script_detail::PickFastRunner(VLS_RUNNER_ARGUMENTS)
{
    if (const ScriptFastRun run = TextRunner(in, s, vars)) {
        in.run = run;
        return run(in, VLS_GO_ON);
    }
    if (in.statementRun) {
        in.run = in.statementRun;
        return in.run(in, VLS_GO_ON);
    }
    in.run = Stop;
    s.instructions[in.offset] = in.general;
    return EndAt(kLongForm, in, code);
}

namespace {

// The fast instruction for what the program runs at offset p, or false for
// an instruction the fast code leaves to the run loop.
bool MakeFastInstruction(ScriptProgram& program, std::uint32_t p, ScriptFastInstruction& in)
{
    const ScriptInstruction& general = program.instructions[p];
    in.general = general;
    in.offset = p;
    in.end = general.next;
    if (program.statementAt[p] != kNoStatement) {
        const ScriptStatement& statement = program.statements[program.statementAt[p]];
        SetUpStatement(in, statement, program);
        in.statementRun = in.run;
        in.end = statement.next;
        return true;
    }
    // Of the others only counting names a variable in its operand.
    in.variable = general.a;
    in.highestVariable = general.op == ScriptOp::Increment || general.op == ScriptOp::Decrement ? general.a : 0;
    // A bare assignment looks its variable up when it runs, as it comes off
    // the stack.
    constexpr std::pair<ScriptOp, ScriptFastRun> kRunners[] = {{ScriptOp::Increment, &Count<true>},
        {ScriptOp::Decrement, &Count<false>}, {ScriptOp::Nop, &Next}, {ScriptOp::TouchObject, &Next},
        {ScriptOp::Jump, &Jump}, {ScriptOp::Assign, &AssignPopped},
        {ScriptOp::CallNative, &cKestruneScript::RunNativeInFastCode}, {ScriptOp::PushValue, &PushConstant},
        {ScriptOp::PushText, &PushConstantText}, {ScriptOp::PopScratch, &cKestruneScript::PopScratchInFastCode},
        {ScriptOp::Return, Return}};
    in.run = IsBinaryOp(general.op) ? &BinaryPopped : IsUnaryOp(general.op) ? &UnaryPopped : nullptr;
    for (const auto& [op, run] : kRunners) {
        if (op == general.op)
            in.run = run;
    }
    if (general.op == ScriptOp::PushText) {
        in.constant = static_cast<std::uint32_t>(program.reversedCode.size()) - 1 - (general.a + general.b);
        // A short text's image is kept in the instruction, which is at hand
        // when it runs.
        if (general.b < kShortTextImage && in.constant + kShortTextImage <= program.reversedCode.size()) {
            ShortTextImage(program.reversedCode.data() + in.constant, general.b, in.values);
            in.run = &PushShortConstantText;
        }
    }
    return in.run != nullptr;
}

// The fast instruction for offset p, when there is one and the variables it
// names lie inside the table: the fast code indexes the table directly. A
// text statement that starts there joins it when both end at one offset, and
// takes its place when not.
bool MakeFast(ScriptProgram& program, std::uint32_t size, std::uint32_t p, std::uint32_t variableCount,
    ScriptFastInstruction& in)
{
    const bool made = MakeFastInstruction(program, p, in) && in.highestVariable < variableCount;
    const std::uint32_t text = BuildTextStatement(program.instructions, p, size, program);
    if (text == kNoTextStatement || program.textStatements[text].highestVariable >= variableCount)
        return made;
    const ScriptTextStatement& statement = program.textStatements[text];
    const bool whenTrue = statement.end == ScriptStatementEnd::JumpIfTrue;
    if (!made || in.end != statement.next || (in.statementRun && in.whenTrue != whenTrue)) {
        in = ScriptFastInstruction{};
        in.general = program.instructions[p];
        in.offset = p;
    }
    in.run = &PickFastRunner;
    in.text = text;
    in.end = statement.next;
    in.highestVariable = std::max(in.highestVariable, statement.highestVariable);
    in.whenTrue = whenTrue;
    return true;
}

// The jump target of a fast instruction that jumps, as a code offset.
bool JumpTarget(const ScriptFastInstruction& in, const ScriptProgram& program, std::uint32_t& target)
{
    if (in.general.op == ScriptOp::Jump) {
        target = in.general.a;
        return true;
    }
    if (in.text != kNoTextStatement) {
        const ScriptTextStatement& statement = program.textStatements[in.text];
        target = statement.target;
        return statement.end != ScriptStatementEnd::Assign;
    }
    if (!in.statementRun)
        return false;
    const ScriptStatement& statement = program.statements[program.statementAt[in.offset]];
    target = statement.target;
    return statement.end == ScriptStatementEnd::JumpIfFalse || statement.end == ScriptStatementEnd::JumpIfTrue;
}

// Orders the fast code so that an instruction is followed by the one the
// run goes on to after it, wherever no other instruction comes there first:
// a runner then finds the next by its own address (GoNext), without waiting
// for its `next` to be read. Each trace starts at the first instruction not
// laid out yet and follows `end` until it meets one that is; a stop ends it.
// indexAt and isMade follow the instructions to their new places.
void LayOutInRunOrder(
    std::vector<ScriptFastInstruction>& fast, std::vector<bool>& isMade, std::vector<std::uint32_t>& indexAt)
{
    const std::size_t count = fast.size();
    std::vector<std::uint32_t> order;
    order.reserve(count);
    std::vector<bool> placed(count, false);
    for (std::size_t first = 0; first < count; ++first) {
        for (std::uint32_t i = static_cast<std::uint32_t>(first); !placed[i];) {
            placed[i] = true;
            order.push_back(i);
            if (!isMade[i])
                break;
            i = indexAt[fast[i].end];
        }
    }
    std::vector<std::uint32_t> newIndex(count);
    std::vector<ScriptFastInstruction> laidOut;
    laidOut.reserve(count);
    std::vector<bool> made(count);
    for (std::size_t k = 0; k < count; ++k) {
        newIndex[order[k]] = static_cast<std::uint32_t>(k);
        laidOut.push_back(fast[order[k]]);
        made[k] = isMade[order[k]];
    }
    for (std::uint32_t& index : indexAt) {
        if (index != kNoFastInstruction)
            index = newIndex[index];
    }
    fast = std::move(laidOut);
    isMade = std::move(made);
}

} // namespace

void BuildScriptFastCode(ScriptProgram& program, std::uint32_t size, std::int32_t variableCount)
{
    if (variableCount <= 0)
        return;
    std::vector<ScriptFastInstruction>& fast = program.fast;
    std::vector<std::uint32_t> indexAt(static_cast<std::size_t>(size) + 1, kNoFastInstruction);
    for (std::uint32_t p = 0; p < size; ++p) {
        ScriptFastInstruction in;
        if (MakeFast(program, size, p, static_cast<std::uint32_t>(variableCount), in)) {
            program.fastHighestVariable = std::max(program.fastHighestVariable, in.highestVariable);
            indexAt[p] = static_cast<std::uint32_t>(fast.size());
            fast.push_back(in);
        }
    }
    const std::size_t made = fast.size();
    // Where the fast code goes from an instruction to one it leaves to the
    // run loop, an instruction that stops stands for it.
    const auto indexOf = [&](std::uint32_t offset) {
        if (indexAt[offset] == kNoFastInstruction) {
            ScriptFastInstruction stop;
            stop.run = Stop;
            stop.general = program.instructions[offset];
            stop.offset = offset;
            indexAt[offset] = static_cast<std::uint32_t>(fast.size());
            fast.push_back(stop);
        }
        return indexAt[offset];
    };
    // Every instruction the fast code may reach now exists; code too large
    // for 32-bit byte offsets runs in the run loop alone.
    for (std::size_t i = 0; i < made; ++i) {
        indexOf(fast[i].end);
        std::uint32_t target;
        if (JumpTarget(fast[i], program, target))
            indexOf(target);
    }
    if (fast.size() >= UINT32_MAX / kFastInstructionSize) {
        fast.clear();
        program.fastHighestVariable = 0;
        return;
    }
    std::vector<bool> isMade(fast.size(), false);
    std::fill(isMade.begin(), isMade.begin() + static_cast<std::ptrdiff_t>(made), true);
    LayOutInRunOrder(fast, isMade, indexAt);
    for (std::size_t i = 0; i < fast.size(); ++i) {
        if (!isMade[i])
            continue;
        const std::uint32_t next = indexOf(fast[i].end);
        fast[i].next = next * kFastInstructionSize;
        const bool call = fast[i].run == &cKestruneScript::RunNativeInFastCode;
        fast[i].resultPopped = call && fast[next].run == &cKestruneScript::PopScratchInFastCode;
        fast[i].resultAssigned = call && fast[next].run == &AssignPopped;
        std::uint32_t target;
        if (JumpTarget(fast[i], program, target)) {
            const std::uint32_t jump = indexOf(target);
            fast[i].jump = jump * kFastInstructionSize;
        }
    }
    for (std::size_t i = 0; i < fast.size(); ++i) {
        if (!isMade[i])
            continue;
        // The run loop runs a native call, an instruction that takes its
        // values off the stack, or a return itself: entering the fast code
        // for one costs more than it saves when what follows is left to the
        // run loop. The fast code runs them when it comes to them.
        if (fast[i].run != &cKestruneScript::RunNativeInFastCode && fast[i].run != &AssignPopped
            && fast[i].run != &BinaryPopped && fast[i].run != &UnaryPopped && fast[i].run != Return)
            program.instructions[fast[i].offset] =
                ScriptInstruction{ScriptOp::Fast, 0, fast[i].general.next, static_cast<std::uint32_t>(i), 0};
        // A call of a script function by a target number and a name that the
        // code pushes as constants right before it takes them from the code.
        if (fast[i].run != &PushConstant || fast[i].general.type != kScriptInteger)
            continue;
        const std::uint32_t name = fast[i].next / kFastInstructionSize;
        if (!isMade[name] || fast[name].general.op != ScriptOp::PushText)
            continue;
        const std::uint32_t call = fast[name].next / kFastInstructionSize;
        if (!isMade[call] || fast[call].general.op != ScriptOp::CallNative)
            continue;
        fast[i].run = &cKestruneScript::RunConstantCallInFastCode;
        fast[i].jump = fast[name].next;
        fast[i].constant = fast[name].general.a;
        fast[i].variable = fast[name].general.b;
    }
}
