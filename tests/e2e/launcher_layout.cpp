// Writes down what the launcher's form offers the keyboard, as the form
// itself has it: the stops Tab visits on the bare picture, the panels, the
// stops Tab visits while each panel shows, and which button brings up which
// panel. The real-window plays walk these, so a control added to the form
// is played without a test to change.
//
// Run on the headless backend in a settings and install folder of its own
// (the buttons are pressed here, each on a fresh form); the argument is the
// folder of the launcher program whose texts the form takes. Lines, a
// panel's stops from the one it gives the keyboard to:
//   stop <name> <kind> <left> <top> <width> <height>
//   panel <name> <left> <top> <width> <height> <hides|stays>
//   panelstop <panel> <name> <kind> <left> <top> <width> <height> <items>
//   opens <button> <panel>
//   area <name> <left> <top> <width> <height>
// Kinds: button, list, box, panel (a panel's own title button). Areas are the
// clickable shapes on the picture, which the keyboard does not visit.

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "launcher/components/kit_application.h"
#include "launcher/launcher_form.h"
#include "platform/vcl/messages.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/shell/shellapi.h"
#include "skin/skins/sk_units.h"

namespace {

using launcher::TfrmLauncher;

const char* Kind(vcl::TWinControl* c)
{
    if (dynamic_cast<skin::TSkCustomComboBox*>(c))
        return "list";
    if (dynamic_cast<skin::TSkCustomCheckBox*>(c))
        return "box";
    if (dynamic_cast<skin::TSkCustomPanel*>(c))
        return "panel";
    return "button";
}

RECT InForm(TfrmLauncher* form, vcl::TControl* c)
{
    // A control's place is its bounds in its parent, whose own place counts
    // from the form's corner.
    const POINT parent = c->Parent() == form ? POINT{0, 0}
                                             : form->ScreenToClient(c->Parent()->ClientToScreen(POINT{0, 0}));
    return RECT{parent.x + c->Left(), parent.y + c->Top(), c->Width(), c->Height()};
}

void Pump() { vcl::Application->ProcessMessages(); }

// The stops Tab visits from the focused control, once round.
std::vector<vcl::TWinControl*> TabRound(TfrmLauncher* form)
{
    std::vector<vcl::TWinControl*> stops;
    for (vcl::TWinControl* c = form->ActiveControl(); c; c = form->ActiveControl()) {
        if (!stops.empty() && c == stops.front())
            break;
        if (stops.size() > 64)
            break;
        stops.push_back(c);
        form->SelectNext(c, true, true);
        Pump();
    }
    return stops;
}

TfrmLauncher* NewForm(const std::string& programFolder)
{
    auto* form = new TfrmLauncher(vcl::Application);
    form->Controller().FormCreate(vls::win32::ToWindowsPath(programFolder) + "\\");
    form->Show();
    Pump();
    return form;
}

std::vector<skin::TSkCustomPanel*> Panels(TfrmLauncher* form)
{
    std::vector<skin::TSkCustomPanel*> panels;
    for (int i = 0; i < form->ControlCount(); ++i)
        if (auto* p = dynamic_cast<skin::TSkCustomPanel*>(form->Controls(i)))
            panels.push_back(p);
    return panels;
}

void Close(TfrmLauncher* form)
{
    delete form;
    Pump();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: launcher_layout PROGRAM_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Nothing leaves this program: no page opens and no engine starts.
    vls::win32::SetShellLaunchMode(vls::win32::ShellLaunchMode::Record);
    skin::InitializeSkinUnits();
    kit::InitializeKitUnits();

    TfrmLauncher* form = NewForm(folder);
    std::vector<std::string> mainStops;
    for (vcl::TWinControl* c : TabRound(form)) {
        const RECT r = InForm(form, c);
        std::printf("stop %s %s %ld %ld %ld %ld\n", c->Name().c_str(), Kind(c), long(r.left), long(r.top),
                    long(r.right), long(r.bottom));
        mainStops.push_back(c->Name());
    }
    for (int i = 0; i < form->ControlCount(); ++i) {
        if (auto* shape = dynamic_cast<vcl::TShape*>(form->Controls(i)); shape && shape->Visible()) {
            const RECT r = InForm(form, shape);
            std::printf("area %s %ld %ld %ld %ld\n", shape->Name().c_str(), long(r.left), long(r.top), long(r.right),
                        long(r.bottom));
        }
    }
    for (skin::TSkCustomPanel* panel : Panels(form)) {
        const RECT r = InForm(form, panel);
        const bool hides = panel->HasButton() && panel->ButtonKind() == skin::pbkHide;
        std::printf("panel %s %ld %ld %ld %ld %s\n", panel->Name().c_str(), long(r.left), long(r.top), long(r.right),
                    long(r.bottom), hides ? "hides" : "stays");
    }
    Close(form);

    // Each button focused and pressed on a form of its own: the panels that
    // showed, and the stops of one that stays up, from where it puts the
    // keyboard.
    for (const std::string& name : mainStops) {
        form = NewForm(folder);
        std::set<std::string> shown;
        std::vector<std::pair<skin::TSkCustomPanel*, vcl::TWndMethod>> hooks;
        for (skin::TSkCustomPanel* panel : Panels(form)) {
            vcl::TWndMethod inner = panel->WindowProc;
            hooks.emplace_back(panel, inner);
            panel->WindowProc = [&shown, panel, inner](vcl::TMessage& m) {
                inner(m);
                if (m.Msg == vcl::CM_VISIBLECHANGED && panel->Visible())
                    shown.insert(panel->Name());
            };
        }
        if (auto* button = dynamic_cast<skin::TSkCustomButton*>(form->FindComponent(name))) {
            button->SetFocus();
            Pump();
            button->Click();
        }
        Pump();
        for (const std::string& shownName : shown) {
            std::printf("opens %s %s\n", name.c_str(), shownName.c_str());
            auto* panel = dynamic_cast<skin::TSkCustomPanel*>(form->FindComponent(shownName));
            if (!panel || !panel->Visible())
                continue;
            for (vcl::TWinControl* c : TabRound(form)) {
                const RECT s = InForm(form, c);
                auto* combo = dynamic_cast<skin::TSkCustomComboBox*>(c);
                std::printf("panelstop %s %s %s %ld %ld %ld %ld %d\n", shownName.c_str(), c->Name().c_str(), Kind(c),
                            long(s.left), long(s.top), long(s.right), long(s.bottom),
                            combo && combo->Items() ? combo->Items()->Count() : 0);
            }
        }
        for (auto& [panel, inner] : hooks)
            panel->WindowProc = inner;
        Close(form);
    }
    kit::FinalizeKitUnits();
    skin::FinalizeSkinUnits();
    return 0;
}
