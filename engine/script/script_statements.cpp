// Finds the statements of a translated script and translates each into
// expression code (script_program.h): the stack code is run on operands
// instead of values, each instruction that works on values becoming a step
// that reads its operands from where the values come from.

#include "engine/script/script_format.h"
#include "engine/script/script_program.h"

#include <algorithm>
#include <bit>

namespace {

// A negated constant is the constant its negation pushes.
bool FoldNegate(ScriptOperand& operand)
{
    // Only a constant folds; a variable, object or register returns false, and the caller makes a
    // Negate step instead.
    if (operand.kind != ScriptOperandKind::Constant)
        return false;
    if (operand.type == kScriptInteger) {
        // Unsigned wraparound gives the two's-complement negation: 5 becomes 0xFFFFFFFB, which
        // reads as -5.
        operand.value = 0u - operand.value;
        return true;
    }
    if (operand.type == kScriptFloat) {
        // value holds the float's bits, so the bits of 2.5f become those of -2.5f.
        operand.value = std::bit_cast<std::uint32_t>(std::bit_cast<float>(operand.value) * -1.0f);
        return true;
    }
    // Constants of any other type keep their Negate step.
    return false;
}

// The step an instruction that works on values becomes: the first whose
// machine operation it is.
ScriptStepOp StepOpOf(ScriptOp op)
{
    // Scans step ops in declaration order from Add; TestNonNegative is returned without a check,
    // so an op with no earlier match also gets it.
    auto step = ScriptStepOp::Add;
    while (step < ScriptStepOp::TestNonNegative && MachineOp(step) != op)
        step = static_cast<ScriptStepOp>(static_cast<int>(step) + 1);
    return step;
}

// Turns one straight run of pushes and operations into a statement; stack_ holds operands in place
// of values and steps_ the steps made, both reused for every start offset.
class StatementBuilder {
public:
    explicit StatementBuilder(ScriptProgram& program) : program_(program) {}

    // The statement that starts at p, into program.statementAt.
    void Build(std::uint32_t p, std::uint32_t size)
    {
        stack_.clear();
        steps_.clear();
        // room is the deepest the operand stack gets, which only a push can raise, since a step
        // pops at least as many operands as it pushes.
        std::uint32_t leaves = 0;
        std::uint32_t room = 0;
        ScriptStatement statement;
        std::uint32_t q = p;
        std::uint32_t instructions = 0;
        bool ended = false;
        // q follows each next, so the run goes in execution order; a break stops at the
        // instruction it cannot take, and what came before may still form a statement.
        while (!ended && q < size) {
            const ScriptInstruction& in = program_.instructions[q];
            if (in.op == ScriptOp::PushValue || in.op == ScriptOp::PushVariable || in.op == ScriptOp::PushObject) {
                if (leaves == kMaxStatementLeaves)
                    break;
                ++leaves;
                const ScriptOperandKind kind = in.op == ScriptOp::PushValue ? ScriptOperandKind::Constant
                    : in.op == ScriptOp::PushVariable                        ? ScriptOperandKind::Variable
                                                                             : ScriptOperandKind::Object;
                stack_.push_back(ScriptOperand{kind, in.type, in.a});
                room = std::max(room, static_cast<std::uint32_t>(stack_.size()));
            } else if (IsBinaryOp(in.op)) {
                // An operation needing values pushed before the run cannot name them, so the run
                // stops there.
                if (stack_.size() < 2 || steps_.size() == kMaxStatementSteps)
                    break;
                // y is on top, so it is popped first and x keeps its left-hand place.
                ScriptOperand y = Pop();
                const ScriptOperand x = Pop();
                ScriptStepOp op = StepOpOf(in.op);
                // x + -y: the negation is the step just made.
                if (op == ScriptStepOp::Add && IsLastStep(y) && steps_.back().op == ScriptStepOp::Negate) {
                    // For push a, push b, negate, add, the steps r0 = Negate b and Add a r0 become
                    // one step, Subtract a b, which reuses register 0.
                    op = ScriptStepOp::Subtract;
                    y = steps_.back().x;
                    steps_.pop_back();
                }
                AddStep(op, x, y);
            } else if (IsUnaryOp(in.op)) {
                if (stack_.empty())
                    break;
                ScriptOperand x = stack_.back();
                if (in.op == ScriptOp::Negate && FoldNegate(x)) {
                    stack_.back() = x;
                } else if (in.op == ScriptOp::TestNonNegative && IsLastStep(x)
                    && (steps_.back().op == ScriptStepOp::Add || steps_.back().op == ScriptStepOp::Subtract)) {
                    // For push a, push b, add, test, the step r0 = Add a b becomes r0 =
                    // AddAtLeastZero a b, and register 0 stays on the stack as the result.
                    steps_.back().op = steps_.back().op == ScriptStepOp::Add ? ScriptStepOp::AddAtLeastZero
                                                                             : ScriptStepOp::SubtractAtLeastZero;
                } else {
                    if (steps_.size() == kMaxStatementSteps)
                        break;
                    Pop();
                    AddStep(StepOpOf(in.op), x, ScriptOperand{});
                }
            } else if (in.op == ScriptOp::Assign) {
                // Only an assignment to a variable reference that empties the run's stack.
                if (stack_.size() != 2 || stack_[0].kind != ScriptOperandKind::Constant
                    || stack_[0].type != kScriptReference)
                    break;
                // stack_[0] is the reference constant naming the variable and stack_[1] the value
                // assigned.
                statement.end = ScriptStatementEnd::Assign;
                statement.target = stack_[0].value;
                statement.value = stack_[1];
                stack_.clear();
                ended = true;
            } else if (in.op == ScriptOp::JumpIfFalse || in.op == ScriptOp::JumpIfTrue) {
                if (stack_.size() != 1)
                    break;
                statement.end = in.op == ScriptOp::JumpIfTrue ? ScriptStatementEnd::JumpIfTrue
                                                              : ScriptStatementEnd::JumpIfFalse;
                statement.target = in.a;
                statement.value = stack_[0];
                stack_.clear();
                // Runs once the tested value is set, so trailing ToBoolean and Not steps can be
                // peeled off it.
                DropTestedSteps(statement);
                ended = true;
            } else {
                break;
            }
            q = in.next;
            ++instructions;
        }
        // A single instruction makes no statement, nor does a run whose stack peak exceeds 0xFF;
        // the offset then keeps kNoStatement.
        if (instructions < 2 || room > 0xFF)
            return;
        // next is just past the assign or jump, or the instruction that stopped the run.
        statement.next = q;
        statement.room = room;
        statement.firstStep = static_cast<std::uint32_t>(program_.steps.size());
        statement.stepCount = static_cast<std::uint32_t>(steps_.size());
        program_.steps.insert(program_.steps.end(), steps_.begin(), steps_.end());
        statement.firstPushed = static_cast<std::uint32_t>(program_.pushed.size());
        // When the run stopped without an assign or jump, the operands left on the stack are kept
        // as pushed and depth is their count; otherwise depth is 0.
        statement.depth = static_cast<std::uint32_t>(stack_.size());
        program_.pushed.insert(program_.pushed.end(), stack_.begin(), stack_.end());
        // An assignment's target is a variable index, so it counts; a jump's target is a code
        // offset and does not.
        statement.highestVariable = statement.end == ScriptStatementEnd::Assign ? statement.target : 0;
        // Only variable and object operands name table entries; constants and registers are
        // skipped.
        const auto names = [&](const ScriptOperand& operand) {
            if (operand.kind == ScriptOperandKind::Variable || operand.kind == ScriptOperandKind::Object)
                statement.highestVariable = std::max(statement.highestVariable, operand.value);
        };
        for (const ScriptExprStep& step : steps_) {
            names(step.x);
            names(step.y);
        }
        names(statement.value);
        for (const ScriptOperand& operand : stack_)
            names(operand);
        program_.statementAt[p] = static_cast<std::uint32_t>(program_.statements.size());
        program_.statements.push_back(statement);
    }

private:
    // Callers check that the stack holds enough operands first.
    ScriptOperand Pop()
    {
        const ScriptOperand top = stack_.back();
        stack_.pop_back();
        return top;
    }

    bool IsLastStep(const ScriptOperand& operand) const
    {
        // A register's number is its step's index, because AddStep sets out to steps_.size().
        return operand.kind == ScriptOperandKind::Register && !steps_.empty()
            && operand.value == steps_.size() - 1;
    }

    void AddStep(ScriptStepOp op, const ScriptOperand& x, const ScriptOperand& y)
    {
        ScriptExprStep step;
        step.op = op;
        // out is the step's index narrowed to 8 bits; the register operand pushed in place of the
        // operands carries it with type 0.
        step.out = static_cast<std::uint8_t>(steps_.size());
        step.x = x;
        step.y = y;
        steps_.push_back(step);
        stack_.push_back(ScriptOperand{ScriptOperandKind::Register, 0, step.out});
    }

    // A test looks at its value's boolean view only: a conversion to a
    // boolean before it changes nothing, and a not of a boolean turns the
    // jump round.
    void DropTestedSteps(ScriptStatement& statement)
    {
        // For r0 = Equal a b, r1 = Not r0, r2 = ToBoolean r1 and JumpIfFalse r2, the loop drops
        // r2, then drops r1 and flips to JumpIfTrue on r0, and stops at the Equal.
        while (IsLastStep(statement.value)) {
            const ScriptExprStep& last = steps_.back();
            const bool notOfBoolean = last.op == ScriptStepOp::Not && IsLastStepBoolean(last.x);
            if (last.op != ScriptStepOp::ToBoolean && !notOfBoolean)
                return;
            if (notOfBoolean)
                statement.end = statement.end == ScriptStatementEnd::JumpIfTrue ? ScriptStatementEnd::JumpIfFalse
                                                                                : ScriptStatementEnd::JumpIfTrue;
            // last refers into steps_, so x is copied before pop_back.
            statement.value = last.x;
            steps_.pop_back();
        }
    }

    // Whether operand is the register of the step before the last, and that
    // step gives a boolean whatever its operands are.
    bool IsLastStepBoolean(const ScriptOperand& operand) const
    {
        // The operand must be register steps_.size() - 2, the step that the Not at the end reads.
        if (operand.kind != ScriptOperandKind::Register || steps_.size() < 2
            || operand.value != steps_.size() - 2)
            return false;
        const ScriptStepOp op = steps_[operand.value].op;
        return op == ScriptStepOp::Equal || op == ScriptStepOp::ToBoolean || op == ScriptStepOp::TestNonNegative
            || op == ScriptStepOp::AddAtLeastZero || op == ScriptStepOp::SubtractAtLeastZero;
    }

    ScriptProgram& program_;
    std::vector<ScriptOperand> stack_;
    std::vector<ScriptExprStep> steps_;
};

} // namespace

void BuildScriptStatements(std::uint32_t size, ScriptProgram& program)
{
    program.statementAt.assign(size, kNoStatement);
    StatementBuilder builder(program);
    // Every push offset is tried as a start, including pushes inside a run another statement
    // already took, so statements may overlap.
    for (std::uint32_t p = 0; p < size; ++p) {
        const ScriptOp op = program.instructions[p].op;
        if (op == ScriptOp::PushValue || op == ScriptOp::PushVariable || op == ScriptOp::PushObject)
            builder.Build(p, size);
    }
}
