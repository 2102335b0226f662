// A framed form dragged by its caption and sized by its status bar's grip
// through the window manager's own input routing on the headless screen:
// the pointer's places are given on the screen, as a desktop reports them,
// and the form must land where the pointer is whether the program sees each
// motion as it comes or all of them at once at the release.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/forms.h"
#include "platform/win32/backend/headless/headless_backend.h"
#include "skin/controls/sk_status_bar.h"
#include "skin/forms/sk_custom_form.h"
#include "skin/forms/sk_forms_unit.h"
#include "tests/support/temp_dir.h"

using namespace skin;

namespace {

using Way = std::vector<std::pair<int, int>>;

class TTestFrame : public TSkCustomForm {
public:
    using TSkCustomForm::Loaded;
    using TSkCustomForm::TSkCustomForm;
};

Way Steps(int dx, int dy, int motions)
{
    Way way;
    for (int i = 1; i <= motions; ++i)
        way.emplace_back(dx * i / motions, dy * i / motions);
    return way;
}

std::string Rect(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

class FramePointerDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        vls::headless::UseManualClock();
        InitFormsUnit();
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(100, 100, 400, 300);
        form->SetCaption("Dragged");
        frame = new TTestFrame(form);
        frame->Gravitation()->SetEnabled(false);
        auto* status = new TSkCustomStatusBar(form);
        status->SetParent(form);
        status->SetAlign(vcl::alBottom);
        bar = status;
        frame->Loaded();
        form->Show();
        vcl::Application->ProcessMessages();
    }
    void TearDown() override
    {
        delete form;
        vcl::Application->ProcessMessages();
        FinalizeFormsUnit();
    }

    POINT CaptionPoint() { return POINT{form->Left() + 150, form->Top() + 12}; }
    POINT GripPoint()
    {
        const RECT grip = bar->GetSizeGripRect();
        return bar->ClientToScreen(POINT{(grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2});
    }

    // Presses at `from`, moves along `way` (offsets from the press) and
    // releases where it ends; with `burst` the program sees all of it at
    // once, else each event on its own.
    void Drag(POINT from, const Way& way, bool burst)
    {
        const auto run = [&] {
            if (!burst)
                vcl::Application->ProcessMessages();
        };
        vls::headless::MouseMove(from.x, from.y);
        run();
        vls::headless::MouseButton(vls::backend::MouseButton::Left, true);
        run();
        for (const auto& [dx, dy] : way) {
            vls::headless::MouseMove(from.x + dx, from.y + dy);
            run();
        }
        vls::headless::MouseButton(vls::backend::MouseButton::Left, false);
        vcl::Application->ProcessMessages();
    }

    vls::test::ScopedConfig config;
    vcl::TForm* form = nullptr;
    TTestFrame* frame = nullptr;
    TSkCustomStatusBar* bar = nullptr;
};

// Each row starts where the row before left the form.
TEST_F(FramePointerDrag, CaptionAndGripDragsLandWhereThePointerIsAndClicksMoveNothing)
{
    enum Grab { Caption, Grip };
    struct Row {
        const char* name;
        Grab grab;
        Way way;
    };
    const std::vector<Row> rows = {
        {"caption, 1 motion", Caption, Steps(100, 60, 1)},
        {"caption, 2 motions", Caption, Steps(-50, -30, 2)},
        {"caption, 10 motions", Caption, Steps(60, 40, 10)},
        {"caption, 1 pixel down and back", Caption, {{0, 1}, {0, 0}}},
        {"click on the caption", Caption, {}},
        {"grip, 1 motion", Grip, Steps(40, 30, 1)},
        {"grip, 2 motions", Grip, Steps(-60, -50, 2)},
        {"grip, 10 motions", Grip, Steps(20, 10, 10)},
        {"grip, 1 pixel right and back", Grip, {{1, 0}, {0, 0}}},
        {"click on the grip", Grip, {}},
        {"caption after sizing", Caption, Steps(-70, 25, 1)},
    };
    for (const bool burst : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (burst ? ", seen at once" : ", seen one by one"));
            vls::headless::AdvanceClock(1000);  // no double click with the row before
            RECT expected = form->BoundsRect();
            const auto [dx, dy] = row.way.empty() ? std::pair<int, int>{0, 0} : row.way.back();
            if (row.grab == Caption)
                OffsetRect(&expected, dx, dy);
            else
                expected.right += dx, expected.bottom += dy;
            Drag(row.grab == Caption ? CaptionPoint() : GripPoint(), row.way, burst);
            EXPECT_EQ(Rect(form->BoundsRect()), Rect(expected));
        }
    }
}

// The capture taken away in the middle of a drag ends it: the release and
// the moves after it, with the button up, leave the form where the drag
// had put it, and so does a plain click on the caption next.
TEST_F(FramePointerDrag, ADragWhoseCaptureIsTakenEndsWhereItStands)
{
    auto* other = new vcl::TForm(vcl::Application);
    other->SetBounds(600, 500, 200, 100);
    other->Show();
    vcl::Application->ProcessMessages();
    const POINT from = CaptionPoint();
    vls::headless::MouseMove(from.x, from.y);
    vls::headless::MouseButton(vls::backend::MouseButton::Left, true);
    vls::headless::MouseMove(from.x + 30, from.y + 20);
    vcl::Application->ProcessMessages();
    const RECT dragged = form->BoundsRect();
    EXPECT_EQ(dragged.left, 130);
    EXPECT_EQ(dragged.top, 120);

    SetCapture(other->Handle());
    vls::headless::MouseMove(from.x + 90, from.y + 70);
    vls::headless::MouseButton(vls::backend::MouseButton::Left, false);
    vcl::Application->ProcessMessages();
    ReleaseCapture();
    for (const POINT p : {POINT{from.x + 200, from.y + 150}, POINT{from.x + 30, from.y + 20}}) {
        vls::headless::MouseMove(p.x, p.y);
        vcl::Application->ProcessMessages();
    }
    EXPECT_EQ(Rect(form->BoundsRect()), Rect(dragged));
    vls::headless::AdvanceClock(1000);
    vls::headless::Click(from.x + 40, from.y + 20);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(Rect(form->BoundsRect()), Rect(dragged));
    delete other;
}

}  // namespace
