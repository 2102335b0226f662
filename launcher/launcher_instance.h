#pragma once

// The launcher refuses to start while another launcher or the engine runs.

#include "platform/win32/wintypes.h"

#include <string>

namespace launcher {

constexpr const char* kApplicationTitle = "Veilstrand";
constexpr const char* kEngineWindowClass = "Quib-Velt";

// Held for the launcher's lifetime. Two launchers started together would
// both look for windows before either had one, so the first also takes a
// named mutex, and a launcher that finds it taken counts as the second.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another launcher holds the mutex, or a window of class
    // "TApplication" or "Quib-Velt" titled "Veilstrand" exists.
    bool OtherRunning() const { return !running_.empty(); }
    // What runs, for the message of the launcher that gives way: "the
    // launcher (process 1234)", "the engine (process 1234)" or "another
    // launcher, still starting"; empty when nothing does.
    const std::string& Running() const { return running_; }

private:
    HANDLE mutex_ = nullptr;
    std::string running_;
};

}  // namespace launcher
