#pragma once

// The one open of the programs' files (data, savegames, pictures, settings,
// logs, fonts, sounds): a name that is not a regular file - a folder, a FIFO,
// a device, a socket, or a link to one - is refused without blocking, so no
// name put in a file's place can hang a program or feed it without end.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vls::win32 {

// open(2) of a host path for a regular file. A FIFO or a device is refused
// before the open could wait on it (errno EACCES), a folder with EISDIR.
// O_TRUNC is applied only once the name is known to be a file; O_CREAT
// never makes the target of a link to nothing (errno ENOENT). The
// descriptor is blocking, as an ordinary open's. A refused name is said once
// on standard error ("<program>: <path>: it is a FIFO, not a file; it is
// passed over.").
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666);

// The whole of a regular file, read through the open above; no more than
// `limit` bytes (a larger file fails with EFBIG), and never more than the
// file's size when it was opened, however it grows meanwhile.
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::uint64_t limit);

// Why a file read whole, and no longer than `limit`, could not be used, in
// words a message that names the file goes on with: what stands in its place
// ("it is a FIFO, not a file"), its length past the limit (see
// TooLongReason), or else `otherwise` (the system's reason for the failed
// read, or what is wrong with what the file holds).
std::string WhyNotReadWhole(const std::string& path, std::uint64_t limit, const std::string& kind,
    const std::string& otherwise);

// "it is 3221225472 bytes long, more than any <kind> (1048576)": the one
// wording of a file refused for its length, whatever reads it.
std::string TooLongReason(std::uint64_t size, std::uint64_t limit, const std::string& kind);

// Whether anything at all - file, folder, FIFO, link - has this host path.
bool NameTaken(const std::string& path);

}  // namespace vls::win32
