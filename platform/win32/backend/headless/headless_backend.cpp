/*
 * Keeps every native window in memory instead of showing it: position, title, visibility, shape,
 * z-order and the last presented pixels, and queues input events that tests or an input script
 * push. The most recently constructed backend is reachable through g_current, which the free
 * functions in vls::headless use to inject mouse, key, window and placement events, read presented
 * pictures or switch to a manual clock. When the environment supplies an input script, the script
 * drives the clock and sleep sources, and Apply turns each of its commands into events aimed at
 * the front shown window, with window-relative points made screen points. Poll drains the wake
 * pipe, lets the script add its events, then hands over everything queued; Wait returns at once
 * while events are queued.
 */
#include "platform/win32/backend/headless/headless_backend.h"

#include "platform/win32/backend/headless/input_script.h"
#include "platform/win32/kernel/clock.h"
#include "platform/win32/kernel/open_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace vls::backend {
namespace {

// One record per native window; desc holds the current place and title as last set by
// MoveNativeWindow or PlaceFromOutside, and presented means something only once hasPresented is
// set.
struct HeadlessWindow {
    NativeWindowDesc desc;
    bool shown = false;
    bool minimized = false;
    std::vector<std::uint8_t> shape;
    Surface presented;
    bool hasPresented = false;
};

// The window's picture in the file form that `encode` makes, written through
// a temporary file so that a driver never sees half a picture. Empty, or why
// it failed.
std::string WritePicture(const PictureEncoder& encode, const Surface& picture, const std::string& path)
{
    if (!encode)
        return "no picture encoder was given to the headless screen";
    const std::vector<std::uint8_t> bytes = encode(picture);
    // The temporary sits next to the target so that the final rename swaps the finished file into
    // place in one step.
    const std::string temporary = path + ".part";
    // A FIFO put in the picture's place would hold the write for good.
    const int fd = vls::win32::OpenRegularFile(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // On success fdopen owns the descriptor and fclose closes it; only when fdopen fails is the
    // descriptor closed by hand.
    std::FILE* const file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!file) {
        // errno is read before close, which could overwrite it.
        const std::string reason = std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return "cannot write \"" + temporary + "\": " + reason;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The fclose result counts too, since buffered bytes are only flushed there and can still
    // fail.
    const bool closed = std::fclose(file) == 0;
    // Any failure in writing, closing or renaming removes the partial file, so the target is never
    // left half written.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return "cannot write \"" + path + "\": " + reason;
    }
    return {};
}

class HeadlessBackend;
// Set by each constructor and cleared only by the destructor of the same instance; every free
// function in vls::headless does nothing while it is null.
HeadlessBackend* g_current = nullptr;

class HeadlessBackend final : public Backend, private headless::ScriptTarget {
public:
    explicit HeadlessBackend(PictureEncoder encode) : encode_(std::move(encode))
    {
        // Both ends are non-blocking so that Poll's drain loop stops when the pipe is empty and
        // Wake never blocks when the pipe is full; if pipe fails both descriptors stay -1.
        if (pipe(wakePipe_) == 0) {
            fcntl(wakePipe_[0], F_SETFL, O_NONBLOCK);
            fcntl(wakePipe_[1], F_SETFL, O_NONBLOCK);
        }
        g_current = this;
        script_ = headless::InputScript::FromEnvironment(wakePipe_[0]);
        if (script_) {
            headless::InputScript* const script = script_.get();
            // From here NowMs and kernel sleeps follow the script's time, not the real clock.
            win32::SetClockSource([script] { return script->ReadClock(); });
            win32::SetSleepSource([script](std::uint32_t ms) { script->Sleep(ms); });
        }
    }

    ~HeadlessBackend() override
    {
        if (g_current == this)
            g_current = nullptr;
        // Only the sources this instance installed are reset: sleep for a script, the clock for a
        // script or a manual clock.
        if (script_)
            win32::SetSleepSource({});
        if (manualClock_ || script_)
            win32::SetClockSource({});
        close(wakePipe_[0]);
        close(wakePipe_[1]);
    }

    const char* Name() const override { return "headless"; }

    void DesktopSize(int& width, int& height) const override
    {
        width = headless::kDesktopWidth;
        height = headless::kDesktopHeight;
    }

    void WorkArea(int& left, int& top, int& right, int& bottom) const override
    {
        left = 0;
        top = 0;
        right = headless::kDesktopWidth;
        bottom = headless::kDesktopHeight;
    }

    NativeWindow CreateNativeWindow(const NativeWindowDesc& desc) override
    {
        // Ids start at 1 and only grow, so a destroyed window's id is never handed out again.
        const NativeWindow id = nextId_++;
        windows_[id].desc = desc;
        byTag_[desc.tag] = id;
        // A new window starts hidden and at the back of the z-order.
        zOrder_.push_back(id);
        return id;
    }

    void DestroyNativeWindow(NativeWindow window) override
    {
        const auto it = windows_.find(window);
        if (it == windows_.end())
            return;
        byTag_.erase(it->second.desc.tag);
        windows_.erase(it);
        std::erase(zOrder_, window);
    }

    // The activate flag is ignored; showing brings the window to the front, while hiding leaves
    // its place in zOrder_ and FrontWindow simply skips it.
    void ShowNativeWindow(NativeWindow window, bool show, bool) override
    {
        if (HeadlessWindow* w = Lookup(window)) {
            w->shown = show;
            if (show)
                ToFront(window);
        }
    }

    void MinimizeNativeWindow(NativeWindow window, bool minimized) override
    {
        // Only recorded: FrontWindow still picks a minimized window, ShownFor does not count it.
        if (HeadlessWindow* w = Lookup(window))
            w->minimized = minimized;
    }

    void MoveNativeWindow(NativeWindow window, int x, int y, int width, int height) override
    {
        // No Placed event is queued, as the program made this move itself.
        if (HeadlessWindow* w = Lookup(window)) {
            w->desc.x = x;
            w->desc.y = y;
            w->desc.width = width;
            w->desc.height = height;
        }
    }

    void SetNativeTitle(NativeWindow window, const std::string& title) override
    {
        if (HeadlessWindow* w = Lookup(window))
            w->desc.title = title;
    }

    void RaiseNativeWindow(NativeWindow window) override
    {
        if (Lookup(window))
            ToFront(window);
    }

    // Keys reach the program whichever window the script plays on.
    void FocusNativeWindow(NativeWindow) override {}

    void SetNativeShape(NativeWindow window, const std::vector<std::uint8_t>& mask, int, int) override
    {
        if (HeadlessWindow* w = Lookup(window))
            w->shape = mask;
    }

    void Present(NativeWindow window, const std::uint32_t* pixels, int width, int height, int stride) override
    {
        HeadlessWindow* w = Lookup(window);
        if (!w || !pixels || width <= 0 || height <= 0)
            return;
        Surface& s = w->presented;
        s.width = width;
        s.height = height;
        s.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // Copied row by row because the source stride may exceed the width: with width 3 and
        // stride 4, row 1 is read from pixels+4..6 and lands at Row(1), words 3..5.
        for (int y = 0; y < height; ++y)
            std::copy(pixels + static_cast<std::ptrdiff_t>(y) * stride, pixels + static_cast<std::ptrdiff_t>(y) * stride + width, s.Row(y));
        w->hasPresented = true;
    }

    void Poll(std::vector<Event>& events) override
    {
        char drain[64];
        // Reads until the pipe is empty (read fails with EAGAIN), so one Poll consumes every Wake
        // made before it.
        while (read(wakePipe_[0], drain, sizeof drain) > 0) {
        }
        if (script_)
            script_->Poll(*this);
        events.insert(events.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }

    void Wait(std::uint32_t timeoutMs) override
    {
        if (!queued_.empty())
            return;
        // A script that handled the wait itself ends it here.
        if (script_ && script_->Wait(timeoutMs))
            return;
        if (manualClock_ && timeoutMs != 0xFFFFFFFFu) {
            // Virtual time: waiting for a timer is moving the clock to it.
            virtualMicros_ += static_cast<std::uint64_t>(timeoutMs) * 1000;
            return;
        }
        pollfd fd{wakePipe_[0], POLLIN, 0};
        // poll takes an int: 0xFFFFFFFF becomes -1 (no limit) and larger finite values are clamped
        // to INT_MAX.
        const int timeout = timeoutMs == 0xFFFFFFFFu ? -1 : static_cast<int>(std::min<std::uint32_t>(timeoutMs, 0x7FFFFFFF));
        // A wait with no limit is restarted after a signal; a finite one returns early instead of
        // starting its full timeout again.
        while (poll(&fd, 1, timeout) < 0 && errno == EINTR) {
            // A signal lands here; its handler has written to the pipe too.
            if (timeout >= 0)
                break;
        }
    }

    void Wake() override
    {
        const char one = 1;
        // A failed write on a full pipe is harmless: the pipe is already readable, so a waiting
        // poll wakes anyway.
        [[maybe_unused]] const ssize_t n = write(wakePipe_[1], &one, 1);
    }

    // Reads through the kernel clock, so a script or manual clock shows here; the millisecond
    // count wraps at 32 bits.
    std::uint32_t NowMs() override { return static_cast<std::uint32_t>(win32::ClockMicroseconds() / 1000); }

    void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void SetCursorShape(int id) override { cursorShape_ = id; }
    void WarpCursor(int x, int y) override
    {
        // Only the tracked position changes, no event is queued; later button and wheel events
        // report it.
        mouseX_ = x;
        mouseY_ = y;
    }
    void SetCapture(bool) override {}

    void SetClipboardText(const std::u16string& text) override { clipboard_ = text; }
    bool GetClipboardText(std::u16string& text) override
    {
        text = clipboard_;
        // Always succeeds; before any SetClipboardText the text is empty.
        return true;
    }

    // Nobody sees this desktop, so nobody could bring back a window it took
    // away or click an icon it showed: by default it has neither.
    bool MinimizesWindows() override { return minimizes_; }
    bool HasNotificationArea() override { return notificationArea_; }
    void SetShell(bool minimizes, bool notificationArea)
    {
        // Lets a test give the virtual desktop a shell that minimizes or shows tray icons.
        minimizes_ = minimizes;
        notificationArea_ = notificationArea;
    }

    bool WindowsSeen() const override { return false; }

    // Scripted input. Events of an input script come out of the Poll that
    // reads them, so nothing needs waking, and their time stamps leave the
    // virtual clock where it is.
    void Push(Event e, bool wake = true)
    {
        // Scripted events are stamped from PeekClock; others from NowMs.
        e.time = script_ ? static_cast<std::uint32_t>(script_->PeekClock() / 1000) : NowMs();
        if (e.kind == EventKind::MouseMove || e.kind == EventKind::MouseButton || e.kind == EventKind::MouseWheel) {
            if (e.kind == EventKind::MouseMove) {
                mouseX_ = e.x;
                mouseY_ = e.y;
            }
            // Button and wheel events ignore their own x and y and report the tracked position:
            // after a MouseMove to (10, 20), a button press is reported at (10, 20).
            e.x = mouseX_;
            e.y = mouseY_;
        }
        queued_.push_back(std::move(e));
        if (wake)
            Wake();
    }

    void UseManualClock()
    {
        // A script already owns the clock, and a second call would restart virtual time.
        if (manualClock_ || script_)
            return;
        // Virtual time starts at the current real time, so NowMs does not jump back when the
        // switch happens.
        virtualMicros_ = win32::ClockMicroseconds();
        manualClock_ = true;
        win32::SetClockSource([this] { return virtualMicros_.load(); });
    }

    void Advance(std::uint32_t ms)
    {
        // With a script running the increase never reaches NowMs, since the clock source stays the
        // script's.
        UseManualClock();
        virtualMicros_ += static_cast<std::uint64_t>(ms) * 1000;
    }

    const Surface* PresentedFor(void* tag)
    {
        const auto it = byTag_.find(tag);
        // Null for an unknown tag, or for a window that has presented nothing and has no reader
        // that yields a picture.
        return it == byTag_.end() ? nullptr : PictureOf(windows_.at(it->second));
    }

    bool Scripted() const { return script_ != nullptr; }

    void SetReader(void* tag, headless::PictureReader reader)
    {
        // An empty reader removes the window's reader, so it falls back to its presented pixels.
        if (reader)
            readers_[tag] = std::move(reader);
        else
            readers_.erase(tag);
    }

    // The virtual desktop has no window manager; a test plays one here. The
    // window is there at once, as on a real desktop, and the program hears
    // of it afterwards.
    void PlaceFromOutside(void* tag, int x, int y, int width, int height)
    {
        const auto it = byTag_.find(tag);
        // Unknown tags are ignored; for known ones the Push below also wakes a waiting Wait.
        if (it == byTag_.end())
            return;
        HeadlessWindow& w = windows_.at(it->second);
        w.desc.x = x;
        w.desc.y = y;
        w.desc.width = width;
        w.desc.height = height;
        Event e;
        e.kind = EventKind::Placed;
        e.window = tag;
        e.x = x;
        e.y = y;
        e.width = width;
        e.height = height;
        Push(e);
    }

    bool ShownFor(void* tag) const
    {
        const auto it = byTag_.find(tag);
        if (it == byTag_.end())
            return false;
        const HeadlessWindow& w = windows_.at(it->second);
        return w.shown && !w.minimized;
    }

private:
    void ToFront(NativeWindow window)
    {
        // Erasing first keeps each id in zOrder_ exactly once.
        std::erase(zOrder_, window);
        zOrder_.insert(zOrder_.begin(), window);
    }

    // What the window shows: its device's picture when a device draws it.
    const Surface* PictureOf(const HeadlessWindow& w)
    {
        // A reader that fills devicePicture_ and returns true wins; the returned pointer is shared
        // by all windows and is overwritten by the next read.
        if (const auto reader = readers_.find(w.desc.tag); reader != readers_.end() && reader->second(devicePicture_))
            return &devicePicture_;
        return w.hasPresented ? &w.presented : nullptr;
    }

    // The shown window nearest the front: the one a script acts on.
    const HeadlessWindow* FrontWindow() const
    {
        // zOrder_ is front first, so the first shown id is the frontmost; minimized windows are
        // not skipped.
        for (const NativeWindow id : zOrder_)
            if (const HeadlessWindow& w = windows_.at(id); w.shown)
                return &w;
        return nullptr;
    }

    // Where the script's window coordinates start: the front window's
    // corner (the desktop's when no window is shown). From a press until
    // every button is up again the corner of the press holds, so that the
    // points of a drag are points of the screen, as a hand on a mouse makes
    // them, also while the drag moves the window under them.
    POINT ScriptOrigin() const
    {
        // Example: with the front window at (100, 50), a press at (10, 10) lands at (110, 60); if
        // the drag then moves the window to (200, 50), a move to (20, 10) still lands at (120,
        // 60).
        if (heldButtons_ != 0)
            return pressOrigin_;
        const HeadlessWindow* w = FrontWindow();
        return w ? POINT{w->desc.x, w->desc.y} : POINT{0, 0};
    }

    void MouseTo(int x, int y)
    {
        const POINT origin = ScriptOrigin();
        Event e;
        e.kind = EventKind::MouseMove;
        e.x = x + origin.x;
        e.y = y + origin.y;
        Push(e, false);
    }

    void ScriptButton(const headless::ScriptCommand& c, bool down)
    {
        // One bit per MouseButton value, in enum order: Left 1, Right 2, Middle 4.
        const unsigned bit = 1u << static_cast<unsigned>(c.button);
        // The origin is taken only at the first press; it must be taken before MouseTo so that the
        // press itself uses it.
        if (down && heldButtons_ == 0)
            pressOrigin_ = ScriptOrigin();
        // The move comes first so that the button event, which takes the tracked position in Push,
        // reports this point.
        MouseTo(c.x, c.y);
        PushScripted(EventKind::MouseButton, c, down);
        // Updated after the events, so a release still uses the press origin and the origin is
        // dropped only once every bit is clear.
        heldButtons_ = down ? heldButtons_ | bit : heldButtons_ & ~bit;
    }

    // x and y stay zero here; Push gives button and wheel events the tracked position.
    void PushScripted(EventKind kind, const headless::ScriptCommand& c, bool down)
    {
        Event e;
        e.kind = kind;
        e.vk = c.vk;
        e.button = c.button;
        e.wheel = c.wheel;
        e.text = c.text;
        e.down = down;
        Push(e, false);
    }

    // Returns why a command failed, or an empty string when it worked.
    std::string Apply(const headless::ScriptCommand& c) override
    {
        using headless::ScriptOp;
        switch (c.op) {
        case ScriptOp::Step: return {};
        case ScriptOp::KeyDown: PushScripted(EventKind::Key, c, true); return {};
        case ScriptOp::KeyUp: PushScripted(EventKind::Key, c, false); return {};
        case ScriptOp::Key:
            PushScripted(EventKind::Key, c, true);
            PushScripted(EventKind::Key, c, false);
            return {};
        case ScriptOp::Text: PushScripted(EventKind::Text, c, false); return {};
        case ScriptOp::Move: MouseTo(c.x, c.y); return {};
        case ScriptOp::ButtonDown:
        case ScriptOp::ButtonUp: ScriptButton(c, c.op == ScriptOp::ButtonDown); return {};
        case ScriptOp::Click:
            ScriptButton(c, true);
            ScriptButton(c, false);
            return {};
        case ScriptOp::Wheel:
            MouseTo(c.x, c.y);
            PushScripted(EventKind::MouseWheel, c, false);
            return {};
        case ScriptOp::Activate:
        case ScriptOp::Deactivate:
        case ScriptOp::Close: {
            // Focus and close commands go to the frontmost shown window and fail when none is
            // shown.
            const HeadlessWindow* w = FrontWindow();
            if (!w)
                return "no window is shown";
            Event e;
            e.kind = c.op == ScriptOp::Activate ? EventKind::FocusGained
                : c.op == ScriptOp::Deactivate  ? EventKind::FocusLost
                                                : EventKind::CloseRequest;
            e.window = w->desc.tag;
            Push(e, false);
            return {};
        }
        case ScriptOp::Screenshot: {
            const HeadlessWindow* w = FrontWindow();
            const Surface* picture = w ? PictureOf(*w) : nullptr;
            if (!picture)
                return "no window has shown a picture yet";
            // c.text is the target path for the picture file.
            return WritePicture(encode_, *picture, c.text);
        }
        }
        return {};
    }

    void InputClosed() override
    {
        // Sent when the script's input ends, so the program ends as if the desktop asked it to
        // quit.
        Event e;
        e.kind = EventKind::Quit;
        Push(e, false);
    }

    HeadlessWindow* Lookup(NativeWindow id)
    {
        const auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : &it->second;
    }

    // -1 when pipe failed; Wake and Poll then fail on them without blocking.
    int wakePipe_[2] = {-1, -1};
    NativeWindow nextId_ = 1;
    std::map<NativeWindow, HeadlessWindow> windows_;
    std::map<void*, NativeWindow> byTag_;
    std::vector<Event> queued_;
    std::vector<NativeWindow> zOrder_;  // front first
    PictureEncoder encode_;
    std::unique_ptr<headless::InputScript> script_;
    std::map<void*, headless::PictureReader> readers_;
    // Shared by every window and valid only until the next reader call.
    Surface devicePicture_;  // the last picture a reader gave
    bool manualClock_ = false;
    // Virtual time in microseconds, read by the clock source that UseManualClock installs.
    std::atomic<std::uint64_t> virtualMicros_{0};
    bool cursorVisible_ = true;
    int cursorShape_ = 0;
    // Nonzero from a scripted press until every scripted button is up; ScriptOrigin then returns
    // pressOrigin_.
    unsigned heldButtons_ = 0;  // by the script, one bit per button
    POINT pressOrigin_{};
    // The pointer starts at the centre of the desktop.
    int mouseX_ = headless::kDesktopWidth / 2;
    int mouseY_ = headless::kDesktopHeight / 2;
    std::u16string clipboard_;
    bool minimizes_ = false;
    bool notificationArea_ = false;
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend(PictureEncoder encode)
{
    // The new backend becomes g_current as soon as it is constructed.
    return std::make_unique<HeadlessBackend>(std::move(encode));
}

}  // namespace vls::backend

namespace vls::headless {

using backend::Event;
using backend::EventKind;
using backend::g_current;

// Each call here wakes a waiting Wait; x and y are screen points, unlike a script's move, which is
// relative to the front window.
void MouseMove(int x, int y)
{
    if (!g_current)
        return;
    Event e;
    e.kind = EventKind::MouseMove;
    e.x = x;
    e.y = y;
    g_current->Push(e);
}

// Reported at the tracked pointer position, not at a point of its own.
void MouseButton(backend::MouseButton button, bool down)
{
    if (!g_current)
        return;
    Event e;
    e.kind = EventKind::MouseButton;
    e.button = button;
    e.down = down;
    g_current->Push(e);
}

void MouseWheel(int delta)
{
    if (!g_current)
        return;
    Event e;
    e.kind = EventKind::MouseWheel;
    e.wheel = delta;
    g_current->Push(e);
}

void Click(int x, int y, backend::MouseButton button)
{
    // The move comes first so that both button events report (x, y).
    MouseMove(x, y);
    MouseButton(button, true);
    MouseButton(button, false);
}

void Key(int vk, bool down)
{
    if (!g_current)
        return;
    Event e;
    e.kind = EventKind::Key;
    e.vk = vk;
    e.down = down;
    g_current->Push(e);
}

void KeyTap(int vk)
{
    Key(vk, true);
    Key(vk, false);
}

void Text(const std::string& utf8)
{
    if (!g_current)
        return;
    Event e;
    e.kind = EventKind::Text;
    e.text = utf8;
    g_current->Push(e);
}

namespace {

// The HWND serves as the window tag that events carry back to the window manager.
void PushWindowEvent(EventKind kind, HWND hwnd)
{
    if (!g_current)
        return;
    Event e;
    e.kind = kind;
    e.window = hwnd;
    g_current->Push(e);
}

}  // namespace

void RequestClose(HWND hwnd) { PushWindowEvent(EventKind::CloseRequest, hwnd); }

void DesktopFocus(HWND hwnd, bool gained)
{
    PushWindowEvent(gained ? EventKind::FocusGained : EventKind::FocusLost, hwnd);
}

void DesktopMinimize(HWND hwnd, bool minimized)
{
    PushWindowEvent(minimized ? EventKind::Minimized : EventKind::Restored, hwnd);
}

// Unknown windows are ignored; known ones change at once and the program gets a Placed event.
void PlaceFromOutside(HWND hwnd, int x, int y, int width, int height)
{
    if (g_current)
        g_current->PlaceFromOutside(hwnd, x, y, width, height);
}

void SetDesktopShell(bool minimizes, bool notificationArea)
{
    if (g_current)
        g_current->SetShell(minimizes, notificationArea);
}

void UseManualClock()
{
    if (g_current)
        g_current->UseManualClock();
}

void AdvanceClock(std::uint32_t ms)
{
    if (g_current)
        g_current->Advance(ms);
}

const backend::Surface* PresentedSurface(HWND hwnd) { return g_current ? g_current->PresentedFor(hwnd) : nullptr; }

// False without a backend, for an unknown window, or for one that is hidden or minimized.
bool IsShownOnDesktop(HWND hwnd) { return g_current && g_current->ShownFor(hwnd); }

// True only while an input script drives the current backend.
bool ScriptWantsPictures() { return g_current && g_current->Scripted(); }

void SetPictureReader(HWND hwnd, PictureReader reader)
{
    if (g_current)
        g_current->SetReader(hwnd, std::move(reader));
}

}  // namespace vls::headless
