#include "launcher/launcher_shown_text.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/win32/kernel/paths.h"

namespace launcher {

WideString ExceptionText(const vcl::Exception& e) { return vcl::Utf8ToWide(e.Message); }

WideString ShownPath(const AnsiString& windowsPath)
{
    const std::optional<std::string> mapped = vls::win32::MapPath(windowsPath);
    if (!mapped) {
        // A missing drive leaves the name as written: still no backslashes.
        std::string path = windowsPath;
        std::replace(path.begin(), path.end(), '\\', '/');
        return vcl::Utf8ToWide(path);
    }
    // A drive letter leads through a link of the settings folder: name the
    // folder it points to, which is what the user set up.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(*mapped, error);
    std::string path = error ? *mapped : real.string();
    if (!mapped->empty() && mapped->back() == '/' && (path.empty() || path.back() != '/'))
        path += '/';
    return vcl::Utf8ToWide(path);
}

}  // namespace launcher
