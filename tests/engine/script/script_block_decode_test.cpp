// A script's saved state ("SCR" payload) is decoded into plain data or
// refused before anything of the running script changes, and what it lets
// through is a state the machine can run: fast and plain reach the same end.

#include "engine/base/datafile_bytes.h"
#include "engine/script/savegame_block.h"
#include "engine/script/script_call_frame.h"
#include "engine/script/script_savegame.h"
#include "tests/engine/script/script_test_support.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vls::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> g_resumePoints;

// Suspends its caller with an empty text as the call's result: two bytes on
// the stack, the least a pending suspension leaves there.
std::int32_t WaitNative(ScriptCallFrame* frame)
{
    g_resumePoints.push_back(SuspendScript(frame->script));
    return 0;
}

// "hush" suspends with nothing else on the stack; after the resume it
// counts and returns. "main" pushes and returns, leaving a value behind.
constexpr const char* kSource = "var heard int\n callsite wait t__Wait 0 string\n"
                                "func hush\n native - wait\n popreg\n inc ref heard\n ret\n"
                                "func main\n push int 3\n ret\n end\n";

// State fields of the payload, by byte offset.
enum : std::size_t { kCodeBase = 4, kStackBase = 8, kPc = 12, kSp = 16, kFrames = 20, kSuspensions = 24 };

std::uint32_t FieldAt(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void SetField(Bytes& bytes, std::size_t offset, std::uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

void AddFrames(Bytes& bytes, std::uint32_t count, std::uint32_t pc, std::uint32_t sp)
{
    SetField(bytes, kFrames, FieldAt(bytes, kFrames) + count);
    DatafileByteWriter writer(bytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        writer.U32(pc);
        writer.U32(sp);
        writer.U32(0);
    }
}

Bytes Saved(const cKestruneScript& script) { return WriteScriptBlock(CaptureScriptBlock(script)); }

// The script's block with another stack and suspension count.
Bytes SavedWith(const cKestruneScript& script, Bytes stack, std::uint32_t suspensions)
{
    ScriptBlock block = CaptureScriptBlock(script);
    block.stack = std::move(stack);
    block.suspendCount = suspensions;
    return WriteScriptBlock(block);
}

// count empty texts, as a stack holds them (a NUL and the type byte each).
Bytes EmptyTexts(std::size_t count)
{
    Bytes stack;
    for (std::size_t i = 0; i < count; ++i)
        stack.insert(stack.end(), {0, kScriptString});
    return stack;
}

// The stack bytes a payload holds after its state.
Bytes StackOf(const Bytes& payload)
{
    const std::uint32_t depth = FieldAt(payload, kSp) - FieldAt(payload, kStackBase);
    return Bytes(payload.begin() + 32, payload.begin() + 32 + depth);
}

// Feeds the payload to the script's own block reader, as a load does.
bool LoadPayload(cKestruneScript& script, const Bytes& payload)
{
    SavegameBlockHeader header;
    std::memcpy(header.tag, "SCR", 4);
    header.length = static_cast<std::uint32_t>(payload.size());
    SavegameReader reader(payload, header);
    return script.LoadBlock(reader, header);
}

class ScriptBlockDecodeTest : public ScriptTest {
protected:
    ScriptBlockDecodeTest()
    {
        RegisterScriptNative("t__Wait", WaitNative);
        g_resumePoints.clear();
    }

    // The script suspended twice in "hush", as a savegame may find it.
    std::unique_ptr<cKestruneScript> SuspendedTwice()
    {
        auto script = Load(kSource);
        EXPECT_EQ(script->Run("hush"), -1);
        EXPECT_EQ(script->Run("hush"), -1);
        EXPECT_EQ(script->suspendCount, 2);
        EXPECT_EQ(script->sp, 4u);
        return script;
    }
};

TEST_F(ScriptBlockDecodeTest, ASuspendedScriptComesBackAndResumesAsItWould)
{
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "plain");
        SetScriptFastCode(fast);
        g_resumePoints.clear();
        const auto original = SuspendedTwice();
        const Bytes payload = Saved(*original);
        auto restored = Load(kSource);
        std::string why;
        const std::optional<ScriptBlock> block = DecodeScriptBlock(payload.data(), payload.size(), *restored, why);
        ASSERT_TRUE(block) << why;
        RestoreScriptBlock(*block, *restored);
        EXPECT_EQ(restored->suspendCount, 2);
        for (cKestruneScript* script : {original.get(), restored.get()}) {
            for (const std::string& point : g_resumePoints)
                EXPECT_EQ(ResumeScript(script, point.c_str()), 0);
            EXPECT_EQ(script->suspendCount, 0);
            EXPECT_EQ(script->Variable(0)->intValue, 2);
            // Once no suspension is left, every run starts on an empty stack.
            for (int run = 0; run < 4000; ++run)
                ASSERT_EQ(script->Run("main"), 0) << "run " << run;
            EXPECT_EQ(script->sp, 5u);
        }
        EXPECT_TRUE(link.reports.empty()) << link.LastText();
    }
}

// Every field of the state, at the edge of what the machine holds: one step
// past it is refused by the decode, and by the script's own block reader
// with nothing of the script changed; the edge itself loads.
TEST_F(ScriptBlockDecodeTest, EachFieldIsRefusedPastWhatTheMachineHolds)
{
    const auto saved = SuspendedTwice();
    const Bytes good = Saved(*saved);
    const std::uint32_t codeSize = saved->codeSize;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        bool loads;
    };
    const Case cases[] = {
        {"as saved", [](Bytes&) {}, true},
        {"a suspension for every result on the stack", [](Bytes& b) { SetField(b, kSuspensions, 2); }, true},
        {"one suspension more than the stack holds results for", [](Bytes& b) { SetField(b, kSuspensions, 3); },
            false},
        {"the lower text without its NUL", [](Bytes& b) { b[32] = 'a'; }, false},
        {"the upper value a number cut short", [](Bytes& b) { b[35] = kScriptInteger; }, false},
        {"a text, an integer and a float under the results",
            [&](Bytes& b) {
                const Bytes values = {0, 'b', 'a', kScriptString, 0, 0, 0, 7, kScriptInteger, 0x3F, 0x80, 0, 0,
                    kScriptFloat};
                Bytes stack = values;
                const Bytes results = EmptyTexts(2);
                stack.insert(stack.end(), results.begin(), results.end());
                b = SavedWith(*saved, stack, 2);
            },
            true},
        {"a suspended stack half the buffer deep",
            [&](Bytes& b) { b = SavedWith(*saved, EmptyTexts(kScriptStackSize / 4), 2); }, true},
        {"a suspended stack a value deeper",
            [&](Bytes& b) { b = SavedWith(*saved, EmptyTexts(kScriptStackSize / 4 + 1), 2); }, false},
        {"a stack as deep as the machine's, with nothing suspended, which the next run empties",
            [&](Bytes& b) { b = SavedWith(*saved, EmptyTexts((kScriptStackSize - 1) / 2), 0); }, true},
        {"a suspension count of 0xFFFFFFFF", [](Bytes& b) { SetField(b, kSuspensions, 0xFFFFFFFFu); }, false},
        {"a suspension count past the signed range", [](Bytes& b) { SetField(b, kSuspensions, 0x80000000u); },
            false},
        {"pc just past the code, where the end instruction leaves it",
            [&](Bytes& b) { SetField(b, kPc, codeSize); }, true},
        {"pc past the code", [&](Bytes& b) { SetField(b, kPc, codeSize + 1); }, false},
        {"pc and sp measured from other bases",
            [&](Bytes& b) {
                SetField(b, kCodeBase, 0x10000);
                SetField(b, kPc, 0x10000 + codeSize);
                SetField(b, kStackBase, 0xFFFFFFF0u);
                SetField(b, kSp, 0xFFFFFFF4u);
            },
            true},
        {"pc before its code base", [](Bytes& b) { SetField(b, kCodeBase, FieldAt(b, kPc) + 1); }, false},
        {"sp before its stack base", [](Bytes& b) { SetField(b, kStackBase, 5); }, false},
        {"a stack deeper than the machine's", [](Bytes& b) { SetField(b, kSp, kScriptStackSize); }, false},
        {"a stack that wraps past its base",
            [](Bytes& b) {
                SetField(b, kStackBase, 0xFFFFFFFFu);
                SetField(b, kSp, 3);
            },
            false},
        {"frames of runs nested as deep as runs go", [](Bytes& b) { AddFrames(b, 200, 0, 0); }, true},
        {"one frame more", [](Bytes& b) { AddFrames(b, 201, 0, 0); }, false},
        {"a frame past the code", [&](Bytes& b) { AddFrames(b, 1, codeSize + 1, 0); }, false},
        {"a frame past the stack", [](Bytes& b) { AddFrames(b, 1, 0, kScriptStackSize); }, false},
        {"a frame count with no frames", [](Bytes& b) { SetField(b, kFrames, 1); }, false},
        {"a byte more than the counts describe", [](Bytes& b) { b.push_back(0); }, false},
        {"a byte less", [](Bytes& b) { b.pop_back(); }, false},
        {"the state cut short", [](Bytes& b) { b.resize(31); }, false},
        {"nothing at all", [](Bytes& b) { b.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes payload = good;
        c.change(payload);
        auto target = Load(kSource);
        target->Variable(0)->intValue = 9;
        const Bytes before = Saved(*target);
        std::string why;
        const std::optional<ScriptBlock> block = DecodeScriptBlock(payload.data(), payload.size(), *target, why);
        EXPECT_EQ(block.has_value(), c.loads) << why;
        EXPECT_EQ(why.empty(), c.loads) << "a refusal says why";
        EXPECT_EQ(LoadPayload(*target, payload), c.loads);
        if (!c.loads) {
            EXPECT_EQ(Saved(*target), before) << "a refused block changes nothing";
            continue;
        }
        EXPECT_EQ(target->pc, block->CodeOffset());
        const Bytes stack = StackOf(payload);
        EXPECT_EQ(target->sp, stack.size());
        EXPECT_EQ(std::memcmp(target->stack + 1, stack.data(), stack.size()), 0);
        EXPECT_EQ(target->Variable(0)->intValue, 0);
        // A run taken while the script stays suspended works on top of the
        // stack it kept, and has the room it needs there.
        EXPECT_EQ(target->Run("main"), 0);
        EXPECT_TRUE(link.reports.empty()) << link.LastText();
    }
}

// The count of 0xFFFFFFFF that once became -1 and kept the stack from ever
// emptying: refused, so the script runs on as it was, in both forms.
TEST_F(ScriptBlockDecodeTest, ARefusedSuspensionCountLeavesRunsAsTheyWere)
{
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "plain");
        SetScriptFastCode(fast);
        auto script = Load(kSource);
        Bytes payload = Saved(*script);
        SetField(payload, kSuspensions, 0xFFFFFFFFu);
        EXPECT_FALSE(LoadPayload(*script, payload));
        EXPECT_EQ(script->suspendCount, 0);
        for (int run = 0; run < 4000; ++run)
            ASSERT_EQ(script->Run("main"), 0) << "run " << run;
        EXPECT_EQ(script->sp, 5u);
        EXPECT_TRUE(link.reports.empty()) << link.LastText();
    }
}

// A call at 0 that the wait suspends; a call that no run reaches (after a
// return, at 8); and, reached only by the jump of "jumper" into the text
// operand at 19, the call that the text's bytes from 21 on decode to, which
// ends at 28, on the text's NUL.
constexpr const char* kHiddenCalls = "callsite wait t__Wait 0 string\n"
                                     "func main\n native - wait\n ret\n"
                                     " .byte 0x17 0xff 0xff 0xff 0xff 0x00 0x00\n ret\n"
                                     "func jumper\n jmp 21\n push string \"\\x17\\xff\\xff\\xff\\xff\\x01\\x01\"\n end\n";

TEST_F(ScriptBlockDecodeTest, AResumePointFitsOnlyWhereACallThatARunReachesEnds)
{
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "plain");
        SetScriptFastCode(fast);
        g_resumePoints.clear();
        const auto script = Load(kHiddenCalls);
        ASSERT_EQ(script->functions.data[1].offset, 16u);
        EXPECT_EQ(script->Run("main"), -1);
        ASSERT_EQ(g_resumePoints, std::vector<std::string>{"#7"});
        const std::string last = "#" + std::to_string(script->codeSize - 1);
        const std::string past = "#" + std::to_string(script->codeSize);
        const struct {
            const char* start;
            bool fits;
        } cases[] = {{"", true}, {"main", true}, {"no_such_function", true}, {"#7", true},
            {"#7 and whatever follows the digits", true}, {"#28", true}, {"#0", false}, {"#1", false},
            {"#6", false}, {"#8", false}, {"#15", false}, {"#16", false}, {"#21", false}, {"#", false},
            {last.c_str(), false}, {past.c_str(), false}, {"#4294967296", false},
            {"#99999999999999999999", false}};
        for (const auto& c : cases)
            EXPECT_EQ(ScriptStartFits(c.start, *script), c.fits) << c.start;
    }
}

// A restored identity at the top of the range makes the serials wrap: the
// scripts made afterwards still never share one with a live script.
TEST_F(ScriptBlockDecodeTest, IdentitiesStayUniqueWhenARestoredOneWraps)
{
    std::vector<std::unique_ptr<cKestruneScript>> scripts;
    for (int i = 0; i < 3; ++i)
        scripts.push_back(Load(kSource));
    scripts[0]->AdoptSaveIdentity(0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i)
        scripts.push_back(Load(kSource));
    std::set<std::uint32_t> identities;
    for (const auto& script : scripts) {
        EXPECT_NE(script->SaveIdentity(), 0u);
        identities.insert(script->SaveIdentity());
    }
    EXPECT_EQ(identities.size(), scripts.size());
}

} // namespace
} // namespace vls::test
