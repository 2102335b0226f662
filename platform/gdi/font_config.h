#pragma once

// The font configuration every font lookup uses. The system's configuration
// is read for its rules and its font folders, but the folders are not handed
// to the font library to scan as they are: the library opens every name in
// them as a font, and a FIFO there would hold the program in that open for
// good. Folders that hold only files and folders are scanned (and cached) by
// the library; in the others each regular file is handed over on its own
// and every other name is passed over, once said.

#include <fontconfig/fontconfig.h>

namespace vls::gdi {

struct FontLibrary;

// Made on the first call, released at exit; null only when the system's
// configuration cannot be read, and the library's own default is then used.
FcConfig* FontConfig(const FontLibrary* fonts);

}  // namespace vls::gdi
