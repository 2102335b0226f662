// Random programs played with the fast code on and off, and with the
// run-by-name native called for every call: all must show the same. A seed
// that fails is printed with its program, to be made into a test of its own.
//   VLS_SCRIPT_PROGRAMS=N      plays N seeds instead of the default
//   VLS_SCRIPT_PROGRAM_SEED=S  starts at seed S; alone, plays S only and prints its program

#include "tests/engine/script/random_script_program.h"
#include "tests/engine/script/script_program_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vls::test {
namespace {

constexpr std::uint64_t kSeedBase = 0x5EED0000;
constexpr int kDefaultPrograms = 3000;
constexpr int kFailuresShown = 3;

TEST(ScriptRandomPrograms, FastAndPlainShowTheSame)
{
    int programs = kDefaultPrograms;
    std::uint64_t first = kSeedBase;
    if (const char* count = std::getenv("VLS_SCRIPT_PROGRAMS"))
        programs = std::atoi(count);
    if (const char* seed = std::getenv("VLS_SCRIPT_PROGRAM_SEED")) {
        first = std::strtoull(seed, nullptr, 0);
        if (!std::getenv("VLS_SCRIPT_PROGRAMS"))
            programs = 1;
    }
    int failures = 0;
    for (int i = 0; i < programs; ++i) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
        SeededChoices choices(seed);
        const RandomProgram program = GenerateScriptProgram(choices, ShapesKnownToAgree());
        if (programs == 1)
            std::cout << program.Dump();
        const std::string difference = CompareScriptProgramWays(program);
        if (difference.empty())
            continue;
        if (++failures <= kFailuresShown)
            ADD_FAILURE() << "seed 0x" << std::hex << seed << std::dec << ": " << difference << program.Dump();
    }
    EXPECT_EQ(failures, 0) << "of " << programs << " programs";
}

} // namespace
} // namespace vls::test
