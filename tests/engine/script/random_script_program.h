#pragma once

// Random well-formed script programs, for playing the same program with the
// fast code on and off. A program is up to three scripts in assembler text (a
// room script, the scene's and the project's), the values their variables
// start with, and the runs made of them, with resumes of suspended runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vls::test {

// Where the generator's choices come from: a seed, or a fuzzer's bytes.
class ProgramChoices {
public:
    virtual ~ProgramChoices() = default;
    // A number below n (0 for n of 0 or 1).
    virtual std::uint32_t Below(std::uint32_t n) = 0;
    bool Percent(std::uint32_t percent) { return Below(100) < percent; }
};

// splitmix64: the same choices for a seed on every machine.
class SeededChoices : public ProgramChoices {
public:
    explicit SeededChoices(std::uint64_t seed) : state_(seed) {}
    std::uint32_t Below(std::uint32_t n) override;

private:
    std::uint64_t state_;
};

// Takes each choice from the next bytes; once they run out every choice is 0,
// which the generator reads as "stop here", so any input makes a program.
class ByteChoices : public ProgramChoices {
public:
    ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t Below(std::uint32_t n) override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A variable's starting value, put into every view by hand, so that views a
// cross-type assignment leaves out of step are among them.
struct StartValue {
    std::int32_t intValue = 0;
    std::uint32_t floatBits = 0;
    std::uint8_t boolValue = 0;
    std::string text;
    std::uint32_t object = 0;
};

// Type tags beside the six the machine names, for variables, globals and
// natives' results: the stack keeps a tag's low byte alone, so a tag above
// 255 reads there as another type (0x103 as a text of its payload's bytes).
inline constexpr std::uint32_t kOddScriptTags[] = {
    0, 7, 8, 255, 256, 257, 258, 259, 0x103, 0x105, 0x106, 0x203, 0x301, 0x302, 0x80000001u, 0xFFFFFFFFu};

// A global the table holds before the runs, as a savegame's INF block leaves
// it: of any tag, copied whole into every variable that is a window onto it.
struct StartGlobal {
    std::string name;
    std::uint32_t type = 0;
    StartValue value;
};

struct RandomScript {
    std::string source;
    std::vector<StartValue> start; // one per variable, in table order
};

// Scripts of a program by their index.
enum : int { kRoomScript = 0, kSceneScript = 1, kProjectScript = 2 };

struct RandomRun {
    enum class Kind {
        Start,   // Run(start) of script
        Resume,  // the oldest resume point a suspension handed out, if any
        Crowded, // Run(start) over a kept stack that leaves only room bytes free
        // RunAfterCall of the oldest resume point a native handed out without
        // suspending, with a result chosen by room
        AfterCall,
    };
    Kind kind = Kind::Start;
    int script = kRoomScript;
    std::string start;
    std::uint32_t room = 0;
};

struct RandomProgram {
    std::vector<RandomScript> scripts;
    std::vector<StartGlobal> globals;
    std::vector<RandomRun> runs;

    // Every script's text and start values and the runs, for a report.
    std::string Dump() const;
};

// Shapes the generator can leave out while the machine is known to get them
// wrong; by default it makes them all.
struct ProgramShapes {
    // Two or more unary instructions in a row ending an assigned value.
    bool unaryChainBeforeAssign = true;
};

// What the suite and the fuzzer play: every shape but those the machine is
// known to get wrong now.
inline ProgramShapes ShapesKnownToAgree()
{
    return ProgramShapes{};
}

RandomProgram GenerateScriptProgram(ProgramChoices& choices, const ProgramShapes& shapes = {});

} // namespace vls::test
