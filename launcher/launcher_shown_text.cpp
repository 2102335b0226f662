/*
 * Turns paths and exception messages, which arrive as UTF-8, into wide strings for the user,
 * mapping the program's backslashed paths to this system's paths first.
 */
#include "launcher/launcher_shown_text.h"

#include "platform/win32/kernel/file_problem.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/paths.h"

#include <cstdint>

namespace launcher {

WideString ExceptionText(const vcl::Exception& e) { return vcl::Utf8ToWide(e.Message); }

WideString ShownPath(const AnsiString& windowsPath) { return vcl::Utf8ToWide(vls::win32::ShownPath(windowsPath)); }

bool NameThere(const AnsiString& windowsPath)
{
    const std::optional<std::string> path = vls::win32::MapPath(windowsPath);
    // A path that maps to no folder here counts as nothing there.
    return path && vls::win32::NameTaken(*path);
}

WideString WhyUnusable(const AnsiString& windowsPath, const WideString& content)
{
    // UINT64_MAX as the limit and an empty kind mean no file counts as too long.
    return WhyUnusable(windowsPath, content, UINT64_MAX, "");
}

WideString WhyUnusable(const AnsiString& windowsPath, const WideString& content, std::uint64_t limit,
    const std::string& kind)
{
    const std::optional<std::string> path = vls::win32::MapPath(windowsPath);
    if (!path)
        return u"its drive does not exist";
    return vcl::Utf8ToWide(vls::win32::WhyNotReadWhole(*path, limit, kind, vcl::WideToUtf8(content)));
}

}  // namespace launcher
