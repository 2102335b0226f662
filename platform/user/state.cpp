/*
 * Builds the single window-manager State on first use and hands it out from then on. When a
 * display is present or SDL is asked for, it tries the SDL backend; otherwise, or when that fails,
 * it uses the headless backend. It then creates the desktop window that every top-level window is
 * parented to. Get creates the state lazily through a holder that is never freed, and the lookup
 * and geometry helpers all go through Get, so the first call of any of them brings the backend up.
 * ResetForTests destroys every window but the desktop and clears the queues and input state,
 * keeping the backend.
 */
#include "platform/user/user_state.h"

#include "platform/gdi/bmp.h"
#include "platform/win32/backend/headless/headless_backend.h"
#include "platform/win32/backend/sdl/sdl_backend.h"
#include "platform/win32/shell/shellapi.h"
#include "platform/user/user_control.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace vls::user {
namespace {

// True only when VEILSTRAND_BACKEND is set and matches exactly; the comparison is case-sensitive,
// so "SDL" selects nothing.
bool AskedFor(const char* backendName)
{
    const char* choice = std::getenv("VEILSTRAND_BACKEND");
    return choice && std::strcmp(choice, backendName) == 0;
}

bool HasDisplay()
{
    // A variable counts only when it is non-empty, so DISPLAY= set to nothing still means no
    // display.
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

// Screenshots of the headless screen are 24-bit BMP files.
std::vector<std::uint8_t> EncodeScreenshot(const backend::Surface& picture)
{
    // The view borrows copy's pixel buffer without owning it, so copy has to outlive the WriteBmp
    // call.
    backend::Surface copy = picture;
    const gdi::Surface view(copy.width, copy.height, copy.pixels.data(), copy.width);
    return gdi::WriteBmp(view, 24);
}

// Only a fallback is announced: whoever asked for headless knows already.
void SayRunningWithoutWindow(const std::string& why)
{
    // program_invocation_short_name is the glibc name of the running executable, without its
    // directory.
    std::fprintf(stderr, "%s: %s: running without a window (set VEILSTRAND_BACKEND=headless to say so)\n",
                 program_invocation_short_name, why.c_str());
}

std::unique_ptr<State> MakeState()
{
    auto state = std::make_unique<State>();
    // An explicit headless request skips SDL and prints nothing; otherwise SDL is tried when a
    // display is set or VEILSTRAND_BACKEND=sdl, and any failure is reported once before falling
    // back.
    if (!AskedFor("headless")) {
        std::string failure;
        if (HasDisplay() || AskedFor("sdl")) {
            state->backend = backend::CreateSdlBackend(&failure);
            // failure holds what CreateSdlBackend reported; the wrapped text is printed only when
            // no backend came back.
            failure = "no display could be opened (" + failure + ")";
        } else {
            failure = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        }
        if (!state->backend)
            SayRunningWithoutWindow(failure);
    }
    // Reached both for an explicit headless request and after an SDL failure; headless is set only
    // here, so IsHeadless tells which backend really runs.
    if (!state->backend) {
        state->backend = backend::CreateHeadlessBackend(EncodeScreenshot);
        state->headless = true;
    }
    // The query must not run before MakeState returns: Get would find the holder still empty and
    // build a second state.
    win32::SetNotificationAreaQuery([] { return Get().backend->HasNotificationArea(); });
    int width = 0;
    int height = 0;
    state->backend->DesktopSize(width, height);
    // The cursor starts in the desktop's centre, e.g. 1920x1080 gives (960, 540).
    state->cursorPos = {width / 2, height / 2};

    auto desktop = std::make_unique<Window>();
    // Handles are the counter itself; it starts even and grows by 2, so every handle is even, and
    // the desktop, made first, takes the starting value.
    desktop->handle = reinterpret_cast<HWND>(state->nextHandle);
    state->nextHandle += 2;
    desktop->style = WS_VISIBLE | WS_CLIPCHILDREN;
    desktop->rect = {0, 0, width, height};
    desktop->client = desktop->rect;
    // The desktop never receives WM_CREATE, so it is marked created by hand.
    desktop->created = true;
    state->desktop = desktop->handle;
    state->windows[reinterpret_cast<std::uintptr_t>(desktop->handle)] = std::move(desktop);
    return state;
}

// Never destroyed: programs tear their windows down from exit handlers,
// which run after static objects are gone.
std::unique_ptr<State>& Holder()
{
    static auto* state = new std::unique_ptr<State>;
    return *state;
}

}  // namespace

State& Get()
{
    auto& state = Holder();
    // The first call from anywhere builds the state, including calls made from exit handlers.
    if (!state)
        state = MakeState();
    return *state;
}

Window* Find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& windows = Get().windows;
    const auto it = windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == windows.end() ? nullptr : it->second.get();
}

bool IsDesktop(const Window* w) { return w && w->handle == Get().desktop; }

bool IsTopLevel(const Window* w) { return w && w->parent == Get().desktop; }

Window* TopLevelOf(Window* w)
{
    // Walks parents until a child of the desktop; the desktop itself, or a chain that breaks
    // before reaching it, gives null.
    while (w && !IsDesktop(w) && !IsTopLevel(w))
        w = Find(w->parent);
    return IsDesktop(w) ? nullptr : w;
}

POINT ClientOriginOnScreen(const Window* w)
{
    // Each client rectangle is in its parent's client coordinates, so adding every ancestor's
    // client origin gives screen coordinates; e.g. client (5,30) inside a parent whose client
    // starts at (108,131) lands at (113,161).
    POINT origin{w->client.left, w->client.top};
    for (const Window* p = Find(w->parent); p; p = Find(p->parent)) {
        origin.x += p->client.left;
        origin.y += p->client.top;
    }
    return origin;
}

RECT ScreenWindowRect(const Window* w)
{
    POINT base{0, 0};
    // A window rectangle is relative to the parent's client area, so only the parent's screen
    // client origin is added.
    if (const Window* p = Find(w->parent))
        base = ClientOriginOnScreen(p);
    return {w->rect.left + base.x, w->rect.top + base.y, w->rect.right + base.x, w->rect.bottom + base.y};
}

RECT ScreenClientRect(const Window* w)
{
    const POINT o = ClientOriginOnScreen(w);
    return {o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
}

// A null name never matches.
bool SameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

backend::Backend& CurrentBackend() { return *Get().backend; }

bool IsHeadless() { return Get().headless; }

DWORD Now() { return Get().backend->NowMs(); }

void ResetForTests()
{
    State& s = Get();
    // Lists are copied first because DestroyWindow edits children and the window map; a handle
    // already gone when its turn comes just makes DestroyWindow return FALSE.
    std::vector<HWND> tops;
    if (Window* d = Find(s.desktop))
        tops = d->children;
    for (const HWND h : tops)
        DestroyWindow(h);
    // Windows owned by nothing that were never parented (message windows).
    std::vector<HWND> rest;
    for (const auto& [key, w] : s.windows)
        if (w->handle != s.desktop)
            rest.push_back(w->handle);
    for (const HWND h : rest)
        DestroyWindow(h);
    // Classes are cleared only after the windows that point at them are gone.
    s.classes.clear();
    s.posted.clear();
    s.input.clear();
    s.quitPosted = false;
    s.timers.clear();
    s.hooks.clear();
    s.capture = s.focus = s.active = nullptr;
    s.appActive = false;
    s.keysElsewhere = false;
    s.menuKeyAlone = 0;
    s.cursorCount = 0;
    std::memset(s.syncKeys, 0, sizeof s.syncKeys);
    std::memset(s.asyncKeys, 0, sizeof s.asyncKeys);
    s.lastClickMsg = 0;
    s.lastClickWindow = nullptr;
    s.trackWindow = nullptr;
    s.mouseWindow = nullptr;
    SetMessageBoxHook(nullptr);
    // Events queued while the windows went away are drained and dropped, so the next case starts
    // with no stale input.
    std::vector<backend::Event> drop;
    s.backend->Poll(drop);
}

}  // namespace vls::user
