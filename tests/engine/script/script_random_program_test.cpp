// Random programs played with the fast code on and off, and with the
// run-by-name native called for every call: all must show the same. A seed
// that fails is printed with its program, to be made into a test of its own.
//   VLS_SCRIPT_PROGRAMS=N      plays N seeds instead of the default
//   VLS_SCRIPT_PROGRAM_SEED=S  starts at seed S; alone, plays S only and prints its program

#include "tests/engine/script/random_script_program.h"
#include "tests/engine/script/script_program_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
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

// The programs the suite plays hold every instruction, every native with
// every argument count and result type, and every kind of run, so that a
// change to the generator cannot quietly narrow what is compared.
TEST(ScriptRandomPrograms, ProgramsHoldEveryShape)
{
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        SeededChoices choices(kSeedBase + static_cast<std::uint64_t>(i));
        const RandomProgram program = GenerateScriptProgram(choices, ShapesKnownToAgree());
        for (const RandomScript& script : program.scripts) {
            std::istringstream lines(script.source);
            std::string line;
            while (std::getline(lines, line)) {
                std::istringstream words(line);
                std::string head, second, third, fourth, fifth;
                words >> head >> second >> third >> fourth >> fifth;
                if (head == "var" && second == "x0") {
                    seen.insert("variable tag " + third);
                } else if (head == "callsite") {
                    seen.insert(third);
                    seen.insert(third + " args " + fourth);
                    seen.insert(third + " result " + fifth);
                } else if (head == "push" || head == "pushvar" || head == "inc" || head == "dec") {
                    seen.insert(head);
                    seen.insert("operand " + second);
                } else if (head == ".byte") {
                    seen.insert("opcode " + second);
                } else if (head == "func") {
                    seen.insert("name length " + std::to_string(std::min<std::size_t>(second.size() - 2, 33)));
                } else if (!head.empty() && head.back() != ':') {
                    seen.insert(head);
                }
            }
        }
        for (const StartGlobal& global : program.globals)
            seen.insert("global tag " + std::to_string(global.type));
        for (const RandomRun& run : program.runs)
            seen.insert("run " + std::to_string(static_cast<int>(run.kind)) + " of " + std::to_string(run.script));
    }
    std::vector<std::string> wanted = {"end", "push", "pushvar", "add", "assign", "neg", "mul", "div", "pushreg",
        "popreg", "tobool", "or", "and", "xor", "not", "nonneg", "inc", "dec", "jmp", "jz", "ret", "jnz", "native",
        "eq", "opcode 0", "opcode 5", "opcode 25", "opcode 128", "operand int", "operand floatbits",
        "operand string", "operand bool", "operand object", "operand ref", "operand tag", "name length 1",
        "name length 16", "name length 33", "run 0 of 0", "run 0 of 1", "run 0 of 2", "run 1 of 0", "run 2 of 0", "run 3 of 0"};
    for (const char* native : {"t__Record", "t__Suspend", "t__Fail", "t__Again", "t__Run", "t__ResumeNow",
             "t__Retype", "t__Point", "t__Delete", "t__Missing"})
        wanted.push_back(native);
    for (const char* count : {"0", "2", "3", "4"})
        wanted.push_back(std::string("t__Record args ") + count);
    for (const std::uint32_t tag : kOddScriptTags) {
        wanted.push_back("variable tag " + std::to_string(tag));
        wanted.push_back("global tag " + std::to_string(tag));
    }
    for (const char* type :
        {"int", "float", "string", "bool", "object", "ref", "7", "0", "257", "258", "0x103", "0xFFFFFFFF"}) {
        wanted.push_back(std::string("t__Record result ") + type);
        wanted.push_back(std::string("t__Run result ") + type);
    }
    wanted.push_back("t__Run args 3");
    for (const std::string& shape : wanted)
        EXPECT_TRUE(seen.count(shape)) << shape;
}

} // namespace
} // namespace vls::test
