/*
 * Turns picture files, surfaces and raw pixel memory into one common form, a row-major Picture of
 * 32-bit pixels, and writes that form into surfaces, textures or a BMP file. Pictures come in
 * through decodePicture (files) or readSurface and the memory loader (surfaces and raw bytes).
 * They go out through writeRect, which scales one rectangle into another, by nearest pixel or by
 * box averaging, and blanks the colour key. Textures are made by textureFromPicture, which fills
 * every mip level from the full picture. Saving builds a 24-bit BMP in memory, writes it beside
 * the target and renames it into place.
 */
#include "platform/d3dx/d3dx8tex.h"

#include "platform/d3d8/d3d8_format.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/paths.h"

#include "platform/d3dx/picture_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

using vls::d3d8::bytesPerPixel;
using vls::d3d8::decodeDxt;
using vls::d3d8::isDxtFormat;
using vls::d3d8::levelSize;
using vls::d3d8::readPixel;
using vls::d3d8::writePixel;

namespace {

// Bounds both the width and height a decoded picture may have and the pixel count passed to the
// decoder; the file cap below comes to 2 x 4096 x 4096 x 4 = 128 MiB.
constexpr int kMaxPictureSide = 4096;
// Twice the largest uncompressed picture of the largest side the decoder
// takes: a file beyond it is refused before it is read.
constexpr std::uint64_t kMaxPictureFileBytes = 2ull * kMaxPictureSide * kMaxPictureSide * 4;

// A picture as 32-bit A8R8G8B8 pixels.
struct Picture {
    UINT width = 0;
    UINT height = 0;
    // Row-major with no padding, width * height entries; each pixel holds blue in bits 0 to 7,
    // green in 8 to 15, red in 16 to 23 and alpha in 24 to 31.
    std::vector<DWORD> pixels;
};

// The rect is half-open and must be non-empty and lie inside width x height: {0,0,4,4} fits a 4x4
// picture, {0,0,5,4} does not. The signed checks come first, so right and bottom are positive
// before they are cast.
bool validRect(const RECT& r, UINT width, UINT height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && static_cast<UINT>(r.right) <= width &&
           static_cast<UINT>(r.bottom) <= height;
}

// Replaces `out` with the whole surface converted to 32-bit pixels, reading each row at the lock's
// Pitch; DXT surfaces are decoded in one call. Formats with no known pixel size fail before
// anything is locked.
HRESULT readSurface(IDirect3DSurface8* surface, Picture& out)
{
    D3DSURFACE_DESC desc{};
    if (!surface || FAILED(surface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    const bool dxt = isDxtFormat(desc.Format);
    if (!dxt && bytesPerPixel(desc.Format) == 0) return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    out.width = desc.Width;
    out.height = desc.Height;
    out.pixels.assign(static_cast<std::size_t>(desc.Width) * desc.Height, 0);
    const BYTE* bits = static_cast<const BYTE*>(locked.pBits);
    if (dxt) {
        decodeDxt(desc.Format, bits, desc.Width, desc.Height, out.pixels.data());
    } else {
        const UINT bpp = bytesPerPixel(desc.Format);
        for (UINT y = 0; y < desc.Height; ++y) {
            for (UINT x = 0; x < desc.Width; ++x) {
                out.pixels[static_cast<std::size_t>(y) * desc.Width + x] =
                    readPixel(desc.Format, bits + static_cast<std::size_t>(y) * locked.Pitch + x * bpp);
            }
        }
    }
    surface->UnlockRect();
    return D3D_OK;
}

// Box average over every source pixel the span [x0,x1) x [y0,y1) touches, rounded per channel. For
// x0 = 1.5 and x1 = 3.5, left is 1 and right is ceil(3.5) = 4, so columns 1 to 3 are summed. The
// box is at least one pixel wide and tall, so count is never zero.
DWORD averageOf(const Picture& source, double x0, double y0, double x1, double y1)
{
    const UINT left = static_cast<UINT>(x0), top = static_cast<UINT>(y0);
    const UINT right = std::max(left + 1, std::min(source.width, static_cast<UINT>(std::ceil(x1))));
    const UINT bottom = std::max(top + 1, std::min(source.height, static_cast<UINT>(std::ceil(y1))));
    std::uint64_t sum[4] = {0, 0, 0, 0};
    std::uint64_t count = 0;
    for (UINT y = top; y < bottom; ++y) {
        for (UINT x = left; x < right; ++x) {
            const DWORD p = source.pixels[static_cast<std::size_t>(y) * source.width + x];
            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
            ++count;
        }
    }
    DWORD out = 0;
    for (int c = 0; c < 4; ++c) out |= static_cast<DWORD>((sum[c] + count / 2) / count) << (8 * c);
    return out;
}

// Maps each destination pixel of `to` back to a source position through the ratio of the two rect
// sizes, then takes either one pixel or a box average. A null rect stands for the whole surface or
// picture. The whole surface is locked, but only pixels inside `to` are written. DXT targets are
// refused.
HRESULT writeRect(IDirect3DSurface8* dest, const RECT* destRect, const Picture& source, const RECT* sourceRect,
                  DWORD filter, D3DCOLOR colorKey)
{
    D3DSURFACE_DESC desc{};
    if (!dest || FAILED(dest->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    if (isDxtFormat(desc.Format) || bytesPerPixel(desc.Format) == 0) return D3DERR_INVALIDCALL;
    const RECT to = destRect ? *destRect : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    const RECT from = sourceRect ? *sourceRect
                                 : RECT{0, 0, static_cast<LONG>(source.width), static_cast<LONG>(source.height)};
    if (!validRect(to, desc.Width, desc.Height) || !validRect(from, source.width, source.height)) {
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(dest->LockRect(&locked, nullptr, 0))) return D3DERR_INVALIDCALL;
    const UINT bpp = bytesPerPixel(desc.Format);
    // Source pixels per destination pixel: 256 source columns into 64 destination columns give sx
    // = 4; 64 into 256 give 0.25.
    const double sx = static_cast<double>(from.right - from.left) / (to.right - to.left);
    const double sy = static_cast<double>(from.bottom - from.top) / (to.bottom - to.top);
    // Only the low byte of the filter selects the filter; a 1:1 copy always takes the nearest
    // pixel, since averaging would give the same result.
    const bool nearest = (filter & 0xFF) == D3DX_FILTER_NONE || (filter & 0xFF) == D3DX_FILTER_POINT ||
                         (sx == 1.0 && sy == 1.0);
    for (LONG y = to.top; y < to.bottom; ++y) {
        for (LONG x = to.left; x < to.right; ++x) {
            const double fx = from.left + (x - to.left) * sx, fy = from.top + (y - to.top) * sy;
            DWORD p;
            if (nearest) {
                // When shrinking, the sample is taken from the middle of the span the destination
                // pixel covers. With sx = 4, destination column 0 reads source column 2, not 0.
                // The clamp keeps the sample inside the source rect.
                const UINT px = std::min<UINT>(static_cast<UINT>(fx + (sx > 1.0 ? sx / 2 : 0.0)), from.right - 1);
                const UINT py = std::min<UINT>(static_cast<UINT>(fy + (sy > 1.0 ? sy / 2 : 0.0)), from.bottom - 1);
                p = source.pixels[static_cast<std::size_t>(py) * source.width + px];
            } else {
                // When enlarging, the box is one source pixel wide but may straddle two. With sx =
                // 0.5, destination column 1 gives fx = 0.5, a box from 0.5 to 1.5, and source
                // columns 0 and 1 averaged.
                p = averageOf(source, fx, fy, fx + std::max(sx, 1.0), fy + std::max(sy, 1.0));
            }
            // The key must match all four channels, alpha included; a match becomes fully
            // transparent black. A key of 0 turns keying off.
            if (colorKey != 0 && p == colorKey) p = 0;
            writePixel(desc.Format, static_cast<BYTE*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch + x * bpp, p);
        }
    }
    dest->UnlockRect();
    return D3D_OK;
}

// Smallest power of two not below v, stopping at 2^31: 300 gives 512, while 0 and 1 give 1.
UINT powerOfTwo(UINT v)
{
    UINT p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Resolves the D3DX_DEFAULT and zero arguments to concrete values, creates the texture and writes
// the whole picture into each level, scaled to that level's size. Level 0 uses `filter` and the
// smaller levels `mipFilter`. *texture is set only on success; on any failure the texture made
// here is released.
HRESULT textureFromPicture(IDirect3DDevice8* device, const Picture& picture, UINT width, UINT height, UINT mipLevels,
                           DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                           D3DCOLOR colorKey, IDirect3DTexture8** texture)
{
    if (width == 0 || width == D3DX_DEFAULT) width = powerOfTwo(picture.width);
    if (height == 0 || height == D3DX_DEFAULT) height = powerOfTwo(picture.height);
    // writeRect cannot encode DXT, so unknown and compressed formats are replaced by a 32-bit
    // format it can write.
    if (format == D3DFMT_UNKNOWN || isDxtFormat(format)) format = D3DFMT_A8R8G8B8;
    if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
    IDirect3DTexture8* made = nullptr;
    HRESULT hr = device->CreateTexture(width, height, mipLevels, usage, format, pool, &made);
    if (FAILED(hr)) return hr;
    if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_TRIANGLE;
    if (mipFilter == D3DX_DEFAULT) mipFilter = D3DX_FILTER_BOX;
    // The loop stops at the first level that cannot be fetched or written; hr carries that failure
    // to the release below.
    for (DWORD level = 0; level < made->GetLevelCount() && SUCCEEDED(hr); ++level) {
        IDirect3DSurface8* surface = nullptr;
        hr = made->GetSurfaceLevel(level, &surface);
        if (FAILED(hr)) break;
        hr = writeRect(surface, nullptr, picture, nullptr, level == 0 ? filter : mipFilter, colorKey);
        surface->Release();
    }
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *texture = made;
    return D3D_OK;
}

// Decodes a file image into `out` and, when asked, fills the image info. Depth and mip count are
// reported as 1. The format is taken from the decoder's alpha flag, and the file type from the
// leading bytes; anything unrecognised is reported as TGA.
bool decodePicture(const BYTE* data, std::size_t size, Picture& out, D3DXIMAGE_INFO* info)
{
    // The pixel cap is checked against the file's header before any pixel
    // memory is taken, so a damaged header cannot ask for gigabytes.
    vls::d3dx::DecodedPicture picture;
    if (!data || !vls::d3dx::DecodePicture(data, size, std::int64_t{kMaxPictureSide} * kMaxPictureSide, picture) ||
        picture.width > kMaxPictureSide || picture.height > kMaxPictureSide)
        return false;
    out.width = static_cast<UINT>(picture.width);
    out.height = static_cast<UINT>(picture.height);
    out.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const std::uint8_t* p = picture.rgba.data() + i * 4;
        // The decoder gives R, G, B, A bytes; they are packed as A in the top byte, then R, G and
        // B.
        out.pixels[i] = static_cast<DWORD>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
    }
    if (info) {
        *info = D3DXIMAGE_INFO{out.width, out.height, 1, 1, picture.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                               D3DRTYPE_TEXTURE,
                               size >= 2 && data[0] == 'B' && data[1] == 'M' ? D3DXIFF_BMP
                               : size >= 4 && data[0] == 0x89 && data[1] == 'P'  ? D3DXIFF_PNG
                               : size >= 2 && data[0] == 0xFF && data[1] == 0xD8 ? D3DXIFF_JPG
                                                                                  : D3DXIFF_TGA};
    }
    return true;
}

// Appends the low 16 bits least significant byte first, the order BMP headers use.
void put16(std::vector<BYTE>& out, std::uint32_t v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void put32(std::vector<BYTE>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

// The whole source surface is read, not just sourceRect; writeRect then picks the rect out of it.
// Palettes are ignored.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY*, const RECT* destRect,
                                   IDirect3DSurface8* source, const PALETTEENTRY*, const RECT* sourceRect,
                                   DWORD filter, D3DCOLOR colorKey)
{
    Picture picture;
    const HRESULT hr = readSurface(source, picture);
    if (FAILED(hr)) return hr;
    return writeRect(dest, destRect, picture, sourceRect, filter, colorKey);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* dest, const PALETTEENTRY*, const RECT* destRect,
                                  const void* sourceMemory, D3DFORMAT sourceFormat, UINT sourcePitch,
                                  const PALETTEENTRY*, const RECT* sourceRect, DWORD filter, D3DCOLOR colorKey)
{
    // sourceRect is required here, since it alone gives the extent of the memory.
    if (!sourceMemory || !sourceRect || bytesPerPixel(sourceFormat) == 0) return D3DERR_INVALIDCALL;
    const UINT bpp = bytesPerPixel(sourceFormat);
    if (sourceRect->left < 0 || sourceRect->top < 0 || sourceRect->right <= sourceRect->left ||
        sourceRect->bottom <= sourceRect->top || sourcePitch < static_cast<UINT>(sourceRect->right) * bpp) {
        return D3DERR_INVALIDCALL;
    }
    Picture picture;
    // The picture spans from 0,0 to the rect's far corner, so rect coordinates index it directly.
    // For a rect {2,2,6,6}, a 6x6 picture is read and only its lower-right 4x4 is used.
    picture.width = static_cast<UINT>(sourceRect->right);
    picture.height = static_cast<UINT>(sourceRect->bottom);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    const BYTE* bits = static_cast<const BYTE*>(sourceMemory);
    for (UINT y = 0; y < picture.height; ++y)
        for (UINT x = 0; x < picture.width; ++x)
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                readPixel(sourceFormat, bits + static_cast<std::size_t>(y) * sourcePitch + x * bpp);
    return writeRect(dest, destRect, picture, sourceRect, filter, colorKey);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY*, IDirect3DTexture8** texture)
{
    if (!device || !data || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    Picture picture;
    if (!decodePicture(static_cast<const BYTE*>(data), size, picture, sourceInfo)) return D3DXERR_INVALIDDATA;
    return textureFromPicture(device, picture, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                              colorKey, texture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, LPCSTR fileName, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo,
                                     PALETTEENTRY* palette, IDirect3DTexture8** texture)
{
    if (!device || !fileName || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const auto path = vls::win32::MapPath(fileName);
    if (!path) return D3DERR_NOTAVAILABLE;
    // A regular file only, read no further than its size: a folder, a FIFO
    // or a device under a picture's name fails like a missing file.
    const auto bytes = vls::win32::ReadRegularFile(*path, kMaxPictureFileBytes);
    // EFBIG means the file is larger than kMaxPictureFileBytes and is reported as bad data; any
    // other read failure counts as a missing file.
    if (!bytes) return errno == EFBIG ? D3DXERR_INVALIDDATA : D3DERR_NOTAVAILABLE;
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes->data(), static_cast<UINT>(bytes->size()), width, height,
                                               mipLevels, usage, format, pool, filter, mipFilter, colorKey, sourceInfo,
                                               palette, texture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, LPCSTR fileName, IDirect3DTexture8** texture)
{
    // Defaults: power-of-two sizes, a full mip chain, the managed pool, triangle and box filters,
    // and no colour key.
    return D3DXCreateTextureFromFileExA(device, fileName, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                        nullptr, texture);
}

// Writes `rect` of the surface, or the whole surface, as an uncompressed 24-bit BMP; alpha is
// dropped. Other file formats are refused.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface8* surface,
                               const PALETTEENTRY*, const RECT* rect)
{
    if (!fileName || !surface) return D3DERR_INVALIDCALL;
    if (format != D3DXIFF_BMP && format != D3DXIFF_DIB) return D3DERR_NOTAVAILABLE;
    Picture picture;
    HRESULT hr = readSurface(surface, picture);
    if (FAILED(hr)) return hr;
    const RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(picture.width), static_cast<LONG>(picture.height)};
    if (!validRect(r, picture.width, picture.height)) return D3DERR_INVALIDCALL;
    const UINT width = static_cast<UINT>(r.right - r.left), height = static_cast<UINT>(r.bottom - r.top);
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const UINT rowBytes = (width * 3 + 3) & ~3u;
    std::vector<BYTE> out;
    out.reserve(54 + static_cast<std::size_t>(rowBytes) * height);
    // A 14-byte file header and a 40-byte info header, 54 bytes in all, before the pixel data.
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + rowBytes * height);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, rowBytes * height);
    // The horizontal and vertical resolution fields, in pixels per metre.
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (UINT row = 0; row < height; ++row) {
        // A positive height in the header means rows are stored bottom-up, so the last row of the
        // rect goes first.
        const UINT y = static_cast<UINT>(r.bottom) - 1 - row;
        for (UINT x = static_cast<UINT>(r.left); x < static_cast<UINT>(r.right); ++x) {
            const DWORD p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            // Blue, green, red: the low three bytes of the pixel, in file order.
            out.push_back(static_cast<BYTE>(p));
            out.push_back(static_cast<BYTE>(p >> 8));
            out.push_back(static_cast<BYTE>(p >> 16));
        }
        for (UINT pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    const auto path = vls::win32::MapPath(fileName);
    if (!path) return D3DERR_INVALIDCALL;
    // What holds the name must be a file to be replaced; the picture is
    // written beside it first, so a failed write leaves the old one.
    struct stat target {};
    // A missing target is fine; an existing target that is not a regular file is refused.
    if (stat(path->c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return D3DERR_INVALIDCALL;
    // A leftover temporary file from an earlier run is truncated by O_TRUNC, not reused.
    const std::string temporary = *path + ".tmp";
    const int file = vls::win32::OpenRegularFile(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return D3DERR_INVALIDCALL;
    size_t written = 0;
    while (written < out.size()) {
        const ssize_t done = write(file, out.data() + written, out.size() - written);
        // An interrupted write is retried; a write of 0 bytes ends the loop rather than spinning,
        // and the size check below then fails.
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        written += static_cast<size_t>(done);
    }
    // A failed close counts as a failed write, since buffered data may not have reached the file.
    if (close(file) != 0 || written != out.size()) {
        std::remove(temporary.c_str());
        return D3DERR_INVALIDCALL;
    }
    std::error_code error;
    // rename replaces an existing target in one step, so readers see either the old file or the
    // new one.
    std::filesystem::rename(temporary, *path, error);
    if (error) {
        std::remove(temporary.c_str());
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}
