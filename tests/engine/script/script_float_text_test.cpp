// The quick float text agrees with the text rounded from 17 printed digits.

#include "engine/script/script_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace vls::test {
namespace {

std::string Quick(float value, bool& taken)
{
    char text[kScriptFloatTextSize];
    taken = FormatScriptFloatQuickly(value, text, sizeof text);
    return taken ? text : "";
}

std::string Long(float value)
{
    char text[kScriptFloatTextSize];
    FormatScriptFloatFromDecimalText(value, text, sizeof text);
    return text;
}

// The patterns from first on, step apart, that the quick way gives another
// text for than the long way; counts the finite ones it declined.
std::vector<std::uint32_t> Disagreements(
    std::uint64_t first, std::uint64_t end, std::uint64_t step, std::uint64_t& declined)
{
    std::vector<std::uint32_t> wrong;
    for (std::uint64_t bits = first; bits < end; bits += step) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        bool taken = false;
        const std::string quick = Quick(value, taken);
        if (!taken) {
            declined += std::isfinite(value) ? 1 : 0;
            continue;
        }
        if (quick != Long(value) && wrong.size() < 10)
            wrong.push_back(static_cast<std::uint32_t>(bits));
    }
    return wrong;
}

TEST(ScriptFloatText, EdgeValuesReadAsTheLongWayHasThem)
{
    const struct {
        float value;
        const char* text;
    } kCases[] = {
        {0.0f, "0."}, {-0.0f, "0."}, {12.0f, "12."}, {0.5f, "0.5"}, {1e7f, "1.e+007"}, {-1e7f, "-1.e+007"},
        {999999.5f, "1.e+006"}, {999999.4f, "999999."}, {0.099999994f, "0.1"}, {0.1f, "0.1"},
        {0.09f, "9.e-002"}, {123456.7f, "123457."}, {1.5e-45f, "1.4013e-045"}, {FLT_MAX, "3.40282e+038"},
        {16777.25f, "16777.3"}, {-2.5f, "-2.5"}, {3.14159274f, "3.14159"}, {100000.0f, "100000."},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Long(row.value), row.text);
        char text[kScriptFloatTextSize];
        FormatScriptFloat(row.value, text, sizeof text);
        EXPECT_STREQ(text, row.text);
    }
    bool taken = true;
    Quick(NAN, taken);
    EXPECT_FALSE(taken);
    Quick(INFINITY, taken);
    EXPECT_FALSE(taken);
}

// Every power of two and ten, with their neighbours, and a dense sample of
// all patterns: the quick way takes nearly all and agrees with each.
TEST(ScriptFloatText, ADenseSampleAgreesWithTheLongWay)
{
    std::uint64_t declined = 0;
    std::vector<std::uint32_t> wrong = Disagreements(0, 1ull << 32, 4099, declined);
    for (int e = -45; e <= 38; ++e) {
        const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(std::pow(10.0, e)));
        const std::vector<std::uint32_t> near = Disagreements(bits - 3, bits + 4, 1, declined);
        wrong.insert(wrong.end(), near.begin(), near.end());
    }
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
        const std::vector<std::uint32_t> near = Disagreements(exponent << 23, (exponent << 23) + 3, 1, declined);
        wrong.insert(wrong.end(), near.begin(), near.end());
    }
    EXPECT_TRUE(wrong.empty()) << "first pattern 0x" << std::hex << (wrong.empty() ? 0 : wrong[0]);
    // Only values a hair from a tie, which are rare.
    EXPECT_LT(declined, 20u);
}

// All 2^32 patterns, on every core: minutes, so run only on request
// (the suite's long label).
TEST(ScriptFloatTextLong, DISABLED_EveryBitPatternAgreesWithTheLongWay)
{
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> wrongCount{0};
    std::atomic<std::uint32_t> firstWrong{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::uint64_t declined = 0;
            const std::vector<std::uint32_t> wrong = Disagreements(t, 1ull << 32, threads, declined);
            if (!wrong.empty()) {
                wrongCount += wrong.size();
                firstWrong = wrong[0];
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrongCount.load(), 0u) << "a pattern: 0x" << std::hex << firstWrong.load();
}

} // namespace
} // namespace vls::test
