#pragma once

// Who decides whether a launcher button takes input. Three things do: the
// launcher's logic (a button it dims stays off), a running copy or removal
// of the data files (every button off until it ends), and the panels: a
// button that a shown panel lies over is out of the user's sight, so it
// takes no click, no key and no focus (a hidden button pressed by Space or
// Return acts on something the user never chose). The panels are the
// form's last children, so they lie over every button.
//
// The keyboard follows what shows: a panel that comes up over the focused
// button takes the focus to its first control; when it goes, the focus
// goes back to where it was before.

#include <vector>

#include "platform/vcl/controls.h"

namespace launcher {

class ButtonStates {
public:
    ButtonStates(std::vector<vcl::TWinControl*> buttons, std::vector<vcl::TWinControl*> panels);
    ~ButtonStates();
    ButtonStates(const ButtonStates&) = delete;
    ButtonStates& operator=(const ButtonStates&) = delete;

    // The logic's own wish for a button.
    void SetWanted(vcl::TWinControl* button, bool enabled);
    bool Wanted(vcl::TWinControl* button) const;
    void SetWorking(bool working);
    // Applies the three to every button and puts the focus on a control
    // the user sees. Runs by itself whenever a panel shows or goes.
    void Refresh();

    // Whether a shown panel lies over any part of `control`.
    bool Covered(const vcl::TControl* control) const;

private:
    void FollowPanels();
    vcl::TWinControl* FirstTabStop(vcl::TWinControl* panel) const;

    std::vector<vcl::TWinControl*> buttons_;
    std::vector<vcl::TWinControl*> panels_;
    // The panels' own message handlers, given back when this goes.
    std::vector<vcl::TWndMethod> panelProcs_;
    std::vector<bool> wanted_;
    bool working_ = false;
    // The control that had the focus when a panel took it.
    vcl::TWinControl* focusBeforePanel_ = nullptr;
};

}  // namespace launcher
