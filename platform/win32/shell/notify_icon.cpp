/*
 * Keeps a process-wide record of tray icons in place of a desktop notification area.
 * Shell_NotifyIconA finds the entry keyed by window and id, then adds, changes or removes it under
 * TrayLock. It writes one stderr line for each call that succeeds. TrayIcons hands out a copy of
 * the list, and SetNotificationAreaQuery sets the check that NIM_ADD asks. The list and query are
 * never freed, so calls made during exit still find them.
 */
#include <cstdio>
#include <functional>
#include <mutex>

#include "platform/win32/shell/shellapi.h"

namespace vls::win32 {
namespace {

std::mutex& TrayLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<TrayIcon>& Tray()
{
    static auto* icons = new std::vector<TrayIcon>;  // outlives exit handlers
    return *icons;
}

std::string TipOf(const NOTIFYICONDATAA& data)
{
    size_t n = 0;
    // szTip need not end in a NUL, so at most its 64 bytes are taken.
    while (n < sizeof data.szTip && data.szTip[n])
        ++n;
    return std::string(data.szTip, n);
}

// Only fields whose NIF flag is set change; a NIM_MODIFY with NIF_TIP alone keeps the icon and
// message.
void Apply(TrayIcon& icon, const NOTIFYICONDATAA& data)
{
    if (data.uFlags & NIF_MESSAGE)
        icon.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON)
        icon.icon = data.hIcon;
    if (data.uFlags & NIF_TIP)
        icon.tip = TipOf(data);
}

std::function<bool()>& NotificationArea()
{
    static auto* query = new std::function<bool()>;  // outlives exit handlers
    return *query;
}

}  // namespace

void SetNotificationAreaQuery(std::function<bool()> query)
{
    std::lock_guard guard(TrayLock());
    NotificationArea() = std::move(query);
}

std::vector<TrayIcon> TrayIcons()
{
    std::lock_guard guard(TrayLock());
    // The copy is taken under the lock, so callers may walk it freely.
    return Tray();
}

}  // namespace vls::win32

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data)
{
    using vls::win32::TrayIcon;
    if (!data)
        return FALSE;
    std::lock_guard guard(vls::win32::TrayLock());
    auto& tray = vls::win32::Tray();
    auto it = tray.begin();
    // Same uID on another window is a different icon.
    while (it != tray.end() && !(it->window == data->hWnd && it->id == data->uID))
        ++it;
    const char* verb = nullptr;
    switch (message) {
    case NIM_ADD:
        if (it != tray.end())
            return FALSE;
        // The query runs with TrayLock held, so it must not call back into these functions.
        if (const auto& area = vls::win32::NotificationArea(); area && !area()) {
            std::fprintf(stderr, "Shell_NotifyIcon add refused: the desktop has no notification area\n");
            return FALSE;
        }
        tray.push_back(TrayIcon{data->hWnd, data->uID, 0, nullptr, {}});
        vls::win32::Apply(tray.back(), *data);
        verb = "add";
        break;
    case NIM_MODIFY:
        if (it == tray.end())
            return FALSE;
        vls::win32::Apply(*it, *data);
        verb = "modify";
        break;
    case NIM_DELETE:
        if (it == tray.end())
            return FALSE;
        tray.erase(it);
        verb = "delete";
        break;
    default: return FALSE;
    }
    // The tip printed is the caller's, even for a delete.
    std::fprintf(stderr, "Shell_NotifyIcon %s %p %u \"%s\"\n", verb, static_cast<void*>(data->hWnd), data->uID,
                 vls::win32::TipOf(*data).c_str());
    return TRUE;
}
