/*
 * Keeps each listed button enabled only while three things hold: the logic wants it, no work is
 * running, and no visible panel with the same parent overlaps it. The state is recomputed on
 * SetWanted, SetWorking, and every visibility change of a panel, caught by wrapping each panel's
 * WindowProc; the destructor puts the original handlers back. After each recompute, FollowPanels
 * moves the keyboard focus off a control that can no longer take it.
 */
#include "launcher/launcher_button_states.h"

#include <algorithm>
#include <utility>

#include "platform/vcl/forms.h"
#include "platform/vcl/messages.h"

namespace launcher {

namespace {

bool Overlap(const RECT& a, const RECT& b)
{
    // The comparisons are strict, so rectangles that only share an edge do not overlap. With
    // a.right = 100 and b.left = 100, the result is false.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

ButtonStates::ButtonStates(std::vector<vcl::TWinControl*> buttons, std::vector<vcl::TWinControl*> panels)
    : buttons_(std::move(buttons)), panels_(std::move(panels)), wanted_(buttons_.size(), true)
{
    // The wishes start from the buttons' enabled state at construction.
    for (size_t i = 0; i < buttons_.size(); ++i)
        wanted_[i] = buttons_[i]->Enabled();
    // A panel shows or goes by the launcher's logic and by its own hide
    // button alike: both pass through its visibility message.
    for (vcl::TWinControl* panel : panels_) {
        vcl::TWndMethod inner = panel->WindowProc;
        panelProcs_.push_back(inner);
        panel->WindowProc = [this, inner](vcl::TMessage& m) {
            // The original handler runs first, so the panel's new visibility is already in effect
            // when Refresh reads it.
            inner(m);
            if (m.Msg == vcl::CM_VISIBLECHANGED)
                Refresh();
        };
    }
}

ButtonStates::~ButtonStates()
{
    for (size_t i = 0; i < panels_.size(); ++i)
        panels_[i]->WindowProc = panelProcs_[i];
}

void ButtonStates::SetWanted(vcl::TWinControl* button, bool enabled)
{
    const auto it = std::find(buttons_.begin(), buttons_.end(), button);
    if (it == buttons_.end()) {
        // A button outside the managed list is switched directly, with no wish stored and no
        // covering check.
        button->SetEnabled(enabled);
        return;
    }
    wanted_[static_cast<size_t>(it - buttons_.begin())] = enabled;
    Refresh();
}

bool ButtonStates::Wanted(vcl::TWinControl* button) const
{
    const auto it = std::find(buttons_.begin(), buttons_.end(), button);
    return it == buttons_.end() ? button->Enabled() : wanted_[static_cast<size_t>(it - buttons_.begin())];
}

void ButtonStates::SetWorking(bool working)
{
    working_ = working;
    Refresh();
}

bool ButtonStates::Covered(const vcl::TControl* control) const
{
    for (const vcl::TWinControl* panel : panels_)
        if (panel != control && panel->Visible() && panel->Parent() == control->Parent() &&
            Overlap(panel->BoundsRect(), control->BoundsRect()))
            return true;
    return false;
}

void ButtonStates::Refresh()
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetEnabled(wanted_[i] && !working_ && !Covered(buttons_[i]));
    FollowPanels();
}

vcl::TWinControl* ButtonStates::FirstTabStop(vcl::TWinControl* panel) const
{
    vcl::TWinControl* first = nullptr;
    // Only direct children of the panel are considered. The one with the lowest TabOrder among
    // those that are tab stops and can take focus wins.
    for (int i = 0; i < panel->ControlCount(); ++i) {
        auto* c = dynamic_cast<vcl::TWinControl*>(panel->Controls(i));
        if (c && c->TabStop() && c->CanFocus() && (!first || c->TabOrder() < first->TabOrder()))
            first = c;
    }
    return first;
}

void ButtonStates::FollowPanels()
{
    if (buttons_.empty())
        return;
    vcl::TCustomForm* form = buttons_.front()->ParentForm();
    if (!form)
        return;
    vcl::TWinControl* focused = form->ActiveControl();
    // Focus is only moved when the focused control can no longer take it, for example a button
    // Refresh has just disabled.
    if (focused && focused->CanFocus())
        return;
    vcl::TWinControl* target = nullptr;
    // Panels are searched from the end of the list, and the first visible one with a focusable
    // control receives the focus.
    for (auto it = panels_.rbegin(); it != panels_.rend() && !target; ++it)
        if ((*it)->Visible())
            target = FirstTabStop(*it);
    if (target) {
        // Only a managed button is remembered as the place to return to, and it is given back once
        // when no panel claims the focus.
        if (std::find(buttons_.begin(), buttons_.end(), focused) != buttons_.end())
            focusBeforePanel_ = focused;
    } else if (focusBeforePanel_ && focusBeforePanel_->CanFocus()) {
        target = std::exchange(focusBeforePanel_, nullptr);
    } else {
        for (vcl::TWinControl* button : buttons_)
            if (button->TabStop() && button->CanFocus()) {
                target = button;
                break;
            }
    }
    if (!target)
        return;
    // An inactive form is not focused directly; the target is only recorded as its active control.
    if (form->Active())
        target->SetFocus();
    else
        form->SetActiveControl(target);
}

}  // namespace launcher
