/*
 * Turns a ScreenImage into an 8-bit RGB PNG in memory: rows made of a filter byte and three bytes
 * a pixel are compressed with zlib into one IDAT chunk, which sits between IHDR and IEND. The file
 * is written under a ".tmp" name and then renamed over the path, so the path holds either the
 * whole picture or what it held before.
 */
#include "tests/support/x_driver.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace vls::test {
namespace {

// Big-endian: 0x01020304 goes out as the bytes 01 02 03 04, which is the order PNG needs for
// lengths and sizes.
void PutU32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& data)
{
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, and `type` must hold four
    // characters.
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutU32(out, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const ScreenImage& image)
{
    // An empty image cannot have a valid header, so nothing is written.
    if (image.width <= 0 || image.height <= 0)
        return false;
    // Rows of filter byte 0 then RGB.
    std::string raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (1 + 3 * image.width));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.At(x, y);
            raw.push_back(static_cast<char>((p >> 16) & 0xFF));
            raw.push_back(static_cast<char>((p >> 8) & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
        }
    }
    // This is worst-case room, so compress2 cannot run short; it then sets packedSize to the bytes
    // it actually used.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutU32(header, static_cast<std::uint32_t>(image.width));
    PutU32(header, static_cast<std::uint32_t>(image.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");

    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(png.data(), static_cast<std::streamsize>(png.size()));
        // A failed open or write also shows up here, and the path is left as it was.
        if (!file.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace vls::test
