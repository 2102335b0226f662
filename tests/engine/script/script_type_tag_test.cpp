// A value's type tag is 32 bits wide in a script's variable records, its
// call sites and a savegame's globals, but the stack keeps its low byte
// alone. Every shape of statement the fast code compiles, fed a variable,
// a global or a native's result of each tag, shows the same as the plain
// run loop, and ends.

#include "tests/engine/script/random_script_program.h"
#include "tests/engine/script/script_program_player.h"

#include <gtest/gtest.h>

#include <string>

namespace vls::test {
namespace {

constexpr std::uint32_t kTags[] = {0, 1, 2, 3, 4, 7, 255, 256, 257, 258, 259, 0x203, 0x301, 0x305, 0xFFFFFFFFu};

// Statements over x, the variable of the tag, each run a few times so that a
// runner picked on the first run meets the variable again; $ is the tag.
struct Shape {
    const char* label;
    const char* code;
};
const Shape kShapes[] = {
    {"x first in arithmetic", "push ref i\n pushvar ref x\n push int 1\n add\n assign\n"},
    {"x second in arithmetic", "push ref f\n push float 1.5\n pushvar ref x\n mul\n assign\n"},
    {"x in a longer expression",
        "push ref i\n pushvar ref x\n pushvar ref i\n add\n push int 3\n mul\n neg\n assign\n"},
    {"x tested", "pushvar ref x\n tobool\n jz skip\n inc ref i\n skip:\n"},
    {"x compared", "pushvar ref x\n push int 257\n eq\n jnz skip\n inc ref i\n skip:\n"},
    {"x joined after a text", "push ref s\n push string \"a\"\n pushvar ref x\n add\n assign\n"},
    {"x starting a join", "push ref s\n pushvar ref x\n push string \"b\"\n add\n assign\n"},
    {"a join compared with x",
        "pushvar ref s\n push string \"c\"\n add\n pushvar ref x\n eq\n jz skip\n inc ref i\n skip:\n"},
    {"x assigned", "push ref i\n pushvar ref x\n assign\n"},
    {"x counted", "inc ref x\n dec ref x\n inc ref x\n"},
    {"x as a native's argument", "pushvar ref x\n push int 2\n native - rec\n popreg\n"},
    {"x pushed and left", "pushvar ref x\n pushvar ref x\n popreg\n"},
    {"a native's result of the tag popped", "push int 4\n native - tagged\n popreg\n pushreg\n popreg\n"},
    {"a native's result of the tag assigned", "push ref i\n push int 4\n native - tagged\n assign\n"},
    {"a native's result of the tag in arithmetic", "push ref i\n push int 4\n native - tagged\n push int 1\n add\n assign\n"},
};

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The room script: x of the tag, or a window onto a global of the tag.
RandomProgram ProgramFor(const Shape& shape, std::uint32_t tag, bool throughGlobal)
{
    const std::string tagText = std::to_string(tag);
    std::string source = "var i int\n var f float\n var s string\n";
    source += throughGlobal ? "var x int global gx\n" : "var x " + tagText + "\n";
    source += "callsite rec t__Record 2 int\n callsite tagged t__Record 1 " + tagText + "\n";
    source += "func main\n";
    for (int k = 0; k < 3; ++k)
        source += Replace(shape.code, "skip", "skip" + std::to_string(k));
    source += "ret\n end\n";

    RandomProgram program;
    RandomScript script;
    script.source = source;
    StartValue start;
    start.intValue = 40;
    start.floatBits = 0x40490FDB;
    start.text = "xy";
    start.boolValue = 1;
    script.start = {StartValue{}, StartValue{}, StartValue{}, start};
    program.scripts.push_back(script);
    if (throughGlobal)
        program.globals.push_back({"gx", tag, start});
    for (int run = 0; run < 3; ++run)
        program.runs.push_back({RandomRun::Kind::Start, kRoomScript, "main", 0});
    return program;
}

TEST(ScriptTypeTags, EveryTagRunsFastAsItRunsPlain)
{
    for (const bool throughGlobal : {false, true}) {
        for (const Shape& shape : kShapes) {
            for (const std::uint32_t tag : kTags) {
                SCOPED_TRACE(std::string(shape.label) + ", tag " + std::to_string(tag)
                    + (throughGlobal ? ", from a global" : ""));
                const RandomProgram program = ProgramFor(shape, tag, throughGlobal);
                EXPECT_EQ(CompareScriptProgramWays(program), "") << program.Dump();
            }
        }
    }
}

} // namespace
} // namespace vls::test
