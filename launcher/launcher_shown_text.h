#pragma once

// Texts that reach the user from outside the text table, turned into what
// the user should read. Every message the launcher builds from a path or
// from a caught exception takes its pieces from here, never from the code
// page conversion, which would read their UTF-8 bytes as 1252 letters.

#include "platform/vcl/sysutils.h"

#include <cstdint>
#include <string>

namespace launcher {

using vcl::AnsiString;
using vcl::WideString;

// The class library and the component units write their messages in UTF-8.
WideString ExceptionText(const vcl::Exception& e);

// A path in the backslashed form that the program passes around, as this
// system names it: the folder it stands for, with slashes, its names read as
// the file system's UTF-8.
WideString ShownPath(const AnsiString& windowsPath);

// Whether any name at all - file, folder, FIFO, link - stands at the path:
// a launcher file in any form but a file's is tried, and its failure said.
bool NameThere(const AnsiString& windowsPath);

// Why the launcher's own file at the path could not be used: what stands in
// its place ("it is a FIFO, not a file"), or `content` when it is a readable
// file and what it holds is at fault.
WideString WhyUnusable(const AnsiString& windowsPath, const WideString& content);
// The same for a file read whole, which may be no longer than `limit`: a
// longer one gives its length past the limit for its `kind` of file.
WideString WhyUnusable(const AnsiString& windowsPath, const WideString& content, std::uint64_t limit,
    const std::string& kind);

}  // namespace launcher
