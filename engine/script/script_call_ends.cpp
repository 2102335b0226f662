// Where the calls a run can make end: the only code offsets at which a
// native hands out a resume point.

#include "engine/script/kestrune_script.h"

namespace {

// The instruction the run loop decodes at an offset, also where the fast
// code took the offset over.
const ScriptInstruction& DecodedAt(const ScriptProgram& program, std::uint32_t offset)
{
    const ScriptInstruction& in = program.instructions[offset];
    return in.op == ScriptOp::Fast ? program.fast[in.a].general : in;
}

} // namespace

// Runs start at offset 0 (an empty name) and at the functions, and go on by
// falling through and by jumping; a resume point only continues after a call
// that was reached so. Every offset has its own decoding, so walking the
// instructions that way also sees a call hidden inside another instruction's
// operand when, and only when, a jump lands on it.
void cKestruneScript::FindCallEnds()
{
    const std::uint32_t size = static_cast<std::uint32_t>(program_.instructions.size());
    callEnds_.assign(size, false);
    if (size <= 1)
        return;
    std::vector<bool> seen(size, false);
    std::vector<std::uint32_t> pending{0};
    for (std::int32_t i = 0; i < functions.count; ++i)
        pending.push_back(functions.data[i].offset);
    const auto reach = [&](std::uint32_t offset) {
        if (offset < size - 1 && !seen[offset])
            pending.push_back(offset);
    };
    while (!pending.empty()) {
        const std::uint32_t offset = pending.back();
        pending.pop_back();
        if (offset >= size - 1 || seen[offset])
            continue;
        seen[offset] = true;
        const ScriptInstruction& in = DecodedAt(program_, offset);
        switch (in.op) {
        case ScriptOp::FailOverrun:
        case ScriptOp::FailBadVariable:
        case ScriptOp::Unsupported:
        case ScriptOp::End:
        case ScriptOp::Return:
        case ScriptOp::JumpOutside:
            break;
        case ScriptOp::Jump:
            reach(in.a);
            break;
        case ScriptOp::JumpIfFalse:
        case ScriptOp::JumpIfTrue:
            reach(in.a);
            reach(in.next);
            break;
        case ScriptOp::CallNative:
            callEnds_[in.next] = true;
            reach(in.next);
            break;
        default:
            reach(in.next);
            break;
        }
    }
}
