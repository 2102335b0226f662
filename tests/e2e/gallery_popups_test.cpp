// Every popup of the control gallery in a real window (SDL backend, X input
// through XTest, without and with a window manager): the menus of its bar,
// its system menu, the drop-down list of its combo box and its message box,
// each opened and closed by the mouse and by keys and followed by a typed
// key that must reach the control holding the keyboard; and every menu
// walked by the arrow keys, the item shown highlighted being the one Return
// runs. The cases come from the gallery's own report of its menus, and every
// wait is on that report or on the screen, never on the clock alone.
#include "tests/e2e/gallery_report.h"
#include "tests/e2e/gallery_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using vls::e2e::GalleryReport;
using vls::e2e::Place;
using vls::e2e::Plain;
using vls::e2e::ReportedMenu;
using vls::test::ScreenImage;
using vls::test::XWindowInfo;

constexpr std::chrono::milliseconds kPatience{10000};
constexpr std::chrono::milliseconds kDoubleClickTime{600};

// Items the walk shows but does not run: they end the gallery or take its
// window off the screen.
bool EndsOrHides(const std::string& caption)
{
    const std::string plain = Plain(caption);
    return plain == "Exit" || plain == "Close" || plain == "Minimize" || plain == "Minimize to Tray";
}

// The highlight of an open popup as a band of rows, found in one column
// near the popup's right edge (clear of text, glyphs and arrows): the
// longest run of a colour other than the menu's own, which the innermost
// line of the popup's frame (its third row) shows.
struct Band {
    int top = -1;
    int bottom = -1;  // last row of the band
    int count = 0;    // runs of the band's colour at least 4 rows high
    bool Found() const { return top >= 0; }
};

// The popup's own picture is up: its raised frame shows, one colour down
// its inner left line and another down its outer right one. Until then the
// screen may show what was there before.
bool FramePainted(const ScreenImage& popup)
{
    if (popup.width < 8 || popup.height < 8)
        return false;
    const std::uint32_t left = popup.At(1, 2);
    const std::uint32_t right = popup.At(popup.width - 1, 2);
    for (int y = 2; y < popup.height - 2; ++y)
        if (popup.At(1, y) != left || popup.At(popup.width - 1, y) != right)
            return false;
    return left != right;
}

Band HighlightBand(const ScreenImage& popup)
{
    Band band;
    const int x = popup.width - 12;
    if (!FramePainted(popup))
        return band;
    const std::uint32_t face = popup.At(x, 2);
    struct Run {
        int top;
        int bottom;
        std::uint32_t rgb;
    };
    std::vector<Run> runs;
    for (int y = 0; y < popup.height; ++y) {
        const std::uint32_t rgb = popup.At(x, y);
        if (!runs.empty() && runs.back().rgb == rgb && runs.back().bottom == y - 1)
            runs.back().bottom = y;
        else
            runs.push_back({y, y, rgb});
    }
    const Run* best = nullptr;
    for (const Run& r : runs)
        if (r.rgb != face && (!best || r.bottom - r.top > best->bottom - best->top))
            best = &r;
    if (!best || best->bottom - best->top < 3)
        return band;
    band.top = best->top;
    band.bottom = best->bottom;
    for (const Run& r : runs)
        band.count += r.rgb == best->rgb && r.bottom - r.top >= 3;
    return band;
}

class GalleryPopups : public vls::e2e::GalleryScreenTest {
protected:
    std::vector<std::string> Arguments() override
    {
        reportPath_ = gallery_->Program().work.path() / "report.txt";
        report_ = std::make_unique<GalleryReport>(reportPath_);
        return {"--report", reportPath_.string()};
    }

    void SetUp() override
    {
        GalleryScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(report_->WaitFor(0, [](const std::string& l) { return l == "ready"; }), "")
            << "the gallery wrote no report";
        places_ = report_->Places();
        // The keyboard starts where the gallery puts it.
        holder_ = WaitForHolder();
        ASSERT_NE(holder_, "") << "no control holds the keyboard at the start";
    }

    void TearDown() override
    {
        GalleryScreenTest::TearDown();
        if (HasFailure() && report_) {
            std::fprintf(stderr, "The gallery's report:\n");
            for (const std::string& line : report_->Lines())
                std::fprintf(stderr, "  %s\n", line.c_str());
        }
    }

    Place At(const std::string& name)
    {
        const auto it = places_.find(name);
        EXPECT_NE(it, places_.end()) << "the report places no " << name;
        return it == places_.end() ? Place{} : it->second;
    }
    void ClickIn(const Place& p, int button = 1) { ClickAt(p.x + p.width / 2, p.y + p.height / 2, button); }
    // Clicks of the play are single clicks: two in the same place within
    // the double-click time would make one double click (and a double click
    // on the system menu's button closes the window).
    void ClickAt(int x, int y, int button = 1)
    {
        const auto since = std::chrono::steady_clock::now() - lastClick_;
        if (since < kDoubleClickTime)
            X().Pause(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kDoubleClickTime - since).count()));
        X().Click(origin_.x + x, origin_.y + y, button);
        lastClick_ = std::chrono::steady_clock::now();
    }

    // The gallery's windows, bottom to top. Its parent is up all through
    // these plays, so a list without it is no answer about the gallery: the
    // X tree was read while it changed, and a count taken from it as the
    // state before a popup opens waits for one window too few (seen once
    // under load). Such a reading is taken again.
    std::vector<XWindowInfo> Windows()
    {
        std::vector<XWindowInfo> windows;
        vls::test::XDriver::WaitUntil(
            [&] {
                windows = X().Windows(gallery_->Program().Pid());
                return std::any_of(windows.begin(), windows.end(), [&](const XWindowInfo& w) { return w.id == origin_.id; });
            },
            kPatience);
        return windows;
    }
    // The popup opened last: the top window that was not there before.
    std::optional<XWindowInfo> NewWindow(const std::vector<XWindowInfo>& before)
    {
        std::optional<XWindowInfo> found;
        vls::test::XDriver::WaitUntil(
            [&] {
                for (const XWindowInfo& w : Windows())
                    if (std::none_of(before.begin(), before.end(), [&](const XWindowInfo& b) { return b.id == w.id; }))
                        found = w;
                return found.has_value();
            },
            kPatience);
        return found;
    }

    std::size_t Mark() const { return report_->Lines().size(); }
    std::string WaitForLine(std::size_t from, const std::string& line)
    {
        return report_->WaitFor(from, [&](const std::string& l) { return l == line; }, kPatience);
    }
    // What holds the keyboard once the gallery is idle, as soon as it is
    // `expected` (any watched edit when empty), or at the end of the wait.
    std::string WaitForHolder(const std::string& expected = "")
    {
        std::string holder;
        vls::test::XDriver::WaitUntil(
            [&] {
                holder = report_->Last("keyboard");
                return expected.empty() ? places_.count(holder) > 0 : holder == expected;
            },
            kPatience);
        return holder;
    }

    // A letter typed now reaches the control that held the keyboard before
    // the popup (or the one the chosen command gave it to: `expected`).
    void ExpectTypingReaches(const std::string& expected, const std::string& when)
    {
        const std::string holder = WaitForHolder(expected);
        EXPECT_EQ(holder, expected) << when << ": the keyboard is not where it was";
        if (!places_.count(holder))
            return;
        const std::size_t mark = Mark();
        X().KeyTap("z");
        const std::string text = report_->WaitFor(
            mark, [&](const std::string& l) { return l.rfind("text " + holder + " ", 0) == 0 && l.find('z') != std::string::npos; },
            kPatience);
        EXPECT_NE(text, "") << when << ": a typed key did not reach " << holder;
        if (text.empty())
            gallery_->Keep(std::string("lost-key-") + (GetParam() ? "managed-" : "bare-") + when, gallery_->Shot(100));
    }

    // The highlight of popup `w` as the screen shows it, once `expected`
    // holds of it and the popup's picture is still: a picture taken while
    // the popup is still being painted may show anything.
    Band BandWhen(const XWindowInfo& w, const std::function<bool(const Band&)>& expected)
    {
        Band band;
        ScreenImage last;
        vls::test::XDriver::WaitUntil(
            [&] {
                // Asked afresh: a popup is placed and sized after it shows.
                const std::optional<XWindowInfo> info = X().Info(w.id);
                if (!info)
                    return false;
                ScreenImage now = X().Grab(*info);
                const bool still = now.width == last.width && now.pixels == last.pixels;
                last = std::move(now);
                band = HighlightBand(last);
                return still && expected(band);
            },
            kPatience);
        return band;
    }

    // The message box of Help, up: its window once its picture shows.
    std::optional<XWindowInfo> MessageBox()
    {
        std::optional<XWindowInfo> box;
        vls::test::XDriver::WaitUntil(
            [&] {
                for (const XWindowInfo& w : Windows())
                    if (w.title.find("Information") != std::string::npos) {
                        const ScreenImage shot = X().Grab(w);
                        if (std::any_of(shot.pixels.begin(), shot.pixels.end(),
                                        [&](std::uint32_t p) { return p != shot.pixels.front(); }))
                            box = w;
                    }
                return box.has_value();
            },
            kPatience);
        return box;
    }
    // The box's one button stands in the middle of its lower part: found
    // from below by its dark lower edge, and clicked inside.
    void ClickButtonOf(const XWindowInfo& box)
    {
        const ScreenImage shot = X().Grab(box);
        const int x = shot.width / 2;
        for (int y = shot.height - 8; y > shot.height / 2; --y)
            if ((shot.At(x, y) & 0xFFFFFF) < 0x303030) {
                X().Click(box.x + x, box.y + y - 8);
                return;
            }
        ADD_FAILURE() << "the box shows no button";
    }
    std::string WaitForAnswer(std::size_t mark)
    {
        return report_->WaitFor(
            mark, [](const std::string& l) { return l.rfind("message-box answered", 0) == 0; }, kPatience);
    }

    // A command that opened a message box (the gallery says so before it
    // does) gets it closed by Return, so the walk goes on.
    void AfterCommand(std::size_t mark)
    {
        if (report_->WaitFor(mark, [](const std::string& l) { return l == "message-box opening"; },
                             std::chrono::milliseconds(0)) == "")
            return;
        ASSERT_TRUE(MessageBox()) << "no message box showed";
        X().KeyTap("Return");
        EXPECT_NE(WaitForAnswer(mark), "") << "Return did not close the message box";
    }

    // The report's lines after the first `from`, once the gallery has taken
    // all the input sent before.
    std::vector<std::string> LinesSince(std::size_t from)
    {
        X().Ping(gallery_->Program().Pid());
        const std::vector<std::string> lines = report_->Lines();
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                                        lines.end());
    }
    // What ran or changed: a command, a window action, an edit's text, an
    // answer of a box.
    static bool SomethingRan(const std::string& line)
    {
        for (const char* prefix : {"ran ", "action ", "text ", "message-box answered"})
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // Help's first item, which shows the message box, as the report names it.
    std::string AboutItem()
    {
        const std::vector<ReportedMenu> menus = report_->Menus("menu");
        const auto help =
            std::find_if(menus.begin(), menus.end(), [](const ReportedMenu& m) { return Plain(m.caption) == "Help"; });
        if (help == menus.end() || help->items.empty())
            return "";
        return help->caption + "|" + help->items.front();
    }

    std::filesystem::path reportPath_;
    std::unique_ptr<GalleryReport> report_;
    std::map<std::string, Place> places_;
    std::string holder_;
    std::chrono::steady_clock::time_point lastClick_;
};

std::string Lower(const std::string& text)
{
    std::string lower;
    for (const char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Alt and a letter, as a user holds them.
void AltChord(vls::test::XDriver& x, char letter)
{
    const char key[2] = {letter, 0};
    x.Chord({"Alt_L", key});
}

// Each menu of the bar, opened by a click on its title and by Alt with its
// letter, closed by Escape and by a click outside it: the key typed next
// reaches the control that had the keyboard.
TEST_P(GalleryPopups, BarMenusHandTheKeysBack)
{
    const std::vector<ReportedMenu> menus = report_->Menus("menu");
    ASSERT_FALSE(menus.empty()) << "the report lists no menu of the bar";
    for (const ReportedMenu& menu : menus) {
        for (const bool byMouse : {true, false}) {
            for (const bool byEscape : {true, false}) {
                const std::string name = Plain(menu.caption) + (byMouse ? "-clicked" : "-alt") +
                                         (byEscape ? "-escaped" : "-clicked-away");
                SCOPED_TRACE(name);
                const std::size_t windows = Windows().size();
                if (byMouse)
                    ClickIn(At("menu " + menu.caption));
                else
                    AltChord(X(), vls::e2e::Accelerator(menu.caption));
                ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "no menu opened";
                if (byEscape) {
                    // The first Escape closes the menu, the second leaves the bar.
                    X().KeyTap("Escape");
                    ASSERT_EQ(WindowCountWhen(windows), windows) << "the menu did not close";
                    X().KeyTap("Escape");
                } else {
                    ClickIn(At("status"));
                    ASSERT_EQ(WindowCountWhen(windows), windows) << "the menu did not close";
                }
                ExpectTypingReaches(holder_, name);
            }
        }
    }
}

// The system menu of the parent, opened by a click on its button and by
// Alt+Space, closed by Escape and by a click outside it.
TEST_P(GalleryPopups, SystemMenuHandsTheKeysBack)
{
    for (const bool byMouse : {true, false}) {
        for (const bool byEscape : {true, false}) {
            const std::string name =
                std::string("system-menu") + (byMouse ? "-clicked" : "-alt-space") + (byEscape ? "-escaped" : "-clicked-away");
            SCOPED_TRACE(name);
            const std::size_t windows = Windows().size();
            if (byMouse)
                ClickIn(At("system-menu"));
            else
                X().Chord({"Alt_L", "space"});
            ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "no menu opened";
            if (byEscape)
                X().KeyTap("Escape");
            else
                ClickIn(At("status"));
            ASSERT_EQ(WindowCountWhen(windows), windows) << "the menu did not close";
            ExpectTypingReaches(holder_, name);
        }
    }
}

// Context menus: the parent's, by a right click on the empty part of the
// window, and the edit's own, by Shift+F10 and by the menu key; closed by
// Escape and by a click outside.
TEST_P(GalleryPopups, ContextMenusHandTheKeysBack)
{
    ASSERT_FALSE(report_->Menus("popup-menu").empty()) << "the report lists no context menu";
    // Above the status bar's right end nothing but the parent's background lies.
    const Place status = At("status");
    struct Way {
        const char* name;
        std::function<void()> open;
    };
    const Way opens[] = {
        {"right-click", [&] { ClickAt(status.x + status.width - 30, status.y - 30, 3); }},
        {"shift-f10", [&] { X().Chord({"Shift_L", "F10"}); }},
        {"menu-key", [&] { X().KeyTap("Menu"); }},
    };
    for (const Way& open : opens) {
        for (const bool byEscape : {true, false}) {
            const std::string name = std::string("context-") + open.name + (byEscape ? "-escaped" : "-clicked-away");
            SCOPED_TRACE(name);
            const std::size_t windows = Windows().size();
            open.open();
            ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "no menu opened";
            if (byEscape)
                X().KeyTap("Escape");
            else
                ClickIn(status);
            ASSERT_EQ(WindowCountWhen(windows), windows) << "the menu did not close";
            ExpectTypingReaches(holder_, name);
        }
    }
}

// The combo box's list, opened by its button, by Alt+Down and by F4, and
// closed by Escape, by a click outside, by Return on another item and by a
// click on its button: the combo box has the keys again.
TEST_P(GalleryPopups, ComboListHandsTheKeysBack)
{
    const Place combo = At("Controls/combo");
    // A click on the text gives the combo box the keyboard.
    ClickAt(combo.x + 10, combo.y + combo.height / 2);
    ASSERT_EQ(WaitForHolder("Controls/combo"), "Controls/combo");
    struct Way {
        const char* name;
        std::function<void()> act;
    };
    const Way opens[] = {
        {"button", [&] { ClickAt(combo.x + combo.width - 8, combo.y + combo.height / 2); }},
        {"alt-down", [&] { X().Chord({"Alt_L", "Down"}); }},
        {"f4", [&] { X().KeyTap("F4"); }},
    };
    const Way closes[] = {
        {"escape", [&] { X().KeyTap("Escape"); }},
        {"click-away", [&] { ClickIn(At("status")); }},
        {"return-on-next", [&] {
             X().KeyTap("Down");
             X().KeyTap("Return");
         }},
        {"button", [&] { ClickAt(combo.x + combo.width - 8, combo.y + combo.height / 2); }},
    };
    for (const Way& open : opens) {
        for (const Way& close : closes) {
            const std::string name = std::string("combo-") + open.name + "-" + close.name;
            SCOPED_TRACE(name);
            const std::size_t windows = Windows().size();
            open.act();
            ASSERT_EQ(WindowCountWhen(windows + 1), windows + 1) << "no list opened";
            ASSERT_EQ(WaitForHolder("/TSkCustomListBox"), "/TSkCustomListBox") << "the open list has no keys";
            close.act();
            ASSERT_EQ(WindowCountWhen(windows), windows) << "the list did not close";
            ExpectTypingReaches("Controls/combo", name);
        }
    }
}

// Help's message box, opened from the menu by keys and by the mouse, closed
// by Return, Escape, a click on its button and the desktop's close request:
// the keys go back to the control that had them.
TEST_P(GalleryPopups, MessageBoxHandsTheKeysBack)
{
    const std::vector<ReportedMenu> menus = report_->Menus("menu");
    const auto help = std::find_if(menus.begin(), menus.end(), [](const ReportedMenu& m) { return Plain(m.caption) == "Help"; });
    ASSERT_NE(help, menus.end());
    ASSERT_FALSE(help->items.empty());
    const std::string about = help->caption + "|" + help->items.front();
    const char* closes[] = {"return", "escape", "click", "close-request"};
    for (const bool byMouse : {false, true}) {
        for (const char* close : closes) {
            const std::string name = std::string("message-box-") + (byMouse ? "clicked-" : "keys-") + close;
            SCOPED_TRACE(name);
            const std::vector<XWindowInfo> before = Windows();
            const std::size_t mark = Mark();
            if (byMouse) {
                ClickIn(At("menu " + help->caption));
                const auto menu = NewWindow(before);
                ASSERT_TRUE(menu) << "the menu did not open";
                // The first row of the menu.
                X().Click(menu->x + menu->width / 2, menu->y + 12);
            } else {
                AltChord(X(), vls::e2e::Accelerator(help->caption));
                X().KeyTap("Return");
            }
            ASSERT_NE(WaitForLine(mark, "ran " + about), "") << "About did not run";
            const std::optional<XWindowInfo> box = MessageBox();
            ASSERT_TRUE(box) << "no message box showed";
            gallery_->Keep(std::string("message-box-") + (GetParam() ? "managed" : "bare"), gallery_->Shot(0));
            const std::string c = close;
            if (c == "return")
                X().KeyTap("Return");
            else if (c == "escape")
                X().KeyTap("Escape");
            else if (c == "click")
                ClickButtonOf(*box);
            else
                X().RequestClose(box->id);
            EXPECT_NE(WaitForAnswer(mark), "") << "the box did not close";
            ASSERT_EQ(WindowCountWhen(before.size()), before.size()) << "the box is still up";
            ExpectTypingReaches(holder_, name);
        }
    }
}

// Every menu of the bar, the context menu and the system menu walked by the
// arrow keys: each Down moves the one highlight shown to the next row, and
// Return runs the highlighted item (items that end the gallery or hide its window are only
// walked to).
TEST_P(GalleryPopups, ReturnRunsTheItemTheMenuShowsHighlighted)
{
    struct Walk {
        std::string name;
        std::function<void()> open;
        std::vector<std::string> items;
        std::string ranPrefix;  // the report's line for a run item, before its caption
        bool ofTheBar = false;  // the bar stays selected once its menu closes
    };
    std::vector<Walk> walks;
    for (const ReportedMenu& menu : report_->Menus("menu"))
        walks.push_back({Plain(menu.caption),
                         [this, letter = vls::e2e::Accelerator(menu.caption)] { AltChord(X(), letter); }, menu.items,
                         "ran " + menu.caption + "|", true});
    // The parent's context menu: its items stand at the first level.
    std::vector<std::string> contextItems;
    for (const ReportedMenu& item : report_->Menus("popup-menu"))
        contextItems.push_back(item.caption);
    const Place status = At("status");
    walks.push_back({"context-menu", [this, status] { ClickAt(status.x + status.width - 30, status.y - 30, 3); },
                     contextItems, "ran "});
    const std::string systemMenu = report_->Last("system-menu");
    walks.push_back({"system-menu", [this] { X().Chord({"Alt_L", "space"}); }, vls::e2e::SplitMenu(systemMenu), ""});

    for (const Walk& walk : walks) {
        std::vector<std::size_t> rows;  // the selectable items, by index
        for (std::size_t i = 0; i < walk.items.size(); ++i)
            if (walk.items[i] != "-")
                rows.push_back(i);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::string& item = walk.items[rows[row]];
            const std::string name = walk.name + "-" + Plain(item);
            SCOPED_TRACE(name);
            const std::vector<XWindowInfo> before = Windows();
            walk.open();
            const auto popup = NewWindow(before);
            ASSERT_TRUE(popup) << "the menu did not open";
            Band band = BandWhen(*popup, [](const Band& b) { return b.Found() && b.count == 1; });
            if (!band.Found())
                gallery_->Keep(std::string("unpainted-") + (GetParam() ? "managed-" : "bare-") + name, gallery_->Shot(0));
            ASSERT_TRUE(band.Found()) << "the first item does not show highlighted";
            // One row high, and the only one: a picture taken while the
            // menu repaints may show two rows for a moment.
            const int rowHeight = band.bottom - band.top;
            auto settled = [&](const Band& b) { return b.Found() && b.count == 1 && b.bottom - b.top == rowHeight; };
            for (std::size_t down = 0; down < row; ++down) {
                const Band was = band;
                X().KeyTap("Down");
                band = BandWhen(*popup, [&](const Band& b) { return settled(b) && b.top > was.top; });
                ASSERT_GT(band.top, was.top) << "Down did not move the highlight shown";
                EXPECT_TRUE(settled(band)) << "the highlight shown is not one row: rows " << band.top << " to "
                                           << band.bottom << ", " << band.count << " bands, was " << was.top << " to "
                                           << was.bottom;
                // The next row lies right under the last one, or under a
                // separator between them.
                if (rows[down + 1] == rows[down] + 1)
                    EXPECT_EQ(band.top, was.bottom + 1) << "the highlight skipped a row";
                else
                    EXPECT_GT(band.top, was.bottom + 1) << "the highlight is not past the separator";
            }
            gallery_->Keep(std::string("walk-") + (GetParam() ? "managed-" : "bare-") + name, gallery_->Shot(0));
            const std::size_t mark = Mark();
            if (EndsOrHides(item)) {
                X().KeyTap("Escape");
                if (walk.ofTheBar)
                    X().KeyTap("Escape");
                ASSERT_EQ(WindowCountWhen(before.size()), before.size()) << "the menu did not close";
                continue;
            }
            X().KeyTap("Return");
            if (!walk.ranPrefix.empty()) {
                ASSERT_NE(WaitForLine(mark, walk.ranPrefix + item), "") << "Return did not run " << item;
                AfterCommand(mark);
            } else {
                const std::string action = Lower(Plain(item));
                ASSERT_NE(WaitForLine(mark, "action " + action), "") << "Return did not run " << item;
                ASSERT_TRUE(vls::test::XDriver::WaitUntil([&] { return report_->Last("system-menu") != systemMenu; },
                                                          kPatience))
                    << "the window did not change its state";
                // Back to the state the walk started in, by the menu's first item.
                const std::vector<XWindowInfo> now = Windows();
                walk.open();
                ASSERT_TRUE(NewWindow(now)) << "the menu did not open again";
                X().KeyTap("Return");
                EXPECT_TRUE(vls::test::XDriver::WaitUntil([&] { return report_->Last("system-menu") == systemMenu; },
                                                          kPatience))
                    << "the first item of the menu did not restore the window";
            }
            ASSERT_EQ(WindowCountWhen(before.size()), before.size()) << "the menu did not close";
        }
    }
}

// While Help's message box is up, a press of either button on every part of
// the parent that the report places (the menu titles, the system menu's
// button, the status bar, the edits and the combo box of the children) runs
// nothing, opens nothing and leaves the box in front; the box then answers
// Return, and the keys are where they were.
TEST_P(GalleryPopups, TheMessageBoxHoldsTheWholeParent)
{
    const std::string about = AboutItem();
    ASSERT_NE(about, "") << "the report lists no Help menu";
    const std::size_t baseline = Windows().size();
    const std::size_t mark = Mark();
    AltChord(X(), vls::e2e::Accelerator(about.substr(0, about.find('|'))));
    X().KeyTap("Return");
    ASSERT_NE(WaitForLine(mark, "ran " + about), "") << "About did not run";
    const std::optional<XWindowInfo> box = MessageBox();
    ASSERT_TRUE(box) << "no message box showed";
    const std::size_t withBox = Windows().size();
    const auto boxInFront = [&] {
        const std::vector<XWindowInfo> now = Windows();
        return !now.empty() && now.back().id == box->id;
    };
    for (const auto& [name, place] : places_) {
        for (const int button : {1, 3}) {
            const std::string what = name + (button == 1 ? " left" : " right");
            SCOPED_TRACE(what);
            const std::size_t from = Mark();
            ClickIn(place, button);
            for (const std::string& line : LinesSince(from))
                EXPECT_FALSE(SomethingRan(line)) << "a press under the box ran: " << line;
            EXPECT_EQ(Windows().size(), withBox) << "a press under the box opened a popup";
            EXPECT_TRUE(vls::test::XDriver::WaitUntil(boxInFront, kPatience)) << "the box is not in front";
            if (HasFailure()) {
                gallery_->Keep(std::string("under-box-") + (GetParam() ? "managed-" : "bare-") + what, gallery_->Shot(0));
                break;
            }
        }
    }
    X().KeyTap("Return");
    EXPECT_EQ(WaitForAnswer(mark), "message-box answered 1") << "Return did not answer the box";
    ASSERT_EQ(WindowCountWhen(baseline), baseline) << "the box is still up";
    ExpectTypingReaches(holder_, "after-box");
}

// The user turns to another program (a second X client takes the keyboard)
// while a popup is open: the keys typed there stay there, whatever popup was
// open (a menu of the bar, the system menu, the context menu, the combo box's
// list, which closes); nothing of the gallery runs or changes.
TEST_P(GalleryPopups, KeysTypedInAnotherProgramStayThere)
{
    // Beside the gallery's parent, clear of everything the play clicks.
    int screenWidth = 0;
    int screenHeight = 0;
    X().ScreenSize(screenWidth, screenHeight);
    vls::test::OtherProgram other(gallery_->Display(), screenWidth - 130, screenHeight - 110, 120, 100);
    ASSERT_TRUE(other.Ready());
    const std::vector<ReportedMenu> menus = report_->Menus("menu");
    ASSERT_FALSE(menus.empty());
    const Place status = At("status");
    const Place combo = At("Controls/combo");
    struct Way {
        const char* name;
        std::function<void()> open;
    };
    const Way opens[] = {
        {"bar-menu", [&] { AltChord(X(), vls::e2e::Accelerator(menus.front().caption)); }},
        {"system-menu", [&] { X().Chord({"Alt_L", "space"}); }},
        {"context-menu", [&] { ClickAt(status.x + status.width - 30, status.y - 30, 3); }},
        {"combo-list", [&] {
             ClickAt(combo.x + 10, combo.y + combo.height / 2);
             WaitForHolder("Controls/combo");
             X().KeyTap("F4");
         }},
    };
    for (const Way& open : opens) {
        SCOPED_TRACE(open.name);
        // Back with the gallery, nothing open: its parent is its one window,
        // and the keyboard has left the other program.
        ClickIn(status);
        ASSERT_EQ(WindowCountWhen(1), 1u);
        ASSERT_TRUE(vls::test::XDriver::WaitUntil([&] { return X().KeyboardWith(gallery_->Program().Pid()); }, kPatience))
            << "the click did not give the gallery the keyboard";
        X().Ping(gallery_->Program().Pid());
        open.open();
        ASSERT_EQ(WindowCountWhen(2), 2u) << "no popup opened";
        // The popup is up on the program's side too (shown, given the keys)
        // before the user turns away: no one turns within a millisecond.
        X().Ping(gallery_->Program().Pid());
        const std::size_t from = Mark();
        const int keysBefore = other.KeysReceived();
        other.TakeKeyboard();
        ASSERT_TRUE(vls::test::XDriver::WaitUntil([&] { return other.HasKeyboard(); }, kPatience));
        // The list of a program the user left closes (a menu may stay, but
        // takes no keys from the other program).
        if (std::string(open.name) == "combo-list") {
            EXPECT_EQ(WindowCountWhen(1), 1u) << "the list stays open";
        }
        X().Ping(gallery_->Program().Pid());
        for (const char* key : {"Down", "Down", "Return", "z"})
            X().KeyTap(key);
        EXPECT_TRUE(vls::test::XDriver::WaitUntil([&] { return other.KeysReceived() >= keysBefore + 4; }, kPatience))
            << "the keys did not reach the other program";
        EXPECT_TRUE(other.HasKeyboard()) << "the gallery took the keyboard back";
        for (const std::string& line : LinesSince(from))
            EXPECT_FALSE(SomethingRan(line)) << "a key typed in the other program reached the gallery: " << line;
        if (HasFailure())
            gallery_->Keep(std::string("elsewhere-") + (GetParam() ? "managed-" : "bare-") + open.name, gallery_->Shot(0));
    }
    ClickIn(status);
}

// Shift+F10, Alt+Space, Alt+- and Ctrl+F4 do the same sent as one quick
// chord (all at once, let go of in the order pressed, as key macros send
// them) and held as a user holds them: the edit's context menu, the
// parent's system menu, the child's own system menu (where the child is),
// the child closed; no menu mode is left behind, so a typed key reaches the
// edit.
TEST_P(GalleryPopups, ChordsDoTheSameQuickAndHeld)
{
    std::string holder = holder_;
    for (const bool quick : {true, false}) {
        const auto chord = [&](std::initializer_list<const char*> keys) {
            if (quick)
                X().QuickChord(keys);
            else
                X().Chord(keys);
        };
        struct Case {
            const char* name;
            std::initializer_list<const char*> keys;
            bool childsMenu;  // the popup opens where the child is, not at the parent's corner
        };
        const Case menus[] = {
            {"shift-f10", {"Shift_L", "F10"}, true},
            {"alt-space", {"Alt_L", "space"}, false},
            {"alt-minus", {"Alt_L", "minus"}, true},
        };
        for (const Case& c : menus) {
            const std::string name = std::string(c.name) + (quick ? "-quick" : "-held");
            SCOPED_TRACE(name);
            const std::vector<XWindowInfo> before = Windows();
            chord(c.keys);
            const std::optional<XWindowInfo> popup = NewWindow(before);
            ASSERT_TRUE(popup) << "no menu opened";
            if (c.childsMenu)
                EXPECT_GT(popup->x, origin_.x + 40) << "the menu opened at the parent's corner";
            else
                EXPECT_LE(popup->x, origin_.x + 40) << "the parent's menu opened elsewhere";
            X().KeyTap("Escape");
            ASSERT_EQ(WindowCountWhen(before.size()), before.size()) << "the menu did not close";
            ExpectTypingReaches(holder, name);
        }
        // Ctrl+F4 closes the active child; Ctrl+N makes another.
        const std::string name = std::string("ctrl-f4") + (quick ? "-quick" : "-held");
        SCOPED_TRACE(name);
        ASSERT_NE(holder.find("Notes"), std::string::npos) << "the keyboard is not in a notes child: " << holder;
        chord({"Control_L", "F4"});
        EXPECT_TRUE(vls::test::XDriver::WaitUntil(
            [&] {
                const std::string now = report_->Last("keyboard");
                return !now.empty() && now != holder;
            },
            kPatience))
            << "the child did not close";
        const std::size_t mark = Mark();
        chord({"Control_L", "n"});
        const std::string focus =
            report_->WaitFor(mark, [](const std::string& l) { return l.rfind("focus Notes", 0) == 0; }, kPatience);
        ASSERT_NE(focus, "") << "no new notes child";
        // The new child's edit is where the typing goes now.
        holder = focus.substr(6);
        places_[holder] = Place{};
    }
}

INSTANTIATE_TEST_SUITE_P(WithoutAndWithWindowManager, GalleryPopups, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Managed" : "Bare"; });

}  // namespace
