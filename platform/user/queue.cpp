/*
 * Implements a Win32-style message queue on top of a backend event source. PumpBackend drains
 * backend events into the shared State: posted messages, raw input, key and button state, focus
 * and close requests. Retrieve then picks the next message in a fixed priority: posted messages,
 * then WM_QUIT, then routed input, then WM_PAINT, then due timers. PeekMessageA, GetMessageA and
 * the wait functions are built on Retrieve, and GetMessageA sleeps in the backend until the
 * nearest timer when nothing is ready. Send runs WH_CALLWNDPROC hooks before the window procedure,
 * and removed messages pass through WH_GETMESSAGE hooks; hooks, timers and registered names all
 * live in the same State.
 */
#include "platform/win32/kernel/last_error.h"
#include "platform/user/close_signals.h"
#include "platform/user/msgbox_window.h"
#include "platform/user/user_control.h"
#include "platform/user/user_state.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vls::user {
namespace {

// A 0,0 filter matches every message. A range with min above max matches values at or above min or
// at or below max: with min 0x200 and max 0x100, 0x300 and 0x50 pass but 0x150 does not.
bool InRange(UINT msg, UINT min, UINT max)
{
    if (min == 0 && max == 0)
        return true;
    if (min <= max)
        return msg >= min && msg <= max;
    return msg >= min || msg <= max;  // the original treats a reversed range as its complement
}

// A null filter matches everything. A filter of -1 matches only messages posted with no window.
// Any other filter matches that window or any of its descendants, through IsChild.
bool WindowMatches(HWND msgWindow, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
        return msgWindow == nullptr;
    return msgWindow == filter || IsChild(filter, msgWindow);
}

// The window a close request ends: the active window's visible root owner,
// else the first shown top-level window that no shown window owns, else the
// root owner of a hidden owned window, else any top-level window. Hidden
// owners (an application's own window) are passed by.
HWND MainWindow()
{
    State& s = Get();
    const auto shown = [](const Window* w) { return w && (w->style & WS_VISIBLE); };
    // From a visible active window, climb the owner chain while each owner is also visible, and
    // stop below the first hidden owner.
    if (Window* a = Find(s.active); shown(a)) {
        while (Window* o = Find(a->owner)) {
            if (!shown(o))
                break;
            a = o;
        }
        return a->handle;
    }
    const Window* desktop = Find(s.desktop);
    // Desktop children are scanned in order. The first visible window that is not message-only and
    // whose owner is absent or hidden wins.
    for (const HWND h : desktop->children)
        if (const Window* w = Find(h); shown(w) && !w->messageOnly && !shown(Find(w->owner)))
            return h;
    // Nothing shown (a program hidden in the tray): the window that owns the
    // program's windows stands for it. Unowned helper windows (a tray icon's,
    // a timer's) would swallow the close, so they only count when no window
    // has an owner.
    HWND fallback = nullptr;
    for (const HWND h : desktop->children) {
        const Window* w = Find(h);
        if (!w || w->messageOnly)
            continue;
        // Any window with an existing owner leads to its root owner, whatever its visibility. A
        // null result makes PostClose post a quit instead.
        if (Find(w->owner)) {
            while (const Window* o = Find(w->owner))
                w = o;
            return w->handle;
        }
        if (!fallback)
            fallback = h;
    }
    return fallback;
}

// Function-local static that holds the target set by SetCloseTarget. It stays empty until one is
// set.
std::function<HWND()>& CloseTargetHook()
{
    static std::function<HWND()> hook;
    return hook;
}

// Where a shut-down request goes.
HWND CloseTarget()
{
    // The hook's answer is used only when it is non-null and still names a live window; otherwise
    // the heuristic decides.
    if (const auto& hook = CloseTargetHook())
        if (const HWND named = hook(); named && Find(named))
            return named;
    return MainWindow();
}

void PostClose(HWND hwnd)
{
    // With no window to close, the program is told to quit directly with exit code 0.
    if (hwnd)
        Post(hwnd, WM_CLOSE, 0, 0);
    else
        PostQuitMessage(0);
}

// System messages whose parameters point into the sender's memory: only
// sending them makes sense, so posting them is refused, as the original does.
bool CarriesPointer(UINT msg)
{
    switch (msg) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_NCCALCSIZE:
    case WM_SIZING:
    case WM_MOVING:
        return true;
    default:
        return false;
    }
}

// Returns the milliseconds until the soonest timer: 0 for overdue timers and INFINITE when none
// exist. The signed difference survives clock wraparound. With due 5 and now 0xFFFFFFF0, due - now
// is 21, so 21 ms remain rather than the timer counting as past.
DWORD NextTimerDelay(DWORD now)
{
    DWORD best = INFINITE;
    for (const Timer& t : Get().timers) {
        const DWORD left = static_cast<std::int32_t>(t.due - now) <= 0 ? 0 : t.due - now;
        best = std::min(best, left);
    }
    return best;
}

bool Retrieve(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    State& s = Get();
    // Pumping first makes backend events that arrived since the last call visible to this
    // retrieval.
    PumpBackend();
    TakeDesktopPlaces();
    const DWORD now = s.backend->NowMs();
    CheckHover(now);

    // Posted messages are taken first-in first-out. Erasing is followed by an immediate return, so
    // the invalidated iterator is never advanced.
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!WindowMatches(it->hwnd, filter) || !InRange(it->message, min, max))
            continue;
        *msg = *it;
        if (remove)
            s.posted.erase(it);
        return true;
    }
    // WM_QUIT comes only after every matching posted message. Only the range filter applies to it,
    // not the window filter.
    if (s.quitPosted && InRange(WM_QUIT, min, max)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, now, s.cursorPos};
        if (remove)
            s.quitPosted = false;
        return true;
    }
    for (std::size_t i = 0; i < s.input.size();) {
        MSG m{};
        const InputEvent in = s.input[i];
        // Each event is first routed with false to get the message it maps to. It is routed with
        // true only once it has been erased from the queue.
        if (!RouteInput(in, m, false)) {
            if (remove) {
                s.input.erase(s.input.begin() + static_cast<std::ptrdiff_t>(i));
                RouteInput(in, m, true);  // keeps key and button state in step
                // Retrieval restarts from the posted queue, since routing may have posted
                // messages.
                return Retrieve(msg, filter, min, max, remove);
            } else {
                ++i;
            }
            continue;
        }
        // Input that fails the filter stays queued while later events are still examined, so a
        // filtered call can take input out of order.
        if (!WindowMatches(m.hwnd, filter) || !InRange(m.message, min, max)) {
            ++i;
            continue;
        }
        // A peek hands back the previewed message and leaves the event queued.
        if (!remove) {
            *msg = m;
            return true;
        }
        s.input.erase(s.input.begin() + static_cast<std::ptrdiff_t>(i));
        // The committing route can differ from the preview. If it yields nothing directly,
        // retrieval restarts.
        if (RouteInput(in, m, true)) {
            *msg = m;
            return true;
        }
        // Eaten, or turned into posted messages: those come first.
        return Retrieve(msg, filter, min, max, remove);
    }
    if (InRange(WM_PAINT, min, max)) {
        // Only the window FindWindowToPaint picks is considered. If that window fails the filter,
        // no WM_PAINT is returned even when another window needs painting.
        if (Window* w = FindWindowToPaint(); w && WindowMatches(w->handle, filter)) {
            *msg = MSG{w->handle, WM_PAINT, 0, 0, now, s.cursorPos};
            if (remove)
                w->internalPaint = false;
            return true;
        }
    }
    if (InRange(WM_TIMER, min, max)) {
        // The first due timer in list order wins. Removal reschedules from now, not from the old
        // due time: with elapse 100 and due 1000, retrieval at 1250 gives a next due of 1350. A
        // peek leaves the timer due. lParam carries the timer procedure for DispatchMessageA.
        for (Timer& t : s.timers) {
            if (static_cast<std::int32_t>(now - t.due) < 0 || !WindowMatches(t.hwnd, filter))
                continue;
            *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, s.cursorPos};
            if (remove)
                t.due = now + t.elapse;
            return true;
        }
    }
    return false;
}

// Message hooks see each message as it leaves the queue and may change it.
void NoteRemoved(MSG& m)
{
    State& s = Get();
    // These are recorded for GetMessageTime and GetMessagePos.
    s.lastMessageTime = m.time;
    s.lastMessagePos = m.pt;
    // Hooks are iterated on a copy, so a hook may unhook itself safely. Only the newest
    // WH_GETMESSAGE hook is called, because SetWindowsHookExA inserts at the front.
    for (const Hook& h : std::vector<Hook>(s.hooks)) {
        if (h.kind == WH_GETMESSAGE) {
            h.proc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&m));
            break;  // the hook passes it on through CallNextHookEx
        }
    }
}

}  // namespace

LRESULT Send(Window* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State& s = Get();
    const HWND hwnd = w->handle;
    // Hooks run on a copy. A hook may destroy the target, so the window is looked up again and 0
    // is returned if it is gone.
    if (!s.hooks.empty()) {
        CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
        const std::vector<Hook> hooks = s.hooks;
        for (const Hook& h : hooks)
            if (h.kind == WH_CALLWNDPROC) {
                h.proc(HC_ACTION, 0, reinterpret_cast<LPARAM>(&cwp));
                break;  // the hook passes it on through CallNextHookEx
            }
        if (!(w = Find(hwnd)))
            return 0;
    }
    // sendDepth counts nested sends. A window without its own procedure goes to DefWindowProcA.
    ++s.sendDepth;
    const LRESULT result = w->proc ? w->proc(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
    --s.sendDepth;
    return result;
}

void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State& s = Get();
    // Each message is stamped with the current time and cursor position. The handle is not checked
    // here; Wake lets a pending backend Wait return.
    s.posted.push_back(MSG{hwnd, msg, wParam, lParam, s.backend->NowMs(), s.cursorPos});
    s.backend->Wake();
}

void RequestClose()
{
    // Close signals, backend Quit events and the tray-hidden case all reach this point. A message
    // box may take the request instead of the main window.
    if (!CloseMessageBoxFirst())
        PostClose(CloseTarget());
}

// Passing an empty function restores the heuristic in MainWindow.
void SetCloseTarget(std::function<HWND()> target) { CloseTargetHook() = std::move(target); }

void PumpBackend()
{
    State& s = Get();
    // Close signals are handled before the backend's queued events.
    if (TakeCloseSignals(*s.backend))
        RequestClose();
    std::vector<backend::Event> events;
    s.backend->Poll(events);
    // A FocusGained later in the same batch clears this, so a loss and regain within one poll does
    // not deactivate anything.
    HWND lostFocus = nullptr;
    for (backend::Event& e : events) {
        const HWND tag = static_cast<HWND>(e.window);
        switch (e.kind) {
        case backend::EventKind::CloseRequest:
            if (Find(tag))
                Post(tag, WM_CLOSE, 0, 0);
            break;
        case backend::EventKind::Quit:
            RequestClose();
            break;
        case backend::EventKind::FocusGained:
            lostFocus = nullptr;
            if (Window* w = Find(tag); w && IsTopLevel(w))
                DesktopFocused(w);
            break;
        case backend::EventKind::Minimized:
            // The minimize is posted as SC_MINIMIZE only if the window is not already minimized,
            // so the usual system-command path applies it. Restore mirrors this.
            if (Window* w = Find(tag); w && IsTopLevel(w) && !w->minimized) {
                w->nativeMinimized = true;
                Post(tag, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            }
            break;
        case backend::EventKind::Restored:
            if (Window* w = Find(tag); w && IsTopLevel(w) && w->minimized) {
                w->nativeMinimized = false;
                Post(tag, WM_SYSCOMMAND, SC_RESTORE, 0);
            }
            break;
        case backend::EventKind::Placed:
            if (Window* w = Find(tag); w && IsTopLevel(w))
                NoteDesktopPlace(tag, RECT{e.x, e.y, e.x + e.width, e.y + e.height});
            break;
        case backend::EventKind::Exposed:
            // Our surface still holds the pixels: show them again.
            if (Window* w = Find(tag); w && IsTopLevel(w))
                w->surfaceDirty = true;
            break;
        case backend::EventKind::FocusLost:
            // Also a popup of ours that held the desktop's keys loses them
            // for the whole program when another program took them.
            if (s.active == tag || (e.toOtherProgram && s.active))
                lostFocus = s.active;
            break;
        case backend::EventKind::MouseMove:
        case backend::EventKind::MouseButton:
        case backend::EventKind::MouseWheel:
            // Every mouse event updates the cursor position, including wheel events.
            s.cursorPos = {e.x, e.y};
            if (e.kind == backend::EventKind::MouseButton) {
                if (e.down)
                    s.keysElsewhere = false;  // the user turned to us
                const int vk = e.button == backend::MouseButton::Left ? VK_LBUTTON
                               : e.button == backend::MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
                // The high bit 0x80 marks a button as down in the async key table.
                s.asyncKeys[vk] = e.down ? 0x80 : 0;
                SyncDesktopCapture();
            }
            // Moves coalesce only when the last queued input is also a move, so a click between
            // two moves keeps them apart. A zero backend time is replaced by now.
            if (e.kind == backend::EventKind::MouseMove && !s.input.empty() &&
                s.input.back().event.kind == backend::EventKind::MouseMove) {
                s.input.back().event = e;  // moves coalesce, as the original's do
                s.input.back().time = e.time ? e.time : s.backend->NowMs();
                break;
            }
            s.input.push_back(InputEvent{e, e.time ? e.time : s.backend->NowMs()});
            break;
        case backend::EventKind::Key:
            // A press: the desktop gives us the keys again (releases of keys
            // held when it took them away still come to us).
            if (e.down)
                s.keysElsewhere = false;
            // Only codes 1 to 255 update the key table.
            if (e.vk > 0 && e.vk < 256)
                s.asyncKeys[e.vk] = e.down ? 0x80 : 0;
            s.input.push_back(InputEvent{e, e.time ? e.time : s.backend->NowMs()});
            break;
        case backend::EventKind::Text:
            s.input.push_back(InputEvent{e, e.time ? e.time : s.backend->NowMs()});
            break;
        }
    }
    // Active is checked again because later events in the batch, such as a FocusGained, may have
    // changed it. The capture holder is cancelled before Deactivate runs.
    if (lostFocus && s.active == lostFocus) {
        s.keysElsewhere = true;
        // A menu's loop holds the capture: it ends, as every popup of a
        // program the user left does.
        if (Window* c = Find(s.capture))
            Send(c, WM_CANCELMODE, 0, 0);
        Deactivate();
    }
}

}  // namespace vls::user

using namespace vls::user;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Broadcast sends go to a snapshot of the top-level windows, since handlers may create or
    // destroy windows. The result is always 0.
    if (hwnd == HWND_BROADCAST) {
        const std::vector<HWND> tops = Find(Get().desktop)->children;
        for (const HWND h : tops)
            if (Window* w = Find(h))
                Send(w, msg, wParam, lParam);
        return 0;
    }
    Window* w = Find(hwnd);
    // The desktop never receives sent messages, and unknown handles yield 0.
    return (w && !IsDesktop(w)) ? Send(w, msg, wParam, lParam) : 0;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The pointer check comes first, so it also refuses broadcasts.
    if (CarriesPointer(msg)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    // A broadcast posts to each current desktop child.
    if (hwnd == HWND_BROADCAST) {
        for (const HWND h : Find(Get().desktop)->children)
            Post(h, msg, wParam, lParam);
        return TRUE;
    }
    // A null hwnd is allowed. It makes a windowless message, which a -1 or null filter retrieves.
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Post(hwnd, msg, wParam, lParam);
    return TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    // Only removed messages pass through the time and position bookkeeping and the WH_GETMESSAGE
    // hook.
    if (Retrieve(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) {
        if (removeFlags & PM_REMOVE)
            NoteRemoved(*msg);
        return TRUE;
    }
    // Nothing to do: a good moment to show what was drawn.
    PresentDirty();
    return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    State& s = Get();
    // An unknown window filter yields -1, while null and -1 are valid filters.
    if (!msg || (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !Find(hwnd)))
        return -1;
    for (;;) {
        if (Retrieve(msg, hwnd, filterMin, filterMax, true)) {
            NoteRemoved(*msg);
            // WM_QUIT yields FALSE, which ends a standard message loop.
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        PresentDirty();
        const DWORD now = s.backend->NowMs();
        DWORD wait = NextTimerDelay(now);
        // While hover tracking is armed, the loop wakes at least every 10 ms so CheckHover in
        // Retrieve can fire on time.
        if (s.trackWindow && (s.trackFlags & TME_HOVER) && s.hoverArmed)
            wait = std::min<DWORD>(wait, 10);
        s.backend->Wait(wait);
    }
}

BOOL WaitMessage()
{
    State& s = Get();
    MSG m{};
    // If anything is ready, the call returns at once; otherwise it sleeps once until the next
    // timer or a Wake. It returns TRUE either way.
    if (Retrieve(&m, nullptr, 0, 0, false))
        return TRUE;
    PresentDirty();
    s.backend->Wait(NextTimerDelay(s.backend->NowMs()));
    return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD, const HANDLE*, BOOL, DWORD milliseconds, DWORD)
{
    State& s = Get();
    MSG m{};
    // The handles and flags are ignored; only the queue and the timeout count.
    if (Retrieve(&m, nullptr, 0, 0, false))
        return WAIT_OBJECT_0;
    PresentDirty();
    s.backend->Wait(std::min(milliseconds, NextTimerDelay(s.backend->NowMs())));
    // The result depends on whether a message became available during the wait.
    return Retrieve(&m, nullptr, 0, 0, false) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

DWORD GetQueueStatus(UINT flags)
{
    State& s = Get();
    PumpBackend();
    DWORD status = 0;
    if (!s.posted.empty() || s.quitPosted)
        status |= QS_POSTMESSAGE;
    // Text counts as key input. Every other kind that is neither a key nor a move, wheel included,
    // counts as a mouse button.
    for (const InputEvent& in : s.input)
        status |= in.event.kind == vls::backend::EventKind::Key || in.event.kind == vls::backend::EventKind::Text ? QS_KEY
                  : in.event.kind == vls::backend::EventKind::MouseMove                                     ? QS_MOUSEMOVE
                                                                                                        : QS_MOUSEBUTTON;
    if (FindWindowToPaint())
        status |= QS_PAINT;
    const DWORD now = s.backend->NowMs();
    for (const Timer& t : s.timers)
        if (static_cast<std::int32_t>(now - t.due) >= 0)
            status |= QS_TIMER;
    // Both words hold the masked status: with QS_KEY asked for and a key queued, the result is
    // QS_KEY | QS_KEY << 16.
    return (status & flags) | ((status & flags) << 16);
}

BOOL TranslateMessage(const MSG* msg);

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    // A timer with a procedure calls it directly with the current time, bypassing the window
    // procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, Now());
        return 0;
    }
    Window* w = Find(msg->hwnd);
    if (!w)
        return 0;
    const LRESULT result = Send(w, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A window procedure that ignores WM_PAINT must not be asked forever.
        if (Window* again = Find(msg->hwnd); again && NeedsPaint(again))
            ValidateRect(msg->hwnd, nullptr);
    }
    return result;
}

void PostQuitMessage(int exitCode)
{
    State& s = Get();
    // A single flag is kept, so a later call only replaces the exit code.
    s.quitPosted = true;
    s.quitCode = exitCode;
    s.backend->Wake();
}

DWORD GetMessageTime() { return Get().lastMessageTime; }

DWORD GetMessagePos()
{
    const POINT p = Get().lastMessagePos;
    // Negative coordinates keep their low 16 bits, so x = -5 becomes 0xFFFB.
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

BOOL InSendMessage() { return FALSE; }

// Names match without regard to case, so "Foo" and "FOO" share one id. Ids count up from 0xC000 in
// registration order, and a null or empty name yields 0.
UINT RegisterWindowMessageA(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    State& s = Get();
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto it = s.registeredMessages.find(key);
    if (it != s.registeredMessages.end())
        return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(s.registeredMessages.size());
    s.registeredMessages[key] = id;
    return id;
}

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD)
{
    if (!proc)
        return nullptr;
    State& s = Get();
    // Handles come from a counter. The newest hook is put first so it runs before older hooks of
    // the same kind.
    const HHOOK handle = reinterpret_cast<HHOOK>(s.nextHook++);
    s.hooks.insert(s.hooks.begin(), Hook{kind, proc, handle});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto& hooks = Get().hooks;
    const auto before = hooks.size();
    // Returns TRUE only if a hook with that handle was removed.
    std::erase_if(hooks, [hook](const Hook& h) { return h.handle == hook; });
    return hooks.size() != before;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    // Finds the caller's hook, then calls the next older hook of the same kind. It returns 0 at
    // the end of the chain or for an unknown handle.
    const std::vector<Hook> hooks = Get().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end())
        return 0;
    const int kind = it->kind;
    for (++it; it != hooks.end(); ++it)
        if (it->kind == kind)
            return it->proc(code, wParam, lParam);
    return 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    State& s = Get();
    // A timer on a missing window yields 0.
    if (hwnd && !Find(hwnd))
        return 0;
    // The original raises tiny intervals to its minimum of 10 ms.
    elapse = std::max<UINT>(elapse, 10);
    const DWORD now = s.backend->NowMs();
    // Window timers are keyed by window and id. Setting an existing one changes its interval and
    // procedure and restarts its countdown.
    if (hwnd) {
        for (Timer& t : s.timers) {
            if (t.hwnd == hwnd && t.id == id) {
                t.elapse = elapse;
                t.proc = proc;
                t.due = now + elapse;
                return id ? id : 1;
            }
        }
    } else {
        // Windowless timers ignore the id passed in and get a fresh one from nextTimerId.
        id = s.nextTimerId++;
    }
    s.timers.push_back(Timer{hwnd, id, elapse, proc, now + elapse});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    State& s = Get();
    const auto before = s.timers.size();
    // Both window and id must match, and TRUE means one was removed.
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // A WM_TIMER already posted is not taken back, but ours are generated on
    // retrieval, so none is pending.
    return s.timers.size() != before;
}
