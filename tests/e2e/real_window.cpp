/*
 * Runs a program in a window on a virtual X screen of its own, seen and driven through an XDriver.
 * The constructor opens the driver and sets the environment only when the screen has a name. Start
 * launches the program and keeps the window id that every later call uses. The other methods grab
 * fresh pictures of that window and poll them with XDriver::WaitUntil until a pixel, a change,
 * stillness or a second window shows.
 */
#include "tests/e2e/real_window.h"

#include <chrono>
#include <utility>

namespace vls::e2e {

using namespace std::chrono_literals;

RealWindowRun::RealWindowRun(const std::string& programPath) : program(programPath)
{
    if (screen.Name().empty())
        return;
    x = std::make_unique<test::XDriver>(screen.Name().c_str());
    // Ready() reports exactly what Open returned.
    ready_ = x->Open();
    program.environment = {{"VEILSTRAND_BACKEND", "sdl"}, {"DISPLAY", screen.Name()},
                           {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
}

RealWindowRun::~RealWindowRun()
{
    // Waits only when a process was started, so a run never started ends at once.
    if (program.Pid() > 0)
        program.Wait(5s);
}

bool RealWindowRun::Start(const std::string& title)
{
    program.Start("", "");
    const std::optional<test::XWindowInfo> found = x->WaitForWindow(program.Pid(), title);
    if (!found)
        return false;
    window_ = found->id;
    // Shown is not yet drawn: wait for a picture.
    return test::XDriver::WaitUntil(
        [&] {
            const test::ScreenImage shot = Shot();
            // A picture counts as drawn once any pixel differs from the first one; an empty shot
            // has no pixels and keeps the wait going.
            for (std::uint32_t p : shot.pixels)
                if (p != shot.pixels.front())
                    return true;
            return false;
        },
        20s);
}

std::optional<test::XWindowInfo> RealWindowRun::Window() { return x->Info(window_); }

test::ScreenImage RealWindowRun::Shot()
{
    const std::optional<test::XWindowInfo> w = Window();
    // An unknown or vanished window gives an empty picture, which never matches a pixel or counts
    // as still.
    return w ? x->Grab(*w) : test::ScreenImage{};
}

bool RealWindowRun::WaitForPixel(int px, int py, std::uint32_t rgb)
{
    return test::XDriver::WaitUntil([&] { return Shot().At(px, py) == rgb; }, 10s);
}

bool RealWindowRun::WaitForChange(const test::ScreenImage& before)
{
    return test::XDriver::WaitUntil([&] { return DifferingPixels(before, Shot()) > 0; }, 10s);
}

test::ScreenImage RealWindowRun::WaitUntilStill()
{
    // A picture still before the program took the input would pass for
    // still: first let the program take it.
    x->Ping(program.Pid());
    test::ScreenImage last = Shot();
    test::ScreenImage still;
    test::XDriver::WaitUntil(
        [&] {
            x->Pause(150);
            test::ScreenImage now = Shot();
            const bool same = DifferingPixels(last, now) == 0;
            last = std::move(now);
            if (same)
                still = last;
            return same;
        },
        10s);
    return still;
}

void RealWindowRun::Click(int px, int py)
{
    if (const std::optional<test::XWindowInfo> w = Window())
        x->Click(w->x + px, w->y + py);
}

std::optional<test::XWindowInfo> RealWindowRun::WaitForPopup()
{
    std::optional<test::XWindowInfo> popup;
    test::XDriver::WaitUntil(
        [&] {
            const auto windows = x->Windows(program.Pid());
            // With one window only the main window exists; the last one listed is taken as the
            // popup.
            if (windows.size() < 2)
                return false;
            popup = windows.back();
            return true;
        },
        std::chrono::seconds(10));
    return popup;
}

int DifferingPixels(const test::ScreenImage& a, const test::ScreenImage& b)
{
    // Sizes that differ count as every pixel of both pictures, e.g. 0x0 against 800x600 gives
    // 480000, so a size change always reads as a change.
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height + b.width * b.height;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}

}  // namespace vls::e2e
