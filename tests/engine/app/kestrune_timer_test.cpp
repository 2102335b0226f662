// The frame clock and script timers on an injected clock.

#include "engine/app/engine_members.h"
#include "tests/engine/savegame_blocks.h"
#include "engine/app/kestrune_engine.h"
#include "engine/app/kestrune_timer.h"
#include "engine/app/timer_block.h"
#include "engine/base/engine_link.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/savegame_block.h"
#include "engine/script/script_call_frame.h"
#include "engine/script/script_globals.h"
#include "engine/script/script_natives.h"
#include "platform/crt/crt_io.h"
#include "platform/win32/kernel/clock.h"
#include "tests/support/reused_script.h"
#include "tests/support/temp_dir.h"
#include "tools/script_assembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vls::test {
namespace {

// The injected clock in milliseconds. The clock source reports it ×1000, and the timer reads it
// back as milliseconds: 1000 gives a frameTime of 1000.
std::uint64_t g_nowMs = 0;
// The timer that AddTimerNative adds to. It is set only by the tests whose scripts call the
// native.
cKestruneTimer* g_timer = nullptr;

// An engine link that records error reports instead of showing them, and that exposes its own live
// script list. It is installed as the engine link for its whole lifetime.
class TimerLink : public cKestruneEngineLink {
public:
    TimerLink() { SetEngineLink(this); }
    ~TimerLink() override { SetEngineLink(nullptr); }
    char* GetErrorText() override { return text_; }
    int Error(const char* module, const char* where, int fatal) override
    {
        // A report reads module|where|text|fatal; the tests expect none.
        reports.push_back(std::string(module) + "|" + where + "|" + text_ + "|" + std::to_string(fatal));
        return 0;
    }
    // With no engine, these live scripts are searched by save identity when timers are restored.
    DynArray<cKestruneScript*>& GetLiveScripts() override { return scripts_; }

    std::vector<std::string> reports;

private:
    char text_[kErrorTextSize] = {};
    DynArray<cKestruneScript*> scripts_;
};

// The script native test__AddTimer: it adds a zero-delay timer to g_timer for the calling script,
// calling the function named by argument 0.
std::int32_t AddTimerNative(ScriptCallFrame* frame)
{
    g_timer->AddTimer(frame->script, frame->Argument(0).GetText(), 0.0f);
    return 0;
}

class TimerTest : public ::testing::Test {
protected:
    TimerTest()
    {
        g_nowMs = 1000;
        // The clock starts at 1000 ms, so every timer built in a test begins at frameTime 1000.
        vls::win32::SetClockSource([] { return g_nowMs * 1000; });
        SetScriptGlobalTable(&globals_);
        SetScriptNativeCache(&natives_);
        // Registered under the name that RecorderCode's "add" callsite binds to.
        RegisterScriptNative("test__AddTimer", AddTimerNative);
    }
    ~TimerTest() override
    {
        vls::win32::SetClockSource({});
        SetScriptGlobalTable(nullptr);
        SetScriptNativeCache(nullptr);
        // Cleared so that no later test can reach this test's destroyed timer through the native.
        g_timer = nullptr;
    }

    // A script whose functions a, b and c append their letter to `order`.
    std::unique_ptr<cKestruneScript> Recorder()
    {
        const std::vector<std::uint8_t> bytes = RecorderCode();
        auto script = std::make_unique<cKestruneScript>();
        EXPECT_EQ(script->LoadFromMemory(bytes.data(), bytes.size()), 0);
        return script;
    }

    // Each function appends its letter to the string variable order. Function a also calls the
    // native with "c", which schedules c with no delay.
    static std::vector<std::uint8_t> RecorderCode()
    {
        std::string source = "var order string\n callsite add test__AddTimer 1 int\n";
        for (const char* name : {"a", "b", "c"}) {
            source += std::string("func ") + name + "\n push ref order\n pushvar ref order\n push string \"" + name
                + "\"\n add\n assign\n";
            if (std::string(name) == "a")
                source += "push string \"c\"\n native - add\n";
            source += "ret\n";
        }
        source += "end\n";
        return tools::AssembleScriptBytes(source);
    }

    TimerLink link_;
    ScriptGlobalTable globals_;
    ScriptNativeCache natives_;
};

// The gate opens only after 25 ms: at 10 ms and 24 ms it stays shut, and frameTime does not move.
// At 1030 it opens with a delta of 30 ms, which is 0.03 s, and frameSeconds becomes 1.03. At 1040
// only 10 ms have passed.
TEST_F(TimerTest, FrameGateWaits25Milliseconds)
{
    cKestruneTimer timer;
    EXPECT_EQ(timer.frameTime, 1000u);
    g_nowMs = 1010;
    EXPECT_FALSE(timer.Tick());
    EXPECT_EQ(timer.frameTime, 1000u);
    g_nowMs = 1024;
    EXPECT_FALSE(timer.Tick());
    g_nowMs = 1030;
    EXPECT_TRUE(timer.Tick());
    EXPECT_EQ(timer.frameTime, 1030u);
    EXPECT_EQ(timer.frameDelta, 30u);
    EXPECT_FLOAT_EQ(timer.frameDeltaSeconds, 0.03f);
    EXPECT_FLOAT_EQ(timer.frameSeconds, 1.03f);
    g_nowMs = 1040;
    EXPECT_FALSE(timer.Tick());
    // GetSecondsSince measures from frameTime 1030: 30 ms × 0.001 × 2 = 0.06. A start after
    // frameTime, or a later start than end, gives 0.
    EXPECT_DOUBLE_EQ(timer.GetSecondsSince(1000, 2.0f), 30 * static_cast<double>(0.001f) * 2.0);
    EXPECT_EQ(timer.GetSecondsSince(2000, 1.0f), 0.0);
    EXPECT_EQ(cKestruneTimer::GetSecondsBetween(50, 40, 1.0f), 0.0);
}

TEST_F(TimerTest, VideoShortensTheFrameTo20Milliseconds)
{
    cKestruneMembers absent;
    cKestruneEngine engine(nullptr, nullptr, "", &absent);
    g_engine = &engine;
    cKestruneTimer timer;
    // 22 ms is below the 25 ms gate, but above the 20 ms used while a video is set.
    g_nowMs = 1022;
    EXPECT_FALSE(timer.Tick());
    int video = 0;
    // Only whether video is null matters to the gate, so any non-null address will do.
    engine.video = reinterpret_cast<cKestruneVideo*>(&video);
    EXPECT_TRUE(timer.Tick());
    engine.video = nullptr;
    g_engine = nullptr;
    // Puts the fixture's link back as the engine link before the fixture's destructor clears it.
    SetEngineLink(&link_);
}

TEST_F(TimerTest, DueTimersFireInInsertionOrderAndNewOnesInTheSameWalk)
{
    cKestruneTimer timer;
    g_timer = &timer;
    const auto script = Recorder();
    // At 1030, every timer is due except "later": 20 ms, 0.5 ms truncated to 0, and 0.
    timer.AddTimer(script.get(), "b", 0.02f);
    timer.AddTimer(script.get(), "a", 0.0005f);
    timer.AddTimer(script.get(), "later", 1.0f);
    timer.AddTimer(script.get(), "b", 0.0f);
    g_nowMs = 1030;
    EXPECT_TRUE(timer.Tick());
    // b, a (which adds a timer for c, fired in the same walk), b.
    EXPECT_STREQ(script->variables.data[0].GetText(), "babc");
    ASSERT_EQ(timer.timers.count, 1);
    EXPECT_STREQ(timer.timers.data[0].functionName.GetText(), "later");
    EXPECT_TRUE(link_.reports.empty());
}

// The clock is at 1000, so due minus 1000 is the delay. Fractions of a millisecond are cut toward
// zero. -1.0 gives -1000, which wraps to 2^32 - 1000. NaN, infinity and 1e30 all become 0.
TEST_F(TimerTest, DelaysTruncateTowardZeroAndUnrepresentableOnesAreImmediate)
{
    cKestruneTimer timer;
    const struct {
        float seconds;
        std::uint32_t delay;
    } cases[] = {
        {0.0005f, 0},
        {2.5f, 2500},
        {-0.0009f, 0},
        {-1.0f, 0xFFFFFFFFu - 999},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
        {1e30f, 0},
    };
    for (const auto& c : cases) {
        timer.AddTimer(nullptr, "f", c.seconds);
        EXPECT_EQ(timer.timers.data[timer.timers.count - 1].due - 1000u, c.delay) << c.seconds;
    }
}

TEST_F(TimerTest, TimerOfADestroyedScriptIsDroppedWithoutRunning)
{
    cKestruneTimer timer;
    auto script = Recorder();
    timer.AddTimer(script.get(), "a", 0.0f);
    timer.AddTimer(nullptr, "a", 0.0f);
    // The script is destroyed before the tick. Its timer, and the timer without a script, are both
    // removed at the tick without running.
    script.reset();
    g_nowMs = 1100;
    EXPECT_TRUE(timer.Tick());
    EXPECT_EQ(timer.timers.count, 0);
}

TEST_F(TimerTest, TimesCompareAcrossTheClocksWrap)
{
    // Starts 16 ms before the 32-bit millisecond clock wraps. A 50 ms delay makes due wrap to
    // 0x22.
    g_nowMs = 0xFFFFFFF0ull;
    cKestruneTimer timer;
    g_timer = &timer;
    const auto script = Recorder();
    timer.AddTimer(script.get(), "a", 0.05f);
    EXPECT_LT(timer.timers.data[0].due, 0x100u);
    g_nowMs = 0x100000000ull + 0x10;
    // 0x20 ms after the start, the 25 ms gate opens, but 0x10 is still before 0x22, so the timer
    // stays.
    EXPECT_TRUE(timer.Tick());
    EXPECT_EQ(timer.frameDelta, 0x20u);
    EXPECT_EQ(timer.timers.count, 1);
    g_nowMs = 0x100000000ull + 0x40;
    EXPECT_TRUE(timer.Tick());
    EXPECT_EQ(timer.timers.count, 0);
    // frameTime is now 0x40, so from 0xFFFFFFF0 that is 0x50 ms, which is 0.08 s.
    EXPECT_DOUBLE_EQ(timer.GetSecondsSince(0xFFFFFFF0u, 1.0f), 0x50 * static_cast<double>(0.001f));
}

// The timers of the first block of the file at path, decoded and restored.
void Restore(cKestruneTimer& timer, const std::string& path)
{
    // Reads the first block's header and the data after it. The block must be tagged TMR, and its
    // payload must be exactly the stated length.
    const int file = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_GE(file, 0);
    SavegameBlockHeader header;
    SavegameReader fileBlocks = ReadRestOfFile(file, header);
    _close(file);
    ASSERT_STREQ(header.tag, "TMR");
    const std::vector<std::uint8_t> payload = fileBlocks.Rest();
    ASSERT_EQ(payload.size(), header.length);
    SavedTimers saved;
    std::string why;
    ASSERT_TRUE(DecodeTimerBlock(payload.data(), payload.size(), saved, why)) << why;
    timer.Restore(saved);
}

TEST_F(TimerTest, BlockRoundTripRebindsScriptsAndKeepsTheRemainingTime)
{
    TempDir dir;
    const std::string path = (dir.path() / "timers").string();
    const auto script = Recorder();
    // A 64-character function name must survive the round trip whole.
    const std::string longName(64, 'n');
    {
        cKestruneTimer timer;
        timer.AddTimer(script.get(), "a", 2.5f);
        timer.AddTimer(script.get(), longName.c_str(), 0.1f);
        const int file = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        ASSERT_GE(file, 0);
        timer.SaveBlock(file);
        WriteSavegameBlockHeader(file, "SCN", "next", 0);
        _close(file);
    }
    // Two 72-byte headers, one TMR and one empty SCN, plus two 136-byte timer records.
    EXPECT_EQ(std::filesystem::file_size(path), 72u + 2 * 136 + 72);

    // Without an engine the live scripts are searched by save identity; the
    // script's id field, which only a restored SCR block sets, plays no part.
    ASSERT_EQ(script->id, 0u);
    g_nowMs = 90000;
    cKestruneTimer timer;
    g_timer = &timer;
    // The restore replaces this timer, so "dropped" never runs.
    timer.AddTimer(script.get(), "dropped", 0.0f);
    Restore(timer, path);
    ASSERT_EQ(timer.timers.count, 2);
    EXPECT_STREQ(timer.timers.data[0].functionName.GetText(), "a");
    EXPECT_EQ(timer.timers.data[0].script, script.get());
    // Due is the new clock time plus the 2500 ms that remained when the block was saved.
    EXPECT_EQ(timer.timers.data[0].due, 90000u + 2500u);
    EXPECT_EQ(std::string(timer.timers.data[1].functionName.GetText()), longName);
    // At 92499, only the long-named timer, due at 90100, has fired. At 92524 the gate opens again
    // and a runs, and the c it schedules fires in the same walk, giving "ac".
    g_nowMs = 92499;
    timer.Tick();
    EXPECT_EQ(timer.timers.count, 1);
    g_nowMs = 92524;
    timer.Tick();
    EXPECT_EQ(timer.timers.count, 0);
    EXPECT_STREQ(script->variables.data[0].GetText(), "ac");
}

TEST_F(TimerTest, ATimerWhoseScriptIsGoneIsSavedAndRestoredWithoutOne)
{
    TempDir dir;
    const std::string path = (dir.path() / "timers").string();
    {
        cKestruneTimer timer;
        auto gone = Recorder();
        timer.AddTimer(gone.get(), "a", 1.0f);
        gone.reset();
        const int file = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        timer.SaveBlock(file);
        _close(file);
    }
    // A fresh script still has identity 0: it must not take the timer.
    const auto fresh = Recorder();
    // A script with no save identity must not take over a timer that was saved without a script.
    ASSERT_EQ(fresh->id, 0u);
    cKestruneTimer timer;
    Restore(timer, path);
    ASSERT_EQ(timer.timers.count, 1);
    EXPECT_EQ(timer.timers.data[0].script, nullptr);
}

// Timers a scene's script set are left when the scene goes; one that was
// not (a printed line's wait) must not fire in the script made in its place.
TEST_F(TimerTest, ATimerOfAGoneScriptDoesNotRunInTheScriptMadeAtItsAddress)
{
    // Replace builds a new script at the address of the one the timer was added for.
    ReusedScriptStorage scripts(RecorderCode());
    ASSERT_TRUE(scripts.loaded);
    cKestruneTimer timer;
    g_timer = &timer;
    timer.AddTimer(scripts.Current(), "a", 0.0f);
    cKestruneScript* const next = scripts.Replace();
    ASSERT_TRUE(scripts.loaded);
    g_nowMs += cKestruneTimer::kFrameMs;
    ASSERT_TRUE(timer.Tick());
    // The new script's order stays empty, so function a did not run in it.
    EXPECT_STREQ(next->variables.data[0].GetText(), "");
    EXPECT_EQ(timer.timers.count, 0) << "the timer is used up all the same";
}

// Only whole records are timers: a block of any other length is refused
// with the reason.
TEST(TimerBlock, OnlyWholeRecordsDecode)
{
    // All-zero bytes, enough for three records. Sizes that are multiples of 136 decode to size /
    // 136 timers. Any other size gives no timers and a reason that names TMR.
    const std::vector<std::uint8_t> bytes(3 * 136, 0);
    for (const std::size_t size : {std::size_t{0}, std::size_t{136}, std::size_t{3 * 136}, std::size_t{1},
                                   std::size_t{135}, std::size_t{137}, std::size_t{3 * 136 - 4}}) {
        SavedTimers saved;
        std::string why;
        const bool whole = size % 136 == 0;
        EXPECT_EQ(DecodeTimerBlock(bytes.data(), size, saved, why), whole) << size;
        EXPECT_EQ(saved.timers.size(), whole ? size / 136 : 0u) << size;
        EXPECT_EQ(why.find("TMR") != std::string::npos, !whole) << why;
    }
}

} // namespace
} // namespace vls::test
