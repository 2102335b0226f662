// A played program in real windows: each script line becomes what a user
// does through the X server (XTest), in the place the headless backend would
// put it (the program's top window's corner, or the press's while a button
// is held), and each step waits until the program has taken everything sent
// so far (it answers a ping from its event loop).
#include "tools/random_play/program_run.h"
#include "tools/random_play/random_player.h"

#include "tests/support/x_driver.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <thread>

namespace vls::random_play {
namespace {

using Clock = std::chrono::steady_clock;
// Steps are the program's time in the script; here the program runs in real
// time, so a long step is shortened to what lets an animation or a timer move.
constexpr int kLongestPauseMs = 300;
constexpr auto kPingLimit = std::chrono::seconds(2);
constexpr auto kCloseRepeat = std::chrono::seconds(2);

// The script's key names (the virtual-key names without VK_) as X key symbols.
std::string KeySymbol(const std::string& name)
{
    static const std::map<std::string, std::string> kNamed = {{"ESCAPE", "Escape"}, {"RETURN", "Return"},
        {"SPACE", "space"}, {"TAB", "Tab"}, {"BACK", "BackSpace"}, {"DELETE", "Delete"}, {"INSERT", "Insert"},
        {"LEFT", "Left"}, {"RIGHT", "Right"}, {"UP", "Up"}, {"DOWN", "Down"}, {"HOME", "Home"}, {"END", "End"},
        {"PRIOR", "Prior"}, {"NEXT", "Next"}, {"MENU", "Alt_L"}, {"CONTROL", "Control_L"}, {"SHIFT", "Shift_L"}};
    if (const auto found = kNamed.find(name); found != kNamed.end())
        return found->second;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(name[0]))));
    if (name.size() >= 2 && name[0] == 'F' && std::all_of(name.begin() + 1, name.end(), ::isdigit))
        return name;
    return {};
}

// A typed character as the key symbol that makes it, and whether Shift is
// held for it; empty for one the play does not type (beyond ASCII).
std::pair<std::string, bool> CharacterKey(char c)
{
    static const std::map<char, std::string> kPunctuation = {{' ', "space"}, {'.', "period"}, {',', "comma"},
        {'-', "minus"}, {'/', "slash"}, {';', "semicolon"}, {'\'', "apostrophe"}, {'=', "equal"}};
    const auto u = static_cast<unsigned char>(c);
    if (std::islower(u) || std::isdigit(u))
        return {std::string(1, c), false};
    if (std::isupper(u))
        return {std::string(1, static_cast<char>(std::tolower(u))), true};
    if (const auto found = kPunctuation.find(c); found != kPunctuation.end())
        return {found->second, false};
    return {};
}

int XButton(const std::string& name) { return name == "right" ? 3 : name == "middle" ? 2 : 1; }

class RealWindowRun : public ProgramRun {
public:
    RealWindowRun(e2e::DrivenProgram& program, const PlayOptions& options)
        : program_(program), options_(options), x_(options.display.c_str())
    {
        program_.Start("", "");
    }

    std::string Send(const std::vector<std::string>& lines) override
    {
        if (!x_.Open())
            return "no X server with XTest at " + options_.display;
        if (!shown_) {
            if (!x_.WaitForWindow(program_.Pid(), "", std::chrono::duration_cast<std::chrono::milliseconds>(options_.hangLimit))) {
                if (const std::optional<int> status = program_.Poll())
                    return Ended("the program ended before it showed a window", *status);
                return Ended("the program showed no window");
            }
            shown_ = true;
        }
        for (const std::string& line : lines) {
            std::istringstream words(line);
            std::string verb;
            words >> verb;
            if (verb == "step") {
                int ms = 0;
                words >> ms;
                x_.Pause(std::clamp(ms, 1, kLongestPauseMs));
                if (std::string fault = Settle(); !fault.empty())
                    return fault;
            } else {
                Apply(verb, words);
            }
        }
        return {};
    }

    std::string Close() override
    {
        ReleaseHeld();
        // Closed as a user closes it: once it shows a window.
        if (!shown_ && x_.Open())
            x_.WaitForWindow(program_.Pid(), "", std::chrono::duration_cast<std::chrono::milliseconds>(options_.hangLimit));
        const auto deadline = Clock::now() + options_.hangLimit;
        // A close request shuts a box the program shows first, then the
        // program: it is repeated until the program has ended.
        std::optional<int> status = program_.Poll();
        while (!status) {
            if (Clock::now() > deadline) {
                const std::string shown = KeepScreen();
                program_.Wait(std::chrono::seconds(0));
                return Ended("hang: the program did not shut down" + shown, -1000);
            }
            program_.Signal(SIGTERM);
            const auto next = Clock::now() + kCloseRepeat;
            while (!(status = program_.Poll()) && Clock::now() < next)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return FaultOf(*status, program_.Errors());
    }

    bool EndedCleanly() const override { return endedCleanly_; }

private:
    // Where the script's coordinates start: the corner of the program's top
    // window, or of the one a held button was pressed in.
    void Origin(int& x, int& y)
    {
        if (!held_.empty()) {
            x = pressX_;
            y = pressY_;
            return;
        }
        const std::vector<test::XWindowInfo> windows = x_.Windows(program_.Pid());
        x = windows.empty() ? 0 : windows.back().x;
        y = windows.empty() ? 0 : windows.back().y;
    }

    void MoveTo(int x, int y)
    {
        int ox = 0;
        int oy = 0;
        Origin(ox, oy);
        x_.MoveTo(ox + x, oy + y);
    }

    void Press(int x, int y, int button, bool down)
    {
        if (down && held_.empty())
            Origin(pressX_, pressY_);
        MoveTo(x, y);
        if (down) {
            x_.ButtonDown(button);
            held_.push_back(button);
        } else {
            x_.ButtonUp(button);
            held_.erase(std::remove(held_.begin(), held_.end(), button), held_.end());
        }
    }

    void Apply(const std::string& verb, std::istringstream& words)
    {
        int x = 0;
        int y = 0;
        std::string rest;
        if (verb == "click" || verb == "mousedown" || verb == "mouseup") {
            std::string button = "left";
            words >> x >> y >> button;
            if (verb != "mouseup")
                Press(x, y, XButton(button), true);
            if (verb != "mousedown")
                Press(x, y, XButton(button), false);
        } else if (verb == "move") {
            words >> x >> y;
            MoveTo(x, y);
        } else if (verb == "wheel") {
            int delta = 0;
            words >> x >> y >> delta;
            MoveTo(x, y);
            const int button = delta > 0 ? 4 : 5;
            for (int notch = std::max(1, std::abs(delta) / 120); notch > 0 && delta != 0; --notch) {
                x_.ButtonDown(button);
                x_.ButtonUp(button);
            }
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            words >> rest;
            const std::string symbol = KeySymbol(rest);
            if (symbol.empty())
                return;
            if (verb != "keyup")
                x_.KeyDown(symbol.c_str());
            if (verb != "keydown")
                x_.KeyUp(symbol.c_str());
        } else if (verb == "text") {
            std::getline(words, rest);
            if (!rest.empty() && rest[0] == ' ')
                rest.erase(0, 1);
            for (const char c : rest) {
                const auto [symbol, shifted] = CharacterKey(c);
                if (symbol.empty())
                    continue;
                if (shifted)
                    x_.KeyDown("Shift_L");
                x_.KeyTap(symbol.c_str());
                if (shifted)
                    x_.KeyUp("Shift_L");
            }
        }
        // "activate" and "deactivate" are the headless desktop's; here the
        // clicks and the window manager move the activation.
    }

    void ReleaseHeld()
    {
        for (const int button : std::vector<int>(held_))
            x_.ButtonUp(button);
        held_.clear();
    }

    // Waits until the program has taken what was sent; a program that no
    // longer answers and has not ended hangs.
    std::string Settle()
    {
        const auto deadline = Clock::now() + options_.hangLimit;
        for (;;) {
            if (const std::optional<int> status = program_.Poll()) {
                ReleaseHeld();
                endedCleanly_ = FaultOf(*status, program_.Errors()).empty();
                return Ended("the program ended during play", *status);
            }
            // A program with no window on the screen (minimized by the window
            // manager) has none to be asked through: it is left to go on.
            if (x_.Ping(program_.Pid(), kPingLimit) || x_.Windows(program_.Pid()).empty())
                return {};
            if (Clock::now() > deadline) {
                const std::string shown = KeepScreen();
                return Ended("hang: the program did not answer within " + std::to_string(options_.hangLimit.count())
                    + " s" + shown);
            }
        }
    }

    // What the screen showed at a hang, beside the script; says where.
    std::string KeepScreen()
    {
        int width = 0;
        int height = 0;
        x_.ScreenSize(width, height);
        const std::filesystem::path picture = options_.script.string() + ".png";
        if (!test::WritePng(picture, x_.Grab(0, 0, width, height)))
            return {};
        return " (the screen then: " + picture.string() + ")";
    }

    std::string Ended(const std::string& what, std::optional<int> status = std::nullopt)
    {
        return EndedWith(program_, what, status);
    }

    e2e::DrivenProgram& program_;
    const PlayOptions& options_;
    test::XDriver x_;
    bool shown_ = false;
    bool endedCleanly_ = false;
    std::vector<int> held_;
    int pressX_ = 0;
    int pressY_ = 0;
};

} // namespace

std::unique_ptr<ProgramRun> StartRealWindowRun(e2e::DrivenProgram& program, const PlayOptions& options)
{
    return std::make_unique<RealWindowRun>(program, options);
}

} // namespace vls::random_play
