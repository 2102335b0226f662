/*
 * Keeps one process-wide hook in a function-local static; setting it replaces the old one, and
 * running it calls it only when it is not empty.
 */
#include "platform/win32/kernel/step_end.h"

namespace vls::win32 {

namespace {

StepEndHook& Hook()
{
    static StepEndHook hook;
    return hook;
}

} // namespace

void SetStepEndHook(StepEndHook hook)
{
    Hook() = std::move(hook);
}

void RunStepEndHook(std::uint32_t step)
{
    if (const StepEndHook& hook = Hook())
        hook(step);
}

} // namespace vls::win32
