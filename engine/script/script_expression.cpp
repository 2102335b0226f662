// The runners of statements in the fast code: each step of a statement's
// expression code (script_program.h) runs through a runner compiled for its
// operation and the kinds and types of its operands, picked at its first run
// and again whenever an operand has another type; a statement's runner runs
// its steps in order and then assigns, tests or pushes the value they leave.
// Values and texts of other kinds than the compiled ones go through one
// general step runner; texts in variables leave the statement to the long
// form, whose result the fast code then takes up.

#include "engine/script/script_fast_dispatch.h"

#include <utility>

using namespace script_detail;

namespace {

// A shape is where an operand comes from and the type tag it has there. A
// tag that the stack's type byte does not hold whole has no shape of a
// compiled runner: kind and tag would otherwise overlap (a variable of tag
// 0x102 would look like one of a float, 0x301 like a register's integer).
constexpr std::uint32_t kNoShape = 0xFFFFFFFFu;
constexpr std::uint32_t Shape(ScriptOperandKind kind, std::uint32_t tag)
{
    return tag == StackType(tag) ? static_cast<std::uint32_t>(kind) << 8 | tag : kNoShape;
}

constexpr std::uint32_t kConstant = static_cast<std::uint32_t>(ScriptOperandKind::Constant);
constexpr std::uint32_t kVariable = static_cast<std::uint32_t>(ScriptOperandKind::Variable);
constexpr std::uint32_t kRegister = static_cast<std::uint32_t>(ScriptOperandKind::Register);

// The shapes that have compiled runners: arithmetic takes the first six,
// the numbers; the bit operations take the last six, integers and booleans
// (a condition's and, or and exclusive or); the tests and comparisons take
// all.
constexpr std::uint32_t kCompiledShapes[] = {
    kConstant << 8 | kScriptFloat, kVariable << 8 | kScriptFloat, kRegister << 8 | kScriptFloat,
    kConstant << 8 | kScriptInteger, kVariable << 8 | kScriptInteger, kRegister << 8 | kScriptInteger,
    kConstant << 8 | kScriptBoolean, kVariable << 8 | kScriptBoolean, kRegister << 8 | kScriptBoolean,
};

constexpr bool TakesBooleans(ScriptStepOp op)
{
    return op == ScriptStepOp::Equal || op == ScriptStepOp::ToBoolean || op == ScriptStepOp::Not
        || op == ScriptStepOp::TestNonNegative || op == ScriptStepOp::Copy;
}

// A step's result, worked out as the instructions it stands for would work
// it out one after the other; false for an integer division by zero.
VLS_INLINE bool Work(ScriptStepOp op, std::uint32_t xType, std::uint32_t x, std::uint32_t yType, std::uint32_t y,
    std::uint32_t& type, std::uint32_t& result)
{
    if (op == ScriptStepOp::Copy) {
        type = xType;
        result = x;
        return true;
    }
    if (IsUnaryStep(op)) {
        UnaryResult(MachineOp(op), xType, x, type, result);
        return true;
    }
    if (op == ScriptStepOp::Subtract || op == ScriptStepOp::SubtractAtLeastZero)
        UnaryResult(ScriptOp::Negate, yType, y, yType, y);
    if (!BinaryResult(MachineOp(op), xType, x, yType, y, kNoText, type, result))
        return false;
    if (op == ScriptStepOp::AddAtLeastZero || op == ScriptStepOp::SubtractAtLeastZero)
        UnaryResult(ScriptOp::TestNonNegative, type, result, type, result);
    return true;
}

// Any operand's type and payload; false for a text, which only the long form
// works with.
VLS_INLINE bool Read(const ScriptOperand& operand, const ScriptRegister* registers, const ScriptValue* vars,
    std::uint32_t& type, std::uint32_t& payload)
{
    switch (operand.kind) {
    case ScriptOperandKind::Constant:
        type = operand.type;
        payload = operand.value;
        return true;
    case ScriptOperandKind::Register:
        type = registers[operand.value].type;
        payload = registers[operand.value].payload;
        return true;
    case ScriptOperandKind::Object:
        type = kScriptObject;
        payload = vars[operand.value].object;
        return true;
    case ScriptOperandKind::Variable:
        break;
    }
    // As its push would put it on the stack; a tag that reads as a text
    // there is left to the long form, whether the variable holds one or not.
    const ScriptValue& variable = vars[operand.value];
    type = StackType(variable.type);
    payload = variable.type == kScriptInteger ? static_cast<std::uint32_t>(variable.intValue) : PayloadOf(variable);
    return type != kScriptString;
}

// The operand's own type tag, whatever the stack makes of it.
VLS_INLINE std::uint32_t TagOf(const ScriptOperand& operand, const ScriptRegister* registers, const ScriptValue* vars)
{
    switch (operand.kind) {
    case ScriptOperandKind::Constant: return operand.type;
    case ScriptOperandKind::Register: return registers[operand.value].type;
    case ScriptOperandKind::Object: return kScriptObject;
    case ScriptOperandKind::Variable: break;
    }
    return vars[operand.value].type;
}

// The payload of an operand of shape S, when it has S's type still: true
// exactly when ShapeNow gives S, so a runner that finds its operand changed
// is never picked again for it.
template <std::uint32_t S>
VLS_INLINE bool Load(const ScriptOperand& operand, const ScriptRegister* registers, const ScriptValue* vars,
    std::uint32_t& payload)
{
    constexpr std::uint32_t T = S & 0xFF;
    constexpr std::uint32_t K = S >> 8;
    if constexpr (K == kConstant) {
        payload = operand.value;
        return true;
    } else if constexpr (K == kRegister) {
        const ScriptRegister& r = registers[operand.value];
        payload = r.payload;
        return r.type == T;
    } else {
        const ScriptValue& variable = vars[operand.value];
        if constexpr (T == kScriptInteger)
            payload = static_cast<std::uint32_t>(variable.intValue);
        else if constexpr (T == kScriptFloat)
            payload = BitsFromFloat(variable.floatValue);
        else
            payload = variable.boolValue != 0;
        return variable.type == T;
    }
}

#define VLS_STEP_ARGUMENTS ScriptExprStep &step, ScriptFastInstruction &in, VLS_RUNNER_ARGUMENTS_TAIL
#define VLS_STEP_GO_ON in, s, vars, code, chain

std::uint64_t PickStep(VLS_STEP_ARGUMENTS);
std::uint64_t RunSteps(VLS_RUNNER_ARGUMENTS);

// A statement that meets a text or a division by zero: the long form runs
// it, and the next run looks at a text statement that starts there again.
VLS_INLINE std::uint64_t GiveToLongForm(ScriptFastInstruction& in, const std::uint8_t* code)
{
    if (in.text != kNoTextStatement)
        in.run = &PickFastRunner;
    return EndAt(kLongForm, in, code);
}

// The steps of a statement follow each other in the program, each runner
// going on into the next one's by a tail call, and the last into what the
// statement does with their values. Nothing returns between the steps, so
// no runner keeps registers of its own across a call.
VLS_INLINE std::uint64_t GoOn(ScriptExprStep& step, VLS_RUNNER_ARGUMENTS)
{
    if (step.last)
        return in.afterSteps(in, VLS_GO_ON);
    ScriptExprStep& next = (&step)[1];
    return next.run(next, in, VLS_GO_ON);
}

template <ScriptStepOp Op, std::uint32_t XS, std::uint32_t YS>
VLS_INLINE std::uint64_t RunStep(VLS_STEP_ARGUMENTS)
{
    std::uint32_t x, y = 0;
    if (!Load<XS>(step.x, s.registers, vars, x)) [[unlikely]]
        return PickStep(step, VLS_STEP_GO_ON);
    if constexpr (!IsUnaryStep(Op)) {
        if (!Load<YS>(step.y, s.registers, vars, y)) [[unlikely]]
            return PickStep(step, VLS_STEP_GO_ON);
    }
    ScriptRegister& out = s.registers[step.out];
    if (!Work(Op, XS & 0xFF, x, YS & 0xFF, y, out.type, out.payload)) [[unlikely]]
        return GiveToLongForm(in, code);
    return GoOn(step, VLS_STEP_GO_ON);
}

// Every operand that is no text, of any type, and every operation.
std::uint64_t RunAnyStep(VLS_STEP_ARGUMENTS)
{
    std::uint32_t xType, x, yType = 0, y = 0;
    ScriptRegister& out = s.registers[step.out];
    if (!Read(step.x, s.registers, vars, xType, x) || (!IsUnaryStep(step.op) && !Read(step.y, s.registers, vars, yType, y))
        || !Work(step.op, xType, x, yType, y, out.type, out.payload))
        return GiveToLongForm(in, code);
    return GoOn(step, VLS_STEP_GO_ON);
}

constexpr bool IsLogicStep(ScriptStepOp op)
{
    return op == ScriptStepOp::Or || op == ScriptStepOp::And || op == ScriptStepOp::Xor;
}

template <ScriptStepOp Op>
constexpr std::size_t kShapeCount = TakesBooleans(Op) ? 9 : 6;

template <ScriptStepOp Op>
constexpr std::uint32_t CompiledShape(std::size_t i)
{
    return kCompiledShapes[IsLogicStep(Op) ? i + 3 : i];
}

// The choice among compiled runners: Runner<Op, XS, YS>::run for the shapes
// x and y, or null where none is compiled.
template <template <ScriptStepOp, std::uint32_t, std::uint32_t> class Runner, ScriptStepOp Op, std::uint32_t XS,
    std::size_t... I>
auto PickSecond(std::uint32_t y, std::index_sequence<I...>)
{
    decltype(&Runner<Op, XS, 0>::Run) run = nullptr;
    ((y == CompiledShape<Op>(I) ? (run = &Runner<Op, XS, CompiledShape<Op>(I)>::Run) : run), ...);
    return run;
}

template <template <ScriptStepOp, std::uint32_t, std::uint32_t> class Runner, ScriptStepOp Op, std::uint32_t XS>
auto PickForFirst(std::uint32_t y)
{
    if constexpr (IsUnaryStep(Op))
        return &Runner<Op, XS, 0>::Run;
    else
        return PickSecond<Runner, Op, XS>(y, std::make_index_sequence<kShapeCount<Op>>{});
}

template <template <ScriptStepOp, std::uint32_t, std::uint32_t> class Runner, ScriptStepOp Op, std::size_t... I>
auto PickFirst(std::uint32_t x, std::uint32_t y, std::index_sequence<I...>)
{
    decltype(&Runner<Op, 0, 0>::Run) run = nullptr;
    ((x == CompiledShape<Op>(I) ? (run = PickForFirst<Runner, Op, CompiledShape<Op>(I)>(y)) : run), ...);
    return run;
}

// Every operation, Copy the last, has compiled runners.
template <template <ScriptStepOp, std::uint32_t, std::uint32_t> class Runner, std::size_t... Op>
auto PickOperation(ScriptStepOp op, std::uint32_t x, std::uint32_t y, std::index_sequence<Op...>)
{
    decltype(&Runner<ScriptStepOp::Add, 0, 0>::Run) run = nullptr;
    constexpr auto kOp = [](std::size_t i) { return static_cast<ScriptStepOp>(i); };
    ((op == kOp(Op) ? (run = PickFirst<Runner, kOp(Op)>(x, y, std::make_index_sequence<kShapeCount<kOp(Op)>>{}))
                    : run),
        ...);
    return run;
}

template <template <ScriptStepOp, std::uint32_t, std::uint32_t> class Runner>
auto CompiledRunner(ScriptStepOp op, std::uint32_t x, std::uint32_t y)
{
    return PickOperation<Runner>(
        op, x, y, std::make_index_sequence<static_cast<std::size_t>(ScriptStepOp::Copy) + 1>{});
}

template <ScriptStepOp Op, std::uint32_t XS, std::uint32_t YS>
struct StepRunner {
    static std::uint64_t Run(VLS_STEP_ARGUMENTS) { return RunStep<Op, XS, YS>(step, VLS_STEP_GO_ON); }
};

// The same step as a statement's own runner, for its first step where the
// statement needs no look at the stack's room first: the run goes into the
// step at once.
template <ScriptStepOp Op, std::uint32_t XS, std::uint32_t YS>
struct FirstStepRunner {
    static std::uint64_t Run(VLS_RUNNER_ARGUMENTS)
    {
        return RunStep<Op, XS, YS>(s.steps[in.firstStep], in, VLS_GO_ON);
    }
};

// The shape of an operand now, from its own tag: the one test Load makes.
// False for a text.
bool ShapeNow(const ScriptOperand& operand, const ScriptRegister* registers, const ScriptValue* vars,
    std::uint32_t& shape)
{
    std::uint32_t type, payload;
    if (!Read(operand, registers, vars, type, payload))
        return false;
    shape = Shape(operand.kind, TagOf(operand, registers, vars));
    return true;
}

// A step's first run, and the next after an operand changed type: the
// runner for the shapes its operands have now.
std::uint64_t PickStep(VLS_STEP_ARGUMENTS)
{
    std::uint32_t x = 0, y = 0;
    if (!ShapeNow(step.x, s.registers, vars, x)
        || (!IsUnaryStep(step.op) && !ShapeNow(step.y, s.registers, vars, y))) {
        step.run = &PickStep;
        return GiveToLongForm(in, code);
    }
    const ScriptStepRun compiled = CompiledRunner<StepRunner>(step.op, x, y);
    step.run = compiled ? compiled : &RunAnyStep;
    // in.run is the statement's while its steps run.
    if (&step == &s.steps[in.firstStep] && in.room <= kFastRoomSlots)
        in.run = compiled ? CompiledRunner<FirstStepRunner>(step.op, x, y) : &RunSteps;
    return step.run(step, VLS_STEP_GO_ON);
}

// Whether the long form must run a statement because the stack has too
// little room for what it may fill; it reports the overflow where there is
// one.
VLS_INLINE bool LacksRoom(const ScriptFastInstruction& in, const ScriptFastState& s)
{
    return in.room > kFastRoomSlots && s.top + in.room * 5u > kStackLast;
}

// The runner of a statement with steps before its last: they run first,
// and the last of them goes on into in.afterSteps.
std::uint64_t RunSteps(VLS_RUNNER_ARGUMENTS)
{
    if (LacksRoom(in, s)) [[unlikely]]
        return GiveToLongForm(in, code);
    ScriptExprStep& first = s.steps[in.firstStep];
    return first.run(first, in, VLS_GO_ON);
}

// What a statement does with its value.
template <ScriptStatementEnd End>
VLS_INLINE std::uint64_t Finish(ScriptFastInstruction& in, std::uint32_t type, std::uint32_t value,
    VLS_RUNNER_ARGUMENTS_TAIL)
{
    if constexpr (End == ScriptStatementEnd::Assign) {
        AssignPoppedViews(vars[in.variable], type, value);
        return GoNext(in, VLS_GO_ON);
    } else {
        return Branch(in, BoolView(type, value, kNoText), VLS_GO_ON);
    }
}

template <ScriptStatementEnd End>
std::uint64_t PickFinal(VLS_RUNNER_ARGUMENTS);

// Where the runner of a statement's last step sits: in.afterSteps when
// steps come before it, else in.run.
VLS_INLINE void SetFinalRunner(ScriptFastInstruction& in, ScriptFastRun run)
{
    (in.stepCount > 0 ? in.afterSteps : in.run) = run;
}

// An operand has another type than the runner was compiled for. A text
// statement that starts here too is looked at again, from the start.
template <ScriptStatementEnd End>
VLS_INLINE std::uint64_t PickAgain(VLS_RUNNER_ARGUMENTS)
{
    SetFinalRunner(in, &PickFinal<End>);
    if (in.text != kNoTextStatement) {
        in.run = &PickFastRunner;
        return PickFastRunner(in, VLS_GO_ON);
    }
    return PickFinal<End>(in, VLS_GO_ON);
}

// A statement's last step, compiled for its operand shapes, ending in an
// assignment or a test; what steps came before it have run. It calls
// nothing.
template <ScriptStatementEnd End>
struct FinalRunner {
    template <ScriptStepOp Op, std::uint32_t XS, std::uint32_t YS>
    struct For {
        static std::uint64_t Run(VLS_RUNNER_ARGUMENTS)
        {
            std::uint32_t x, y = 0;
            if (!Load<XS>(in.x, s.registers, vars, x)) [[unlikely]]
                return PickAgain<End>(in, VLS_GO_ON);
            if constexpr (!IsUnaryStep(Op)) {
                if (!Load<YS>(in.y, s.registers, vars, y)) [[unlikely]]
                    return PickAgain<End>(in, VLS_GO_ON);
            }
            std::uint32_t type, value;
            if (!Work(Op, XS & 0xFF, x, YS & 0xFF, y, type, value)) [[unlikely]]
                return GiveToLongForm(in, code);
            return Finish<End>(in, type, value, VLS_GO_ON);
        }
    };
};

// The same for operands of any type but a text.
template <ScriptStatementEnd End>
std::uint64_t RunAnyFinal(VLS_RUNNER_ARGUMENTS)
{
    std::uint32_t xType, x, yType = 0, y = 0, type, value;
    if (!Read(in.x, s.registers, vars, xType, x) || (!IsUnaryStep(in.finalOp) && !Read(in.y, s.registers, vars, yType, y))
        || !Work(in.finalOp, xType, x, yType, y, type, value)) [[unlikely]]
        return GiveToLongForm(in, code);
    return Finish<End>(in, type, value, VLS_GO_ON);
}

// The first run of a statement's last step, and the next after one of its
// operands changed type: the runner for the shapes they have now, which
// the steps before it have given.
template <ScriptStatementEnd End>
std::uint64_t PickFinal(VLS_RUNNER_ARGUMENTS)
{
    std::uint32_t x = 0, y = 0;
    if (LacksRoom(in, s) || !ShapeNow(in.x, s.registers, vars, x)
        || (!IsUnaryStep(in.finalOp) && !ShapeNow(in.y, s.registers, vars, y)))
        return GiveToLongForm(in, code);
    const ScriptFastRun compiled = CompiledRunner<FinalRunner<End>::template For>(in.finalOp, x, y);
    const ScriptFastRun run = compiled ? compiled : &RunAnyFinal<End>;
    SetFinalRunner(in, run);
    return run(in, VLS_GO_ON);
}

// Values left pushed, for a native's arguments say; what steps came before
// them have run.
std::uint64_t RunPushes(VLS_RUNNER_ARGUMENTS)
{
    if (LacksRoom(in, s)) [[unlikely]]
        return GiveToLongForm(in, code);
    const std::uint32_t top = s.top;
    const ScriptOperand* const pushed = s.pushed + in.firstPushed;
    std::uint8_t* const stack = s.stack;
    for (std::uint32_t i = 0; i < in.depth; ++i) {
        std::uint32_t type, payload;
        if (!Read(pushed[i], s.registers, vars, type, payload)) [[unlikely]]
            return GiveToLongForm(in, code);
        WriteStackValue(stack, top + i * 5u, type, payload);
    }
    s.top = top + in.depth * 5u;
    return GoNext(in, VLS_GO_ON);
}

} // namespace

void SetUpStatement(ScriptFastInstruction& in, const ScriptStatement& statement, ScriptProgram& program)
{
    in.firstStep = statement.firstStep;
    in.stepCount = statement.stepCount;
    in.firstPushed = statement.firstPushed;
    in.depth = statement.depth;
    in.room = statement.end == ScriptStatementEnd::Pushes ? std::max(statement.room, statement.depth + kFastRoomSlots)
                                                          : statement.room;
    in.variable = statement.end == ScriptStatementEnd::Assign ? statement.target : 0;
    in.whenTrue = statement.end == ScriptStatementEnd::JumpIfTrue;
    in.highestVariable = statement.highestVariable;
    for (std::uint32_t k = 0; k < statement.stepCount; ++k) {
        program.steps[statement.firstStep + k].run = &PickStep;
        program.steps[statement.firstStep + k].last = k + 1 == statement.stepCount;
    }
    if (statement.end == ScriptStatementEnd::Pushes) {
        in.afterSteps = &RunPushes;
        in.run = in.stepCount > 0 ? &RunSteps : &RunPushes;
        return;
    }
    // The value is the last step's, or a leaf when there are none.
    in.finalOp = ScriptStepOp::Copy;
    in.x = statement.value;
    if (statement.stepCount > 0) {
        const ScriptExprStep& last = program.steps[statement.firstStep + statement.stepCount - 1];
        in.finalOp = last.op;
        in.x = last.x;
        in.y = last.y;
        --in.stepCount;
        if (in.stepCount > 0)
            program.steps[statement.firstStep + in.stepCount - 1].last = true;
    }
    in.run = in.stepCount > 0 ? &RunSteps : nullptr;
    SetFinalRunner(in, statement.end == ScriptStatementEnd::Assign ? &PickFinal<ScriptStatementEnd::Assign>
                                                                   : &PickFinal<ScriptStatementEnd::JumpIfFalse>);
}
