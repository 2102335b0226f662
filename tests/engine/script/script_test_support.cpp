/*
 * Assembles test sources into bytes and loads them as scripts. It also holds a capturing native
 * that copies each argument list into one static list, which every test shares until it is
 * cleared.
 */
#include "tests/engine/script/script_test_support.h"

#include "engine/script/script_call_frame.h"
#include "tools/script_assembler.h"

namespace vls::test {

std::unique_ptr<cKestruneScript> ScriptTest::Load(const std::string& source, tools::ScriptCodeEnd end)
{
    const std::vector<std::uint8_t> bytes = tools::AssembleScriptBytes(source, end);
    auto script = std::make_unique<cKestruneScript>();
    // A failed load counts as a test failure, but the script is still returned and the test goes
    // on.
    EXPECT_EQ(script->LoadFromMemory(bytes.data(), bytes.size()), 0);
    return script;
}

std::vector<std::vector<ScriptValue>>& CapturedCalls()
{
    static std::vector<std::vector<ScriptValue>> calls;
    return calls;
}

std::int32_t CaptureNative(ScriptCallFrame* frame)
{
    std::vector<ScriptValue> arguments;
    for (std::int32_t i = 0; i < frame->arguments.count; ++i)
        arguments.push_back(frame->arguments.data[i]);
    CapturedCalls().push_back(arguments);
    return 0;
}

} // namespace vls::test
