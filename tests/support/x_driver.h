#pragma once

// Plays a program in a real window on an X server from outside: input goes
// through the server as a user's would (XTest), and what the user sees is
// asked of the server (window places, stacking order, the screen's pixels).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace vls::test {

// Pixels read from the screen: 0x00RRGGBB words, rows top to bottom.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // 0 outside the image.
    std::uint32_t At(int x, int y) const;
    // How many pixels of the rectangle (clipped to the image) have this colour.
    int Count(std::uint32_t rgb, int x, int y, int w, int h) const;
};

// An RGB PNG, written to a temporary file then renamed.
bool WritePng(const std::filesystem::path& path, const ScreenImage& image);

// A program's top-level window as the X server has it. x, y: the window's
// upper-left corner on the screen (what xwininfo calls absolute), also when
// a window manager has put it into a frame of its own.
struct XWindowInfo {
    unsigned long id = 0;
    std::string title;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

// A virtual X server of its own (Xvfb) while the object lives, so that the
// pointer and keyboard of a play are no other test's. Name() is the
// display's name (":N"), empty when none could start. A font path, when
// given, is the server's whole list of core font folders ("built-ins" for
// the two fonts every server has), so what the display offers does not
// depend on the fonts the machine has installed.
class VirtualScreen {
public:
    VirtualScreen(int width = 1024, int height = 768, const std::string& fontPath = "");
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    const std::string& Name() const { return name_; }
    // Ends the server at once, as a display that goes away.
    void Kill();
    // Stops the server (SIGSTOP) or lets it go on: stopped, it answers no
    // client, as under a hung window manager that holds a grab.
    void Freeze(bool frozen);

private:
    pid_t pid_ = -1;
    std::string name_;
};

class XDriver {
public:
    // Opens $DISPLAY (or `display`); Open() says whether that worked and
    // whether the server has the XTest extension.
    explicit XDriver(const char* display = nullptr);
    ~XDriver();
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    bool Open() const { return display_ != nullptr && xtest_; }
    void ScreenSize(int& width, int& height) const;

    // Input, sent at once (the server has it when these return). Buttons
    // are X's: 1 left, 2 middle, 3 right.
    void MoveTo(int x, int y);
    void ButtonDown(int button = 1);
    void ButtonUp(int button = 1);
    void Click(int x, int y, int button = 1);
    void DoubleClick(int x, int y);
    // Press at `from`, move there in `steps` even steps with a short pause
    // each, release at `to`.
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 8, int button = 1);
    // Keys by X key-symbol name ("Escape", "Return", "F10", "Alt_L", "n").
    void KeyDown(const char* keysym);
    void KeyUp(const char* keysym);
    void KeyTap(const char* keysym);
    // Holds the keys in order, then lets go of them in reverse: {"Control_L", "n"}.
    void Chord(std::initializer_list<const char*> keysyms);
    // The chord as key macros, remote desktops and `xdotool key` send it: all
    // at once, let go of in the order pressed (Shift before F10).
    void QuickChord(std::initializer_list<const char*> keysyms);
    // The desktop's close button on top-level window `id`: the window
    // manager's close request (WM_DELETE_WINDOW), sent as one would send it.
    void RequestClose(unsigned long id);
    // Moves top-level window `id` as another program would, so that its
    // inside's corner lands at (x, y): the frame a window manager put around
    // it when it has one (as a manager's own drag does), else the window.
    void MoveFromOutside(unsigned long id, int x, int y);
    // Sizes top-level window `id` as another program would (the window
    // manager, when there is one, is asked and sizes its frame with it).
    void SizeFromOutside(unsigned long id, int width, int height);
    // Lets the program see what was sent: waits `ms` milliseconds (times the
    // build's slowdown, see Patience).
    void Pause(int ms);
    // Waits until the program of `pid` has taken from its connection every
    // event the server gave it so far: its window is pinged (_NET_WM_PING,
    // answered from the program's event loop) and the answer awaited. A
    // picture taken after this shows the program's answer to the input sent
    // before it, however loaded the machine is. False when no window of the
    // program answered within `limit` (none shown, or the program is held).
    bool Ping(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(3));

    // Whether the X server's keyboard focus is on a window of process `pid`
    // (or inside one).
    bool KeyboardWith(pid_t pid);
    // The mapped top-level windows of process `pid` (by _NET_WM_PID),
    // bottom to top in the server's stacking order.
    std::vector<XWindowInfo> Windows(pid_t pid);
    std::optional<XWindowInfo> Info(unsigned long id);
    // The first viewable window of `pid` whose title holds `title`
    // (empty: any), asked for again until `limit` passes.
    std::optional<XWindowInfo> WaitForWindow(pid_t pid, const std::string& title,
                                             std::chrono::milliseconds limit = std::chrono::seconds(20));

    // The screen's pixels in a rectangle (clipped to the screen).
    ScreenImage Grab(int x, int y, int width, int height);
    ScreenImage Grab(const XWindowInfo& window) { return Grab(window.x, window.y, window.width, window.height); }

    // Asks `done` every 20 ms until it holds or `limit` (times the build's
    // slowdown, see Patience) passes.
    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    void Flush();

    ::_XDisplay* display_ = nullptr;
    bool xtest_ = false;
    long pings_ = 0;
};

// Another program's window on the display (":N") while the object lives: a
// second X client, plain and empty, shown when the user first turns to it.
class OtherProgram {
public:
    OtherProgram(const std::string& display, int x, int y, int width, int height);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool Ready() const { return window_ != 0; }
    unsigned long Window() const { return window_; }
    // The user turns to it: it comes to the front, the pointer goes there and
    // it takes the keyboard, as a window manager (or `xdotool windowactivate`)
    // gives it.
    void TakeKeyboard();
    // Whether the X server's keyboard focus is on it.
    bool HasKeyboard();
    // Key presses that reached it since it was made.
    int KeysReceived();

private:
    ::_XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int keys_ = 0;
};

// A small window manager (evilwm) on the display (":N") while the object
// lives; Running() is false when none is installed or it did not start.
class WindowManagerRun {
public:
    explicit WindowManagerRun(const std::string& display);
    ~WindowManagerRun();
    WindowManagerRun(const WindowManagerRun&) = delete;
    WindowManagerRun& operator=(const WindowManagerRun&) = delete;

    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

}  // namespace vls::test
