// The run loop over the script's translated program (script_program.h). pc,
// sp and the tables live in locals while the loop runs and go back to the
// script around anything that may look at them (natives, globals, reports).

#include "engine/script/script_fast_dispatch.h"
#include "engine/script/script_machine_internal.h"
#include "engine/script/script_typed.h"

#include <bit>
#include <climits>

using namespace script_detail;

namespace script_detail {

bool g_jumpBudgetActive = false;
std::uint64_t g_jumpsLeft = 0;
std::int32_t g_nestedRuns = 0;
std::uint64_t g_nestedRunsLeft = 0;

} // namespace script_detail

void SetScriptJumpBudget(std::uint64_t jumps)
{
    g_jumpBudgetActive = jumps != 0;
    g_jumpsLeft = jumps;
    g_nestedRunsLeft = jumps;
}

std::int32_t cKestruneScript::Execute(RunState& state, const ScriptInstruction* first)
{
    std::uint32_t a_type = 0;
    std::uint32_t a_payload = 0;
    std::string& a_text = state.a.text;
    std::uint32_t b_type = 0;
    std::uint32_t b_payload = 0;
    std::string& b_text = state.b.text;
    std::uint32_t& scratch_type = state.scratch.type;
    std::uint32_t& scratch_payload = state.scratch.payload;
    std::string& scratch_text = state.scratch.text;
    const std::uint8_t* reversed = program_.reversedCode.data();
    const ScriptInstruction* table = program_.instructions.data();
    std::uint32_t size = static_cast<std::uint32_t>(program_.instructions.size() - 1);
    ScriptFastInstruction* fast = program_.fast.data();
    ScriptFastState& fastState = FastStateOf(state);
    std::uint8_t* const stk = stack;
    const std::uint32_t base = stackBase_;
    std::uint32_t ip = pc;
    ScriptValue* vars = variables.data;
    std::int32_t variableCount = variables.count;
    // The DynArray rule: an index at or past the end names the last variable.
    // The program was checked against this table, so it is never empty here.
    auto variableAt = [&](std::uint32_t index) __attribute__((always_inline)) -> ScriptValue& {
        const auto last = static_cast<std::uint32_t>(variableCount - 1);
        return vars[static_cast<std::int32_t>(index) < variableCount ? index : last];
    };
    std::uint32_t top = sp;

    auto save = [&]() __attribute__((always_inline)) {
        pc = ip;
        sp = top;
    };
    // Natives may move pc and sp, grow the tables or load other code.
    auto load = [&]() __attribute__((always_inline)) {
        ip = pc;
        top = sp;
        vars = variables.data;
        variableCount = variables.count;
        reversed = program_.reversedCode.data();
        table = program_.instructions.data();
        size = static_cast<std::uint32_t>(program_.instructions.size() - 1);
        fast = program_.fast.data();
        FastStateOf(state);
    };
    auto fail = [&](const char* message) __attribute__((always_inline)) {
        save();
        return Fail(message);
    };
    auto pop = [&](std::uint32_t& type, std::uint32_t& payload, std::string& text)
                   __attribute__((always_inline)) {
        if (PeekPlain(stk, top, base, type, payload)) {
            top -= 5;
            return true;
        }
        if (top <= base || stk[top] != kScriptString)
            return false;
        type = kScriptString;
        payload = 0;
        return PopText(stk, top, base, text);
    };
    auto push = [&](std::uint32_t type, std::uint32_t payload, const std::string& text)
                    __attribute__((always_inline)) {
        if (type != kScriptString)
            return PushPayload(stk, top, type, payload);
        return PushText(stk, top, text.data(), text.size());
    };
// Each operand lives in three locals: item_type, item_payload and item_text.
#define POP_OR_FAIL(item)                                                                                              \
    do {                                                                                                               \
        if (!pop(item##_type, item##_payload, item##_text))                                                            \
            return fail(kStackUnderflow);                                                                              \
    } while (0)
#define PUSH_OR_FAIL(item)                                                                                             \
    do {                                                                                                               \
        if (!push(item##_type, item##_payload, item##_text))                                                           \
            return fail(kStackOverflow);                                                                               \
    } while (0)
#define PUSH_PAYLOAD_OR_FAIL(type, payload)                                                                            \
    do {                                                                                                               \
        if (!PushPayload(stk, top, (type), (payload)))                                                                 \
            return fail(kStackOverflow);                                                                               \
    } while (0)

    // In the order of ScriptOp.
    static const void* const kHandlers[] = {
        &&op_FailOverrun, &&op_FailBadVariable, &&op_Unsupported, &&op_End,
        &&op_PushValue, &&op_PushText, &&op_PushObject, &&op_PushVariable,
        &&op_Add, &&op_Assign, &&op_Negate, &&op_Multiply,
        &&op_Divide, &&op_PushScratch, &&op_PopScratch, &&op_ToBoolean,
        &&op_Or, &&op_And, &&op_Xor, &&op_Not,
        &&op_TestNonNegative, &&op_Increment, &&op_Decrement, &&op_TouchObject,
        &&op_Nop, &&op_Jump, &&op_JumpIfFalse, &&op_JumpIfTrue,
        &&op_JumpOutside, &&op_JumpIfFalseOutside, &&op_JumpIfTrueOutside, &&op_Return,
        &&op_CallNative, &&op_Equal, &&op_Fast,
    };
    static_assert(sizeof kHandlers / sizeof kHandlers[0] == static_cast<std::size_t>(ScriptOp::Fast) + 1);

    // pc leaves the entry behind at once: a failure reports with pc where
    // the byte-by-byte decoding would have left it, which `next` records.
#define RUN(instruction)                                                                                               \
    do {                                                                                                               \
        in = (instruction);                                                                                            \
        ip = in->next;                                                                                                 \
        goto* kHandlers[static_cast<std::uint8_t>(in->op)];                                                            \
    } while (0)
#define DISPATCH() RUN(table + ip)
// Where pc was taken up from the script, which may have moved it past the code.
#define DISPATCH_FROM_PC()                                                                                             \
    do {                                                                                                               \
        if (ip >= size)                                                                                                \
            return fail(kCodeOverrun);                                                                                 \
        DISPATCH();                                                                                                    \
    } while (0)

    // Every handler that jumps has a dispatch of its own, so that the
    // processor predicts each jump's target by where it comes from.
#define JUMP_TO(target)                                                                                                \
    do {                                                                                                               \
        if (g_jumpBudgetActive && Spent(g_jumpsLeft))                                                                  \
            return fail(kJumpBudgetSpent);                                                                             \
        ip = (target);                                                                                                 \
        DISPATCH();                                                                                                    \
    } while (0)

    const ScriptInstruction* in;

    if (first)
        RUN(first);
    DISPATCH_FROM_PC();

    op_FailOverrun:
        return fail(kCodeOverrun);

    op_FailBadVariable:
        return fail(kBadVariable);

    op_Unsupported:
        return fail(kOpcodeNotSupported);

    op_End:
        save();
        return -1;

    op_PushValue:
        PUSH_PAYLOAD_OR_FAIL(in->type, in->a);
        DISPATCH();

    op_PushText:
        // The translator gave a text only when its NUL lies inside the code.
        if (!PushTextImage(stk, top, reversed + (size - 1 - (in->a + in->b)), in->b))
            return fail(kStackOverflow);
        DISPATCH();

    op_PushObject:
        PUSH_PAYLOAD_OR_FAIL(kScriptObject, variableAt(in->a).object);
        DISPATCH();

    op_PushVariable: {
        const ScriptValue& variable = variableAt(in->a);
        if (variable.type == kScriptString) {
            const cString& text = variable.Text();
            if (!PushText(stk, top, text.GetText(), static_cast<std::size_t>(text.GetLength())))
                return fail(kStackOverflow);
        } else {
            PUSH_PAYLOAD_OR_FAIL(variable.type, PayloadOf(variable));
        }
        DISPATCH();
    }

    op_Add:
    op_Multiply:
    op_Divide:
    op_Or:
    op_And:
    op_Xor:
        POP_OR_FAIL(b);
        POP_OR_FAIL(a);
        if (a_type == kScriptString) {
            if (in->op == ScriptOp::Add)
                AppendTextView(b_type, b_payload, b_text, a_text);
        } else if (!BinaryResult(in->op, a_type, a_payload, b_type, b_payload, b_text, a_type, a_payload)) {
            return fail(kDivisionByZero);
        }
        PUSH_OR_FAIL(a);
        DISPATCH();

    op_Assign: {
        POP_OR_FAIL(b);
        POP_OR_FAIL(a);
        if (a_type != kScriptReference)
            DISPATCH();
        ScriptValue* const variable = Variable(static_cast<std::int32_t>(a_payload));
        if (!variable)
            return fail(kBadVariable);
        if (b_type == kScriptInteger)
            AssignIntegerViews(*variable, static_cast<std::int32_t>(b_payload));
        else
            AssignItem(*variable, b_type, b_payload, b_text);
        DISPATCH();
    }

    op_Negate:
    op_Not:
        POP_OR_FAIL(b);
        UnaryResult(in->op, b_type, b_payload, b_type, b_payload);
        PUSH_OR_FAIL(b);
        DISPATCH();

    op_PushScratch:
        PUSH_OR_FAIL(scratch);
        DISPATCH();

    op_PopScratch:
        POP_OR_FAIL(scratch);
        DISPATCH();

    op_ToBoolean:
    op_TestNonNegative:
        POP_OR_FAIL(b);
        // A string's boolean view needs its text.
        PUSH_PAYLOAD_OR_FAIL(kScriptBoolean,
            b_type == kScriptString ? BoolView(b_type, b_payload, b_text)
                                    : (UnaryResult(in->op, b_type, b_payload, b_type, b_payload), b_payload));
        DISPATCH();

    op_Increment:
    op_Decrement: {
        ScriptValue& variable = variableAt(in->a);
        const bool up = in->op == ScriptOp::Increment;
        if (!CountInPlace(variable, up)) {
            if (up)
                variable.AppendText(" ");
            else
                variable.DropLastCharacter();
        }
        DISPATCH();
    }

    op_TouchObject:
        // Decoding an object operand gives its object a reference.
        (void)variableAt(in->a).object;
        DISPATCH();

    op_Nop:
        DISPATCH();

    op_Jump:
        JUMP_TO(in->a);

    op_JumpIfFalse:
    op_JumpIfTrue:
        POP_OR_FAIL(b);
        if (BoolView(b_type, b_payload, b_text) != (in->op == ScriptOp::JumpIfTrue))
            DISPATCH();
        JUMP_TO(in->a);

    op_JumpOutside:
        return fail(kBadJump);

    op_JumpIfFalseOutside:
    op_JumpIfTrueOutside:
        POP_OR_FAIL(b);
        if (BoolView(b_type, b_payload, b_text) != (in->op == ScriptOp::JumpIfTrueOutside))
            DISPATCH();
        return fail(kBadJump);

    op_Return:
        save();
        StoreGlobals();
        return 0;

    op_CallNative:
        save();
        // A native that suspended the script ends the run here; one may also
        // run the script again.
        if (CallNativeInRun(in->b, in->a) != 0)
            return -1;
        load();
        DISPATCH_FROM_PC();

    op_Equal: {
        POP_OR_FAIL(b);
        POP_OR_FAIL(a);
        bool equal;
        if (a_type != kScriptString) {
            BinaryResult(ScriptOp::Equal, a_type, a_payload, b_type, b_payload, b_text, a_type, a_payload);
            equal = a_payload != 0;
        } else if (b_type == kScriptString) {
            equal = EqualsIgnoringAsciiCase(a_text.c_str(), b_text.c_str());
        } else {
            state.textBuffer.clear();
            AppendTextView(b_type, b_payload, b_text, state.textBuffer);
            equal = EqualsIgnoringAsciiCase(a_text.c_str(), state.textBuffer.c_str());
        }
        PUSH_PAYLOAD_OR_FAIL(kScriptBoolean, equal);
        DISPATCH();
    }

    op_Fast: {
        // Room or a table that shrank below what the fast code names: the
        // run loop runs the instruction.
        if (top + kFastRoomSlots * 5u > kStackLast
            || program_.fastHighestVariable >= static_cast<std::uint32_t>(variableCount))
            RUN(&fast[in->a].general);
        fastState.variables = vars;
        fastState.variableCount = variableCount;
        fastState.top = top;
        std::uint32_t index = in->a;
        const FastEnd stop = RunScriptFastCode(fast, index, fastState);
        top = fastState.top;
        // After a native call, as after one the run loop makes.
        if (stop == kEnded)
            return -1;
        if (stop == kReload) {
            load();
            DISPATCH_FROM_PC();
        }
        // A jump that spent the budget fails where its long form would,
        // after the last of the instructions the fast one stands for.
        if (stop == kSpent) {
            ip = fast[index].end;
            return fail(kJumpBudgetSpent);
        }
        // The long form of the instruction that stopped runs next.
        RUN(&fast[index].general);
    }

#undef POP_OR_FAIL
#undef PUSH_OR_FAIL
#undef PUSH_PAYLOAD_OR_FAIL
#undef JUMP_TO
#undef DISPATCH
#undef DISPATCH_FROM_PC
#undef RUN
}
