#pragma once

// What the gallery does, told line by line to a file named on its command
// line ("--report FILE"), so that a play from outside can wait on the
// program's own account instead of on the clock: the menus as the library
// holds them, the commands that ran, the control that took the keyboard and
// the text each edit shows.

#include <string>

#include "platform/vcl/forms.h"

namespace skin {
class TSkCustomEdit;
class TSkCustomItem;
}  // namespace skin

namespace gallery {

// Opens the report; without a call every other function does nothing.
void OpenReport(const std::string& path);
bool Reporting();
// One line, on disk when this returns.
void Report(const std::string& line);

// "<kind> <path>" for every item under `root`, the path being the captions
// from the first level down, joined by "|".
void ReportMenuTree(const std::string& kind, skin::TSkCustomItem* root);
// "system-menu <caption>|<caption>..." for the built-in system menu that
// the frame of `form` would show now.
void ReportSystemMenu(vcl::TCustomForm* form);
// "focus <where>" when `edit` takes the keyboard and "text <where> <text>"
// when its text changes; `where` names the window and the control.
void WatchEdit(skin::TSkCustomEdit* edit, const std::string& where);
// "keyboard <where>" whenever another window holds the keyboard once the
// gallery has nothing left to do: a watched edit by its name, another
// control as "<form caption>/<class>", "nothing" when no window has it.
void WatchKeyboard();
// "place <name> <x> <y> <width> <height>": where `rect` of `control`'s
// client area lies in the window of `top`, from its upper-left corner.
void ReportPlace(const std::string& name, vcl::TControl* control, const RECT& rect, vcl::TWinControl* top);
// The place of every watched edit, named as it is watched.
void ReportWatchedPlaces(vcl::TWinControl* top);

}  // namespace gallery
