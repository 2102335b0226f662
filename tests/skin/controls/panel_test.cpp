/*
 * Tests the skinned panel on the fixture's form: title, button and client geometry, rolling up and
 * down with and without animation, rolling the parent, streaming, hints and cursors, classic
 * drawing, and the title button's keyboard use. TRecordingPanel records every height that passes
 * through SetBounds, so the animation's steps can be compared one by one. Make gives most tests
 * the same 100x90 captioned panel at (10,10), and the expected rectangles and pixels below derive
 * from that size.
 */
#include <gtest/gtest.h>

#include "control_fixture.h"
#include "platform/vcl/filer.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/streams.h"
#include "skin/controls/sk_check_box.h"
#include "skin/controls/sk_panel.h"

using namespace skin;

namespace {

// Keeps every height the panel is given.
class TRecordingPanel : public TSkCustomPanel {
public:
    explicit TRecordingPanel(vcl::TComponent* owner) : TSkCustomPanel(owner) {}
    void SetBounds(int left, int top, int width, int height) override
    {
        // Records the height before forwarding, so the list also holds heights the base class then
        // changes.
        heights.push_back(height);
        TSkCustomPanel::SetBounds(left, top, width, height);
    }
    std::vector<int> heights;
};

class SkPanel : public sktest::ControlTest {
protected:
    TRecordingPanel* Make()
    {
        auto* p = new TRecordingPanel(form);
        p->SetParent(form);
        p->SetBounds(10, 10, 100, 90);
        p->SetCaption(u"Settings");
        return p;
    }
};

TEST_F(SkPanel, GeometryOfTitleButtonAndClient)
{
    TRecordingPanel* p = Make();
    RECT title{};
    p->GetTitleRect(title);
    // The title fills the width inside a one-pixel border and is 20 pixels tall. The 16x16 button
    // sits at its right end, from x 81 to 97.
    EXPECT_TRUE(RectEquals(title, RECT{1, 1, 99, 21}));
    EXPECT_TRUE(RectEquals(p->GetButtonRect(), RECT{81, 3, 97, 19}));
    EXPECT_TRUE(RectEquals(p->ClientRect(), RECT{4, 24, 96, 86}));
    p->SetShowCaption(false);
    EXPECT_TRUE(RectEquals(p->GetButtonRect(), RECT{0, 0, 0, 0}));
    // With the title gone, the client area starts 4 pixels down instead of 24. The sides and
    // bottom keep their 4-pixel margin.
    EXPECT_TRUE(RectEquals(p->ClientRect(), RECT{4, 4, 96, 86}));
    // No button without a caption: a click there does nothing.
    int clicks = 0;
    p->OnButtonClick = [&](vcl::TObject*) { ++clicks; };
    // (88,10) lies inside the button's old rectangle, 81..97 by 3..19.
    ClickAt(p, 88, 10);
    EXPECT_EQ(clicks, 0);
}

TEST_F(SkPanel, AnimatedRollSetsEveryFourthHeight)
{
    TRecordingPanel* p = Make();
    p->SetAnimateRoll(true);
    // Drops the heights recorded by Make, so only the roll's own steps are compared.
    p->heights.clear();
    int before = 0, after = 0;
    p->OnBeforeRoll = [&](vcl::TObject*) { ++before; };
    p->OnRollup = [&](vcl::TObject*) { ++after; };
    p->SetRolled(true);
    std::vector<int> expected;
    // From 90 the animation sets 88, 84 and so on down to 24, seventeen steps, then ends at the
    // rolled height 22.
    for (int h = 88; h >= 24; h -= 4)
        expected.push_back(h);
    expected.push_back(22);
    EXPECT_EQ(p->heights, expected);
    EXPECT_EQ(p->Height(), 22);
    // The unrolled height is kept apart from Height, so unrolling can return to 90.
    EXPECT_EQ(p->NormalHeight(), 90);
    // A rolled panel keeps its height.
    p->SetHeight(60);
    EXPECT_EQ(p->Height(), 22);
    p->SetAnimateRoll(false);
    // With animation off, unrolling jumps straight back to 90.
    p->SetRolled(false);
    EXPECT_EQ(p->Height(), 90);
    // Each event fires once for rolling up and once for rolling down.
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
}

TEST_F(SkPanel, TitleButtonRollsOrHides)
{
    TRecordingPanel* p = Make();
    std::vector<std::string> events;
    p->OnHide = [&](vcl::TObject*) { events.push_back("hide"); };
    p->OnButtonClick = [&](vcl::TObject*) { events.push_back("click"); };
    // The button rolls by default. Both clicks fire OnButtonClick as well as toggling Rolled.
    ClickAt(p, 88, 10);
    EXPECT_TRUE(p->Rolled());
    ClickAt(p, 88, 10);
    EXPECT_FALSE(p->Rolled());
    // Released away from the button: no click.
    PressAndRelease(p, POINT{88, 10}, POINT{40, 50});
    EXPECT_FALSE(p->Rolled());
    EXPECT_FALSE(p->ButtonPressed());
    p->SetButtonKind(pbkHide);
    ClickAt(p, 88, 10);
    EXPECT_FALSE(p->Visible());
    // In the hiding kind, OnHide is recorded before the button's click event.
    EXPECT_EQ(events, (std::vector<std::string>{"click", "click", "hide", "click"}));
}

TEST_F(SkPanel, ParentFollowsTheRoll)
{
    auto* host = new TSkCustomPanel(form);
    host->SetParent(form);
    host->SetBounds(150, 10, 120, 150);
    auto* p = new TSkCustomPanel(form);
    p->SetParent(host);
    p->SetBounds(0, 0, 100, 90);
    p->SetParentRoll(true);
    p->SetRolled(true);
    // With ParentRoll the host takes the panel's height, 22 when rolled. On unrolling it takes the
    // panel's 90, not its own earlier 150.
    EXPECT_EQ(host->Height(), 22);
    p->SetRolled(false);
    EXPECT_EQ(host->Height(), 90);
}

TEST_F(SkPanel, NormalHeightTravelsAfterRolledInTheStream)
{
    vcl::RegisterClass(TSkCustomPanel::StaticClass());
    auto* original = new TSkCustomPanel(form);
    original->SetBounds(0, 0, 100, 90);
    original->SetRolled(true);
    vcl::TMemoryStream stream;
    stream.WriteComponent(original);
    stream.SetPosition(0);
    vcl::TMemoryStream text;
    vcl::ObjectBinaryToText(&stream, &text);
    const std::string asText(reinterpret_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
    // The text form of the stream shows NormalHeight's 90 as the data bytes 5A000000.
    EXPECT_NE(asText.find("NormalHeight = {\r\n    5A000000}"), std::string::npos) << asText;

    stream.SetPosition(0);
    auto* copy = new TSkCustomPanel(form);
    stream.ReadComponent(copy);
    // The copy comes back rolled, at 22, and still knows to return to 90.
    EXPECT_TRUE(copy->Rolled());
    EXPECT_EQ(copy->Height(), 22);
    EXPECT_EQ(copy->NormalHeight(), 90);
}

// A stored height to come back to that no window can have is cut to the
// largest one, so rolling down ends.
TEST_F(SkPanel, AStoredNormalHeightOutOfRangeIsBounded)
{
    vcl::RegisterClass(TSkCustomPanel::StaticClass());
    auto* original = new TSkCustomPanel(form);
    original->SetBounds(0, 0, 100, 90);
    original->SetAnimateRoll(true);
    original->SetRolled(true);
    struct Case {
        const char* bytes;
        int normalHeight;
    };
    // Each case swaps the stored bytes for others and names the NormalHeight the reader must end
    // with. The last case keeps the bytes as written.
    for (const Case& c : {Case{"FFFFFF7F", 32767}, Case{"00000080", 0}, Case{"5A000000", 90}}) {
        vcl::TMemoryStream stream;
        stream.WriteComponent(original);
        stream.SetPosition(0);
        vcl::TMemoryStream text;
        vcl::ObjectBinaryToText(&stream, &text);
        std::string asText(reinterpret_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
        // Takes the first occurrence of the bytes as NormalHeight's value. The assert stops the
        // test if the text holds none.
        const size_t at = asText.find("5A000000");
        ASSERT_NE(at, std::string::npos) << asText;
        asText.replace(at, 8, c.bytes);
        vcl::TMemoryStream edited;
        edited.WriteBuffer(asText.data(), static_cast<std::int32_t>(asText.size()));
        edited.SetPosition(0);
        vcl::TMemoryStream binary;
        vcl::ObjectTextToBinary(&edited, &binary);
        binary.SetPosition(0);
        auto* copy = new TSkCustomPanel(form);
        binary.ReadComponent(copy);
        EXPECT_EQ(copy->NormalHeight(), c.normalHeight) << c.bytes;
        // With animation on, unrolling must finish, and the check below confirms that.
        copy->SetRolled(false);
        EXPECT_FALSE(copy->Rolled());
        delete copy;
    }
}

// Over the title the panel answers with its caption's and its button's
// hints and cursors; elsewhere with its own.
TEST_F(SkPanel, TitleAndButtonHaveTheirOwnHintsAndCursors)
{
    TRecordingPanel* p = Make();
    p->SetHint("Body");
    p->SetCaptionHint("Title");
    p->SetButtonHint("Button");
    p->SetCursor(vcl::crHandPoint);
    struct Case {
        POINT at;
        const char* hint;
        HCURSOR cursor;
    };
    // Over the title and button the default arrow is expected, whatever Cursor the panel has.
    const HCURSOR arrow = vcl::Screen->Cursors(vcl::crDefault);
    const Case cases[] = {{{40, 10}, "Title", arrow},
                          {{88, 10}, "Button", arrow},
                          {{40, 50}, "Body", vcl::Screen->Cursors(vcl::crHandPoint)}};
    for (const Case& c : cases) {
        Move(p, c.at.x, c.at.y);
        EXPECT_EQ(vcl::Application->Hint(), c.hint) << c.hint;
        // The message is sent straight to the panel with HTCLIENT, so it picks a cursor for the
        // last position Move gave.
        p->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(p->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), c.cursor) << c.hint;
    }
    // A caption cursor replaces the arrow over the title.
    p->SetCaptionCursor(vcl::crHelp);
    Move(p, 40, 10);
    p->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(p->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), vcl::Screen->Cursors(vcl::crHelp));
}

TEST_F(SkPanel, ClassicLook)
{
    TRecordingPanel* p = Make();
    // Color fills only the face. The frame and title are checked against system colours.
    p->SetColor(static_cast<vcl::TColor>(RGB(0, 128, 0)));
    Snapshot();
    EXPECT_EQ(Rgb(10, 10), Px(vcl::clBtnShadow));       // the etched frame's outer line
    EXPECT_EQ(Rgb(11, 11), Px(vcl::clBtnHighlight));    // the title's raised frame
    EXPECT_EQ(Rgb(50, 60), 0x008000u);                  // the face in Color
    EXPECT_EQ(Rgb(85, 15), Px(vcl::clBtnFace));         // the title bar
}

// The title button by keys: Tab reaches it before the panel's controls and
// draws the focus round it, Space and Return press it; a panel without a
// button is passed by.
TEST_F(SkPanel, TheTitleButtonIsAKeyboardStop)
{
    auto* outside = new TSkCustomCheckBox(form);
    outside->SetParent(form);
    outside->SetBounds(150, 10, 90, 20);
    TRecordingPanel* p = Make();
    auto* inside = new TSkCustomCheckBox(form);
    inside->SetParent(p);
    inside->SetBounds(10, 40, 70, 20);
    std::vector<std::string> events;
    p->OnButtonClick = [&](vcl::TObject*) { events.push_back("click"); };
    outside->SetFocus();
    vcl::Application->ProcessMessages();
    // The line just above the button, in form coordinates.
    const auto aboveButton = [&] {
        Snapshot();
        std::vector<std::uint32_t> line;
        for (int x = 10 + 80; x < 10 + 98; ++x)
            line.push_back(Rgb(x, 10 + 2));
        return line;
    };
    const std::vector<std::uint32_t> unfocused = aboveButton();
    Tap(VK_TAB);
    // From the checkbox outside, Tab stops at the panel itself, for its button, before the
    // checkbox inside.
    EXPECT_EQ(form->ActiveControl(), p);
    EXPECT_TRUE(p->HasFocus());
    EXPECT_NE(aboveButton(), unfocused) << "no focus drawn round the button";
    // Space rolls and Return unrolls, and each one fires the click event.
    Tap(VK_SPACE);
    EXPECT_TRUE(p->Rolled());
    Tap(VK_RETURN);
    EXPECT_FALSE(p->Rolled());
    EXPECT_EQ(events, (std::vector<std::string>{"click", "click"}));
    Tap(VK_TAB);
    EXPECT_EQ(form->ActiveControl(), inside);
    // Once the keyboard moves inside, the row returns to its unfocused pixels.
    EXPECT_EQ(aboveButton(), unfocused);

    // Without a button (or without the title that holds it) Tab goes from
    // the control outside straight to the one inside.
    for (const bool noCaption : {false, true}) {
        p->SetShowCaption(!noCaption);
        p->SetShowButton(noCaption);
        outside->SetFocus();
        Tap(VK_TAB);
        EXPECT_EQ(form->ActiveControl(), inside) << noCaption;
    }
    p->SetShowCaption(true);
    p->SetShowButton(true);
    // TabStop stays on across these passes, while Tab still skips the panel that has no button.
    EXPECT_TRUE(p->TabStop());
}

// Escape hides a panel whose button hides it when the keyboard is on the
// panel or inside it, and nothing else.
TEST_F(SkPanel, EscapeHidesTheHidingPanelThatHasTheKeyboard)
{
    struct Case {
        const char* what;
        TSkPanelButtonKind kind;
        int focus;  // 0 the panel, 1 a control inside, 2 a control outside
        bool ctrl;
        bool hidden;
    };
    // Only a hiding panel that holds the keyboard, itself or through a control inside, with Ctrl
    // up, is hidden.
    for (const Case& c : {Case{"on the panel", pbkHide, 0, false, true},
                          Case{"inside", pbkHide, 1, false, true},
                          Case{"outside", pbkHide, 2, false, false},
                          Case{"with Ctrl", pbkHide, 1, true, false},
                          Case{"a rolling panel", pbkRoll, 1, false, false}}) {
        SCOPED_TRACE(c.what);
        auto* outside = new TSkCustomCheckBox(form);
        outside->SetParent(form);
        outside->SetBounds(150, 10, 90, 20);
        TRecordingPanel* p = Make();
        p->SetButtonKind(c.kind);
        auto* inside = new TSkCustomCheckBox(form);
        inside->SetParent(p);
        inside->SetBounds(10, 40, 70, 20);
        int hides = 0;
        p->OnHide = [&](vcl::TObject*) { ++hides; };
        // Indexed by the case's focus value.
        vcl::TWinControl* focus[] = {p, inside, outside};
        focus[c.focus]->SetFocus();
        vcl::Application->ProcessMessages();
        if (c.ctrl)
            vls::headless::Key(VK_CONTROL, true);
        Tap(VK_ESCAPE);
        if (c.ctrl)
            vls::headless::Key(VK_CONTROL, false);
        EXPECT_EQ(!p->Visible(), c.hidden);
        EXPECT_EQ(hides, c.hidden ? 1 : 0);
        // Escape never rolls the panel, not even the rolling kind.
        EXPECT_FALSE(p->Rolled());
        // Each case builds its own controls and frees them here, so the next case starts from the
        // bare form.
        delete inside;
        delete p;
        delete outside;
        vcl::Application->ProcessMessages();
    }
}

}  // namespace
