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

// A shape is where an operand comes from and the type it has there.
constexpr std::uint32_t Shape(ScriptOperandKind kind, std::uint32_t type)
{
    return static_cast<std::uint32_t>(kind) << 8 | type;
}

constexpr std::uint32_t kConstant = static_cast<std::uint32_t>(ScriptOperandKind::Constant);
constexpr std::uint32_t kVariable = static_cast<std::uint32_t>(ScriptOperandKind::Variable);
constexpr std::uint32_t kRegister = static_cast<std::uint32_t>(ScriptOperandKind::Register);

// The shapes that have compiled runners: numbers first, then booleans, which
// only the tests and comparisons take.
constexpr std::uint32_t kCompiledShapes[] = {
    kConstant << 8 | kScriptInteger, kVariable << 8 | kScriptInteger, kRegister << 8 | kScriptInteger,
    kConstant << 8 | kScriptFloat, kVariable << 8 | kScriptFloat, kRegister << 8 | kScriptFloat,
    kConstant << 8 | kScriptBoolean, kVariable << 8 | kScriptBoolean, kRegister << 8 | kScriptBoolean,
};

constexpr ScriptOp MachineOp(ScriptStepOp op)
{
    switch (op) {
    case ScriptStepOp::Add:
    case ScriptStepOp::Subtract:
    case ScriptStepOp::AddAtLeastZero:
    case ScriptStepOp::SubtractAtLeastZero:
        return ScriptOp::Add;
    case ScriptStepOp::Multiply:
        return ScriptOp::Multiply;
    case ScriptStepOp::Divide:
        return ScriptOp::Divide;
    case ScriptStepOp::Or:
        return ScriptOp::Or;
    case ScriptStepOp::And:
        return ScriptOp::And;
    case ScriptStepOp::Xor:
        return ScriptOp::Xor;
    case ScriptStepOp::Equal:
        return ScriptOp::Equal;
    case ScriptStepOp::Negate:
        return ScriptOp::Negate;
    case ScriptStepOp::ToBoolean:
        return ScriptOp::ToBoolean;
    case ScriptStepOp::Not:
        return ScriptOp::Not;
    case ScriptStepOp::TestNonNegative:
        break;
    }
    return ScriptOp::TestNonNegative;
}

constexpr bool TakesBooleans(ScriptStepOp op)
{
    return op == ScriptStepOp::Equal || op == ScriptStepOp::ToBoolean || op == ScriptStepOp::Not
        || op == ScriptStepOp::TestNonNegative;
}

// A step's result, worked out as the instructions it stands for would work
// it out one after the other; false for an integer division by zero.
VLS_INLINE bool Work(ScriptStepOp op, std::uint32_t xType, std::uint32_t x, std::uint32_t yType, std::uint32_t y,
    std::uint32_t& type, std::uint32_t& result)
{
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
    const ScriptValue& variable = vars[operand.value];
    type = variable.type;
    payload = type == kScriptInteger ? static_cast<std::uint32_t>(variable.intValue) : PayloadOf(variable);
    return type != kScriptString;
}

// The payload of an operand of shape S, when it has S's type still.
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

bool PickStep(ScriptExprStep& step, ScriptRegister* registers, const ScriptValue* vars);

template <ScriptStepOp Op, std::uint32_t XS, std::uint32_t YS>
bool RunStep(ScriptExprStep& step, ScriptRegister* registers, const ScriptValue* vars)
{
    std::uint32_t x, y = 0;
    if (!Load<XS>(step.x, registers, vars, x)) [[unlikely]]
        return PickStep(step, registers, vars);
    if constexpr (!IsUnaryStep(Op)) {
        if (!Load<YS>(step.y, registers, vars, y)) [[unlikely]]
            return PickStep(step, registers, vars);
    }
    ScriptRegister& out = registers[step.out];
    return Work(Op, XS & 0xFF, x, YS & 0xFF, y, out.type, out.payload);
}

// Every operand that is no text, of any type, and every operation.
bool RunAnyStep(ScriptExprStep& step, ScriptRegister* registers, const ScriptValue* vars)
{
    std::uint32_t xType, x, yType = 0, y = 0;
    if (!Read(step.x, registers, vars, xType, x))
        return false;
    if (!IsUnaryStep(step.op) && !Read(step.y, registers, vars, yType, y))
        return false;
    ScriptRegister& out = registers[step.out];
    return Work(step.op, xType, x, yType, y, out.type, out.payload);
}

template <ScriptStepOp Op>
constexpr std::size_t kShapeCount = TakesBooleans(Op) ? 9 : 6;

template <ScriptStepOp Op, std::uint32_t XS, std::size_t... I>
ScriptStepRun PickSecond(std::uint32_t y, std::index_sequence<I...>)
{
    ScriptStepRun run = nullptr;
    ((y == kCompiledShapes[I] ? (run = &RunStep<Op, XS, kCompiledShapes[I]>) : run), ...);
    return run;
}

template <ScriptStepOp Op, std::uint32_t XS>
ScriptStepRun PickForFirst(std::uint32_t y)
{
    if constexpr (IsUnaryStep(Op))
        return &RunStep<Op, XS, 0>;
    else
        return PickSecond<Op, XS>(y, std::make_index_sequence<kShapeCount<Op>>{});
}

template <ScriptStepOp Op, std::size_t... I>
ScriptStepRun PickFirst(std::uint32_t x, std::uint32_t y, std::index_sequence<I...>)
{
    ScriptStepRun run = nullptr;
    ((x == kCompiledShapes[I] ? (run = PickForFirst<Op, kCompiledShapes[I]>(y)) : run), ...);
    return run;
}

template <ScriptStepOp Op>
ScriptStepRun Pick(std::uint32_t x, std::uint32_t y)
{
    return PickFirst<Op>(x, y, std::make_index_sequence<kShapeCount<Op>>{});
}

// The compiled runner for op on operands of shapes x and y, or null.
ScriptStepRun CompiledRunner(ScriptStepOp op, std::uint32_t x, std::uint32_t y)
{
    switch (op) {
    case ScriptStepOp::Add:
        return Pick<ScriptStepOp::Add>(x, y);
    case ScriptStepOp::Multiply:
        return Pick<ScriptStepOp::Multiply>(x, y);
    case ScriptStepOp::Divide:
        return Pick<ScriptStepOp::Divide>(x, y);
    case ScriptStepOp::Equal:
        return Pick<ScriptStepOp::Equal>(x, y);
    case ScriptStepOp::Subtract:
        return Pick<ScriptStepOp::Subtract>(x, y);
    case ScriptStepOp::AddAtLeastZero:
        return Pick<ScriptStepOp::AddAtLeastZero>(x, y);
    case ScriptStepOp::SubtractAtLeastZero:
        return Pick<ScriptStepOp::SubtractAtLeastZero>(x, y);
    case ScriptStepOp::Negate:
        return Pick<ScriptStepOp::Negate>(x, y);
    case ScriptStepOp::ToBoolean:
        return Pick<ScriptStepOp::ToBoolean>(x, y);
    case ScriptStepOp::Not:
        return Pick<ScriptStepOp::Not>(x, y);
    case ScriptStepOp::TestNonNegative:
        return Pick<ScriptStepOp::TestNonNegative>(x, y);
    default:
        return nullptr;
    }
}

bool ShapeNow(const ScriptOperand& operand, const ScriptRegister* registers, const ScriptValue* vars,
    std::uint32_t& shape)
{
    std::uint32_t type, payload;
    if (!Read(operand, registers, vars, type, payload))
        return false;
    shape = Shape(operand.kind, type);
    return true;
}

// A step's first run, and the next after an operand changed type: the
// runner for the shapes its operands have now.
bool PickStep(ScriptExprStep& step, ScriptRegister* registers, const ScriptValue* vars)
{
    std::uint32_t x = 0, y = 0;
    if (!ShapeNow(step.x, registers, vars, x) || (!IsUnaryStep(step.op) && !ShapeNow(step.y, registers, vars, y))) {
        step.run = &PickStep;
        return false;
    }
    const ScriptStepRun compiled = CompiledRunner(step.op, x, y);
    step.run = compiled ? compiled : &RunAnyStep;
    return step.run(step, registers, vars);
}

// A statement that meets a text or a division by zero: the long form runs
// it, and the next run looks at a text statement that starts there again.
VLS_INLINE std::uint64_t GiveToLongForm(ScriptFastInstruction& in, const std::uint8_t* code)
{
    if (in.text != kNoTextStatement)
        in.run = &PickFastRunner;
    return EndAt(kLongForm, in, code);
}

// N is the number of steps when it is small, so that the loop unrolls, or
// -1.
template <ScriptStatementEnd End, int N>
std::uint64_t RunStatement(VLS_RUNNER_ARGUMENTS)
{
    const std::uint32_t top = s.top;
    // The long form may fill more slots than the fast code keeps free, and
    // reports the overflow where it does.
    if (in.room > kFastRoomSlots && top + in.room * 5u > kStackLast) [[unlikely]]
        return GiveToLongForm(in, code);
    ScriptRegister registers[N >= 0 ? (N > 0 ? N : 1) : kMaxStatementSteps];
    if constexpr (N == 0)
        registers[0] = {}; // no operand names it
    ScriptExprStep* const steps = s.steps + in.firstStep;
    const std::uint32_t count = N >= 0 ? static_cast<std::uint32_t>(N) : in.stepCount;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (!steps[k].run(steps[k], registers, vars)) [[unlikely]]
            return GiveToLongForm(in, code);
    }
    std::uint32_t type, payload;
    if constexpr (End == ScriptStatementEnd::Pushes) {
        const ScriptOperand* const pushed = s.pushed + in.firstPushed;
        std::uint8_t* const stack = s.stack;
        for (std::uint32_t i = 0; i < in.depth; ++i) {
            if (!Read(pushed[i], registers, vars, type, payload)) [[unlikely]]
                return GiveToLongForm(in, code);
            WriteStackValue(stack, top + i * 5u, type, payload);
        }
        s.top = top + in.depth * 5u;
        return GoTo(in.next, VLS_GO_ON);
    } else {
        if (!Read(in.value, registers, vars, type, payload)) [[unlikely]]
            return GiveToLongForm(in, code);
        if constexpr (End == ScriptStatementEnd::Assign) {
            AssignPoppedViews(vars[in.variable], type, payload);
            return GoTo(in.next, VLS_GO_ON);
        } else {
            return Branch(in, BoolView(type, payload, kNoText), VLS_GO_ON);
        }
    }
}

template <ScriptStatementEnd End>
ScriptFastRun RunnerFor(std::uint32_t steps)
{
    switch (steps) {
    case 0:
        return &RunStatement<End, 0>;
    case 1:
        return &RunStatement<End, 1>;
    case 2:
        return &RunStatement<End, 2>;
    case 3:
        return &RunStatement<End, 3>;
    default:
        return &RunStatement<End, -1>;
    }
}

} // namespace

void SetUpStatement(ScriptFastInstruction& in, const ScriptStatement& statement, ScriptProgram& program)
{
    in.firstStep = statement.firstStep;
    in.stepCount = statement.stepCount;
    in.value = statement.value;
    in.firstPushed = statement.firstPushed;
    in.depth = statement.depth;
    in.room = statement.end == ScriptStatementEnd::Pushes ? std::max(statement.room, statement.depth + kFastRoomSlots)
                                                          : statement.room;
    in.variable = statement.end == ScriptStatementEnd::Assign ? statement.target : 0;
    in.whenTrue = statement.end == ScriptStatementEnd::JumpIfTrue;
    in.highestVariable = statement.highestVariable;
    for (std::uint32_t k = 0; k < statement.stepCount; ++k)
        program.steps[statement.firstStep + k].run = &PickStep;
    switch (statement.end) {
    case ScriptStatementEnd::Pushes:
        in.run = RunnerFor<ScriptStatementEnd::Pushes>(statement.stepCount);
        break;
    case ScriptStatementEnd::Assign:
        in.run = RunnerFor<ScriptStatementEnd::Assign>(statement.stepCount);
        break;
    case ScriptStatementEnd::JumpIfFalse:
    case ScriptStatementEnd::JumpIfTrue:
        in.run = RunnerFor<ScriptStatementEnd::JumpIfFalse>(statement.stepCount);
        break;
    }
}
