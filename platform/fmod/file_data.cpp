/*
 * Gathers a sound's bytes, either copied from caller memory or read from a mapped regular file,
 * applying offset and length, and reports failures as FMOD error codes through `error`.
 */
#include "platform/fmod/file_data.h"

#include "platform/fmod/fmod.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/paths.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

namespace vls::fmod {

bool LoadSoundBytes(const char* name_or_data, unsigned int mode, int offset, int length,
                    std::vector<std::uint8_t>& out, int& error)
{
    if (!name_or_data || offset < 0 || length < 0) {
        error = FMOD_ERR_INVALID_PARAM;
        return false;
    }
    if (mode & FSOUND_LOADMEMORY) {
        // In memory mode, length is the end index, so the bytes taken are [offset, length): offset
        // 4 and length 10 give 6 bytes. An empty range is refused.
        if (offset >= length) {
            error = FMOD_ERR_INVALID_PARAM;
            return false;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(name_or_data);
        out.assign(bytes + offset, bytes + length);
        return true;
    }
    // Callers name files the Windows way; a regular file only, read no
    // further than its size.
    const std::optional<std::string> path = vls::win32::MapPath(name_or_data);
    const std::optional<std::vector<std::uint8_t>> file
        = path ? vls::win32::ReadRegularFile(*path, kMaxSoundFileBytes + std::uint64_t(offset)) : std::nullopt;
    if (!file) {
        error = path && errno == EFBIG ? FMOD_ERR_MEMORY : FMOD_ERR_FILE_NOTFOUND;
        return false;
    }
    if (static_cast<std::uint64_t>(offset) > file->size()) {
        error = FMOD_ERR_FILE_BAD;
        return false;
    }
    std::uint64_t count = file->size() - static_cast<std::uint64_t>(offset);
    // A length of 0 keeps everything from the offset to the end of the file.
    if (length > 0)
        count = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(length));
    out.assign(file->begin() + offset, file->begin() + offset + static_cast<std::ptrdiff_t>(count));
    return true;
}

} // namespace vls::fmod
