/*
 * Decides at construction whether another launcher or the engine already runs. It looks for their
 * windows titled kApplicationTitle and creates a named mutex, which stays held until destruction.
 */
#include "launcher/launcher_instance.h"

#include "platform/win32/kernel/handles.h"
#include "platform/win32/kernel/last_error.h"
#include "platform/win32/kernel/mutex.h"
#include "platform/win32/kernel/window_announce.h"
#include "platform/user/winuser.h"

namespace launcher {
namespace {

// "the launcher (process 1234)": what stands behind a window found.
std::string Describe(const char* what, const char* className)
{
    const auto window = vls::win32::FindAnnouncedWindow(className, kApplicationTitle);
    std::string text = what;
    // The process number is added only when the announced window is found.
    if (window)
        text += " (process " + std::to_string(window->process) + ")";
    return text;
}

}  // namespace

SingleInstance::SingleInstance()
{
    mutex_ = CreateMutexA(nullptr, FALSE, "Veilstrand Launcher");
    // CreateMutexA returns a handle even when the name exists; only the last-error value marks the
    // second launcher.
    const bool mutexTaken = mutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
    // Windows are checked before the mutex, so a running launcher or engine is named even when the
    // mutex is also taken.
    if (FindWindowA("TApplication", kApplicationTitle))
        running_ = Describe("the launcher", "TApplication");
    else if (FindWindowA(kEngineWindowClass, kApplicationTitle))
        running_ = Describe("the engine", kEngineWindowClass);
    else if (mutexTaken)
        running_ = "another launcher, still starting";
}

SingleInstance::~SingleInstance()
{
    if (mutex_)
        CloseHandle(mutex_);
}

}  // namespace launcher
