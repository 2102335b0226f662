#pragma once

// The real engine started in-process on the demo's archive, in a folder of
// its own, on clocks that move only when the test says so.

#include "engine/app/kestrune_engine.h"
#include "platform/fmod/null_output.h"
#include "platform/win32/kernel/clock.h"
#include "tests/support/demo_data.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace vls::test {

class DemoEngineTest : public ::testing::Test {
protected:
    DemoEngineTest() : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(work_.path());
        CopyDemoArchive(work_.path());
    }
    ~DemoEngineTest() override
    {
        engine_.reset();
        g_engine = nullptr;
        fmod::SetNullOutputClock(nullptr);
        win32::SetClockSource({});
        std::filesystem::current_path(previous_);
    }

    // Starts the engine on what the work folder holds.
    void StartEngine()
    {
        microseconds_ = 1'000'000;
        win32::SetClockSource([this] { return microseconds_; });
        engine_ = std::make_unique<cKestruneEngine>(nullptr, nullptr, "");
        // The program's one engine, as its entry makes it.
        g_engine = engine_.get();
        ASSERT_EQ(engine_->Init(), 0);
        // The music's place moves only when the test says so.
        fmod::SetNullOutputClock([]() -> std::uint32_t { return 0; });
    }

    std::uint64_t microseconds_ = 0;
    TempDir work_;
    ScopedConfig config_;
    std::filesystem::path previous_;
    std::unique_ptr<cKestruneEngine> engine_;
};

} // namespace vls::test
