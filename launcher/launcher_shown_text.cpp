#include "launcher/launcher_shown_text.h"

#include "platform/win32/kernel/paths.h"

namespace launcher {

WideString ExceptionText(const vcl::Exception& e) { return vcl::Utf8ToWide(e.Message); }

WideString ShownPath(const AnsiString& windowsPath) { return vcl::Utf8ToWide(vls::win32::ShownPath(windowsPath)); }

}  // namespace launcher
