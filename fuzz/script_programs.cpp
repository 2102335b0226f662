// Makes a well-formed script program from the input's bytes (each byte a
// choice of the program generator) and plays it with the fast code on and off
// and with every run-by-name call through its native: any difference in what
// the scripts show afterwards is a finding, printed with the program.
// VLS_SCRIPT_PROGRAM_DUMP=1 prints every program, to read what an input makes.

#include "tests/engine/script/random_script_program.h"
#include "tests/engine/script/script_program_player.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vls::test::ByteChoices choices(data, size);
    const vls::test::RandomProgram program = vls::test::GenerateScriptProgram(choices, vls::test::ShapesKnownToAgree());
    static const bool dump = std::getenv("VLS_SCRIPT_PROGRAM_DUMP") != nullptr;
    if (dump)
        std::fprintf(stderr, "%s", program.Dump().c_str());
    const std::string difference = vls::test::CompareScriptProgramWays(program);
    if (!difference.empty()) {
        std::fprintf(stderr, "%s%s", difference.c_str(), program.Dump().c_str());
        std::abort();
    }
    return 0;
}
