#include "launcher/launcher_shown_text.h"

#include "platform/win32/kernel/file_problem.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/paths.h"

#include <unistd.h>

namespace launcher {

WideString ExceptionText(const vcl::Exception& e) { return vcl::Utf8ToWide(e.Message); }

WideString ShownPath(const AnsiString& windowsPath) { return vcl::Utf8ToWide(vls::win32::ShownPath(windowsPath)); }

bool NameThere(const AnsiString& windowsPath)
{
    const std::optional<std::string> path = vls::win32::MapPath(windowsPath);
    return path && vls::win32::NameTaken(*path);
}

WideString WhyUnusable(const AnsiString& windowsPath, const WideString& content)
{
    const std::optional<std::string> path = vls::win32::MapPath(windowsPath);
    if (!path)
        return u"its drive does not exist";
    const std::string problem = vls::win32::FileProblem(*path, R_OK);
    return problem.empty() ? content : vcl::Utf8ToWide(problem);
}

}  // namespace launcher
