#pragma once

// The checked internal form of a script's code, made once when the script is
// loaded. Every code offset gets the instruction that decoding from there
// gives, operands read, bounds and variable indexes checked, so that the run
// loop trusts what it finds. Because each offset has its own entry, a jump or
// a resume point may land anywhere, even inside another instruction or a
// statement of the fast code, and still runs exactly what the bytes there say.

#include "engine/script/script_natives.h"

#include <cstdint>
#include <string>
#include <vector>

enum class ScriptOp : std::uint8_t {
    // A decoding failure that surfaces when the instruction runs; `next` is
    // where pc stands then.
    FailOverrun,
    FailBadVariable,
    Unsupported,
    End,
    PushValue,    // type, a = payload
    PushText,     // a = offset of the text in the code, b = its length
    PushObject,   // a = variable index
    PushVariable, // a = variable index
    Add,
    Assign,
    Negate,
    Multiply,
    Divide,
    PushScratch,
    PopScratch,
    ToBoolean,
    Or,
    And,
    Xor,
    Not,
    TestNonNegative,
    Increment, // a = variable index
    Decrement, // a = variable index
    TouchObject, // increment or decrement of an object operand: only its decoding
    Nop,         // increment or decrement of another operand that names no variable
    Jump,        // a = target, inside the code
    JumpIfFalse,
    JumpIfTrue,
    JumpOutside, // the same three with a target past the code
    JumpIfFalseOutside,
    JumpIfTrueOutside,
    Return,
    CallNative, // a = variable index, b = call-site index
    Equal,
    // The entry into the fast code (a = index of its instruction there),
    // where the instruction at this offset runs, for the types its values
    // have, through a runner compiled for them (script_typed.h).
    Fast,
};

// The instructions that pop two values and push one result, and those that
// pop one and push one.
constexpr bool IsBinaryOp(ScriptOp op)
{
    return op == ScriptOp::Add || op == ScriptOp::Multiply || op == ScriptOp::Divide || op == ScriptOp::Or
        || op == ScriptOp::And || op == ScriptOp::Xor || op == ScriptOp::Equal;
}

constexpr bool IsUnaryOp(ScriptOp op)
{
    return op == ScriptOp::Negate || op == ScriptOp::ToBoolean || op == ScriptOp::Not
        || op == ScriptOp::TestNonNegative;
}

struct ScriptInstruction {
    ScriptOp op = ScriptOp::FailOverrun;
    std::uint8_t type = 0; // the operand's type tag
    std::uint32_t next = 0;    // the offset after the instruction
    std::uint32_t a = 0;
    std::uint32_t b = 0;
};

// A statement is a straight run of pushes, arithmetic and tests that pops
// nothing it did not push, ending in an assignment to a variable, a
// conditional jump, or values left pushed. It is translated into expression
// code: one step per instruction that works on values (but a negation folded
// into a constant, a negation feeding an add, and a test of the sum), each
// reading its operands straight from where they are: a constant, a
// variable, a variable's object, or the register of an earlier step.
enum class ScriptOperandKind : std::uint8_t { Constant, Variable, Object, Register };

struct ScriptOperand {
    ScriptOperandKind kind = ScriptOperandKind::Constant;
    std::uint8_t type = 0;   // a constant's type tag
    std::uint32_t value = 0; // a constant's payload, a variable index or a register
};

// The operations of expression code: the machine's own, and three that
// stand for two or three of them in a row (x + -y, x + y >= 0, x + -y >= 0),
// worked out as those would be.
enum class ScriptStepOp : std::uint8_t {
    Add,
    Multiply,
    Divide,
    Or,
    And,
    Xor,
    Equal,
    Subtract,
    AddAtLeastZero,
    SubtractAtLeastZero,
    Negate,
    ToBoolean,
    Not,
    TestNonNegative,
    Copy, // the value of a statement without steps
};

constexpr bool IsUnaryStep(ScriptStepOp op) { return op >= ScriptStepOp::Negate; }

// The machine's instruction each operation is worked out with, in the order
// of ScriptStepOp; the three that stand for more start with an add.
inline constexpr ScriptOp kMachineOps[] = {ScriptOp::Add, ScriptOp::Multiply, ScriptOp::Divide, ScriptOp::Or,
    ScriptOp::And, ScriptOp::Xor, ScriptOp::Equal, ScriptOp::Add, ScriptOp::Add, ScriptOp::Add, ScriptOp::Negate,
    ScriptOp::ToBoolean, ScriptOp::Not, ScriptOp::TestNonNegative, ScriptOp::Nop};
static_assert(sizeof kMachineOps / sizeof kMachineOps[0] == static_cast<std::size_t>(ScriptStepOp::Copy) + 1);

constexpr ScriptOp MachineOp(ScriptStepOp op) { return kMachineOps[static_cast<std::size_t>(op)]; }

struct ScriptRegister {
    std::uint32_t type;
    std::uint32_t payload;
};

class ScriptValue;
struct ScriptExprStep;
struct ScriptFastInstruction;
struct ScriptFastState;
// A step's runner, picked for the types its operands have. It goes on into
// the next step's runner, and the last into what the statement in does with
// the value, or gives the statement to the long form (a text, an integer
// division by zero); its result is a fast runner's (ScriptFastRun).
using ScriptStepRun = std::uint64_t (*)(ScriptExprStep& step, ScriptFastInstruction& in, ScriptFastState& state,
    ScriptValue* variables, std::uint8_t* code, std::uint32_t chain);

// Step k of a statement writes register k.
struct ScriptExprStep {
    ScriptStepRun run = nullptr;
    ScriptStepOp op = ScriptStepOp::Add;
    std::uint8_t out = 0;
    // The last step before the statement's own: its runner goes on into
    // what the statement does with the values.
    bool last = false;
    ScriptOperand x;
    ScriptOperand y; // unused by unary steps
};

enum class ScriptStatementEnd : std::uint8_t {
    Pushes,      // the values of the last slots stay pushed
    Assign,      // value goes into the variable target
    JumpIfFalse, // to target by value's boolean view
    JumpIfTrue,
};

struct ScriptStatement {
    ScriptStatementEnd end = ScriptStatementEnd::Pushes;
    ScriptOperand value; // what is assigned or tested
    std::uint32_t target = 0; // a variable index or a jump target
    std::uint32_t next = 0;   // the offset after the run
    std::uint32_t highestVariable = 0; // the highest variable index it names
    std::uint32_t firstStep = 0;
    std::uint32_t stepCount = 0;
    std::uint32_t firstPushed = 0; // the values left pushed, bottom first
    std::uint32_t depth = 0;
    std::uint32_t room = 0; // the most slots the long form fills
};

inline constexpr std::uint32_t kNoStatement = 0xFFFFFFFFu;

// Leaves and steps of one statement at the most; its runner keeps the
// registers in a fixed array.
inline constexpr std::uint32_t kMaxStatementLeaves = 24;
inline constexpr std::uint32_t kMaxStatementSteps = 16;

// A value that a text statement joins or compares: a constant, a variable's
// value or object as it is when the statement runs, or a text constant
// (text), whose characters lie in the program's text pool from leaf.value
// on, length long and closed by a NUL.
struct ScriptTextPiece {
    ScriptOperand leaf;
    bool text = false;
    std::uint32_t length = 0;
};

// A run that builds a text: its first piece, a text, with each next piece's
// string view joined on by an add; then either an assignment of the text to
// the variable target (which the run pushed a reference to first), or an
// equality test against one more piece and a conditional jump to target.
struct ScriptTextStatement {
    std::uint32_t firstPiece = 0;
    std::uint32_t joined = 0; // pieces joined; a test's other piece follows them
    ScriptStatementEnd end = ScriptStatementEnd::Assign;
    std::uint32_t target = 0;
    std::uint32_t next = 0; // the offset after the run
    std::uint32_t highestVariable = 0;
};

inline constexpr std::uint32_t kNoTextStatement = 0xFFFFFFFFu;

class cKestruneScript;
struct ScriptProgram;

// What a fast runner works on: the script's tables and stack as they are
// while the fast code runs.
struct ScriptFastState {
    ScriptValue* variables = nullptr;
    std::int32_t variableCount = 0;
    std::uint8_t* stack = nullptr;
    std::uint32_t top = 0;
    std::uint32_t base = 0; // the lowest byte a pop may consume
    ScriptExprStep* steps = nullptr; // the program's expression code
    const ScriptOperand* pushed = nullptr;
    // The registers of the statement that runs: kept here rather than in
    // its runner, which then goes on into the next runner by a tail call.
    ScriptRegister registers[kMaxStatementSteps];
    // The program's offsets, for a runner that gives its offset back to the
    // long form for good.
    ScriptInstruction* instructions = nullptr;
    // The fast code, which runners' offsets count from.
    std::uint8_t* code = nullptr;
    const ScriptProgram* program = nullptr;
    std::string* text = nullptr; // where text statements build their text
    cKestruneScript* script = nullptr; // for native calls
    // The run's scratch value, which a popreg writes.
    std::uint32_t* scratchType = nullptr;
    std::uint32_t* scratchPayload = nullptr;
};

// A fast runner runs its instruction and goes on into the runner of the
// next one itself, so that each has a dispatch of its own and no runner
// returns between instructions; chain counts down how many more it may run
// before it hands back, which bounds the stack wherever the compiler makes
// no tail calls. The variables and the fast code travel in registers beside
// the state. Its result is the byte offset of the instruction where the run
// ended, with how it ended (script_typed.cpp) in the upper half.
using ScriptFastRun = std::uint64_t (*)(ScriptFastInstruction& in, ScriptFastState& state, ScriptValue* variables,
    std::uint8_t* code, std::uint32_t chain);
// The fast code runs only with this many stack slots free above the top
// (the most a statement writes) and a variable table that holds every
// variable it names, so that its runners check neither.
inline constexpr std::uint32_t kFastRoomSlots = 3;

// One instruction of the fast code. The runner is picked at its first run
// by the types its values have; when they have others later it picks again.
// An instruction that the fast code leaves to the run loop stops at once.
struct ScriptFastInstruction {
    ScriptFastRun run = nullptr;
    ScriptInstruction general; // what the run loop runs at this offset
    std::uint32_t offset = 0;
    std::uint32_t next = 0;    // the fast instruction after this one, as a byte offset
    // The fast instruction at the jump target, as a byte offset.
    std::uint32_t jump = 0;
    // The variable assigned or counted; a native call's result type once its
    // runner knows it.
    std::uint32_t variable = 0;
    // A native call's native cache installation that its runner was picked
    // in; a text push's place in the reversed code.
    std::uint32_t constant = 0;
    // A statement's expression code but for its last step, which gives the
    // value it assigns or tests and is kept here (a statement without steps
    // copies its value), and the values it leaves pushed (program.pushed).
    std::uint32_t firstStep = 0;
    std::uint32_t stepCount = 0;
    ScriptStepOp finalOp = ScriptStepOp::Copy;
    ScriptOperand x;
    ScriptOperand y;
    std::uint32_t firstPushed = 0;
    std::uint32_t depth = 0;
    std::uint32_t room = 0; // the most slots its long form fills
    // The statement's runner, where a text statement starts here too.
    ScriptFastRun statementRun = nullptr;
    // What a statement with steps before its last does once they have run:
    // its last step and the assignment or test, or the pushes.
    ScriptFastRun afterSteps = nullptr;
    // A native call's targets other than its own script, taken with the
    // installation in constant, once its runner calls script functions.
    ScriptCallTargets callTargets = nullptr;
    std::uint32_t highestVariable = 0; // the highest variable index it names
    bool whenTrue = false; // a test jumps when its value is true
    bool resultPopped = false; // a native call that a popreg follows
    bool resultAssigned = false; // a native call that a bare assignment follows
    // The push of a short text keeps the text's stack image here.
    ScriptOperand values[3];
    // The text statement that starts here too, run instead when its first
    // piece is a text, or kNoTextStatement.
    std::uint32_t text = kNoTextStatement;
    std::uint32_t end = 0; // the offset after what the fast instruction runs
};

struct ScriptProgram {
    // Different for every translation, so that code that outlives a native
    // call can tell whether the native loaded other code into the script.
    std::uint64_t serial = 0;
    std::vector<ScriptInstruction> instructions;
    std::vector<ScriptStatement> statements;
    std::vector<std::uint32_t> statementAt; // by code offset, or kNoStatement
    std::vector<ScriptExprStep> steps;
    std::vector<ScriptOperand> pushed;
    std::vector<ScriptFastInstruction> fast;
    std::uint32_t fastHighestVariable = 0; // the highest variable index the fast code names
    // The code back to front. A text operand ends at a NUL, so its stack
    // image (that NUL, then the characters reversed) lies here in one piece:
    // the text at a of length b starts at byte size - 1 - (a + b).
    std::vector<std::uint8_t> reversedCode;
    std::vector<ScriptTextPiece> textPieces;
    std::vector<ScriptTextStatement> textStatements;
    std::string textPool;
};

// One entry per code offset plus one for the offset just past the code,
// which fails as an overrun. fastCode: whether to make the fast code.
ScriptProgram TranslateScript(
    const std::uint8_t* code, std::uint32_t size, std::int32_t variableCount, bool fastCode);

// Finds the statement that starts at every offset where one does, into
// program.statementAt; program.instructions holds the decoded code.
void BuildScriptStatements(std::uint32_t size, ScriptProgram& program);
