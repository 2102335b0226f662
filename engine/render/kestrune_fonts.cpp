/*
 * Loads two bitmap fonts, reading glyph tables at once and page images on first draw, and owns the
 * text objects drawn with them. The most recently constructed instance is the one Current()
 * returns until it is destroyed. LoadFont reads and checks a font's header and glyph records and
 * notes where its pages start; FirstPage loads those pages once, when DrawTexts first needs them.
 * Each text carries its own quads of six vertices, which SetTextColor and MoveText edit in place.
 * Releasing a text invalidates its handle at once but defers deleting it to the frame's safe
 * point.
 */
#include "engine/render/kestrune_fonts.h"

#include "engine/base/engine_link.h"
#include "engine/base/retired_objects.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_image.h"
#include "engine/base/kestrune_string.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
cKestruneFonts* gCurrent = nullptr;
}

cKestruneFonts* cKestruneFonts::Current() { return gCurrent; }

// Each new instance replaces the current one; the destructor clears it only if it still points
// here.
cKestruneFonts::cKestruneFonts() { gCurrent = this; }

cKestruneFonts::~cKestruneFonts()
{
    for (Font& font : fonts) ClearFont(font);
    // Nothing runs any more: the texts go now, not at a safe point that
    // may never come.
    for (int32_t i = 0; i < texts.count; ++i) delete texts.data[i];
    texts.count = 0;
    if (gCurrent == this) gCurrent = nullptr;
}

// Resetting to Font{} after deleting also empties pagesFile, so FirstPage will not load pages for
// a cleared font.
void cKestruneFonts::ClearFont(Font& font)
{
    for (cKestruneImage*& page : font.pages) {
        delete page;
        page = nullptr;
    }
    delete[] font.glyphs;
    font = Font{};
}

void cKestruneFonts::LoadFont(int32_t index, const char* fileName)
{
    cKestruneFileSystem* files = cKestruneFileSystem::Current();
    if (!files) return;
    // A missing font is reported by Open and left without pages.
    const int32_t slot = files->Open(fileName);
    // Open gives 0 or less when the file cannot be opened; the font slot is then left as it was.
    if (slot <= 0) return;
    Font& font = fonts[index];
    uint8_t bytes[kFontHeaderSize];
    KestruneFontHeader header;
    // Read returns 0 on success; a failed header read leaves the font untouched.
    if (files->Read(slot, bytes, kFontHeaderSize) != 0) {
        files->Close(slot);
        return;
    }
    ParseFontHeader(bytes, header);
    // A page count outside 1..4 would overrun the page table, and glyph
    // records past the entry are not there to read: refuse the font.
    const int64_t glyphBytes = static_cast<int64_t>(header.glyphCount) * kGlyphRecordSize;
    // The product is 64-bit so it cannot wrap before the comparison. For example, a pageCount of 0
    // or 5 is refused, and so is a glyph table longer than what remains of the entry.
    if (header.pageCount < 1 || header.pageCount > kFontMaxPages || glyphBytes > files->GetRemaining(slot)) {
        ReportError("font", fileName, 0, "File reading failed.");
        files->Close(slot);
        return;
    }
    std::vector<uint8_t> records(static_cast<std::size_t>(glyphBytes));
    if (glyphBytes > 0 && files->Read(slot, records.data(), static_cast<int32_t>(glyphBytes)) != 0) {
        files->Close(slot);
        return;
    }
    font.glyphCount = header.glyphCount;
    font.pageCount = header.pageCount;
    font.lineHeight = header.lineHeight;
    // At least one element is allocated, so glyphs is non-null even for a font with no glyphs, and
    // ClearFont's delete[] always has an array.
    font.glyphs = new KestruneGlyph[header.glyphCount > 0 ? header.glyphCount : 1];
    for (uint16_t i = 0; i < header.glyphCount; ++i) ParseGlyph(records.data() + i * kGlyphRecordSize, font.glyphs[i]);
    // The pages are only walked over here (a damaged one is reported now, as
    // reading it would); their pixels are read when a text is first drawn.
    font.pagesAt = files->PositionInEntry(slot);
    while (font.wholePages < header.pageCount && cKestruneImage::Skip(slot) == 0) ++font.wholePages;
    if (font.wholePages > 0) font.pagesFile = fileName;
    files->Close(slot);
}

const cKestruneImage* cKestruneFonts::FirstPage(int32_t index)
{
    if (index < 0 || index >= kFontCount) return nullptr;
    Font& font = fonts[index];
    cKestruneFileSystem* files = cKestruneFileSystem::Current();
    if (!font.pagesFile.empty() && files) {
        // Moving the name out and clearing it makes this the only load attempt, even when opening
        // or a page fails; later calls just return what was loaded.
        const std::string fileName = std::move(font.pagesFile);
        font.pagesFile.clear();
        const int32_t slot = files->Open(fileName.c_str());
        if (slot > 0 && files->Seek(slot, font.pagesAt) == 0) {
            for (int32_t page = 0; page < font.wholePages; ++page) {
                auto* image = new cKestruneImage(0);
                // A page that fails to load ends the loop; the pages before it are kept and the
                // rest stay null.
                if (image->Load(slot) != 0) {
                    delete image;
                    break;
                }
                font.pages[page] = image;
            }
        }
        if (slot > 0) files->Close(slot);
    }
    // Null when no page loaded, which DrawTexts treats as nothing to draw.
    return font.pages[0];
}

int32_t cKestruneFonts::Load()
{
    LoadFont(0, "font1");
    LoadFont(1, "font2");
    // Always 0: a missing or refused font does not fail the load.
    return 0;
}

const KestruneGlyph* cKestruneFonts::FindGlyph(const Font& font, int32_t index, char16_t code) const
{
    // Linear search by code. A miss prints the warning every time it happens, for example once per
    // unknown character on every GetTextWidth call.
    for (uint16_t i = 0; i < font.glyphCount; ++i) {
        if (font.glyphs[i].code == code) return &font.glyphs[i];
    }
    std::printf("Warning! No glyph in Font %d for character 0x%.4x. Please report so we cann add it.", index,
                static_cast<unsigned>(code));
    return nullptr;
}

cKestruneText* cKestruneFonts::CreateText(int32_t font, const char* text, int32_t x, int32_t y, DWORD colour,
                                          uint32_t flags)
{
    // A null text is treated as empty. The wide copy from ToWide is released with free after
    // CreateTextW has used it.
    char16_t* const wide = cString(text ? text : "").ToWide();
    cKestruneText* const made = CreateTextW(font, wide, x, y, colour, flags);
    std::free(wide);
    return made;
}

int32_t cKestruneFonts::GetTextWidth(int32_t font, const char16_t* text)
{
    if (font < 0 || font >= kFontCount || !text) return 0;
    int32_t width = 0;
    for (const char16_t* p = text; *p; ++p) {
        // Codes below 0x20, such as a newline, add no width and do not start a new measure. For
        // example, "AB" with advances 7 and 8 gives 15.
        if (*p < 0x20) continue;
        if (const KestruneGlyph* glyph = FindGlyph(fonts[font], font, *p)) width += glyph->advance;
    }
    return width;
}

int32_t cKestruneFonts::GetTextHeight(int32_t font, const char16_t*)
{
    // Only the font's line height; the text argument is unused, so a text of several lines reports
    // one line's height.
    return font >= 0 && font < kFontCount ? fonts[font].lineHeight : 0;
}

void cKestruneFonts::SetTextColor(cKestruneText* text, DWORD colour)
{
    if (!text) return;
    // Each quad is two triangles of three unindexed vertices, hence six vertices per quad.
    for (int32_t i = 0; i < text->quadCount * 6; ++i) text->vertices[i].colour = colour;
}

void cKestruneFonts::MoveText(cKestruneText* text, int32_t x, int32_t y)
{
    if (!text) return;
    // Vertices shift by the difference from the stored position. Moving from (10, 20) to (15, 18)
    // adds 5 to each x and −2 to each y.
    const float dx = static_cast<float>(x - text->x), dy = static_cast<float>(y - text->y);
    for (int32_t i = 0; i < text->quadCount * 6; ++i) {
        text->vertices[i].x += dx;
        text->vertices[i].y += dy;
    }
    text->x = x;
    text->y = y;
}

// Null once the handle has been released, so holders of a handle do not touch a retired text.
cKestruneText* LiveText(ObjectHandle handle) { return ResolveObjectAs<cKestruneText>(handle, ObjectKind::Text); }

void ReleaseLiveText(ObjectHandle& handle)
{
    cKestruneText* const text = LiveText(handle);
    if (text && cKestruneFonts::Current()) cKestruneFonts::Current()->ReleaseText(text);
    // The handle is cleared even when the text was already gone or no font system exists.
    handle = kNoObject;
}

void cKestruneFonts::ReleaseText(cKestruneText* text)
{
    if (!text) return;
    // A text not in this list is left alone, so it is never retired twice.
    for (int32_t i = 0; i < texts.count; ++i) {
        if (texts.data[i] == text) {
            texts.RemoveAt(i);
            RetireText(text);
            return;
        }
    }
}

void cKestruneFonts::RetireText(cKestruneText* text)
{
    // Gone for every holder of its handle at once; the object itself goes
    // at the frame's safe point, as a caller up the stack may still hold it.
    ReleaseObject(text->Handle());
    RetireForDeletion(text);
}

void cKestruneFonts::ReleaseAllTexts()
{
    // All texts are retired first, then the list is emptied from the end.
    for (int32_t i = 0; i < texts.count; ++i) RetireText(texts.data[i]);
    while (texts.count > 0) texts.RemoveAt(texts.count - 1);
}

int32_t cKestruneFonts::DrawTexts(uint8_t layer)
{
    if (texts.count == 0) return 0;
    cKestruneGraphics* graphics = cKestruneGraphics::Current();
    if (!graphics || !graphics->device) return 0;
    IDirect3DDevice8* device = graphics->device;
    // Multisampling is switched off for texts and is not switched back on in this method.
    if (graphics->multisampleType > 0) device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Point filtering samples glyph texels without blending their neighbours.
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (int32_t i = 0; i < texts.count; ++i) {
        const cKestruneText* text = texts.data[i];
        if (text->hidden || text->layer != layer) continue;
        // Translucent texts multiply texture alpha by vertex alpha. Other texts take texture alpha
        // alone, so the alpha in their vertex colour is ignored.
        if (text->translucent) {
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        } else {
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        }
        // A font whose file was missing has no page to draw with.
        const cKestruneImage* page = FirstPage(text->font);
        if (!page || text->quadCount == 0) continue;
        // FirstPage loads the font's pages on the first draw that needs them. Only the first
        // page's texture is bound, so every quad of the text samples that page.
        device->SetTexture(0, page->FirstTexture());
        device->SetVertexShader(kTextFvf);
        // Two triangles per quad, drawn straight from the text's own vertex array.
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(2 * text->quadCount), text->vertices,
                                sizeof(KestruneTextVertex));
    }
    return 0;
}
