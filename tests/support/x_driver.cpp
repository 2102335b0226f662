/*
 * Drives an X display for tests. XDriver fakes pointer and key input through XTEST, finds a
 * program's viewable windows by their _NET_WM_PID property, grabs screen pixels into a
 * ScreenImage, and pings, closes, moves and sizes windows from outside. Each input call ends in an
 * XSync, so the server has handled the event before the next step; every pause and wait is
 * stretched through Patience. Constructing an XDriver also installs, for the whole process, an X
 * error handler that ignores errors. OtherProgram is a second client with one plain window that
 * can take the keyboard, and WindowManagerRun starts a window manager and waits for it to announce
 * itself.
 */
#include "tests/support/x_driver.h"
#include "tests/support/patience.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

extern char** environ;

namespace vls::test {
namespace {

unsigned long CardinalProperty(Display* d, Window w, const char* name, bool* found)
{
    *found = false;
    // True keeps a missing atom from being created; if the atom does not exist, no window can
    // carry the property.
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    // Only the first item is fetched, so count is 1 whenever the property has any data, even if it
    // holds more than one item.
    if (XGetWindowProperty(d, w, atom, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32) {
        // Xlib hands back format-32 items as longs, whatever the server's word size, so the item
        // is read as unsigned long.
        value = *reinterpret_cast<unsigned long*>(data);
        *found = true;
    }
    if (data)
        XFree(data);
    return value;
}

std::string Title(Display* d, Window w)
{
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is in 32-bit units, so up to 4096 bytes of the UTF-8 title are read.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    // Falls back to the older WM_NAME when _NET_WM_NAME is missing, has another type or is empty.
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// The windows under `w` (itself first) that carry _NET_WM_PID == pid, in
// stacking order within each level.
void Collect(Display* d, Window w, pid_t pid, std::vector<Window>& out)
{
    bool found = false;
    // Both tests are needed, because a missing property reads as 0.
    if (CardinalProperty(d, w, "_NET_WM_PID", &found) == static_cast<unsigned long>(pid) && found) {
        out.push_back(w);
        return;  // its own children are the program's, not top-levels
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window destroyed after its parent was listed fails this query, and it is skipped together
    // with everything below it.
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return;
    // XQueryTree lists children bottom-most first, so windows found later lie higher in the stack.
    for (unsigned int i = 0; i < count; ++i)
        Collect(d, children[i], pid, out);
    if (children)
        XFree(children);
}

// A window that vanishes between the query and the next request is no
// failure of the test's.
int IgnoreErrors(Display*, XErrorEvent*)
{
    // Returning lets Xlib carry on, where its default handler would end the test process. The call
    // that failed still reports its failure, as Info does for a vanished window.
    return 0;
}

}  // namespace

std::uint32_t ScreenImage::At(int x, int y) const
{
    // Coordinates outside the image read as 0 (black), so callers need not clip.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // Row-major order: in a 10-wide image, (2,1) is pixels[12].
    return pixels[static_cast<std::size_t>(y) * width + x];
}

int ScreenImage::Count(std::uint32_t rgb, int x, int y, int w, int h) const
{
    int n = 0;
    // The box is clipped to the image first, so a box hanging off an edge counts only the part
    // inside. A 4x4 box at (-2,-2) scans just the 2x2 corner.
    for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx)
            n += At(xx, yy) == rgb;
    return n;
}

XDriver::XDriver(const char* display)
{
    display_ = XOpenDisplay(display);
    if (!display_)
        return;
    XSetErrorHandler(IgnoreErrors);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // xtest_ records whether the server offers the XTEST extension.
    xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

XDriver::~XDriver()
{
    if (display_)
        XCloseDisplay(display_);
}

void XDriver::ScreenSize(int& width, int& height) const
{
    // Without a display the size is 0x0, and Grab then returns an empty image.
    width = display_ ? DisplayWidth(display_, DefaultScreen(display_)) : 0;
    height = display_ ? DisplayHeight(display_, DefaultScreen(display_)) : 0;
}

void XDriver::Flush()
{
    // XSync, not a plain flush, waits until the server has processed every queued request, so a
    // fake event has taken effect before the caller goes on.
    XSync(display_, False);
}

void XDriver::MoveTo(int x, int y)
{
    // An absolute position on the default screen. CurrentTime lets the server stamp the event as
    // it arrives.
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    Flush();
}

void XDriver::ButtonDown(int button)
{
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    Flush();
}

void XDriver::ButtonUp(int button)
{
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    Flush();
}

void XDriver::Click(int x, int y, int button)
{
    // Each Pause flushes and then sleeps, so the motion, the press and the release arrive as
    // separate moments.
    MoveTo(x, y);
    Pause(30);
    ButtonDown(button);
    Pause(30);
    ButtonUp(button);
}

void XDriver::DoubleClick(int x, int y)
{
    MoveTo(x, y);
    Pause(30);
    // Two press-and-release pairs on button 1 with 20 ms gaps, about 80 ms in all on the plain
    // build.
    for (int i = 0; i < 2; ++i) {
        ButtonDown(1);
        Pause(20);
        ButtonUp(1);
        Pause(20);
    }
}

void XDriver::Drag(int fromX, int fromY, int toX, int toY, int steps, int button)
{
    MoveTo(fromX, fromY);
    Pause(30);
    ButtonDown(button);
    Pause(50);
    // Clamping to at least one step means a zero or negative count still ends at the target and
    // never divides by zero.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // Integer steps land exactly on the end when i equals steps. From (0,0) to (100,50) in 4
        // steps the pointer passes (25,12), (50,25), (75,37) and (100,50).
        MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        Pause(25);
    }
    Pause(50);
    ButtonUp(button);
}

void XDriver::KeyDown(const char* keysym)
{
    // An unknown keysym name, or one with no key in the current keymap, gives code 0; then no
    // event is sent, but the sync still happens.
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    if (code)
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
    Flush();
}

void XDriver::KeyUp(const char* keysym)
{
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    if (code)
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
    Flush();
}

void XDriver::KeyTap(const char* keysym)
{
    KeyDown(keysym);
    Pause(20);
    KeyUp(keysym);
}

void XDriver::Chord(std::initializer_list<const char*> keysyms)
{
    for (const char* k : keysyms) {
        KeyDown(k);
        Pause(20);
    }
    // Keys are released in reverse order, so with {"Control_L", "c"} the c comes up before
    // Control.
    for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it) {
        KeyUp(*it);
        Pause(20);
    }
}

void XDriver::QuickChord(std::initializer_list<const char*> keysyms)
{
    // There are no pauses here: all keys go down, then all come up in the order given, and each
    // event is still synced on its own.
    for (const char* k : keysyms)
        KeyDown(k);
    for (const char* k : keysyms)
        KeyUp(k);
}

OtherProgram::OtherProgram(const std::string& display, int x, int y, int width, int height)
{
    // This is a connection of its own, so the window belongs to a client other than the driver's
    // and the program's.
    display_ = XOpenDisplay(display.c_str());
    if (!display_)
        return;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display_, DefaultScreen(display_));
    // Key presses are selected so that KeysReceived can count the ones that reach this window.
    attributes.event_mask = KeyPressMask | FocusChangeMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWEventMask, &attributes);
    XStoreName(display_, window_, "Another program");
    // Where it was asked to be, also under a window manager (which might
    // otherwise put it under the pointer, over the window being played).
    XSizeHints hints{};
    // USPosition and USSize mark the geometry as chosen by the user, which window managers are
    // asked to honour.
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(display_, window_, &hints);
    XSync(display_, False);
}

OtherProgram::~OtherProgram()
{
    if (!display_)
        return;
    if (window_)
        XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void OtherProgram::TakeKeyboard()
{
    if (!window_)
        return;
    // Shown first when the user turns to it, so that the program had the
    // keyboard until then; a window manager maps it a moment after the request.
    XMapRaised(display_, window_);
    XSync(display_, False);
    // Waits up to 5 s, stretched by Patience, for the window to be mapped. If it never is, the
    // steps below go ahead anyway.
    XDriver::WaitUntil(
        [&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable;
        },
        std::chrono::seconds(5));
    XRaiseWindow(display_, window_);
    // The pointer goes there too, as the user's does: a window manager whose
    // focus follows the pointer keeps the keys where the user is.
    XWindowAttributes a{};
    XGetWindowAttributes(display_, window_, &a);
    // The pointer goes to the window's centre: a 200x100 window gets it at (100,50) inside.
    XWarpPointer(display_, None, window_, 0, 0, 0, 0, a.width / 2, a.height / 2);
    // With RevertToPointerRoot, focus goes back to wherever the pointer is if this window goes
    // away.
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

bool OtherProgram::HasKeyboard()
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == window_;
}

int OtherProgram::KeysReceived()
{
    XSync(display_, False);
    // Drains every queued event and adds up the KeyPress ones. keys_ is only added to here, so the
    // count runs across calls.
    while (XPending(display_)) {
        XEvent e{};
        XNextEvent(display_, &e);
        keys_ += e.type == KeyPress;
    }
    return keys_;
}

bool XDriver::Ping(pid_t pid, std::chrono::milliseconds limit)
{
    if (!display_)
        return false;
    const std::vector<XWindowInfo> windows = Windows(pid);
    if (windows.empty())
        return false;
    // One connection carries all of a program's windows, so one answer
    // covers them all.
    const Window root = DefaultRootWindow(display_);
    const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
    // A client answering _NET_WM_PING sends the message back to the root with the substructure
    // masks. Selecting SubstructureNotify on the root is what delivers that copy to this
    // connection.
    XSelectInput(display_, root, SubstructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    // The last window Collect found is the highest in the stacking order.
    event.xclient.window = windows.back().id;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    // The time field carries a number of our own, so that a late answer to
    // an earlier ping is not taken for this one's.
    const long mark = ++pings_;
    event.xclient.data.l[1] = mark;
    event.xclient.data.l[2] = static_cast<long>(windows.back().id);
    // An empty event mask sends the message to the client that created the window, whatever events
    // it selected.
    XSendEvent(display_, windows.back().id, False, NoEventMask, &event);
    Flush();
    const bool answered = WaitUntil(
        [&] {
            // Events that are not the awaited answer are read and discarded while waiting.
            while (XPending(display_) > 0) {
                XEvent answer;
                XNextEvent(display_, &answer);
                if (answer.type == ClientMessage && answer.xclient.message_type == protocols
                    && answer.xclient.data.l[0] == static_cast<long>(ping) && answer.xclient.data.l[1] == mark)
                    return true;
            }
            return false;
        },
        limit);
    // Deselecting stops further root events; anything already queued is drained by the next ping.
    XSelectInput(display_, root, NoEventMask);
    Flush();
    return answered;
}

void XDriver::RequestClose(unsigned long id)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // Nothing waits for the window to go; callers check for that themselves.
    XSendEvent(display_, id, False, NoEventMask, &e);
    Flush();
}

void XDriver::MoveFromOutside(unsigned long id, int x, int y)
{
    if (!display_)
        return;
    const Window root = DefaultRootWindow(display_);
    Window outer = id;
    // Climbs until the parent is the root, reaching the manager's frame when a manager has
    // reparented the window, or else the window itself.
    for (;;) {
        Window rootOut = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, outer, &rootOut, &parent, &children, &count))
            return;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        outer = parent;
    }
    const auto inside = Info(id);
    const auto frame = Info(outer);
    if (!inside || !frame)
        return;
    XWindowAttributes a{};
    XGetWindowAttributes(display_, outer, &a);
    // XMoveWindow places the frame's outer corner, its border included.
    XMoveWindow(display_, outer, x - (inside->x - frame->x) - a.border_width, y - (inside->y - frame->y) - a.border_width);
    Flush();
}

void XDriver::SizeFromOutside(unsigned long id, int width, int height)
{
    if (!display_)
        return;
    // The program's own window is resized, not its frame. A window manager that redirects
    // configuration receives this as a request.
    XResizeWindow(display_, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
    Flush();
}

void XDriver::Pause(int ms)
{
    if (display_)
        Flush();
    // Flushing first makes queued requests happen before the wait. The sleep is stretched by
    // Patience, so 30 ms becomes 90 ms on the sanitizer build.
    std::this_thread::sleep_for(Patience(std::chrono::milliseconds(ms)));
}

std::optional<XWindowInfo> XDriver::Info(unsigned long id)
{
    XWindowAttributes a{};
    // Fails for a window that is gone; the error itself is swallowed by IgnoreErrors.
    if (!XGetWindowAttributes(display_, id, &a))
        return std::nullopt;
    XWindowInfo info;
    info.id = id;
    info.title = Title(display_, id);
    info.width = a.width;
    info.height = a.height;
    // IsViewable means the window and all its ancestors are mapped, not merely the window itself.
    info.viewable = a.map_state == IsViewable;
    Window child = 0;
    // The inside's corner, as xwininfo's "absolute upper-left" (less the
    // window's own border).
    XTranslateCoordinates(display_, id, DefaultRootWindow(display_), -a.border_width, -a.border_width, &info.x,
                          &info.y, &child);
    return info;
}

bool XDriver::KeyboardWith(pid_t pid)
{
    if (!display_)
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // Walks from the focus window toward the root, so focus on any window below one that carries
    // the pid counts. None, PointerRoot and the root itself mean that no program has the keyboard.
    for (Window w = focus; w && w != PointerRoot && w != DefaultRootWindow(display_);) {
        bool found = false;
        if (CardinalProperty(display_, w, "_NET_WM_PID", &found) == static_cast<unsigned long>(pid) && found)
            return true;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, w, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        w = parent;
    }
    return false;
}

std::vector<XWindowInfo> XDriver::Windows(pid_t pid)
{
    std::vector<XWindowInfo> out;
    if (!display_)
        return out;
    std::vector<Window> found;
    Collect(display_, DefaultRootWindow(display_), pid, found);
    for (const Window w : found)
        if (auto info = Info(w); info && info->viewable)
            out.push_back(*info);
    return out;
}

std::optional<XWindowInfo> XDriver::WaitForWindow(pid_t pid, const std::string& title,
                                                  std::chrono::milliseconds limit)
{
    std::optional<XWindowInfo> result;
    WaitUntil(
        [&] {
            for (const XWindowInfo& w : Windows(pid))
                if (title.empty() || w.title.find(title) != std::string::npos) {
                    result = w;
                    return true;
                }
            return false;
        },
        limit);
    return result;
}

ScreenImage XDriver::Grab(int x, int y, int width, int height)
{
    ScreenImage image;
    int sw = 0;
    int sh = 0;
    ScreenSize(sw, sh);
    // The request is clipped to the screen. Asking for 100x100 at (-20,0) reads 80x100 from (0,0),
    // and the image's (0,0) is then the screen's (0,0), not the corner asked for.
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(sw, x + width);
    const int bottom = std::min(sh, y + height);
    if (right <= left || bottom <= top)
        return image;
    XImage* xi = XGetImage(display_, DefaultRootWindow(display_), left, top, static_cast<unsigned>(right - left),
                           static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!xi)
        return image;
    image.width = right - left;
    image.height = bottom - top;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int yy = 0; yy < image.height; ++yy)
        for (int xx = 0; xx < image.width; ++xx)
            image.pixels[static_cast<std::size_t>(yy) * image.width + xx] =
                static_cast<std::uint32_t>(XGetPixel(xi, xx, yy)) & 0xFFFFFFu;
    XDestroyImage(xi);
    return image;
}

bool XDriver::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    // The method is static, so OtherProgram and WindowManagerRun can use it without a driver.
    // done() is tried before the deadline is checked, so a zero limit still gets one try; the 20
    // ms poll interval is not stretched.
    const auto end = std::chrono::steady_clock::now() + Patience(limit);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

WindowManagerRun::WindowManagerRun(const std::string& display)
{
    // The arguments are writable arrays because argv takes non-const char*.
    char program[] = "evilwm";
    char option[] = "-display";
    std::string name = display;
    // A bare virtual server has only the "fixed" font, not the manager's own.
    char fontOption[] = "-fn";
    char font[] = "fixed";
    char* argv[] = {program, option, name.data(), fontOption, font, nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return;
    // Started when it has put up its check window on the root.
    Display* d = XOpenDisplay(display.c_str());
    // Done either when the manager has set _NET_SUPPORTING_WM_CHECK on the root or when it has
    // already exited, waiting at most 5 s stretched by Patience.
    const bool up = d && XDriver::WaitUntil(
                             [&] {
                                 int status = 0;
                                 if (waitpid(pid, &status, WNOHANG) == pid) {
                                     pid = -1;  // gone: not installed, or another manager runs
                                     return true;
                                 }
                                 bool found = false;
                                 CardinalProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", &found);
                                 return found;
                             },
                             std::chrono::seconds(5));
    if (d)
        XCloseDisplay(d);
    // A manager that is still running but never announced itself is stopped and reaped, so pid_ is
    // set only for one that came up.
    if (pid > 0 && !up) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    pid_ = pid;
}

WindowManagerRun::~WindowManagerRun()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // Reaps the manager so that it leaves no zombie.
    waitpid(pid_, nullptr, 0);
}

}  // namespace vls::test
