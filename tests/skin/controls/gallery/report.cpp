/*
 * Writes the gallery's account of itself to a report file, one line per Report call, each flushed
 * at once. OpenReport sets the file, and every other function writes nothing while none is open.
 * Edits given to WatchEdit go into one shared watch list. That list is a component that hears of
 * each edit's destruction and drops it, so later reads touch only live edits. WatchKeyboard hooks
 * the application's idle event and uses the same list to name the control that holds the keyboard,
 * reporting only when that name changes.
 */
#include "tests/skin/controls/gallery/report.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "skin/controls/sk_edit.h"
#include "skin/forms/sk_custom_form.h"
#include "skin/menus/sk_menu_item.h"

namespace gallery {

namespace {

// Closes the file whenever g_report is reset or destroyed. A failing fopen leaves g_report null,
// which turns reporting off.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
std::unique_ptr<std::FILE, FileCloser> g_report;

// The edits the report follows, each held until it is freed: a child window
// closed with its edit takes the edit off the list through the free
// notification, so an idle moment after it never reads a freed control.
class TWatchList : public vcl::TComponent {
public:
    TWatchList() : vcl::TComponent(nullptr) {}

    void Add(skin::TSkCustomEdit* edit, const std::string& where)
    {
        // Registers the list for the edit's destruction, so Notification below is called with
        // opRemove before the edit is gone.
        edit->FreeNotification(this);
        watched_.emplace_back(edit, where);
    }
    const std::vector<std::pair<skin::TSkCustomEdit*, std::string>>& Watched() const { return watched_; }

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override
    {
        vcl::TComponent::Notification(component, operation);
        // Erases every entry for the component, so an edit watched twice under two names leaves
        // with both.
        if (operation == vcl::opRemove)
            std::erase_if(watched_, [component](const auto& entry) { return entry.first == component; });
    }

private:
    std::vector<std::pair<skin::TSkCustomEdit*, std::string>> watched_;
};

TWatchList& Watches()
{
    static auto* list = new TWatchList;  // outlives the forms freed at exit
    return *list;
}

// Tries the watched edits first by their given name, then any library control as caption/class. A
// focused handle that is no library control gives "window".
std::string KeyboardHolder()
{
    const HWND focus = GetFocus();
    if (!focus)
        return "nothing";
    for (const auto& [edit, where] : Watches().Watched())
        if (edit->HandleAllocated() && edit->Handle() == focus)
            return where;
    vcl::TWinControl* control = vcl::FindControl(focus);
    if (!control)
        return "window";
    vcl::TCustomForm* form = control->ParentForm();
    // "?" stands for a control with no parent form.
    return (form ? std::string(form->Caption()) : std::string("?")) + "/" + std::string(control->ClassName());
}

// Walks depth first and skips a hidden item together with everything under it. For example, a
// first-level "File" holding "Open" gives "<kind> File", then "<kind> File|Open".
void ReportItems(const std::string& kind, skin::TSkCustomItem* item, const std::string& path)
{
    for (int i = 0; i < item->Count(); ++i) {
        skin::TSkCustomItem* child = item->Items(i);
        if (!child->Visible())
            continue;
        const std::string childPath = path.empty() ? child->Caption() : path + "|" + child->Caption();
        Report(kind + " " + childPath);
        ReportItems(kind, child, childPath);
    }
}

}  // namespace

void OpenReport(const std::string& path) { g_report.reset(std::fopen(path.c_str(), "w")); }

bool Reporting() { return g_report != nullptr; }

void Report(const std::string& line)
{
    if (!g_report)
        return;
    std::fprintf(g_report.get(), "%s\n", line.c_str());
    std::fflush(g_report.get());
}

void ReportMenuTree(const std::string& kind, skin::TSkCustomItem* root)
{
    if (Reporting())
        ReportItems(kind, root, "");
}

void ReportSystemMenu(vcl::TCustomForm* form)
{
    skin::TSkCustomForm* frame = skin::TSkCustomForm::FrameOf(form);
    if (!Reporting() || !frame)
        return;
    std::string line = "system-menu ";
    bool first = true;
    // For captions Restore and Close this builds "system-menu Restore|Close". An empty menu leaves
    // "system-menu " with its trailing space.
    for (const skin::TSkSystemMenuEntry& entry : frame->BuildSystemMenu()) {
        line += (first ? "" : "|") + entry.Caption;
        first = false;
    }
    Report(line);
}

void WatchEdit(skin::TSkCustomEdit* edit, const std::string& where)
{
    if (!Reporting())
        return;
    Watches().Add(edit, where);
    // Both events are assigned outright, replacing any handler the edit had before.
    edit->OnEnter = [where](vcl::TObject*) { Report("focus " + where); };
    edit->OnChange = [edit, where](vcl::TObject*) { Report("text " + where + " " + vcl::WideToUtf8(edit->Text())); };
}


void WatchKeyboard()
{
    if (!Reporting())
        return;
    vcl::Application->OnIdle = [](vcl::TObject*, bool&) {
        // Starts empty and is shared by every call of this handler. KeyboardHolder returns an
        // empty name only for a watch named "", so the first idle call normally reports.
        static std::string last;
        std::string now = KeyboardHolder();
        if (now != last) {
            last = now;
            Report("keyboard " + now);
        }
    };
}

void ReportPlace(const std::string& name, vcl::TControl* control, const RECT& rect, vcl::TWinControl* top)
{
    if (!Reporting())
        return;
    // Both corners are in screen coordinates. A rect at (0,0) of a control whose client area sits
    // at screen (120,140), inside a window at (100,100), reports "20 40".
    const POINT corner = control->ClientToScreen(POINT{rect.left, rect.top});
    RECT window{};
    GetWindowRect(top->Handle(), &window);
    Report("place " + name + " " + std::to_string(corner.x - window.left) + " " + std::to_string(corner.y - window.top) +
           " " + std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top));
}

void ReportWatchedPlaces(vcl::TWinControl* top)
{
    for (const auto& [edit, where] : Watches().Watched())
        ReportPlace(where, edit, edit->ClientRect(), top);
}

}  // namespace gallery
