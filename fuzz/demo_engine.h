#pragma once

// The real engine started in-process on the demo's data, headless, in a
// folder of the fuzz run's own, on clocks that move only when told: what the
// savegame seeds are made with and what the load target loads into.

#include "engine/app/engine_members.h"
#include "engine/app/kestrune_engine.h"
#include "engine/base/engine_link.h"
#include "engine/base/retired_objects.h"
#include "engine/world/kestrune_gameplay.h"
#include "engine/world/savegame_host.h"
#include "platform/fmod/null_output.h"
#include "platform/win32/kernel/clock.h"
#include "tools/demo/demo_data.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class FuzzDemoEngine {
public:
    // Writes the demo's data into folder (made if missing), enters it and
    // starts a new game there; Started() says whether it came up.
    explicit FuzzDemoEngine(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder / "config");
        setenv("VEILSTRAND_BACKEND", "headless", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VEILSTRAND_CONFIG", (folder / "config").c_str(), 1);
        std::string error;
        vls::tools::DemoReport report;
        if (!vls::tools::WriteDemoData(folder, report, error))
            return;
        std::filesystem::current_path(folder);
        Clock() = 1'000'000;
        vls::win32::SetClockSource([] { return Clock(); });
        engine_ = std::make_unique<cKestruneEngine>(nullptr, nullptr, "");
        g_engine = engine_.get();
        if (engine_->Init() != 0)
            return;
        vls::fmod::SetNullOutputClock([]() -> std::uint32_t { return 0; });
        engine_->Members().RunProjectFunction(*engine_, "initiate");
        started_ = true;
    }
    ~FuzzDemoEngine()
    {
        engine_.reset();
        g_engine = nullptr;
        vls::fmod::SetNullOutputClock(nullptr);
        vls::win32::SetClockSource({});
    }
    FuzzDemoEngine(const FuzzDemoEngine&) = delete;
    FuzzDemoEngine& operator=(const FuzzDemoEngine&) = delete;

    bool Started() const { return started_; }
    cKestruneEngine& Engine() { return *engine_; }

    // Frames as the main loop runs them, a scene waiting to be entered
    // first, up to the frame's safe point.
    void RunFrames(int count)
    {
        cKestruneMembers& members = engine_->Members();
        for (int frame = 0; frame < count; ++frame) {
            Clock() += 40'000;
            if (!members.FrameDue(*engine_))
                continue;
            if (cKestruneScene* const next = engine_->pendingScene) {
                engine_->pendingScene = nullptr;
                engine_->SetScene(next, 0);
                members.FrameDue(*engine_);
            }
            members.UpdateSound(*engine_);
            members.InputStep(*engine_);
            members.DrawFrame(*engine_);
            DeleteRetiredObjects();
        }
    }

    // The game saved as the menu saves it; empty when it was not written.
    std::vector<std::uint8_t> Save(const char* fileName)
    {
        std::vector<std::uint8_t> bytes;
        if (!engine_->gameplay || !engine_->gameplay->SaveGame(fileName, &bytes))
            bytes.clear();
        return bytes;
    }

    // Goes to a scene of the data by its file name, as a loaded game enters
    // its scene, and lets it settle; false when the scene cannot be opened.
    bool EnterScene(const char* name)
    {
        cKestruneScene* const scene = SavegameHost().PrepareScene(name);
        if (!scene)
            return false;
        SavegameHost().EnterRestoredScene(scene);
        RunFrames(50);
        return true;
    }

private:
    static std::uint64_t& Clock()
    {
        static std::uint64_t microseconds = 0;
        return microseconds;
    }

    std::unique_ptr<cKestruneEngine> engine_;
    bool started_ = false;
};
