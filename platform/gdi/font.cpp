/*
 * Turns a LOGFONTW into a rasterising font: fontconfig chooses a file for the requested face,
 * weight, slant and pitch, and FreeType opens it, sizes it and renders glyphs. Font::Open only
 * records the request. The first Load runs Resolve, which runs OpenFace exactly once; OpenFace
 * matches a file, fills the TEXTMETRICA and falls back to fixed 8 by 13 cells when nothing can be
 * opened. Rendered glyphs are kept per character in glyphs_. Every fontconfig and FreeType call
 * here runs under the single FontLock.
 */
#include "platform/gdi/font.h"

#include "platform/gdi/font_config.h"
#include "platform/gdi/font_library.h"
#include "platform/win32/kernel/open_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vls::gdi {

namespace {

// Serialises matching, opening and freeing faces, and loading glyphs, since all of them share one
// FreeType library object.
std::mutex& FontLock()
{
    static std::mutex m;
    return m;
}

// Only asked for once the font libraries are loaded.
FT_Library Library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        LoadFontLibrary()->FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// The original system's sans-serif user-interface faces, which Linux lacks.
bool IsSansSubstitute(const std::string& face)
{
    // Matched ignoring case. The empty name, which is what a request with no face gives, is in the
    // list too, so such a request is matched as sans-serif.
    static const char* const kFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2",
                                         "System", "Tahoma", "Arial", "Verdana", ""};
    for (const char* f : kFaces) {
        if (strcasecmp(face.c_str(), f) == 0)
            return true;
    }
    return false;
}

// FindFont's result: the file and face index to open, the family name, and whether the chosen face
// is itself bold or italic. An empty file means nothing matched.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
    bool bold = false;
    bool italic = false;
};

// The caller must hold FontLock. Families are added in order of preference, so fontconfig falls
// back along the list. A substituted UI face asks only for sans families and is never tried by its
// own name. A Courier name, or FIXED_PITCH in the low two bits of pitchAndFamily, tries the name,
// then monospace families. Any other name tries itself, then sans families.
Match FindFont(const std::string& face, LONG weight, bool italic, BYTE pitchAndFamily)
{
    Match m;
    const FontLibrary* const fonts = LoadFontLibrary();
    if (!fonts)
        return m;
    FcConfig* const config = FontConfig(fonts);
    FcPattern* pattern = fonts->FcPatternCreate();
    if (IsSansSubstitute(face)) {
        fonts->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
        fonts->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    } else if (strcasecmp(face.c_str(), "Courier New") == 0 || strcasecmp(face.c_str(), "Courier") == 0 ||
               (pitchAndFamily & 0x3) == FIXED_PITCH) {
        fonts->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
        fonts->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
        fonts->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    } else {
        fonts->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
        fonts->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
        fonts->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    }
    // Only two weights are asked for: 600 (FW_SEMIBOLD) or more becomes bold, so 700 asks for bold
    // and 500 for regular.
    fonts->FcPatternAddInteger(pattern, FC_WEIGHT, weight >= FW_SEMIBOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fonts->FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable faces are accepted, so OpenFace can set any pixel size. The configuration's
    // rules and the defaults must fill the pattern before FcFontMatch.
    fonts->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    fonts->FcConfigSubstitute(config, pattern, FcMatchPattern);
    fonts->FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* found = fonts->FcFontMatch(config, pattern, &result);
    if (found) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        // Each property is read only if the match has it. When FC_WEIGHT is missing, bold stays
        // false, so a bold request is emboldened synthetically.
        int index = 0, w = 0, slant = 0;
        if (fonts->FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
            m.file = reinterpret_cast<const char*>(file);
        if (fonts->FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch)
            m.family = reinterpret_cast<const char*>(family);
        if (fonts->FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch)
            m.index = index;
        if (fonts->FcPatternGetInteger(found, FC_WEIGHT, 0, &w) == FcResultMatch)
            m.bold = w >= FC_WEIGHT_DEMIBOLD;
        if (fonts->FcPatternGetInteger(found, FC_SLANT, 0, &slant) == FcResultMatch)
            m.italic = slant != FC_SLANT_ROMAN;
        fonts->FcPatternDestroy(found);
    }
    fonts->FcPatternDestroy(pattern);
    return m;
}

// Joins a high surrogate and the low surrogate after it into one code point. For example, 0xD83D
// 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate passes through as
// its own value.
std::u32string Decode(const std::u16string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

// Holds the FreeType face, or null for the fixed-cell fallback. It is freed under FontLock.
struct Font::FaceHandle {
    FT_Face face = nullptr;
    ~FaceHandle()
    {
        if (face) {
            std::lock_guard lock(FontLock());
            LoadFontLibrary()->FT_Done_Face(face);
        }
    }
};

// Defined here, where FaceHandle is complete, so that the unique_ptr holding it can be destroyed.
Font::~Font() = default;

// Returns the family fontconfig picks for a name at normal weight, upright, with no pitch hint. It
// takes FontLock itself because FindFont needs the lock held.
std::string MatchFamily(const std::string& faceName)
{
    std::lock_guard lock(FontLock());
    return FindFont(faceName, FW_NORMAL, false, 0).family;
}

std::shared_ptr<Font> Font::Open(const LOGFONTW& lf)
{
    std::shared_ptr<Font> font(new Font());
    font->logFont_ = lf;
    font->underline_ = lf.lfUnderline != 0;
    font->strikeOut_ = lf.lfStrikeOut != 0;
    return font;
}

// Concurrent first callers wait for the single OpenFace to finish, so face_ and metrics_ are
// complete before anyone reads them.
void Font::Resolve() const
{
    // Fonts are only ever made by Open, never as constant objects.
    std::call_once(matched_, [this] { const_cast<Font*>(this)->OpenFace(); });
}

namespace {

// Opens the file and closes it at once, only to learn whether it is a regular file. A negative
// descriptor covers both the wrong kind and a failed open.
bool IsRegularFile(const std::string& path)
{
    const int fd = vls::win32::OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

} // namespace

void Font::OpenFace()
{
    const LOGFONTW& lf = logFont_;
    // The name stops at the first NUL or after LF_FACESIZE units, whichever comes first. It is
    // converted to code page 1252 for fontconfig.
    const std::string face = WideToAnsi(std::u16string(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0')));
    face_ = std::make_unique<FaceHandle>();
    const bool wantBold = lf.lfWeight >= FW_SEMIBOLD;
    const bool wantItalic = lf.lfItalic != 0;

    std::lock_guard lock(FontLock());
    const Match m = FindFont(face, lf.lfWeight, wantItalic, lf.lfPitchAndFamily);
    // The face name reports the name that was requested. Only an empty request reports the family
    // that was actually matched.
    faceName_ = face.empty() ? m.family : face;
    TEXTMETRICA& tm = metrics_;
    tm.tmWeight = wantBold ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = wantItalic ? 1 : 0;
    tm.tmUnderlined = underline_ ? 1 : 0;
    tm.tmStruckOut = strikeOut_ ? 1 : 0;
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = kScreenDpi;
    // A file was matched only if the font libraries are loaded.
    const FontLibrary* const fonts = LoadFontLibrary();
    // The font library opens the file itself: it is looked at through the
    // one open first, so a FIFO or a device in a font's place is passed over.
    if (m.file.empty() || !IsRegularFile(m.file)
        || fonts->FT_New_Face(Library(), m.file.c_str(), m.index, &face_->face) != 0) {
        // tmAveCharWidth and tmMaxCharWidth are set only on this path. When a face opens they are
        // left for GetTextMetricsA to compute from advances.
        face_->face = nullptr;
        // No font at all: fixed 8 x 13 cells so that layout still works.
        tm.tmHeight = 13;
        tm.tmAscent = 10;
        tm.tmDescent = 3;
        tm.tmAveCharWidth = tm.tmMaxCharWidth = 8;
        return;
    }
    FT_Face f = face_->face;
    // Bold or italic is faked only when it was asked for and the matched face lacks it. Load
    // applies the effect to every glyph.
    emboldenSynthetic_ = wantBold && !m.bold;
    obliqueSynthetic_ = wantItalic && !m.italic;

    // The cell of the original is the OS/2 table's Windows ascent plus descent.
    double ascentUnits = f->ascender;
    double descentUnits = -f->descender;
    if (const auto* os2 = static_cast<const TT_OS2*>(fonts->FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 && os2->usWinAscent) {
        ascentUnits = os2->usWinAscent;
        descentUnits = os2->usWinDescent;
    }
    // A face that reports 0 units per em is taken as 2048, so the divisions below never divide by
    // zero.
    const double upem = f->units_per_EM ? f->units_per_EM : 2048;
    // A negative lfHeight is the em size in pixels, a positive one is the whole cell height, and 0
    // means an 11-pixel em. With ascent 1900, descent 500 and 2000 units per em: lfHeight 16 gives
    // em 16*2000/2400 = 13.33, emPixels 13, ascent 13, descent 3. lfHeight -12 gives ascent 11,
    // descent 3 and height 14.
    LONG height = lf.lfHeight;
    if (height == 0)
        height = -11;
    double em;
    if (height < 0)
        em = -height;
    else
        em = height * upem / (ascentUnits + descentUnits);
    const int emPixels = std::max(1, static_cast<int>(std::lround(em)));
    fonts->FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(emPixels));
    tm.tmAscent = static_cast<LONG>(std::lround(ascentUnits * em / upem));
    tm.tmDescent = static_cast<LONG>(std::lround(descentUnits * em / upem));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // A positive request is kept exactly: the cell takes lfHeight, and the descent absorbs the
    // rounding (16 - 13 = 3 in the example). Leading is then 16 - 13 = 3.
    if (height > 0)
        tm.tmHeight = height, tm.tmDescent = height - tm.tmAscent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - emPixels);
    tm.tmExternalLeading = 0;
    const bool fixed = FT_IS_FIXED_WIDTH(f);
    // As in Windows, a set TMPF_FIXED_PITCH bit means variable pitch. So the bit is set only when
    // FreeType does not report a fixed width.
    tm.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                            (fixed ? FF_MODERN : FF_SWISS));
}

// Renders c and stores it in glyphs_. Without a face, every character becomes an empty 8-pixel
// glyph, which matches the fallback cells.
const Glyph& Font::Load(char32_t c)
{
    Resolve();
    Glyph g;
    FT_Face f = face_->face;
    if (!f) {
        g.advance = 8;
        return glyphs_[c] = std::move(g);
    }
    const FontLibrary* const fonts = LoadFontLibrary();
    std::lock_guard lock(FontLock());
    FT_UInt index = fonts->FT_Get_Char_Index(f, c);
    // A printable character missing from the face is drawn as '?'. Control characters keep index 0
    // and are emptied below anyway.
    if (index == 0 && c >= 0x20)
        index = fonts->FT_Get_Char_Index(f, u'?');
    if (fonts->FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
        if (emboldenSynthetic_)
            fonts->FT_GlyphSlot_Embolden(f->glyph);
        if (obliqueSynthetic_)
            fonts->FT_GlyphSlot_Oblique(f->glyph);
        // The advance is read after emboldening and slanting, so any widening they add is counted.
        // The value is 26.6 fixed point rounded to whole pixels: 460 + 32 = 492 >> 6 = 7, while
        // 480 (7.5 px) gives 8. If rendering fails, the glyph keeps this advance but has no
        // bitmap.
        g.advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
        if (fonts->FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = f->glyph->bitmap;
            g.left = f->glyph->bitmap_left;
            g.top = f->glyph->bitmap_top;
            g.width = static_cast<int>(bm.width);
            g.height = static_cast<int>(bm.rows);
            // Coverage is one byte per pixel with rows packed tight, stepping the source by its
            // pitch. A 1-bit bitmap is unpacked most significant bit first into 0 or 255; other
            // modes are copied byte for byte.
            g.coverage.resize(static_cast<size_t>(g.width) * g.height);
            for (int y = 0; y < g.height; ++y) {
                const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                for (int x = 0; x < g.width; ++x) {
                    g.coverage[static_cast<size_t>(y) * g.width + x] =
                        bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0) : row[x];
                }
            }
        }
    }
    // Control characters take no room, as in the original's layout.
    if (c < 0x20)
        g = Glyph();
    return glyphs_[c] = std::move(g);
}

const Glyph& Font::GetGlyph(char32_t c)
{
    auto it = glyphs_.find(c);
    return it != glyphs_.end() ? it->second : Load(c);
}

int Font::Advance(char32_t c) { return GetGlyph(c).advance; }

// Surrogate pairs are joined first, so a pair counts as one advance, not two.
int Font::TextWidth(const std::u16string& text)
{
    int w = 0;
    for (char32_t c : Decode(text))
        w += Advance(c);
    return w;
}

// ------------------------------------------------------------ code page 1252

namespace {

// Code units for bytes 0x80 to 0x9F, indexed by byte - 0x80. AnsiToWide reads the table forward
// and WideToAnsi searches it backward.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// Null text gives an empty string, and a negative length means the text is NUL-terminated. Each
// byte becomes exactly one unit, so positions carry over unchanged.
std::u16string AnsiToWide(const char* text, int length)
{
    std::u16string out;
    if (!text)
        return out;
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        out.push_back(b >= 0x80 && b < 0xA0 ? k1252High[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

// Units below 0x80, and from 0xA0 to 0xFF, keep their value. A unit found in the table becomes
// 0x80 plus its index, so index 5 gives 0x85. Anything else, surrogates included, becomes '?'.
std::string WideToAnsi(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const auto* hit = std::find(std::begin(k1252High), std::end(k1252High), c);
        out.push_back(hit != std::end(k1252High) ? static_cast<char>(0x80 + (hit - std::begin(k1252High))) : '?');
    }
    return out;
}

}  // namespace vls::gdi
