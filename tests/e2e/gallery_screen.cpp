/*
 * Runs the gallery on a virtual X screen and gives tests pictures and window counts from it.
 * GalleryOnScreen builds its X driver from the screen's name at construction. Start then opens the
 * driver, starts a window manager when one is wanted, launches the program on SDL over X11 and
 * waits for its first painted frame. The destructor asks the program to end. GalleryScreenTest is
 * parameterised on whether a manager is wanted: it builds and starts a gallery for each test,
 * skips the test when starting fails, and offers helpers that poll for up to kPatience.
 */
#include "tests/e2e/gallery_screen.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace vls::e2e {

GalleryOnScreen::GalleryOnScreen(bool managed) : program_(GALLERY_PROGRAM_PATH), managedWanted_(managed)
{
    // With no screen name x_ stays null, and Start then reports that no X server could be started.
    if (!screen_.Name().empty())
        x_ = std::make_unique<test::XDriver>(screen_.Name().c_str());
}

GalleryOnScreen::~GalleryOnScreen()
{
    // Only a program with a process id is signalled, and it gets up to ten seconds to exit.
    if (program_.Pid() > 0) {
        program_.Signal(SIGTERM);
        program_.Wait(std::chrono::seconds(10));
    }
}

bool GalleryOnScreen::Start()
{
    if (!x_ || !x_->Open()) {
        why_ = "no virtual X server with XTest could be started";
        return false;
    }
    if (managedWanted_) {
        // The manager runs before the program starts, so the gallery's window appears under it.
        wm_ = std::make_unique<test::WindowManagerRun>(screen_.Name());
        if (!wm_->Running()) {
            why_ = "no window manager could be started";
            return false;
        }
    }
    program_.environment.emplace_back("VEILSTRAND_BACKEND", "sdl");
    program_.environment.emplace_back("DISPLAY", screen_.Name());
    program_.environment.emplace_back("SDL_VIDEODRIVER", "x11");
    program_.Start("", "");
    const auto parent = x_->WaitForWindow(program_.Pid(), "Control gallery");
    if (!parent) {
        // The program's error output goes into the reason, so a skipped test shows why the gallery
        // failed.
        why_ = "the gallery showed no window: " + program_.Errors();
        return false;
    }
    // The first picture is up once the children's frames are painted: the
    // screen is black before.
    test::XDriver::WaitUntil([&] { return x_->Grab(parent->x + 100, parent->y + 90, 1, 1).At(0, 0) != 0; },
                             std::chrono::seconds(10));
    x_->Pause(300);
    return true;
}

std::optional<test::XWindowInfo> GalleryOnScreen::Parent()
{
    // The window list is read anew, so the result gives where the window is now; the first window
    // whose title contains the text wins.
    for (const test::XWindowInfo& w : x_->Windows(program_.Pid()))
        if (w.title.find("Control gallery") != std::string::npos)
            return w;
    return std::nullopt;
}

test::ScreenImage GalleryOnScreen::Shot(int settleMs)
{
    // The settling time counts from when the gallery took the input sent
    // before, not from when it was sent.
    x_->Ping(program_.Pid());
    x_->Pause(settleMs);
    int width = 0;
    int height = 0;
    x_->ScreenSize(width, height);
    return x_->Grab(0, 0, width, height);
}

void GalleryOnScreen::Keep(const std::string& name, const test::ScreenImage& image)
{
    // Pictures are written only when VLS_SHOTS_DIR names a folder, as "<name>.png" inside it.
    if (const char* folder = std::getenv("VLS_SHOTS_DIR"); folder && *folder)
        test::WritePng(std::filesystem::path(folder) / (name + ".png"), image);
}

void GalleryScreenTest::SetUp()
{
    gallery_ = std::make_unique<GalleryOnScreen>(GetParam());
    // Arguments must be set here, before Start launches the program.
    gallery_->Program().arguments = Arguments();
    if (!gallery_->Start())
        GTEST_SKIP() << gallery_->Why();
    const auto parent = gallery_->Parent();
    ASSERT_TRUE(parent);
    // origin_ keeps the parent window as it was at start.
    origin_ = *parent;
    // Every picture of the plays is taken after this answer.
    ASSERT_TRUE(X().Ping(gallery_->Program().Pid())) << "the gallery answers no ping";
}

void GalleryScreenTest::TearDown()
{
    // The gallery's errors are printed only for a failing test.
    if (HasFailure() && gallery_)
        std::fprintf(stderr, "The gallery's errors:\n%s\n", gallery_->Program().Errors().c_str());
}

test::ScreenImage GalleryScreenTest::ShotWhen(const std::function<bool(const test::ScreenImage&)>& expected)
{
    test::ScreenImage last;
    // Each try takes a picture after 100 ms of settling. The returned picture is a fresh one even
    // when the wait ran out, so it may not meet `expected`.
    test::XDriver::WaitUntil(
        [&] {
            last = gallery_->Shot(100);
            return expected(last);
        },
        kPatience);
    // Settled: what follows the expected picture is in it too.
    return gallery_->Shot(200);
}

std::size_t GalleryScreenTest::WindowCountWhen(std::size_t expected)
{
    std::size_t count = 0;
    // When the wait runs out, the last count seen is returned, which then differs from `expected`.
    test::XDriver::WaitUntil(
        [&] {
            count = X().Windows(gallery_->Program().Pid()).size();
            return count == expected;
        },
        kPatience);
    return count;
}

}  // namespace vls::e2e
