// The real output: an SDL2 audio device whose thread pulls mixed blocks.

#include "platform/fmod/sound_system.h"
#include "platform/win32/kernel/close_request.h"
#include "platform/win32/kernel/last_words.h"
#include "platform/win32/kernel/quiet_library.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vls::fmod {

namespace {

void FillDevice(void* userdata, Uint8* stream, int len)
{
    auto& system = *static_cast<SoundSystem*>(userdata);
    const std::lock_guard guard(system.lock);
    MixOutput(system, reinterpret_cast<std::int16_t*>(stream), len / 4);
}

// The device buffer nearest below the asked-for length, as a power of two.
Uint16 DeviceFrames(int mixRate, int bufferMs)
{
    const long wanted = static_cast<long>(mixRate) * bufferMs / 1000;
    Uint16 frames = 256;
    while (frames < 16384 && frames * 2 <= wanted)
        frames = static_cast<Uint16>(frames * 2);
    return frames;
}

// The sound library's own lines (kept off standard error while it opens
// and closes its device) do not say what it means for the program: it goes
// on without sound, and says so once.
void SayRunningSilent(const std::string& why)
{
    std::fprintf(stderr, "%s: no sound device could be opened (%s): running silent\n", program_invocation_short_name,
                 why.empty() ? "no reason given" : why.c_str());
}

constexpr auto kOpenStep = std::chrono::milliseconds(50);
// A device that takes longer than this to answer is waited for with word,
// and from then on a close request ends the wait. A device that answers
// before is waited for, close request or not: its open is a moment's work.
constexpr auto kOpenSaidAfter = std::chrono::milliseconds(750);
constexpr auto kOpenLimit = std::chrono::seconds(5);

// An open of the device, shared by the thread that runs it and the program
// that waits for it (or has given it up).
struct DeviceOpen {
    std::mutex lock;
    std::condition_variable done;
    bool started = false;  // the audio subsystem is up
    bool finished = false;
    bool abandoned = false;
    std::string driver;
    std::string error;
    SDL_AudioDeviceID device = 0;
};

// SDL keeps an error text and other data per thread, and frees them only
// for the threads it started itself: a thread of ours that calls SDL hands
// its data back before it ends, or the data is lost with the thread.
struct SdlThreadDataRelease {
    SdlThreadDataRelease() = default;
    SdlThreadDataRelease(const SdlThreadDataRelease&) = delete;
    SdlThreadDataRelease& operator=(const SdlThreadDataRelease&) = delete;
    ~SdlThreadDataRelease() { SDL_TLSCleanup(); }
};

void OpenOnItsThread(DeviceOpen& open, SDL_AudioSpec want, bool held)
{
    const SdlThreadDataRelease release;
    if (!held && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        const std::lock_guard guard(open.lock);
        open.error = SDL_GetError();
        open.finished = true;
        open.done.notify_all();
        return;
    }
    {
        const std::lock_guard guard(open.lock);
        open.started = true;
        if (const char* driver = SDL_GetCurrentAudioDriver())
            open.driver = driver;
    }
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    const std::string error = device == 0 ? SDL_GetError() : "";
    const std::lock_guard guard(open.lock);
    if (open.abandoned) {
        // The program went on silent: a device that opened after all is
        // closed again, still paused, so its mixing never starts.
        if (device != 0)
            SDL_CloseAudioDevice(device);
        return;
    }
    open.device = device;
    open.error = error;
    open.finished = true;
    open.done.notify_all();
}

std::string SoundDeviceName(bool started, const std::string& driver)
{
    if (!started)
        return "the sound system to start";
    return "the sound device (driver " + (driver.empty() ? std::string("unknown") : driver) + ") to open";
}

// Waits until the open finishes, the time limit passes or the program is
// asked to close; says once, early, what it waits for. Each step looks at
// the close request, so it counts as a turn of the loop.
void WaitForTheOpen(DeviceOpen& open)
{
    const auto start = std::chrono::steady_clock::now();
    bool said = false;
    std::unique_lock guard(open.lock);
    while (!open.finished) {
        win32::NoteLoopTurn();
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= kOpenLimit || (said && win32::CloseRequested()))
            return;
        if (!said && waited >= kOpenSaidAfter) {
            said = true;
            const std::string line = "waiting for " + SoundDeviceName(open.started, open.driver) +
                                     " (it has not answered for 3/4 of a second; the program goes on silent after 5 "
                                     "seconds, or at once when it is asked to close).\n";
            win32::SayOnStandardError(line.c_str());
            if (win32::CloseRequested())
                return;
        }
        open.done.wait_for(guard, kOpenStep);
    }
}

} // namespace

bool OpenSdlOutput(SoundSystem& system)
{
    int mixRate = 0;
    int bufferMs = 0;
    bool held = false;
    {
        const std::lock_guard guard(system.lock);
        if (system.sdlOpenAbandoned) {
            // Said when it was given up; the program runs silent since.
            return false;
        }
        mixRate = system.mixRate;
        bufferMs = system.bufferMs;
        held = system.sdlAudioHeld;
    }
    SDL_AudioSpec want{};
    want.freq = mixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = DeviceFrames(mixRate, bufferMs);
    want.callback = FillDevice;
    want.userdata = &system;
    const auto open = std::make_shared<DeviceOpen>();
    {
        // The sound library's own lines about a missing device are kept off
        // standard error for as long as the program waits for it.
        const win32::QuietStandardError quiet;
        std::thread([open, want, held] { OpenOnItsThread(*open, want, held); }).detach();
        WaitForTheOpen(*open);
    }
    std::unique_lock guard(open->lock);
    if (!open->finished) {
        open->abandoned = true;
        const bool started = open->started;
        const std::string driver = open->driver;
        guard.unlock();
        {
            const std::lock_guard systemGuard(system.lock);
            system.sdlOpenAbandoned = true;
            system.sdlAudioHeld = false;
        }
        SayRunningSilent((win32::CloseRequested() ? "the program was asked to close while it waited for "
                                                  : "no answer in 5 seconds from ") +
                         SoundDeviceName(started, driver));
        return false;
    }
    {
        const std::lock_guard systemGuard(system.lock);
        system.sdlAudioHeld = open->started;
    }
    if (open->device == 0) {
        SayRunningSilent(open->error);
        return false;
    }
    {
        const std::lock_guard systemGuard(system.lock);
        system.sdlDevice = open->device;
    }
    SDL_PauseAudioDevice(open->device, 0);
    return true;
}

void CloseSdlOutput(SoundSystem& system)
{
    SDL_AudioDeviceID device = 0;
    bool held = false;
    {
        const std::lock_guard guard(system.lock);
        device = system.sdlDevice;
        system.sdlDevice = 0;
        held = system.sdlAudioHeld;
        system.sdlAudioHeld = false;
    }
    const win32::QuietStandardError quiet;
    if (device != 0)
        SDL_CloseAudioDevice(device);
    if (held)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace vls::fmod
