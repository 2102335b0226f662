#pragma once

// Texts that reach the user from outside the text table, turned into what
// the user should read. Every message the launcher builds from a path or
// from a caught exception takes its pieces from here, never from the code
// page conversion, which would read their UTF-8 bytes as 1252 letters.

#include "platform/vcl/sysutils.h"

namespace launcher {

using vcl::AnsiString;
using vcl::WideString;

// The class library and the component units write their messages in UTF-8.
WideString ExceptionText(const vcl::Exception& e);

// A path in the backslashed form that the program passes around, as this
// system names it: the folder it stands for, with slashes, its names read as
// the file system's UTF-8.
WideString ShownPath(const AnsiString& windowsPath);

}  // namespace launcher
