// A message box drawn by the window manager itself: for a desktop whose own
// dialog cannot be shown (no helper program for it), so an error still
// reaches the person at the screen instead of leaving it silent.
#include "platform/user/msgbox_window.h"

#include "platform/user/user_state.h"
#include "platform/user/winuser.h"

#include <algorithm>

namespace vls::user {
namespace {

constexpr const char* kClassName = "VlsMessageBox";
// Layout sizes in pixels; the box is at least kNarrowest wide and its text wraps at kWidestText.
constexpr int kMargin = 16;
constexpr int kGap = 8;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kNarrowest = 280;
constexpr int kWidestText = 560;

// Lives on ShowOwnMessageBox's stack and is reached from the window through GWLP_USERDATA; labels
// points at the caller's vector. Indices focused, cancel, pressed and chosen name buttons, with -1
// for none.
struct BoxState {
    const std::vector<std::string>* labels = nullptr;
    std::string text;
    int focused = 0;
    int cancel = -1;
    int pressed = -1;
    int chosen = -1;
    // Ends the modal loop; only Choose sets it.
    bool done = false;
    // Client coordinates, computed once by Layout.
    RECT textRect{};
    std::vector<RECT> buttons;
};

// The boxes up, innermost last, and whether a close request of the program
// waits for them to close.
std::vector<HWND>& OpenBoxes()
{
    static auto* boxes = new std::vector<HWND>;  // outlives exit handlers
    return *boxes;
}
// Set by CloseMessageBoxFirst, cleared once the last box is gone and the request goes on.
bool g_closeAfterBoxes = false;

// The close request goes on from a box that has gone.
void PassCloseOn()
{
    if (!g_closeAfterBoxes)
        return;
    // With boxes still open, the close goes to the innermost, so nested boxes close one by one
    // before RequestClose runs.
    if (!OpenBoxes().empty()) {
        PostMessageA(OpenBoxes().back(), WM_CLOSE, 0, 0);
        return;
    }
    g_closeAfterBoxes = false;
    RequestClose();
}

// Null before WM_NCCREATE stores the pointer and after ShowOwnMessageBox clears it.
BoxState* StateOf(HWND hwnd) { return reinterpret_cast<BoxState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// Index of the first button containing p, in client coordinates, or -1.
int ButtonAt(const BoxState& box, POINT p)
{
    for (std::size_t i = 0; i < box.buttons.size(); ++i)
        if (PtInRect(&box.buttons[i], p))
            return static_cast<int>(i);
    return -1;
}

void Choose(BoxState& box, int index)
{
    box.chosen = index;
    box.done = true;
}

void Paint(HWND hwnd, BoxState& box)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT textRect = box.textRect;
    DrawTextA(dc, box.text.c_str(), -1, &textRect, DT_WORDBREAK | DT_NOPREFIX);
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        RECT button = box.buttons[i];
        const bool down = box.pressed == static_cast<int>(i);
        // The pressed button is drawn sunk; the focused one gets a focus rectangle inset by 4
        // pixels.
        DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
        DrawTextA(dc, (*box.labels)[i].c_str(), -1, &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (box.focused == static_cast<int>(i)) {
            InflateRect(&button, -4, -4);
            DrawFocusRect(dc, &button);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    BoxState* const box = StateOf(hwnd);
    // Messages with no state attached get default handling.
    if (!box)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    const int count = static_cast<int>(box->buttons.size());
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd, *box);
        return 0;
    case WM_LBUTTONDOWN:
        // A press outside every button leaves pressed at -1 but still captures, so the release
        // comes here.
        box->pressed = ButtonAt(*box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (box->pressed >= 0)
            box->focused = box->pressed;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        const int at = ButtonAt(*box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        ReleaseCapture();
        // A choice is made only when released on the button that was pressed, so dragging off a
        // button chooses nothing.
        if (at >= 0 && at == box->pressed)
            Choose(*box, at);
        box->pressed = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN:
        // Escape chooses only when the box has a cancel button; Left wraps around, so with 3
        // buttons it goes from 0 to 2.
        if (wParam == VK_RETURN || wParam == VK_SPACE)
            Choose(*box, box->focused);
        else if (wParam == VK_ESCAPE && box->cancel >= 0)
            Choose(*box, box->cancel);
        else if (wParam == VK_TAB || wParam == VK_RIGHT)
            box->focused = (box->focused + 1) % count;
        else if (wParam == VK_LEFT)
            box->focused = (box->focused + count - 1) % count;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_CLOSE:
        // Closed without a choice: the caller takes the box's cancel answer.
        Choose(*box, -1);
        // The window is not destroyed here: the loop in ShowOwnMessageBox sees done and destroys
        // it itself.
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Lays the text out above a row of buttons; the client size it needs.
SIZE Layout(BoxState& box)
{
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT measured{0, 0, kWidestText, 0};
    // Measured with the font Paint uses; DT_CALCRECT wraps at kWidestText and sets the height.
    DrawTextA(dc, box.text.c_str(), -1, &measured, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    const int count = static_cast<int>(box.labels->size());
    // Three buttons give 3*88 + 2*8 = 280.
    const int row = count * kButtonWidth + (count - 1) * kGap;
    // The widest of the minimum, the text plus margins and the button row plus margins.
    const int width = std::max({kNarrowest, static_cast<int>(measured.right) + 2 * kMargin, row + 2 * kMargin});
    box.textRect = {kMargin, kMargin, width - kMargin, kMargin + measured.bottom};
    const int top = box.textRect.bottom + kMargin;
    // Buttons are centred: width 400 and a 280 row start at 60.
    int left = (width - row) / 2;
    for (int i = 0; i < count; ++i, left += kButtonWidth + kGap)
        box.buttons.push_back(RECT{left, top, left + kButtonWidth, top + kButtonHeight});
    // Client height: text, margin, buttons, margin.
    return SIZE{width, top + kButtonHeight + kMargin};
}

}  // namespace

// Runs its own modal loop until a button is chosen, the box is closed or WM_QUIT arrives; returns
// the chosen index, -1 when closed without a choice, or kOwnBoxNotShown when no box could be made.
int ShowOwnMessageBox(const std::string& caption, const std::string& text, const std::vector<std::string>& labels,
                      int defaultButton, int cancelButton, bool* hadActivation)
{
    if (hadActivation)
        *hadActivation = false;
    if (labels.empty())
        return kOwnBoxNotShown;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BoxProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);  // fails harmlessly when it is registered already

    BoxState box;
    box.labels = &labels;
    box.text = text;
    // The default is clamped into range: 5 with two labels focuses the last button.
    box.focused = std::clamp(defaultButton, 0, static_cast<int>(labels.size()) - 1);
    box.cancel = cancelButton;
    const SIZE client = Layout(box);
    constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, client.cx, client.cy};
    // Grows the client size to the window size for this style.
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOPMOST);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred on the screen, never past its top-left corner.
    const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    // &box reaches BoxProc's WM_NCCREATE as lpCreateParams.
    const HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, kClassName, caption.c_str(), style, x, y, width, height, nullptr,
                                      nullptr, nullptr, &box);
    if (!hwnd)
        return kOwnBoxNotShown;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd);
    UpdateWindow(hwnd);
    // Now the innermost box for CloseMessageBoxFirst and PassCloseOn.
    OpenBoxes().push_back(hwnd);

    bool quit = false;
    int quitCode = 0;
    MSG msg;
    // IsWindow ends the loop if something else destroyed the box.
    while (!box.done && IsWindow(hwnd)) {
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            // The program is asked to end: the box ends unanswered and the
            // request stays for the program's own loop.
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // Modal to the whole program: input for its other windows waits
        // out the box instead of acting behind it.
        const bool input = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
                           || (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST);
        if (input && msg.hwnd != hwnd)
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    std::erase(OpenBoxes(), hwnd);
    if (hadActivation)
        *hadActivation = IsWindow(hwnd) && GetActiveWindow() == hwnd;
    if (IsWindow(hwnd)) {
        // The state is detached first, so messages sent during destruction get default handling
        // and never touch the stack BoxState.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
    // The WM_QUIT taken from the queue is posted again with its code, so the program's loop still
    // ends.
    if (quit)
        PostQuitMessage(quitCode);
    else
        PassCloseOn();
    return box.chosen;
}

bool CloseMessageBoxFirst()
{
    // With no box open it returns false; otherwise it marks the request and closes the innermost
    // box, and each box that ends passes the request on until RequestClose runs.
    if (OpenBoxes().empty())
        return false;
    g_closeAfterBoxes = true;
    PostMessageA(OpenBoxes().back(), WM_CLOSE, 0, 0);
    return true;
}

}  // namespace vls::user
