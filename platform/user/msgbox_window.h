#pragma once

#include <string>
#include <vector>

namespace vls::user {

constexpr int kOwnBoxNotShown = -2;

// Shows a box of our own windows with the text over a row of buttons and
// waits for a choice: the index of the button (Enter takes the focused one,
// starting at defaultButton; Escape takes cancelButton when it is one),
// -1 when the box was closed without one, or kOwnBoxNotShown when no window
// could be made. A quit request that arrives meanwhile ends the box
// unanswered and stays in the queue.
//
// A close request of the program while boxes are up closes the innermost
// with its cancel answer (else its only one); each box closed that way
// hands the request on to the next, and the last one to the program's main
// window, so the code that asked each box goes on with its answer before
// the program closes.
//
// `hadActivation`, when given, says whether the box was the active window
// as it went.
int ShowOwnMessageBox(const std::string& caption, const std::string& text, const std::vector<std::string>& labels,
                      int defaultButton, int cancelButton, bool* hadActivation = nullptr);

// True when a box is up and takes the close request.
bool CloseMessageBoxFirst();

}  // namespace vls::user
