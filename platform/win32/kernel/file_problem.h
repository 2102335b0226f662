#pragma once

// Why a file could not be used, in words a message can give the user: what
// stands in the file's place or in its folder's, rather than the errno that
// the open turned it into ("Permission denied" for a FIFO, "No such file or
// directory" for a folder that is a FIFO).

#include <sys/types.h>

#include <string>

namespace vls::win32 {

// "a file", "a folder", "a FIFO", "a socket", "a device", "not a regular file".
const char* KindOfName(mode_t mode);

// Why the regular file at the host path `path` cannot be opened for
// `access` (R_OK, or W_OK for a file to be written or made): "it is a FIFO,
// not a file", "it is a link to /x, which does not exist", "its folder
// /a/savegames is a FIFO, not a folder", "it does not exist", "reading it is
// not allowed"... Empty when nothing in the way is seen: the failure then
// lies in the file's content or in the system, and the caller says which.
std::string FileProblem(const std::string& path, int access);

}  // namespace vls::win32
