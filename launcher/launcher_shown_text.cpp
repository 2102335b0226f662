#include "launcher/launcher_shown_text.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/win32/kernel/paths.h"

namespace launcher {

WideString ExceptionText(const vcl::Exception& e) { return vcl::Utf8ToWide(e.Message); }

WideString ShownPath(const AnsiString& windowsPath)
{
    const std::optional<std::string> mapped = vls::win32::MapPath(windowsPath);
    std::string path = mapped ? *mapped : windowsPath;
    // A missing drive leaves the name as written: still no backslashes.
    if (!mapped)
        std::replace(path.begin(), path.end(), '\\', '/');
    return vcl::Utf8ToWide(path);
}

}  // namespace launcher
