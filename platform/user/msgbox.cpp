#include "platform/user/ansi_codepage.h"
#include "platform/user/msgbox_window.h"
#include "platform/user/user_control.h"
#include "platform/user/user_state.h"

#include <cstdio>
#include <vector>

namespace vls::user {
namespace {

MessageBoxHook& AnswerHook()
{
    static auto* hook = new MessageBoxHook;  // outlives exit handlers
    return *hook;
}

struct Button {
    const char* label;
    int id;
};

std::vector<Button> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"Yes", IDYES}, {"No", IDNO}};
    case MB_RETRYCANCEL: return {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    default: return {{"OK", IDOK}};
    }
}

// A box nobody can see still tells whoever started the program why it stops.
void SayOnTerminal(const std::string& title, const std::string& body)
{
    std::fprintf(stderr, "MessageBox \"%s\": %s\n", AnsiToUtf8(title).c_str(), AnsiToUtf8(body).c_str());
    std::fflush(stderr);
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHook old = std::move(AnswerHook());
    AnswerHook() = std::move(hook);
    return old;
}

}  // namespace vls::user

using namespace vls::user;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    State& s = Get();
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Error";
    const std::vector<Button> buttons = ButtonsOf(type);
    // The terminal always has the text: a box may be seen by nobody, or be
    // closed by a close request before anybody read it.
    SayOnTerminal(title, body);
    if (AnswerHook())
        return AnswerHook()(owner, body, title, type);
    if (s.headless)
        return buttons.front().id;
    const int def = static_cast<int>((type & MB_DEFMASK) >> 8);
    const int defaultButton = def < static_cast<int>(buttons.size()) ? def : 0;
    if (!s.backend->WindowsSeen())
        return buttons[static_cast<std::size_t>(defaultButton)].id;
    std::vector<std::string> labels;
    int cancel = -1;
    for (const Button& b : buttons) {
        if (b.id == IDCANCEL)
            cancel = static_cast<int>(labels.size());
        labels.push_back(b.label);
    }
    // The owner takes no input while the box is up.
    const HWND activeBefore = GetActiveWindow();
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable)
        EnableWindow(owner, FALSE);
    bool hadActivation = false;
    const int chosen = ShowOwnMessageBox(title, body, labels, defaultButton, cancel, &hadActivation);
    if (disable)
        EnableWindow(owner, TRUE);
    GiveActivationBack(activeBefore, hadActivation);
    if (chosen == kOwnBoxNotShown) {
        // Nobody saw it: the terminal has the text, the box its default answer.
        std::fprintf(stderr, "MessageBox \"%s\": no window could be made for it\n", AnsiToUtf8(title).c_str());
        return buttons[static_cast<std::size_t>(defaultButton)].id;
    }
    if (chosen < 0 || chosen >= static_cast<int>(buttons.size())) {
        // Closed without a choice: the box's cancel answer, else its only one.
        for (const Button& b : buttons)
            if (b.id == IDCANCEL)
                return IDCANCEL;
        return buttons.size() == 1 ? buttons.front().id : IDNO;
    }
    return buttons[static_cast<std::size_t>(chosen)].id;
}

BOOL MessageBeep(UINT) { return TRUE; }
