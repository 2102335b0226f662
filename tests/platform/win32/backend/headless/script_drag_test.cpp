// An input script's drag of a window that moves under it: the script's
// points are window coordinates of the front window, and from a press until
// the button is up again they stay relative to where that window was at the
// press, so the drag's points are the screen's points a hand would make.
#include "platform/win32/backend/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vls::backend::Event;
using vls::backend::EventKind;

TEST(HeadlessScriptDrag, PointsOfADragStayWhereTheWindowWasAtThePress)
{
    vls::test::TempDir dir;
    const std::string script = (dir.path() / "drag.txt").string();
    // The program moves the window by the pointer's way after each step, as
    // a caption drag does; the release and the click after it must be at
    // the screen's points the script names from the press's corner, and the
    // click, with no button held, from the window's new corner.
    std::ofstream(script) << "mousedown 10 5\nstep 10\nmove 110 65\nstep 10\nmove 60 35\nstep 10\nmouseup 60 35\n"
                             "step 10\nclick 10 5\nstep 10\n";
    setenv("VEILSTRAND_INPUT", script.c_str(), 1);
    const auto backend = vls::backend::CreateHeadlessBackend();
    vls::backend::NativeWindowDesc desc;
    desc.tag = reinterpret_cast<HWND>(0x10060);
    desc.x = 200;
    desc.y = 100;
    desc.width = 300;
    desc.height = 200;
    const vls::backend::NativeWindow window = backend->CreateNativeWindow(desc);
    backend->ShowNativeWindow(window, true, true);

    std::vector<std::pair<int, int>> moves;
    std::vector<std::pair<int, int>> buttons;
    for (int look = 0; look < 200 && buttons.size() < 4; ++look) {
        std::vector<Event> events;
        backend->Poll(events);
        for (const Event& e : events) {
            if (e.kind == EventKind::MouseMove) {
                moves.emplace_back(e.x, e.y);
                // A drag keeps the press at (10, 5) of the window.
                if (!buttons.empty() && buttons.size() % 2 == 1)
                    backend->MoveNativeWindow(window, e.x - 10, e.y - 5, 300, 200);
            } else if (e.kind == EventKind::MouseButton) {
                buttons.emplace_back(e.x, e.y);
            }
        }
        backend->Wait(5);
    }
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0], std::make_pair(210, 105));
    EXPECT_EQ(buttons[1], std::make_pair(260, 135)) << "the release is where the script's pointer is";
    EXPECT_EQ(buttons[2], std::make_pair(260, 135)) << "the click after the drag is on the moved window";
    EXPECT_EQ(buttons[3], std::make_pair(260, 135));
    EXPECT_EQ(moves,
              (std::vector<std::pair<int, int>>{{210, 105}, {310, 165}, {260, 135}, {260, 135}, {260, 135}, {260, 135}}));
}

}  // namespace
