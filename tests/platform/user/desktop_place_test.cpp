// A window that the desktop moves or sizes on its own (a window manager's
// drag, its placing, another program) is known where the screen shows it,
// with the messages of a move, and the next move of the program's own
// starts from there.
#include "window_fixture.h"

#include <string>

using vls::backend::MouseButton;
using vls::test::WindowTest;
using Seq = std::vector<std::string>;
namespace hl = vls::headless;

namespace {

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

std::string RectOf(HWND w)
{
    RECT r{};
    GetWindowRect(w, &r);
    return Text(r);
}

class DesktopPlace : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        hl::UseManualClock();
    }
};

}  // namespace

TEST_F(DesktopPlace, AMoveOrSizeFromOutsideReachesTheWindowAsAMove)
{
    const HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    Pump();
    struct Case {
        const char* name;
        RECT place;
        Seq expected;
    };
    const Case cases[] = {
        {"moved", {160, 130, 360, 280}, {"POSCHANGING", "POSCHANGED", "MOVE"}},
        {"sized", {160, 130, 400, 330}, {"POSCHANGING", "POSCHANGED", "SIZE"}},
        {"both", {10, 20, 110, 120}, {"POSCHANGING", "POSCHANGED", "MOVE", "SIZE"}},
        {"where it is", {10, 20, 110, 120}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        hl::PlaceFromOutside(w, c.place.left, c.place.top, c.place.right - c.place.left, c.place.bottom - c.place.top);
        Pump();
        EXPECT_EQ(Names(w), c.expected);
        EXPECT_EQ(RectOf(w), Text(c.place));
        const auto moves = Of(WM_MOVE);
        if (!moves.empty()) {
            POINT origin{0, 0};
            ClientToScreen(w, &origin);
            EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), origin.x);
            EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), origin.y);
        }
    }
}

TEST_F(DesktopPlace, TheLastPlaceCountsAndWindowsTheUserCannotSeeKeepTheirs)
{
    const HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    Pump();
    hl::PlaceFromOutside(w, 300, 300, 200, 150);
    hl::PlaceFromOutside(w, 50, 40, 200, 150);
    Clear();
    Pump();
    EXPECT_EQ(Of(WM_MOVE).size(), 1u);
    EXPECT_EQ(RectOf(w), "50,40 200x150");

    // A window the desktop took away for a while comes back to where it was.
    hl::SetDesktopShell(true, false);
    ShowWindow(w, SW_MINIMIZE);
    hl::PlaceFromOutside(w, -32000, -32000, 160, 24);
    Pump();
    ShowWindow(w, SW_RESTORE);
    Pump();
    EXPECT_EQ(RectOf(w), "50,40 200x150");

    const HWND gone = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 100);
    Pump();
    hl::PlaceFromOutside(gone, 20, 20, 100, 100);
    DestroyWindow(gone);
    Pump();  // nothing is left to move
    EXPECT_FALSE(IsWindow(gone));
}

// A drag of the caption after the desktop moved the window starts where the
// window shows, not where the program last put it.
TEST_F(DesktopPlace, TheNextCaptionDragStartsWhereTheDesktopPutTheWindow)
{
    const HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    Pump();
    hl::PlaceFromOutside(w, 250, 180, 200, 150);
    Pump();
    const POINT press{250 + 100, 180 + 10};
    hl::MouseMove(press.x, press.y);
    hl::MouseButton(MouseButton::Left, true);
    hl::MouseMove(press.x + 100, press.y + 60);
    hl::MouseButton(MouseButton::Left, false);
    Pump();
    EXPECT_EQ(RectOf(w), "350,240 200x150");
}
