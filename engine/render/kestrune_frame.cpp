// The frame: what is drawn each turn of the main loop, and in which order.

#include "engine/render/graphics_host.h"
#include "engine/render/kestrune_fonts.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_image.h"
#include "engine/render/kestrune_particle_system.h"

namespace {

// Bits of the host's game state tested here. Cursor allows the game cursor and the caption. Mesh
// sprites makes RenderFrame collect them. No-caption stops RenderHotspotCaption. Busy hides the
// game cursor, and it also hides the caption while dialogue is in state 2.
constexpr uint32_t kStateCursor = 0x1;
constexpr uint32_t kStateMeshSprites = 0x2;
constexpr uint32_t kStateNoCaption = 0x400;
constexpr uint32_t kStateBusy = 0x800;

// Matches KestruneScreenVertex: a screen-space position with rhw and one diffuse colour, with no
// texture coordinates.
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

}  // namespace

void cKestruneGraphics::SetOverlayBlend()
{
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    if (whiteScreen) device->SetTexture(0, whiteScreen->FirstTexture());
    device->SetVertexShader(kScreenFvf);
}

// Runs only when the host reports a mirror view that has a mirror layer. The background is drawn
// first with depth testing off and is taken out of the list, so DrawList does not draw it again.
// Each mesh sprite is then drawn reflected: once across its own floor plane if the floor mirror is
// on, and once more for every mirror plane. The mirror layer goes over all of these last.
void cKestruneGraphics::DrawMirrorPasses(DynArray<RenderQueueEntry>& list)
{
    cKestruneGraphicsHost& host = GraphicsHost();
    KestruneMirrorView view;
    if (!host.GetMirrorView(view) || !view.mirrorLayer) return;

    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    for (int32_t i = 0; i < list.count; ++i) {
        // Only the first entry that is the background is drawn and removed. The break ends the
        // scan right after RemoveAt, so the shifted entries are never visited with a stale index.
        if (list.data[i].kind == kRenderKindImage && list.data[i].object == view.background && view.background) {
            view.background->Render(1);
            list.RemoveAt(i);
            break;
        }
    }
    // The reflections below need ordinary depth testing, both among themselves and against the
    // sprites drawn later.
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);

    if (view.floorMirror) {
        for (int32_t i = 0; i < list.count; ++i) {
            if (list.data[i].kind != kRenderKindMeshSprite) continue;
            // Each sprite is mirrored in the floor it stands on: the plane
            // through its own place, across its up axis.
            D3DXVECTOR3 position, up;
            host.MeshSpriteFrame(list.data[i].object, position, up);
            D3DXPLANE plane;
            D3DXPlaneFromPointNormal(&plane, &position, &up);
            D3DXMATRIX reflect;
            D3DXMatrixReflect(&reflect, &plane);
            host.RenderMeshSprite(list.data[i].object, reflect, 0);
        }
    }
    // Every plane reflects every mesh sprite. For example, 2 planes and 3 sprites cost 6 extra
    // draws on top of the floor pass.
    for (const D3DXPLANE& plane : view.mirrors) {
        D3DXMATRIX reflect;
        D3DXMatrixReflect(&reflect, &plane);
        for (int32_t i = 0; i < list.count; ++i) {
            if (list.data[i].kind == kRenderKindMeshSprite) host.RenderMeshSprite(list.data[i].object, reflect, 0);
        }
    }
    // With the test forced to always pass, the mirror layer covers the reflections whatever their
    // depth. LESSEQUAL is restored for DrawList.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    view.mirrorLayer->Render(1);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

// Draws the queue in its sorted order, dispatching on the entry kind. Images use Render(1), so
// their animation also advances here. Mesh sprites get the identity as their extra transform, so
// they are drawn unreflected. Entries of any other kind are skipped.
void cKestruneGraphics::DrawList(DynArray<RenderQueueEntry>& list)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int32_t i = 0; i < list.count; ++i) {
        const RenderQueueEntry& entry = list.data[i];
        switch (entry.kind) {
        case kRenderKindImage:
            static_cast<cKestruneImage*>(entry.object)->Render(1);
            break;
        case kRenderKindMeshSprite:
            GraphicsHost().RenderMeshSprite(entry.object, identity, 1);
            break;
        case kRenderKindObject:
            static_cast<cKestruneParticleSystem*>(entry.object)->Render();
            break;
        default:
            break;
        }
    }
}

void cKestruneGraphics::DrawLetterbox()
{
    if (!blackScreen) return;
    blackScreen->SetPosition(-2, -2, screenWidth + 4, band.top + 2);
    blackScreen->Render(0);
    blackScreen->SetPosition(-2, band.bottom, screenWidth + 4, screenHeight - band.bottom + 4);
    blackScreen->Render(0);
}

// Places the image so that hotspotOf's header x,y falls on the mouse. A width and height of -1
// keep the image's own size. Passing a different hotspotOf lets the inventory background line up
// with a cursor's hotspot. Nothing is drawn if either image is missing.
static void DrawAtMouse(cKestruneImage* image, cKestruneImage* hotspotOf, int32_t mx, int32_t my)
{
    if (!image || !hotspotOf) return;
    image->SetPosition(mx - hotspotOf->header.x, my - hotspotOf->header.y, -1, -1);
    image->Render(1);
}

// The cursor list's last slot holds the item in hand's cursor picture while
// an item is held, and the project's last cursor again otherwise; an index
// past the list reads that slot.
cKestruneImage* cKestruneGraphics::CursorAt(int32_t index)
{
    cKestruneImage* const hand = GraphicsHost().HandItemCursor();
    // With an item held, every index from count-1 upward gets the hand cursor. For example, with 6
    // entries and an item held, index 5 or 7 gives the hand cursor while index 4 reads
    // cursors.At(4).
    return hand && index >= cursors.count - 1 ? hand : cursors.At(index);
}

// Draws the cursor for cursorIndex, which may run from -1 to c+1, where c counts the list
// including its repeated last entry. The menu draws the cursor whenever an index is set. The game
// draws it only when cursors are allowed, the game is not busy, no realtime video plays and no
// scene is pending. Indexes c and c+1 stand for the inventory: its background, placed by the
// hotspot of the slot-c cursor, with the held item's icon on top.
void cKestruneGraphics::DrawCursor(bool menuOpen, bool realtimeVideo)
{
    cKestruneGraphicsHost& host = GraphicsHost();
    const uint32_t state = host.GameState();
    const bool inGame = (state & kStateCursor) && !(state & kStateBusy) && !realtimeVideo && !host.ScenePending() &&
                        cursorIndex != -1;
    const int32_t c = cursors.count;
    // Indexes the input never produces, and an empty list, draw nothing.
    if (c == 0 || cursorIndex < -1 || cursorIndex > c + 1) return;
    const int32_t mx = host.MouseX(), my = host.MouseY();
    // Index -1 means no cursor, with the menu open too: there is no image to draw.
    if ((menuOpen && cursorIndex != -1) || inGame) {
        // Index c+1 draws the same as c at this stage. For example, with c = 6, both 6 and 7 draw
        // the inventory background and the icon.
        const int32_t index = cursorIndex == c + 1 ? c : cursorIndex;
        if (index == c) {
            DrawAtMouse(inventoryBackground, CursorAt(c), mx, my);
            cKestruneImage* icon = host.HandItemIcon();
            DrawAtMouse(icon, icon, mx, my);
        } else {
            cKestruneImage* cursor = CursorAt(index);
            DrawAtMouse(cursor, cursor, mx, my);
        }
    }
    // Only in game do the two inventory indexes add a cursor over the icon. c+1 adds the cursor at
    // index 10, and c adds the slot before the repeat.
    if (inGame) {
        if (cursorIndex == c + 1) {
            cKestruneImage* cursor = CursorAt(10);
            DrawAtMouse(cursor, cursor, mx, my);
        } else if (cursorIndex == c) {
            // The slot the pick-up gave the item's cursor picture.
            cKestruneImage* cursor = CursorAt(c - 1);
            DrawAtMouse(cursor, cursor, mx, my);
        }
    }
}

// FadeActive 1 raises the black screen's alpha from 0 toward 255 as time passes, and any other
// nonzero value lowers it. For example, s = 0.5 gives 127, since the cast truncates 127.5.
// SetAlpha clamps values past either end. vertexAlpha is on only for this draw, so the letterbox's
// later uses of the same image stay opaque.
void cKestruneGraphics::DrawFade()
{
    cKestruneGraphicsHost& host = GraphicsHost();
    const int32_t fade = host.FadeActive();
    if (fade == 0) return;
    if (blackScreen) {
        const double s = GraphicsSecondsSince(host.FadeStart(), host.FadeRate());
        const int32_t alpha = static_cast<int32_t>(fade == 1 ? 255.0 * s : 255.0 * (1.0 - s));
        blackScreen->SetPosition(0, 0, screenWidth, screenHeight);
        blackScreen->SetAlpha(alpha);
        blackScreen->vertexAlpha = 1;
        blackScreen->Render(0);
        blackScreen->vertexAlpha = 0;
    }
    // A missing black screen skips only its own draw, not the indicator.
    if (host.ScenePending() && loadingImage) loadingImage->Render(1);
}

// Only the text and the handle are cleared. captionHotspot stays set, so the next
// RenderHotspotCaption sees a hotspot without a caption and builds the caption again.
void cKestruneGraphics::ReleaseCaption()
{
    ReleaseLiveText(captionText);
}

// Keeps one caption text for the hovered hotspot and rebuilds it only when the hotspot changes or
// its text has been released. The text is placed up and to the right of the mouse, and a
// six-vertex fan, drawn as 4 triangles, forms a balloon behind it with its tail point at the
// mouse.
void cKestruneGraphics::RenderHotspotCaption()
{
    cKestruneGraphicsHost& host = GraphicsHost();
    if (host.GameState() & kStateNoCaption) return;
    cKestruneFonts* fonts = cKestruneFonts::Current();
    const char* name = nullptr;
    void* hovered = host.HoveredHotspot(&name);
    cKestruneText* caption = LiveText(captionText);
    if (hovered != captionHotspot || (captionHotspot && !caption)) {
        ReleaseCaption();
        // No text is made for a missing or empty name, or when there is no fonts object. If the
        // hovered hotspot is not null, the second test above then tries again on each frame.
        caption = hovered && name && *name && fonts ? fonts->CreateText(1, name, 0, 0, 0xD8000000, 0) : nullptr;
        captionText = caption ? caption->Handle() : kNoObject;
        captionHotspot = hovered;
    }
    if (!caption || !fonts) return;
    const int32_t mx = host.MouseX(), my = host.MouseY();
    const int32_t lineHeight = fonts->GetTextHeight(1, nullptr);
    fonts->MoveText(caption, mx + 13, my - lineHeight - 7);
    const float x = static_cast<float>(mx), y = static_cast<float>(my);
    const float w = static_cast<float>(caption->width), lh = static_cast<float>(lineHeight);
    // For example, with the mouse at (100,200), a text 80 wide and a line height of 16, the tail
    // tip is at (100,200) and the box spans x 110..196 and y 164..180.
    const KestruneScreenVertex balloon[kCaptionVertexCount] = {
        {x + 10, y - 25, 0.1f, 10.0f, 0x30C0D0FF},         {x, y, 0.1f, 10.0f, 0x00C0D0FF},
        {x + 15, y - 20, 0.1f, 10.0f, 0x30E0F0FF},         {x + w + 16, y - 20, 0.1f, 10.0f, 0x68E8F0FF},
        {x + w + 16, y - 20 - lh, 0.1f, 10.0f, 0xA0F0FFFF}, {x + 10, y - 20 - lh, 0.1f, 10.0f, 0x68E8F0FF},
    };
    // The balloon is copied into the member buffer, and DrawPrimitiveUP reads the vertices from
    // there.
    for (int i = 0; i < kCaptionVertexCount; ++i) captionVertices[i] = balloon[i];
    SetOverlayBlend();
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 4, captionVertices, sizeof(KestruneScreenVertex));
}

// Draws one frame and presents it. A video that is not realtime is drawn alone, presented, and the
// function returns. Otherwise the 3D part comes first: realtime video, then the queued mesh
// sprites and scene images with mirrors, then particle systems. The 2D layers follow in a fixed
// back-to-front order: messenger, letterbox, hints, inventory bar, screen control, caption,
// dialogue highlight, texts of layer 0, menu, loading image, texts of layer 1, cursor, fade, and
// the realtime video's final pass.
int32_t cKestruneGraphics::RenderFrame()
{
    cKestruneGraphicsHost& host = GraphicsHost();
    cKestruneFonts* fonts = cKestruneFonts::Current();
    DynArray<RenderQueueEntry> list;

    // The stencil is cleared only when the chosen depth format has one, which is D24S8.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (stencilBits > 0 ? D3DCLEAR_STENCIL : 0),
                  0xFF000000, 1.0f, 0);

    bool realtime = false;
    if (host.HasVideo()) {
        host.VideoUpdate();
        realtime = host.VideoRealtime();
        if (!realtime) {
            device->BeginScene();
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            host.VideoDraw(1);
            device->EndScene();
            // A lost device is reset only once it reports it can be. Until then, presenting fails
            // again on later frames and the check repeats.
            if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST &&
                device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
                ResetDevice();
            }
            return 0;
        }
    }

    host.GameplayUpdate();
    if (multisampleType > 0) device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->BeginScene();
    if (multisampleType > 0) device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);

    D3DXMATRIX view, projection;
    host.GetCamera(view, projection);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    if (realtime) {
        host.VideoDraw(1);
        // Set again after the video draw, so the queue below is depth-tested the same way as in a
        // frame without video.
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    }
    if (host.GameState() & kStateMeshSprites) host.CollectMeshSprites(list);
    if (host.HasScene() && !realtime) host.SceneSubmit(list);
    SortRenderQueue(list);
    // The mirror passes run before DrawList because they draw the background beneath everything
    // and remove it from the list.
    if (host.HasScene()) DrawMirrorPasses(list);
    DrawList(list);
    // Particle systems are drawn after the queue, with depth testing still on. Null slots are
    // skipped.
    for (int32_t i = 0; i < objects.count; ++i) {
        if (objects.data[i]) objects.data[i]->Render();
    }

    // From here on, depth testing is off, so each later call draws over the earlier ones.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    if (!realtime) host.MessengerRender();
    DrawLetterbox();
    host.HintsRender();
    if (!realtime) host.InventoryBarRender();
    const bool control = host.HasScreenControl();
    if (control) host.ScreenControlRender();

    const bool menuOpen = host.MenuOpen();
    const uint32_t state = host.GameState();
    const int32_t dialogue = host.DialogueState();
    // The caption shows only with the menu closed, cursors allowed, no dialogue (or dialogue state
    // 2 while not busy), no realtime video and no screen control. In every other frame it is
    // released, so a stale text cannot linger.
    if (!menuOpen && (state & kStateCursor) && (dialogue == 0 || (dialogue == 2 && !(state & kStateBusy))) &&
        !realtime && !control) {
        RenderHotspotCaption();
    } else {
        ReleaseCaption();
    }
    // The host's highlight is drawn as a fan of 2 triangles, which reads 4 screen vertices.
    if (const void* highlight = host.TakeDialogueHighlight()) {
        SetOverlayBlend();
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, highlight, sizeof(KestruneScreenVertex));
    }

    // Layer-0 texts lie under the menu and layer-1 texts over it. Layer 0 is skipped during
    // realtime video.
    if (!realtime && fonts) fonts->DrawTexts(0);
    if (menuOpen) host.MenuRender();
    // During a fade the indicator is left to DrawFade, which puts it over the black screen.
    if (host.FadeActive() == 0 && (host.ScenePending() || host.LoadRequested()) && loadingImage) loadingImage->Render(1);
    if (fonts) fonts->DrawTexts(1);

    DrawCursor(menuOpen, realtime);
    DrawFade();
    if (realtime) host.VideoDraw(0);
    device->EndScene();

    // While the host is inactive, this loop blocks before Present, pumping messages between
    // sleeps. The finished frame is presented once the host is active again.
    while (host.Inactive()) {
        host.Sleep(1000);
        host.PumpMessages();
    }
    if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST &&
        device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
        ResetDevice();
    }
    return 0;
}
