/*
 * Plays one video resource per cKestruneVideo through its cKestruneImage and keeps a chain of
 * videos waiting behind the current one. For realtime videos it also feeds the host a camera and a
 * player height from motion tracks on each new frame. Open loads the image and the subtitle lines
 * and appends the video to the host's queue, LoadMotion reads the tracks, and Update advances the
 * stream and applies the motion. Draw renders the video and, once the stream has ended, hands the
 * current slot to the next queued video. The current and queued slots belong to whatever host
 * SetVideoHost installed, or else to the file's null host and its two globals.
 */
#include "engine/render/kestrune_video.h"

#include "engine/base/retired_objects.h"

#include "engine/base/kestrune_file_system.h"
#include "engine/render/kestrune_fonts.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_image.h"
#include "engine/render/video_tracks.h"
#include "platform/bink/bink.h"

#include <cstdlib>

namespace {

// Videos of exactly this pixel size are stretched across the screen band between kBandTop and
// kBandBottom and get the mixed volume; any other size keeps the image's own placement and volume.
constexpr uint32_t kBandWidth = 800;
constexpr uint32_t kBandHeight = 400;
constexpr DWORD kSubtitleColour = 0xFFFFFF40;
constexpr uint32_t kSubtitleFlags = kTextCentre | kTextWrap;

// Fallback used by VideoHost while no host is set: its current and queued slots are g_current and
// g_queued, and it never reports a player position.
cKestruneNullVideoHost g_baseHost;
cKestruneVideoHost* g_host = nullptr;
cKestruneVideo* g_current = nullptr;
cKestruneVideo* g_queued = nullptr;

// A whole datafile resource, or empty when it does not exist.
std::vector<uint8_t> ReadResource(const cString& name)
{
    std::vector<uint8_t> bytes;
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    if (!files || !files->Exists(name.GetText()))
        return bytes;
    // A slot of zero or below means the open failed, so there is nothing to close.
    const int32_t slot = files->Open(name.GetText());
    if (slot <= 0)
        return bytes;
    const int32_t size = files->GetSize(slot);
    // An empty file or a failed read leaves the vector empty, but the slot is still closed below.
    // A buffer that was read is copied into the vector and then released with free.
    if (size > 0) {
        if (void* data = files->ReadAlloc(slot, size)) {
            bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
            std::free(data);
        }
    }
    files->Close(slot);
    return bytes;
}

} // namespace

// These return references to the globals, so QueueVideo and EndCurrentVideo can rewrite the slots
// in place.
cKestruneVideo*& cKestruneNullVideoHost::CurrentVideo() { return g_current; }
cKestruneVideo*& cKestruneNullVideoHost::QueuedVideo() { return g_queued; }
bool cKestruneNullVideoHost::PlayerPosition(float[3]) { return false; }

void SetVideoHost(cKestruneVideoHost* host) { g_host = host; }
cKestruneVideoHost& VideoHost() { return g_host ? *g_host : g_baseHost; }

void QueueVideo(cKestruneVideo* video)
{
    // Walks the singly linked chain through each video's next field and appends at its end, so
    // videos play in the order they were queued. A video already in the chain is left where it is.
    // Example: with chain A→B, queueing B returns at the second step, while queueing C sets
    // B->next = C.
    cKestruneVideo** slot = &VideoHost().QueuedVideo();
    while (*slot) {
        if (*slot == video)
            return;
        slot = &(*slot)->next;
    }
    *slot = video;
}

// Example: with current X and queue A→B, X is retired, current becomes A, the queue becomes B, and
// A's next is cleared so A no longer links into the queue. With an empty queue, current becomes
// null.
void EndCurrentVideo()
{
    cKestruneVideoHost& host = VideoHost();
    cKestruneVideo*& current = host.CurrentVideo();
    cKestruneVideo*& queued = host.QueuedVideo();
    // The ended video's own draw calls this, and the frame may still name
    // it: it goes at the safe point.
    RetireForDeletion(current);
    current = queued;
    if (queued) {
        queued = queued->next;
        current->next = nullptr;
    }
}

cKestruneVideo::cKestruneVideo() = default;

cKestruneVideo::~cKestruneVideo()
{
    ReleaseSubtitleText();
    delete image;
}

void cKestruneVideo::ReleaseSubtitleText()
{
    // A scene change may have released every text already.
    ReleaseLiveText(subtitleText);
}

// Any image from an earlier Open is dropped first. Returns 0 when the image resource is missing
// (leaving image null) and also on success; it returns -1 only when the image fails to load.
int32_t cKestruneVideo::Open(const cString& name, int32_t isRealtime)
{
    delete image;
    image = nullptr;
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    const cString imageName = name + ".image";
    if (!files || !files->Exists(imageName.GetText()))
        return 0;
    const int32_t slot = files->Open(imageName.GetText());
    if (slot <= 0)
        return 0;
    image = new cKestruneImage(0);
    // A non-zero Load result closes the slot and deletes the half-made image, so Update and Draw
    // see a null image.
    if (image->Load(slot) != 0) {
        files->Close(slot);
        delete image;
        image = nullptr;
        return -1;
    }
    // Recorded before Draw overwrites header.alpha: the background pass clears that field, and the
    // overlay pass sets it only when the stream had alpha to begin with.
    streamHasAlpha = image->header.alpha == 1 ? 1 : 0;
    files->Close(slot);
    image->SetDepth(2.0f);
    cKestruneVideoHost& host = VideoHost();
    if (image->header.width == kBandWidth && image->header.height == kBandHeight) {
        image->SetPosition(0, cKestruneGraphics::kBandTop, cKestruneGraphics::kScreenWidth,
                           cKestruneGraphics::kBandBottom - cKestruneGraphics::kBandTop);
        image->linearFiltering = 1;
        if (image->bink) {
            // The mixed volume is SFX plus twice dialogue plus music, times 32. With all three at
            // 10, that gives (10 + 20 + 10) * 32 = 1280.
            BinkSetVolume(static_cast<HBINK>(image->bink), 0,
                          (host.SFXVolume() + 2 * host.DialogueVolume() + host.MusicVolume()) * 32);
        }
    }
    image->playMode = kImagePlayOnce;
    // The video is queued before the subtitles are read, so it joins the chain even when no
    // subtitle file exists. Queueing it a second time has no effect.
    QueueVideo(this);
    realtime = isRealtime ? 1 : 0;
    // Lines from a previous Open are discarded. New ones are read only when the host has subtitles
    // on and the .subtitle resource exists.
    subtitles.count = 0;
    const cString subtitleName = name + ".subtitle";
    if (host.Subtitle() != 0 && files->Exists(subtitleName.GetText())) {
        const std::vector<uint8_t> bytes = ReadResource(subtitleName);
        for (const SubtitleLine& line : ReadSubtitles(bytes.data(), bytes.size()))
            subtitles.Add({line.start, line.end, line.text.c_str()});
    }
    return 0;
}

int32_t cKestruneVideo::LoadMotion(const cString& cmotionName, const cString& motionName)
{
    // A missing .cmotion reads as empty and gives cameraCount 0, which switches camera updates off
    // in Update.
    const std::vector<uint8_t> camera = ReadResource(cmotionName + ".cmotion");
    cameraTrack = ReadMotionTrack(camera.data(), camera.size(), kCameraRecordSize);
    cameraCount = static_cast<int32_t>(cameraTrack.size() / kCameraRecordValues);
    if (motionName.GetLength() > 0) {
        const std::vector<uint8_t> height = ReadResource(motionName + ".motion");
        heightTrack = ReadMotionTrack(height.data(), height.size(), kHeightRecordSize);
        heightCount = static_cast<int32_t>(heightTrack.size() / kHeightRecordValues);
        float player[3];
        // Without a whole first record there is nothing to measure from.
        if (heightCount > 0 && VideoHost().PlayerPosition(player)) {
            for (int k = 0; k < 3; ++k)
                origin[k] = player[k] - heightTrack[9 + k];
        }
    }
    // Reset so the next Update applies the motion for whatever frame is then playing, unless that
    // frame is also -1.
    lastMotionFrame = -1;
    return 0;
}

int32_t cKestruneVideo::Update()
{
    if (!image)
        return 0;
    image->Update();
    const int32_t frame = image->playedFrame;
    // Non-realtime videos only advance their stream. Realtime ones apply motion once per new
    // frame, so repeated updates on the same frame do nothing.
    if (!realtime || frame == lastMotionFrame)
        return 0;
    lastMotionFrame = frame;
    cKestruneVideoHost& host = VideoHost();
    // Frame f uses record f + 1, and the count - 1 bound keeps that record inside the track.
    // Example: with 100 records, frames 0 to 98 apply records 1 to 99, and frame 99 applies
    // nothing.
    if (frame >= 0 && frame < cameraCount - 1)
        host.SetCameraFromMotion(&cameraTrack[static_cast<size_t>(frame + 1) * kCameraRecordValues]);
    if (frame >= 0 && frame < heightCount - 1)
        host.SetPlayerHeight(heightTrack[static_cast<size_t>(frame + 1) * kHeightRecordValues + 10] + origin[1]);
    return 0;
}

// Only the first remaining line is ever shown. Its text is created once the frame passes the
// line's start, then released and the line removed once the frame passes its end. Example: a line
// spanning 10–40 appears at frame 11 and goes at frame 41, and the next line can appear on a later
// call.
void cKestruneVideo::DrawSubtitles(int32_t frame)
{
    cKestruneFonts* const fonts = cKestruneFonts::Current();
    if (!fonts)
        return;
    // The text is held by handle, so a text released elsewhere reads back as null and is created
    // again while its line still lasts.
    const cKestruneText* text = LiveText(subtitleText);
    if (!text && subtitles.count > 0 && subtitles.data[0].start < frame) {
        text = fonts->CreateText(0, subtitles.data[0].text.GetText(), cKestruneGraphics::kScreenWidth / 2,
                                 fonts->fonts[0].lineHeight, kSubtitleColour, kSubtitleFlags);
        // A failed creation stores kNoObject, so the next call tries again.
        subtitleText = text ? text->Handle() : kNoObject;
    }
    if (text && subtitles.count > 0 && subtitles.data[0].end < frame) {
        ReleaseSubtitleText();
        subtitles.RemoveAt(0);
        text = nullptr;
    }
    if (text)
        fonts->DrawTexts(0);
}

// Background value 1 is the pass that draws the stream opaque and ends non-realtime videos. Any
// other value is the overlay pass, which draws only streams with alpha and ends realtime videos.
// Depth testing and culling are switched off first, so the image is drawn whatever the depth
// buffer holds.
int32_t cKestruneVideo::Draw(uint8_t background)
{
    cKestruneGraphics* const graphics = cKestruneGraphics::Current();
    if (!image || !graphics || !graphics->device)
        return 0;
    IDirect3DDevice8* const device = graphics->device;
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (background == 1) {
        image->header.alpha = 0;
        image->Render(0);
        // Only the video in the host's current slot can end playback; a video drawn after it has
        // been replaced leaves the queue alone.
        if (image->ended && !realtime && VideoHost().CurrentVideo() == this) {
            EndCurrentVideo();
            // Returns at once after this video has been retired, so no subtitles are drawn for it.
            return 0;
        }
    } else {
        if (streamHasAlpha) {
            image->header.alpha = 1;
            image->Render(0);
        }
        if (image->ended && realtime && VideoHost().CurrentVideo() == this) {
            EndCurrentVideo();
            return 0;
        }
    }
    if (VideoHost().Subtitle() != 0)
        DrawSubtitles(image->playedFrame);
    return 0;
}
