/*
 * Keeps a 32-bit top-down DIB section selected into its own memory DC, and draws it onto other DCs
 * with plain or stretched blits, or through ColorKeyStretchBlit when pixels of KeyColor must let
 * the background show. When alphaBlend_ is set, DrawTo, StretchTo and FillRect blend into
 * TSkBitmap pixels instead, using the row routines BlendRow, BlendColumns, PrepareColumns and
 * BlendPreparedRow. SetSize creates the section and FreeHandle releases it; the drawing, blending
 * and stream methods do nothing on an empty bitmap and reach pixels through PixelPtr.
 * TSkBitmapLink names a rectangle of one bitmap, and TSkBitmapList finds bitmaps by name
 * case-insensitively and owns those it holds. Button glyphs are loaded on first request into a
 * fixed table and kept until FreeButtonGlyphs.
 */
#include "skin/graphics/sk_bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/vcl/clipbrd.h"
#include "platform/user/winuser.h"
#include "skin/graphics/sk_pixel_rows.h"
#include "skin/graphics/sk_stream_io.h"

namespace skin {

VCL_IMPLEMENT_CLASS(TSkBitmap, vcl::TPersistent, [](auto& b) { b.Persistent(); })

VCL_IMPLEMENT_CLASS(TSkBitmapLink, vcl::TPersistent, [](auto& b) {
    b.Persistent();
    b.Str("Name", &TSkBitmapLink::Name, &TSkBitmapLink::SetName);
    // The corners are streamed as plain integer properties, so a link read back may hold any
    // values; IsValid and ClippedRect allow for that.
    b.Int("Left", &TSkBitmapLink::Left, &TSkBitmapLink::SetLeft, std::nullopt);
    b.Int("Top", &TSkBitmapLink::Top, &TSkBitmapLink::SetTop, std::nullopt);
    b.Int("Right", &TSkBitmapLink::Right, &TSkBitmapLink::SetRight, std::nullopt);
    b.Int("Bottom", &TSkBitmapLink::Bottom, &TSkBitmapLink::SetBottom, std::nullopt);
})

namespace {

// Returns the overlap of two rectangles, or an all-zero one when they only touch or are apart. For
// example, {0,0,10,10} with {5,5,20,20} gives {5,5,10,10}, and {0,0,5,5} with {5,0,9,5} gives
// {0,0,0,0}.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECT{0, 0, 0, 0};
    return r;
}

// An inverted rectangle, with right left of left or bottom above top, also counts as empty.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

TSkBitmap::TSkBitmap() : font_(new vcl::TFont())
{
    // The header is fixed at one plane, 32 bits and no compression; SetSize fills in only the
    // width and height.
    info_.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info_.bmiHeader.biPlanes = 1;
    info_.bmiHeader.biBitCount = 32;
    info_.bmiHeader.biCompression = BI_RGB;
}

TSkBitmap::~TSkBitmap()
{
    FreeHandle();
    delete font_;
}

void TSkBitmap::FreeHandle()
{
    // Returning early on an already free bitmap means OnFreeHandle fires only when something is
    // really released.
    if (!handle_ && !dc_)
        return;
    OnFreeHandle(this);
    if (dc_)
        DeleteDC(dc_);
    if (handle_)
        DeleteObject(handle_);
    dc_ = nullptr;
    handle_ = nullptr;
    bits_ = nullptr;
    // The size is zeroed with the handles, so a freed bitmap reads as 0 x 0.
    width_ = 0;
    height_ = 0;
}

void TSkBitmap::SetSize(int width, int height)
{
    // A side is taken by its magnitude, so SetSize(-3, 4) makes a 3 x 4 bitmap. A zero side or an
    // unchanged size leaves the pixels as they are and fires no OnChange.
    width = std::abs(width);
    height = std::abs(height);
    if (width == 0 || height == 0 || (width == width_ && height == height_))
        return;
    // The guard fires OnChange when SetSize leaves, including when it throws; by then FreeHandle
    // has already dropped the old pixels.
    struct ChangeAtEnd {
        TSkBitmap* self;
        ~ChangeAtEnd() { self->OnChange(self); }
    } change{this};
    FreeHandle();
    info_.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so the first row in memory is the top row.
    info_.bmiHeader.biHeight = -height;
    void* bits = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, &info_, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Each failure releases what was made before it. The object's fields are only set once all
    // three steps succeed, so a throw leaves the bitmap empty.
    if (!handle || !bits) {
        if (handle)
            DeleteObject(handle);
        throw vcl::Exception("Can't allocate the DIB handle");
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(handle);
        throw vcl::Exception("Can't create compatible DC");
    }
    if (!SelectObject(dc, handle)) {
        DeleteDC(dc);
        DeleteObject(handle);
        throw vcl::Exception("Can't select an object into DC");
    }
    handle_ = handle;
    dc_ = dc;
    bits_ = static_cast<TPixel*>(bits);
    width_ = width;
    height_ = height;
}

// ---------------------------------------------------------------- drawing

void TSkBitmap::Draw(HDC dc, int x, int y, bool transparent)
{
    if (Empty())
        return;
    // The colour-key path samples the whole bitmap at 1:1; note that its arguments give height
    // before width and top before left.
    if (transparent)
        ColorKeyStretchBlit(dc, x, y, KeyColor, height_, width_, 0, 0, this, height_, width_);
    else
        BitBlt(dc, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}

void TSkBitmap::DrawRect(HDC dc, int x, int y, const RECT& source, bool transparent)
{
    // Draws the part of the bitmap under source, at its own size, with its top-left corner at (x,
    // y).
    if (Empty() || IsEmptyRect(source))
        return;
    const int w = source.right - source.left;
    const int h = source.bottom - source.top;
    if (transparent)
        ColorKeyStretchBlit(dc, x, y, KeyColor, h, w, source.top, source.left, this, h, w);
    else
        BitBlt(dc, x, y, w, h, dc_, source.left, source.top, SRCCOPY);
}

void TSkBitmap::StretchRect(HDC dc, const RECT& dest, const RECT& source, bool transparent)
{
    if (Empty() || IsEmptyRect(source) || IsEmptyRect(dest))
        return;
    const int sw = source.right - source.left;
    const int sh = source.bottom - source.top;
    const int dw = dest.right - dest.left;
    const int dh = dest.bottom - dest.top;
    // With transparency the stretch is nearest-sample, and pixels of KeyColor leave the
    // destination as it was.
    if (transparent)
        ColorKeyStretchBlit(dc, dest.left, dest.top, KeyColor, sh, sw, source.top, source.left, this, dh, dw);
    else
        StretchBlt(dc, dest.left, dest.top, dw, dh, dc_, source.left, source.top, sw, sh, SRCCOPY);
}

void TSkBitmap::TileRect(vcl::TCanvas* canvas, const RECT& dest, const RECT& source, bool transparent)
{
    TileRect(canvas->Handle(), dest, source, transparent);
}

// Lays copies of source across dest from its top-left corner. Tiles cut by dest's right or bottom
// edge draw only the top-left part of source, at 1:1. For example, dest 25 wide with a source 10
// wide gives tiles at 0, 10 and 20, the last one 5 wide.
void TSkBitmap::TileRect(HDC dc, const RECT& dest, const RECT& source, bool transparent)
{
    const int w = source.right - source.left;
    const int h = source.bottom - source.top;
    if (w <= 0 || h <= 0)
        return;
    for (int x = dest.left; x < dest.right; x += w) {
        for (int y = dest.top;; y += h) {
            const RECT tile{x, y, x + w, y + h};
            const RECT visible = Intersect(tile, dest);
            // A tile that starts below dest ends its column. An empty dest breaks at once.
            if (IsEmptyRect(visible))
                break;
            const int vw = visible.right - visible.left;
            const int vh = visible.bottom - visible.top;
            if (vw == w && vh == h)
                StretchRect(dc, tile, source, transparent);
            else
                StretchRect(dc, visible, RECT{source.left, source.top, source.left + vw, source.top + vh}, transparent);
        }
    }
}

// Note the parameter order: x, then source, then y. Without alphaBlend_ the rectangle is copied
// unclipped by GDI. With it, source is first cut to this bitmap, and a negative x moves the start
// of the source. For example, x = -3 with a clipped width of 10 starts 3 columns in and blends 7
// columns at target column 0.
void TSkBitmap::DrawTo(TSkBitmap* target, int x, const RECT& source, int y)
{
    if (!target || Empty() || target->Empty())
        return;
    if (!alphaBlend_) {
        BitBlt(target->dc_, x, y, source.right - source.left, source.bottom - source.top, dc_, source.left, source.top,
               SRCCOPY);
        return;
    }
    const RECT clipped = Intersect(source, RECT{0, 0, width_, height_});
    if (IsEmptyRect(clipped))
        return;
    int count = clipped.right - clipped.left;
    int sourceLeft = clipped.left;
    int destX = x;
    if (destX < 0) {
        sourceLeft -= destX;
        count += destX;
        destX = 0;
    }
    count = std::min(count, target->width_ - destX);
    if (count <= 0)
        return;
    for (int r = clipped.top; r < clipped.bottom; ++r) {
        const int ty = y + (r - clipped.top);
        // Rows above the target are skipped; the first row past its bottom ends the loop.
        if (ty < 0)
            continue;
        if (ty >= target->height_)
            break;
        BlendRow(PixelPtr(sourceLeft, r), target->PixelPtr(destX, ty), count);
    }
}

void TSkBitmap::StretchTo(TSkBitmap* target, const RECT& source, const RECT& dest)
{
    if (!target || Empty() || target->Empty())
        return;
    // Only the blending path clips and samples by itself; the StretchBlt path leaves clipping and
    // scaling to GDI.
    if (!alphaBlend_) {
        StretchBlt(target->dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, dc_, source.left,
                   source.top, source.right - source.left, source.bottom - source.top, SRCCOPY);
        return;
    }
    if (IsEmptyRect(Intersect(source, RECT{0, 0, width_, height_})) || IsEmptyRect(dest))
        return;
    const RECT visible = Intersect(dest, RECT{0, 0, target->width_, target->height_});
    if (IsEmptyRect(visible))
        return;
    const int sw = source.right - source.left;
    const int sh = source.bottom - source.top;
    const int dw = dest.right - dest.left;
    const int dh = dest.bottom - dest.top;
    // Equal sizes need no sampling, so DrawTo's row blend does the work.
    if (sw == dw && sh == dh) {
        DrawTo(target, dest.left, source, dest.top);
        return;
    }
    // The steps are 16.16 fixed point. For example, sw 10 over dw 20 gives stepX 32768, which
    // takes each source column twice.
    const std::int64_t stepX = static_cast<std::int64_t>(sw) * 65536 / dw;
    const std::int64_t stepY = static_cast<std::int64_t>(sh) * 65536 / dh;
    // These are the source offsets of the first visible target column and row, which are non-zero
    // when dest starts left of or above the target.
    const std::int64_t startX = vcl::MulDiv(sw * (visible.left - dest.left), 65535, dw);
    const std::int64_t startY = vcl::MulDiv(sh * (visible.top - dest.top), 65535, dh);
    // The source column of each visible target column. It only grows across
    // the row, so the columns whose source lies outside the bitmap are cut
    // off at the two ends, once.
    std::vector<int> columns;
    columns.reserve(static_cast<std::size_t>(visible.right - visible.left));
    int firstColumn = visible.left;
    std::int64_t ax = startX;
    for (int tx = visible.left; tx < visible.right; ++tx, ax += stepX) {
        const int sx = source.left + static_cast<int>(ax >> 16);
        if (sx < 0) {
            // Leading columns whose source falls left of the bitmap are dropped. The row is then
            // written from firstColumn, so columns[0] lines up with it.
            firstColumn = tx + 1;
            continue;
        }
        if (sx >= width_)
            break;
        columns.push_back(sx);
    }
    if (columns.empty())
        return;
    const int count = static_cast<int>(columns.size());
    // Enlarging repeats source rows: each sampled row is made ready once,
    // its source half of the blend done, for all the target rows it covers.
    std::vector<std::uint32_t> prepared(2 * columns.size());
    TPixel* const shares = prepared.data();
    std::uint32_t* const weights = prepared.data() + count;
    // This is the source row whose shares and weights are now in prepared; -1 means none.
    int rowSource = -1;
    std::int64_t ay = startY;
    for (int ty = visible.top; ty < visible.bottom; ++ty, ay += stepY) {
        const int sy = source.top + static_cast<int>(ay >> 16);
        if (sy < 0)
            continue;
        if (sy >= height_)
            break;
        const TPixel* const line = PixelPtr(0, sy);
        TPixel* const d = target->PixelPtr(firstColumn, ty);
        if (target == this) {
            // Pixel by pixel: a source pixel may be one this stretch already wrote.
            for (int k = 0; k < count; ++k)
                d[k] = BlendPixel(line[columns[k]], d[k]);
            continue;
        }
        if (sy != rowSource) {
            // A row that the next target row samples again is made ready;
            // one that only this target row takes is blended straight.
            const bool repeats = ty + 1 < visible.bottom && source.top + static_cast<int>((ay + stepY) >> 16) == sy;
            if (!repeats) {
                BlendColumns(line, width_, columns.data(), d, count);
                continue;
            }
            PrepareColumns(line, width_, columns.data(), shares, weights, count);
            rowSource = sy;
        }
        BlendPreparedRow(shares, weights, d, count);
    }
}

// Composes source under this bitmap, whatever alphaBlend_ says. Where this bitmap's alpha is 0 the
// source pixel is taken whole, where it is 255 this pixel is kept, and otherwise this pixel is
// blended over the source pixel. A negative left or top in sourceRect moves the target point by
// the same amount.
void TSkBitmap::ComposeOver(TSkBitmap* source, int x, int y, const RECT& sourceRect)
{
    if (!source || Empty() || source->Empty())
        return;
    RECT r = sourceRect;
    if (r.left < 0) {
        x -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        y -= r.top;
        r.top = 0;
    }
    // Right and bottom are cut to the source. Pixels that fall outside this bitmap are skipped one
    // by one below.
    r.right = std::min(r.right, source->width_);
    r.bottom = std::min(r.bottom, source->height_);
    for (int sy = r.top; sy < r.bottom; ++sy) {
        const int ty = y + sy - r.top;
        if (ty < 0 || ty >= height_)
            continue;
        for (int sx = r.left; sx < r.right; ++sx) {
            const int tx = x + sx - r.left;
            if (tx < 0 || tx >= width_)
                continue;
            TPixel* own = PixelPtr(tx, ty);
            const std::uint8_t a = PixelAlpha(*own);
            if (a == 0)
                *own = *source->PixelPtr(sx, sy);
            else if (a != 255)
                *own = BlendPixel(*own, *source->PixelPtr(sx, sy));
        }
    }
}

// ---------------------------------------------------------- pixel writes

void TSkBitmap::Fill(TPixel value)
{
    // Writes every pixel as given, whatever alphaBlend_ says.
    if (!Empty())
        std::fill(bits_, bits_ + static_cast<std::ptrdiff_t>(width_) * height_, value);
}

void TSkBitmap::FillRect(const RECT& rect, TPixel value)
{
    const RECT r = Intersect(rect, RECT{0, 0, width_, height_});
    if (IsEmptyRect(r))
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        TPixel* p = PixelPtr(r.left, y);
        // With alphaBlend_ on, value is laid over each pixel by its own alpha instead of replacing
        // it.
        if (alphaBlend_) {
            for (int x = 0; x < r.right - r.left; ++x)
                p[x] = BlendPixel(value, p[x]);
        } else {
            std::fill(p, p + (r.right - r.left), value);
        }
    }
}

void TSkBitmap::SetAlpha(std::uint8_t alpha)
{
    SetRectAlpha(alpha, RECT{0, 0, width_, height_});
}

// Replaces only the alpha byte of each pixel in the clipped rectangle and keeps its colour bytes.
void TSkBitmap::SetRectAlpha(std::uint8_t alpha, const RECT& rect)
{
    const RECT r = Intersect(rect, RECT{0, 0, width_, height_});
    if (IsEmptyRect(r))
        return;
    const TPixel a = static_cast<TPixel>(alpha) << 24;
    for (int y = r.top; y < r.bottom; ++y) {
        TPixel* p = PixelPtr(r.left, y);
        for (int x = 0; x < r.right - r.left; ++x)
            p[x] = (p[x] & 0x00FFFFFFu) | a;
    }
}

void TSkBitmap::MaskColor(TPixel color)
{
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(width_) * height_;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const TPixel p = bits_[i];
        // Each of red, green and blue must lie within 5 of color; for example, red 100 matches 95
        // to 105. Alpha is not compared, and a matching pixel becomes KeyColor whole.
        if (std::abs(PixelRed(p) - PixelRed(color)) < 6 && std::abs(PixelGreen(p) - PixelGreen(color)) < 6 &&
            std::abs(PixelBlue(p) - PixelBlue(color)) < 6)
            bits_[i] = KeyColor;
    }
}

void TSkBitmap::ChangeHue(int delta)
{
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(width_) * height_;
    // Pixels with alpha 0 keep their bytes untouched.
    for (std::ptrdiff_t i = 0; i < n; ++i)
        if (PixelAlpha(bits_[i]) != 0)
            bits_[i] = ShiftHue(bits_[i], delta);
}

TPixel TSkBitmap::GetPixel(int x, int y) const
{
    // Any point outside the bitmap, or any point on an empty bitmap, reads as kOpaqueBlack.
    if (Empty() || x < 0 || y < 0 || x >= width_ || y >= height_)
        return kOpaqueBlack;
    return *PixelPtr(x, y);
}

// The new link points at this bitmap, takes its name, and keeps rect as given, without clipping
// it.
TSkBitmapLink* TSkBitmap::MakeLink(const RECT& rect) const
{
    auto* link = new TSkBitmapLink();
    link->SetImage(const_cast<TSkBitmap*>(this));
    link->SetName(name_);
    link->SetRect(rect);
    return link;
}

// ------------------------------------------------------------ assignment

void TSkBitmap::AssignGraphic(vcl::TGraphic* graphic, int width, int height)
{
    // The size comes from the arguments, not the graphic. A vcl::TBitmap is copied 1:1 from its
    // canvas, and any other graphic is stretched to fit through a temporary canvas.
    SetSize(width, height);
    if (Empty())
        return;
    if (auto* bitmap = dynamic_cast<vcl::TBitmap*>(graphic)) {
        BitBlt(dc_, 0, 0, width_, height_, bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    } else {
        vcl::TCanvas canvas;
        canvas.SetHandle(dc_);
        canvas.StretchDraw(RECT{0, 0, width_, height_}, graphic);
        // The canvas lets go of the DC before it is destroyed, so the DC stays the bitmap's own.
        canvas.SetHandle(nullptr);
    }
    // Every pixel is made opaque afterwards, whatever the drawing left in the alpha byte.
    SetAlpha(255);
}

void TSkBitmap::Assign(vcl::TPersistent* source)
{
    // Another TSkBitmap as the source returns without changing anything, and a picture with no
    // graphic does the same below.
    if (dynamic_cast<TSkBitmap*>(source))
        return;
    if (auto* picture = dynamic_cast<vcl::TPicture*>(source)) {
        if (picture->Graphic())
            AssignGraphic(picture->Graphic(), picture->Width(), picture->Height());
        return;
    }
    if (auto* graphic = dynamic_cast<vcl::TGraphic*>(source)) {
        AssignGraphic(graphic, graphic->Width(), graphic->Height());
        return;
    }
    inherited::Assign(source);
}

void TSkBitmap::AssignTo(vcl::TPersistent* dest)
{
    // The destination bitmap takes this bitmap's size and gets a plain copy with no colour key.
    auto fill = [this](vcl::TBitmap* bitmap) {
        bitmap->SetSize(width_, height_);
        if (!Empty())
            Draw(bitmap->Canvas(), 0, 0, false);
    };
    if (auto* picture = dynamic_cast<vcl::TPicture*>(dest)) {
        fill(picture->Bitmap());
    } else if (auto* bitmap = dynamic_cast<vcl::TBitmap*>(dest)) {
        fill(bitmap);
    } else if (auto* clipboard = dynamic_cast<vcl::TClipboard*>(dest)) {
        // The clipboard is given the pixels by way of a temporary vcl::TBitmap.
        vcl::TBitmap temp;
        fill(&temp);
        clipboard->Assign(&temp);
    } else {
        inherited::AssignTo(dest);
    }
}

// ----------------------------------------------------------- the record

void TSkBitmap::LoadFromStream(vcl::TStream* stream)
{
    // The record holds the name, the width and height as 32-bit integers, and then width x height
    // x 4 pixel bytes, present only when both sides are positive. For example, 10 x 20 needs 800
    // bytes left in the stream.
    vcl::AnsiString name;
    ReadStreamString(stream, name);
    name_ = name;
    const std::int32_t width = ReadInt32(stream);
    const std::int32_t height = ReadInt32(stream);
    // A negative side would leave its pixel block unread and the stream out of step.
    if (width < 0 || width > kMaxBitmapSide || height < 0 || height > kMaxBitmapSide)
        throw vcl::EReadError(vcl::Format("Skin bitmap size %d x %d is out of range", width, height));
    // The pixel block is only read when the stored size is the size the
    // bitmap now has, so check it fits only then.
    const bool readPixels = width > 0 && height > 0;
    if (readPixels && static_cast<std::int64_t>(width) * height * 4 > BytesLeft(stream))
        throw vcl::EReadError(vcl::Format("Skin bitmap of %d x %d runs past the stream", width, height));
    // A stored zero side makes SetSize keep the current pixels, and no block is read, which
    // matches SaveToStream writing none for an empty bitmap.
    SetSize(width, height);
    if (readPixels && width_ == width && height_ == height)
        stream->ReadBuffer(bits_, width * height * 4);
}

void TSkBitmap::SaveToStream(vcl::TStream* stream) const
{
    WriteStreamString(stream, name_);
    WriteInt32(stream, width_);
    WriteInt32(stream, height_);
    // The pixel block is written only when there are pixels, so LoadFromStream finds the same
    // layout it reads.
    if (!Empty())
        stream->WriteBuffer(bits_, width_ * height_ * 4);
}

// ------------------------------------------------------ colour-key blit

void ColorKeyStretchBlit(HDC dc, int x, int y, TPixel key, int sourceHeight, int sourceWidth, int sourceTop,
                         int sourceLeft, TSkBitmap* bitmap, int destHeight, int destWidth)
{
    if (!bitmap || bitmap->Empty() || sourceWidth <= 0 || sourceHeight <= 0 || destWidth <= 0 || destHeight <= 0)
        return;
    const RECT source{sourceLeft, sourceTop, sourceLeft + sourceWidth, sourceTop + sourceHeight};
    if (IsEmptyRect(Intersect(source, RECT{0, 0, bitmap->Width(), bitmap->Height()})))
        return;
    TSkBitmap temp;
    temp.SetSize(destWidth, destHeight);
    StretchBlt(temp.DC(), 0, 0, destWidth, destHeight, dc, x, y, destWidth, destHeight, SRCCOPY);
    const TPixel keyRgb = key & 0x00FFFFFFu;
    const int bw = bitmap->Width();
    const int bh = bitmap->Height();
    const bool sameSize = sourceWidth == destWidth && sourceHeight == destHeight;
    // The sampling is nearest-pixel in 16.16 steps. For example, a source 10 wide drawn 5 wide
    // steps by 131072 and takes every second column.
    const std::int64_t stepX = sameSize ? 65536 : static_cast<std::int64_t>(sourceWidth) * 65536 / destWidth;
    const std::int64_t stepY = sameSize ? 65536 : static_cast<std::int64_t>(sourceHeight) * 65536 / destHeight;
    std::int64_t ay = 0;
    for (int row = 0; row < destHeight; ++row, ay += stepY) {
        const int sy = sourceTop + static_cast<int>(ay >> 16);
        if (sy < 0 || sy >= bh)
            continue;
        const TPixel* sourceRow = bitmap->PixelPtr(0, sy);
        TPixel* out = temp.PixelPtr(0, row);
        std::int64_t ax = 0;
        for (int col = 0; col < destWidth; ++col, ax += stepX) {
            const int sx = sourceLeft + static_cast<int>(ax >> 16);
            if (sx < 0 || sx >= bw)
                continue;
            const TPixel p = sourceRow[sx];
            if ((p & 0x00FFFFFFu) != keyRgb)
                out[col] = p;
        }
    }
    temp.Draw(dc, x, y, false);
}

// ---------------------------------------------------------------- links

bool TSkBitmapLink::IsValid() const
{
    // A link read from a stream may hold any corners: the sides are worked
    // out wide enough for their difference, and their product's sign from
    // theirs, as the product itself may not fit.
    const std::int64_t width = static_cast<std::int64_t>(rect_.right) - rect_.left;
    const std::int64_t height = static_cast<std::int64_t>(rect_.bottom) - rect_.top;
    // For example, corners (10,10) to (0,0) pass, since both sides are -10, while a zero-wide link
    // fails.
    return image_ != nullptr && ((width > 0 && height > 0) || (width < 0 && height < 0));
}

RECT TSkBitmapLink::ClippedRect() const
{
    if (!image_)
        return RECT{0, 0, 0, 0};
    // Without an image, or for an inverted rectangle, this gives the all-zero rectangle.
    return Intersect(rect_, RECT{0, 0, image_->Width(), image_->Height()});
}

void TSkBitmapLink::Assign(vcl::TPersistent* source)
{
    if (auto* link = dynamic_cast<TSkBitmapLink*>(source)) {
        // Only the image pointer is copied, so both links then refer to the same bitmap's pixels.
        image_ = link->image_;
        rect_ = link->rect_;
        name_ = link->name_;
        return;
    }
    inherited::Assign(source);
}

// ----------------------------------------------------------------- list

int TSkBitmapList::Add(TSkBitmap* bitmap)
{
    // The list takes ownership, since Clear deletes every pointer it holds. The return value is
    // the new item's index.
    items_.push_back(bitmap);
    return Count() - 1;
}

TSkBitmap* TSkBitmapList::GetBitmap(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

TSkBitmapLink* TSkBitmapList::GetLink(const vcl::AnsiString& name, const RECT& rect) const
{
    const vcl::AnsiString wanted = vcl::LowerCase(name);
    TSkBitmap* found = nullptr;
    // The name is matched without regard to case. When several bitmaps share a name, the last one
    // in the list wins; no match gives nullptr.
    for (TSkBitmap* b : items_)
        if (vcl::LowerCase(b->Name()) == wanted)
            found = b;
    return found ? found->MakeLink(rect) : nullptr;
}

void TSkBitmapList::Clear()
{
    for (TSkBitmap* b : items_)
        delete b;
    items_.clear();
}

// --------------------------------------------------------- button glyphs

namespace {

// Slot 0 has no resource and stays an empty bitmap; slots 1 to 10 are loaded by these names.
constexpr const char* kGlyphNames[11] = {"",           "SK_BTN_OK",    "SK_BTN_CANCEL", "SK_BTN_HELP",
                                         "SK_BTN_YES", "SK_BTN_NO",    "SK_BTN_CLOSE",  "SK_BTN_ABORT",
                                         "SK_BTN_RETRY", "SK_BTN_IGNORE", "SK_BTN_ALL"};
std::array<vcl::TBitmap*, 11> glyphs{};

}  // namespace

vcl::TBitmap* GetButtonGlyph(std::uint8_t kind)
{
    // The top bit of kind is ignored, so 0x81 and 0x01 share slot 1; a slot of 11 or more gives
    // nullptr.
    const int slot = kind & 0x7F;
    if (slot >= static_cast<int>(glyphs.size()))
        return nullptr;
    // A glyph is created on its first request and then cached, so later calls return the same
    // object until FreeButtonGlyphs.
    if (!glyphs[static_cast<size_t>(slot)]) {
        auto* bitmap = new vcl::TBitmap();
        if (slot != 0) {
            try {
                bitmap->LoadFromResourceName(nullptr, kGlyphNames[slot]);
            } catch (const vcl::Exception&) {
                // A program without the resource gets an empty glyph, as
                // LoadBitmap's null handle would give.
            }
        }
        glyphs[static_cast<size_t>(slot)] = bitmap;
    }
    return glyphs[static_cast<size_t>(slot)];
}

void FreeButtonGlyphs()
{
    for (auto*& g : glyphs) {
        delete g;
        // Slots are cleared after deletion, so a later request loads the glyph afresh.
        g = nullptr;
    }
}

}  // namespace skin
