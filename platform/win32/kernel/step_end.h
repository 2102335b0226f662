#pragma once

#include <cstdint>
#include <functional>

namespace vls::win32 {

// A driver playing the program from an input script reads what the program
// wrote for it once a step is acknowledged, and sends its next lines only
// then. The hook runs on the thread that looks for input, just before each
// acknowledgement, so whatever it writes is complete when the driver reads
// it. An empty function takes it away.
using StepEndHook = std::function<void(std::uint32_t step)>;
void SetStepEndHook(StepEndHook hook);
void RunStepEndHook(std::uint32_t step);

} // namespace vls::win32
