// Shows the control gallery in a window until it is closed, so that a
// person (or a screenshot under a virtual display) can look at it: an MDI
// parent with the self-drawn frame, a menu bar on a control bar (the
// toolbar look), and child windows holding the library's controls.
// "--themes" draws with the visual-styles test double; "--report FILE"
// tells what the gallery does to FILE, line by line.

#include <cstring>
#include <string>

#include "platform/uxtheme/uxtheme.h"
#include "platform/vcl/forms.h"
#include "skin/controls/sk_combo_box.h"
#include "skin/controls/sk_control_bar.h"
#include "skin/controls/sk_controls_unit.h"
#include "skin/controls/sk_edit.h"
#include "skin/controls/sk_label.h"
#include "skin/controls/sk_list_box.h"
#include "skin/controls/sk_status_bar.h"
#include "skin/forms/sk_custom_form.h"
#include "skin/forms/sk_forms_unit.h"
#include "skin/forms/sk_message.h"
#include "skin/graphics/sk_system.h"
#include "skin/menus/sk_menu_bar.h"
#include "skin/menus/sk_menus_unit.h"
#include "skin/menus/sk_popup_menu.h"
#include "tests/skin/controls/gallery/report.h"
#include "tests/skin/controls/gallery_form.h"

using namespace skin;

namespace {

// Components made in code run their end-of-loading step by hand.
class TGalleryFrame : public TSkCustomForm {
public:
    using TSkCustomForm::Loaded;
    using TSkCustomForm::TSkCustomForm;
};

class TGalleryMenuBar : public TSkCustomMenuBar {
public:
    using TSkCustomMenuBar::Loaded;
    using TSkCustomMenuBar::TSkCustomMenuBar;
};

// The path of an item for the report: the captions from the menu's first
// level down, joined by "|".
std::string ItemPath(TSkCustomItem* parent, const char* caption)
{
    std::string path = caption;
    for (TSkCustomItem* p = parent; p && p->Parent(); p = p->Parent())
        path = p->Caption() + "|" + path;
    return path;
}

TSkCustomItem* AddItem(TSkCustomItem* parent, vcl::TComponent* owner, const char* caption,
                       vcl::TNotifyEvent onClick = nullptr, vcl::TShortCut shortCut = 0)
{
    auto* item = new TSkCustomItem(owner);
    item->SetCaption(caption);
    if (std::strcmp(caption, "-") != 0 && gallery::Reporting())
        item->OnClick = [path = ItemPath(parent, caption), onClick](vcl::TObject* sender) {
            gallery::Report("ran " + path);
            if (onClick)
                onClick(sender);
        };
    else
        item->OnClick = onClick;
    if (shortCut)
        item->SetShortCut(shortCut);
    parent->Add(item);
    return item;
}

// A child window of the MDI parent with its own frame, freed when closed.
vcl::TForm* NewChild(const char* caption, int left, int top, int width, int height)
{
    auto* child = new vcl::TForm(vcl::Application);
    child->SetFormStyle(vcl::fsMDIChild);
    child->SetCaption(caption);
    child->SetBounds(left, top, width, height);
    child->OnClose = [](vcl::TObject*, vcl::TCloseAction& action) { action = vcl::caFree; };
    auto* frame = new TGalleryFrame(child);
    frame->Loaded();
    return child;
}

int g_notes = 0;

// What the report places once the windows are up.
struct ParentParts {
    TSkCustomForm* frame = nullptr;
    TSkCustomMenuBar* bar = nullptr;
    vcl::TControl* status = nullptr;
} g_parts;

void AddNotesChild()
{
    ++g_notes;
    const vcl::AnsiString caption = "Notes " + std::to_string(g_notes);
    vcl::TForm* child = NewChild(caption.c_str(), 40 + 24 * g_notes, 24 * g_notes, 280, 220);
    // The notes move and size by an outline, the other windows at once.
    TSkCustomForm::FrameOf(child)->Dragging()->SetDragMode(kfdmBorder);
    auto* label = new TSkCustomLabel(child);
    label->SetParent(child);
    label->SetBounds(10, 10, 200, 17);
    label->SetCaption(u"&Notes of this window");
    auto* edit = new TSkCustomEdit(child);
    edit->SetParent(child);
    edit->SetBounds(10, 34, 200, 21);
    edit->SetText(u"Type here");
    gallery::WatchEdit(edit, caption + "/edit");
    auto* list = new TSkCustomListBox(child);
    list->SetParent(child);
    list->SetBounds(10, 64, 200, 90);
    for (const char* line : {"First note", "Second note", "Third note", "Fourth note", "Fifth note", "Sixth note"})
        list->Items()->Add(line);
    child->Show();
}

void BuildParent(vcl::TForm* form)
{
    form->SetFormStyle(vcl::fsMDIForm);
    form->SetCaption("Control gallery");
    form->SetBounds(20, 20, 820, 600);
    form->SetColor(static_cast<vcl::TColor>(RGB(0x60, 0x70, 0x80)));
    auto* frame = new TGalleryFrame(form);

    auto* controlBar = new TSkCustomControlBar(form);
    controlBar->SetParent(form);
    controlBar->SetAlign(vcl::alTop);
    // The bar's face in the parent's colour would hide where it ends.
    controlBar->SetColor(vcl::clBtnFace);
    controlBar->SetAutoSize(false);
    controlBar->SetHeight(30);
    auto* bar = new TGalleryMenuBar(form);
    bar->SetParent(controlBar);
    bar->SetBounds(11, 2, 400, 22);
    bar->Loaded();
    TSkCustomItem* file = AddItem(bar->Items(), form, "&File");
    AddItem(file, form, "&New window", [](vcl::TObject*) { AddNotesChild(); }, vcl::scCtrl + 'N');
    AddItem(file, form, "-");
    AddItem(file, form, "E&xit", [form](vcl::TObject*) { form->Close(); });
    TSkCustomItem* window = AddItem(bar->Items(), form, "&Window");
    // The child at the back, as Ctrl+Shift+Tab picks it.
    AddItem(window, form, "&Next window", [form](vcl::TObject*) { form->MDINext(false); });
    AddItem(window, form, "&Maximize", [form](vcl::TObject*) {
        if (TSkCustomForm* childFrame = TSkCustomForm::FrameOf(form->ActiveMDIChild()))
            childFrame->Maximize();
    });
    TSkCustomItem* help = AddItem(bar->Items(), form, "&Help");
    auto* message = new TSkCustomMessage(form);
    AddItem(help, form, "&About the gallery", [message](vcl::TObject*) {
        gallery::Report("message-box opening");
        const int answer = message->MessageDlg(u"The control gallery shows each control of the library.",
                                               kmtInformation, TSkMsgDlgButtons{kmbOK});
        gallery::Report("message-box answered " + std::to_string(answer));
    });
    frame->SetMenuBar(bar);
    gallery::ReportMenuTree("menu", bar->Items());

    auto* status = new TSkCustomStatusBar(form);
    status->SetParent(form);
    status->SetAlign(vcl::alBottom);
    TSkStatusPanel* panel = status->Panels()->AddPanel();
    panel->SetText(u"MDI parent with a self-drawn frame");
    panel->SetWidth(300);
    g_parts = ParentParts{frame, bar, status};

    auto* popup = new TSkCustomPopupMenu(form);
    AddItem(popup->Items(), form, "&New window", [](vcl::TObject*) { AddNotesChild(); });
    AddItem(popup->Items(), form, "-");
    AddItem(popup->Items(), form, "&Close", [form](vcl::TObject*) { form->Close(); });
    form->SetPopupMenu(popup);
    gallery::ReportMenuTree("popup-menu", popup->Items());
    frame->Loaded();
    // The system menu changes with the window's state.
    form->OnResize = [form](vcl::TObject*) { gallery::ReportSystemMenu(form); };
    auto action = [](const char* name) {
        return [name](vcl::TObject*, bool&) { gallery::Report(std::string("action ") + name); };
    };
    frame->OnMinimize = action("minimize");
    frame->OnMaximize = action("maximize");
    frame->OnRollup = action("rollup");
    frame->OnMinToTray = action("tray");
    frame->OnClose = action("close");
}

// Where the menu titles, the system menu's button, the status bar and the
// watched edits lie in the parent's window.
void ReportPlaces(vcl::TForm* form)
{
    if (!gallery::Reporting())
        return;
    TSkCustomItem* titles = g_parts.bar->Items();
    for (int i = 0; i < titles->Count(); ++i)
        if (titles->Items(i)->Visible() && titles->Items(i)->Kind() == 0)
            gallery::ReportPlace("menu " + titles->Items(i)->Caption(), g_parts.bar,
                                 g_parts.bar->View()->GetItemRect(titles->Items(i)), form);
    RECT icon{};
    g_parts.frame->GetButtonRect(kbiSystemMenu, icon);
    gallery::Report("place system-menu " + std::to_string(icon.left) + " " + std::to_string(icon.top) + " " +
                    std::to_string(icon.right - icon.left) + " " + std::to_string(icon.bottom - icon.top));
    gallery::ReportPlace("status", g_parts.status, g_parts.status->ClientRect(), form);
    gallery::ReportWatchedPlaces(form);
}

// The edit and the combo box of the controls window, watched for the report.
void WatchControls(vcl::TForm* controls)
{
    for (int i = 0; i < controls->ComponentCount(); ++i) {
        if (auto* combo = dynamic_cast<TSkCustomComboBox*>(controls->Components(i)))
            gallery::WatchEdit(combo, "Controls/combo");
        else if (auto* edit = dynamic_cast<TSkCustomEdit*>(controls->Components(i)))
            gallery::WatchEdit(edit, "Controls/edit");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--themes") == 0)
            vls::uxtheme::InstallTestTheme(true);
        else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc)
            gallery::OpenReport(argv[++i]);
    }
    vcl::Application->Initialize();
    InitGraphicsUnit();
    InitControlsUnit();
    InitFormsUnit();
    InitMenusUnit();
    vcl::TForm* form = nullptr;
    vcl::Application->CreateForm(form);
    BuildParent(form);
    form->Show();
    vcl::TForm* controls = NewChild("Controls", 8, 8, 300, 200);
    sktest::BuildGallery(controls);
    WatchControls(controls);
    controls->Show();
    AddNotesChild();
    gallery::ReportSystemMenu(form);
    ReportPlaces(form);
    gallery::WatchKeyboard();
    gallery::Report("ready");
    vcl::Application->Run();
    // The forms go while the window manager and the units are still there:
    // a frame in the tray takes its icon away as it goes.
    vcl::Application->DestroyComponents();
    FinalizeMenusUnit();
    FinalizeFormsUnit();
    return 0;
}
