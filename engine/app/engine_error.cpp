#include "engine/app/kestrune_engine.h"

#include "platform/user/winuser.h"
#include "platform/win32/kernel/code_pages.h"
#include "platform/win32/kernel/locale.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t kReportSize = 512;
constexpr UINT kErrorBoxStyle = MB_OKCANCEL | MB_ICONHAND | MB_SYSTEMMODAL | MB_TOPMOST;
// A fatal error is a failed run, and says so to whoever started the program.
constexpr int kFatalExitStatus = 1;

// The engine's texts are UTF-8 (file names, the game's own texts); the box
// takes the windows' code page, so letters that page has keep their shape
// and the rest show as '?', never as two letters of another alphabet.
std::string InBoxCodePage(const char* utf8)
{
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::u16string wide(static_cast<size_t>(wideLength), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), wideLength);
    const int ansiLength = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0,
        nullptr, nullptr);
    std::string ansi(static_cast<size_t>(ansiLength), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, ansi.data(), ansiLength, nullptr,
        nullptr);
    ansi.resize(ansi.find('\0'));
    return ansi;
}

} // namespace

int cKestruneEngine::Error(const char* module, const char* where, int fatal)
{
    char report[kReportSize];
    std::snprintf(report, sizeof(report), "Error in module %s[%s]\n-> %s\n", module ? module : "", where ? where : "",
        errorText);
    std::fputs(report, stdout);
    std::fflush(nullptr);

    ShowCursor(TRUE);
    ShowWindow(window, SW_MINIMIZE);
    const int answer = MessageBoxA(nullptr, InBoxCodePage(report).c_str(), "An error occured...", kErrorBoxStyle);
    // Cancel ends the run at the user's word, which is a failed run when the
    // error was fatal.
    if (answer == IDCANCEL)
        std::exit(fatal == 1 ? kFatalExitStatus : 0);
    if (fatal == 1) {
        std::printf("Error was fatal, exiting...\n");
        std::exit(kFatalExitStatus);
    }
    ShowCursor(FALSE);
    ShowWindow(window, SW_RESTORE);
    return 0;
}
