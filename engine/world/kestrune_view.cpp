/*
 * Loads, draws and saves one camera position of a scene. Load reads the view header and then
 * either reads the picture at once or, given a resource name, walks past it and records where it
 * starts. In the second case LoadPicture later reopens that resource, seeks back there and hands
 * over to ReadPicture, which fills images, depthMap and the map size. Submit and Restore call
 * LoadPicture before they use the layers. SaveBlock writes the "VIE" block, and Restore applies
 * the ViewBlock decoded from it, matching overlays by name.
 */
#include "engine/world/kestrune_view.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/render/kestrune_image.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/savegame_block.h"
#include "engine/script/script_identity.h"
#include "engine/world/scene_blocks.h"
#include "engine/world/world_block_io.h"
#include "engine/world/world_host.h"
#include "platform/crt/crt_io.h"
#include "platform/d3dx/d3dx8math.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr float kLensSlope = 0.1928f;
constexpr float kLensBase = 1.5666666f;
constexpr float kAspect = 1.3333334f;
constexpr float kNearPlane = 1.0f;

void CopyMatrix(const D3DXMATRIX& m, float (&out)[16]) { std::memcpy(out, &m, sizeof out); }

} // namespace

cKestruneView::~cKestruneView()
{
    for (std::int32_t i = 0; i < images.count; ++i) {
        // Restore normally takes the mirror layer out of images, and it is deleted after the
        // loops; if it is still among them, clearing the pointer keeps the last delete from
        // freeing it twice.
        if (images.data[i] == mirrorLayer)
            mirrorLayer = nullptr;
        delete images.data[i];
    }
    for (std::int32_t i = 0; i < overlays.count; ++i)
        delete overlays.data[i];
    delete[] depthMap;
    delete mirrorLayer;
}

namespace {

// The depth map's header, refused when the map it announces runs past the
// entry.
bool ReadCheckedMapHeader(cKestruneFileSystem& files, std::int32_t slot, const char* view, ViewMapHeader& map)
{
    std::uint8_t mapBytes[kViewMapHeaderSize];
    if (files.Read(slot, mapBytes, sizeof mapBytes) != 0)
        return false;
    DatafileByteReader mapReader(mapBytes, sizeof mapBytes);
    map = ReadViewMapHeader(mapReader);
    // The byte count is compared as 64 bits, and the width and height are capped at INT32_MAX so
    // that ReadPicture can narrow them to int32.
    if (ViewMapBytes(map) > static_cast<std::uint64_t>(files.GetRemaining(slot)) || map.width > INT32_MAX
        || map.height > INT32_MAX) {
        ReportError("gameplay", view, 0, "View depth map runs past its file.");
        return false;
    }
    return true;
}

} // namespace

std::int32_t cKestruneView::Load(std::int32_t slot, const char* resource)
{
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    std::uint8_t bytes[kViewHeaderSize];
    if (!files || files->Read(slot, bytes, sizeof bytes) != 0)
        return -1;
    DatafileByteReader reader(bytes, sizeof bytes);
    header = ReadViewHeader(reader);
    // The z of origin, up, direction and position is negated once, as read; BuildCamera and
    // everything after it use the negated values.
    header.origin[2] = -header.origin[2];
    header.up[2] = -header.up[2];
    header.direction[2] = -header.direction[2];
    header.position[2] = -header.position[2];

    if (resource && *resource) {
        // The picture is walked over, not read: a damaged view is still
        // refused with its scene, only the pixels and depths wait.
        pictureAt_ = files->PositionInEntry(slot);
        // The image layers are passed over, but the map header is still read and checked, so a
        // depth map longer than the rest of the resource makes Load fail.
        for (std::int32_t i = 0; i < header.imageCount; ++i) {
            if (cKestruneImage::Skip(slot) != 0)
                return -1;
        }
        ViewMapHeader map;
        if (!ReadCheckedMapHeader(*files, slot, header.name.c_str(), map))
            return -1;
        resource_ = resource;
    } else if (ReadPicture(slot) != 0) {
        return -1;
    }

    if (HasCamera())
        BuildCamera();
    return 0;
}

std::int32_t cKestruneView::ReadPicture(std::int32_t slot)
{
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    for (std::int32_t i = 0; i < header.imageCount; ++i) {
        auto* const image = new cKestruneImage();
        // The layers already added stay in images and depthMap stays null, so the view shows what
        // was read and has no depths.
        if (image->Load(slot) != 0) {
            delete image;
            return -1;
        }
        images.Add(image);
    }

    ViewMapHeader map;
    if (!files || !ReadCheckedMapHeader(*files, slot, header.name.c_str(), map))
        return -1;
    // The map is read straight into place: no second copy of a few
    // megabytes on the way to the first frame.
    const auto bytes = static_cast<std::size_t>(ViewMapBytes(map));
    if (!files->ReadableWhole(slot, static_cast<std::int64_t>(bytes)))
        return -1;
    // The extra float keeps the array non-empty when the map has zero bytes; that case skips the
    // read.
    auto* const depths = new float[bytes / 4 + 1];
    if (bytes > 0 && files->Read(slot, depths, static_cast<std::int32_t>(bytes)) != 0) {
        delete[] depths;
        return -1;
    }
    // The floats are stored little-endian; on a big-endian host each four-byte value is reversed
    // in place.
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < bytes / 4; ++i) {
            std::uint8_t* const b = reinterpret_cast<std::uint8_t*>(&depths[i]);
            std::reverse(b, b + 4);
        }
    }
    // These casts cannot overflow, because ReadCheckedMapHeader refused sizes above INT32_MAX.
    mapWidth = static_cast<std::int32_t>(map.width);
    mapHeight = static_cast<std::int32_t>(map.height);
    depthMap = depths;
    return 0;
}

std::int32_t cKestruneView::LoadPicture()
{
    if (resource_.empty())
        return 0;
    // Once only, also when it fails: the failure is reported once, and the
    // view goes on showing what was read.
    const std::string resource = std::move(resource_);
    // A moved-from string's value is unspecified, so clearing it makes PictureLoaded true and
    // keeps a failed read from being tried again.
    resource_.clear();
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    const std::int32_t slot = files ? files->Open(resource.c_str()) : -1;
    // A slot of zero or below counts as a failed open, and the picture stays unread for good.
    if (slot <= 0)
        return -1;
    const std::int32_t result = files->Seek(slot, pictureAt_) == 0 ? ReadPicture(slot) : -1;
    files->Close(slot);
    return result;
}

void cKestruneView::BuildCamera()
{
    // For lens 1 this gives (1.5666666 - 0.1928) * 1 = 1.3738666, the same value given to the
    // projection matrix.
    const float fov = (kLensBase - kLensSlope * header.lens) * header.lens;
    camera.FOVY = fov;
    camera.NearClipPlane = kNearPlane;
    camera.FarClipPlane = header.farPlane;
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 at(header.direction[0], header.direction[1], header.direction[2]);
    const D3DXVECTOR3 up(header.up[0], header.up[1], header.up[2]);
    const D3DXVECTOR3 eye(header.position[0], header.position[1], header.position[2]);
    D3DXMATRIX view;
    // Looking from the origin along direction gives the rotation alone, because direction is a
    // heading and not a target point. The lines below then place the eye.
    D3DXMatrixLookAtLH(&view, &origin, &at, &up);
    // The rotation's translation row: the axis columns against the eye.
    view._41 = -(view._11 * eye.x + view._21 * eye.y + view._31 * eye.z);
    view._42 = -(view._12 * eye.x + view._22 * eye.y + view._32 * eye.z);
    view._43 = -(view._13 * eye.x + view._23 * eye.y + view._33 * eye.z);
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &view);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, fov, kAspect, kNearPlane, header.farPlane);
    D3DXMATRIX inverseProjection;
    D3DXMatrixInverse(&inverseProjection, nullptr, &projection);
    CopyMatrix(view, camera.View4x4);
    CopyMatrix(inverse, camera.InverseView4x4);
    CopyMatrix(projection, camera.Projection4x4);
    CopyMatrix(inverseProjection, camera.InverseProjection4x4);
}

void cKestruneView::Submit(DynArray<RenderQueueEntry>& queue)
{
    // The picture is read on the first submit. Images are queued before overlays.
    LoadPicture();
    for (std::int32_t i = 0; i < images.count; ++i)
        images.data[i]->Submit(queue);
    for (std::int32_t i = 0; i < overlays.count; ++i)
        overlays.data[i]->Submit(queue);
}

float cKestruneView::SampleFloatMap(std::int32_t x, std::int32_t y) const
{
    const std::int32_t top = WorldHost().BandTop();
    const std::int32_t bottom = WorldHost().BandBottom();
    // Column 0, the band's top and bottom rows, and every pixel of a view without a depth map
    // count as outside.
    if (x < 1 || x >= mapWidth || y <= top || y >= bottom || !depthMap)
        return -1.0f;
    // A map shorter than the band has no depth below its last row.
    const std::int32_t row = y - top;
    if (row >= mapHeight)
        return -1.0f;
    // Rows count from the band's top: with top 40, pixel (10, 100) reads element 60 * mapWidth +
    // 10.
    return depthMap[static_cast<std::size_t>(row) * static_cast<std::size_t>(mapWidth) + static_cast<std::size_t>(x)];
}

void cKestruneView::SaveBlock(int file, std::uint32_t saveToken) const
{
    // This must match what the writer produces below: 20 fixed bytes, 308 per overlay and 16 per
    // mirror plane. The header is written before the payload exists.
    const std::uint32_t length = static_cast<std::uint32_t>(mirrors.count) * kMirrorRecordSize
        + static_cast<std::uint32_t>(overlays.count) * kOverlayRecordSize + kPayloadFixedSize;
    WriteSavegameBlockHeader(file, "VIE", header.name.c_str(), length);
    std::vector<std::uint8_t> payload;
    DatafileByteWriter writer(payload);
    writer.U32(saveToken);
    writer.I32(mirrorLayerIndex);
    writer.U8(floorMirror);
    writer.U8(0);
    writer.U16(0);
    writer.U32(static_cast<std::uint32_t>(mirrors.count));
    writer.U32(static_cast<std::uint32_t>(overlays.count));
    const std::uint32_t now = WorldHost().FrameTime();
    for (std::int32_t i = 0; i < overlays.count; ++i) {
        const cKestruneImage& image = *overlays.data[i];
        writer.I32(image.currentFrame);
        writer.I32(image.playedFrame);
        writer.I32(image.ended);
        writer.I32(image.direction);
        writer.U32(image.lastStepTime);
        writer.U32(0);
        // The time since the last step is stored rather than the clock; with now at 5000 and a
        // step at 4800, it stores 200.
        writer.U32(now - image.lastStepTime);
        writer.FixedText(image.endCallbackName.GetText(), 64);
        writer.U32(ScriptToSaveId(image.endCallbackScript.Get()));
        writer.FixedText(image.frameCallbackName.GetText(), 64);
        writer.U32(ScriptToSaveId(image.frameCallbackScript.Get()));
        writer.I32(image.frameCallbackFrame);
        writer.FixedText(image.name.GetText(), 64);
        writer.FixedText("", 64);
        writer.I32(image.playMode);
        writer.U8(image.vertexAlpha);
        writer.U8(image.sharedCallbacks);
        writer.U8(image.carryOver);
        writer.U8(image.twoTextureSets);
        writer.U32(static_cast<std::uint32_t>(i + 1));
    }
    // The mirror planes come after all overlay records, although their count is written before the
    // overlay count.
    for (std::int32_t i = 0; i < mirrors.count; ++i)
        for (const float f : mirrors.data[i].plane)
            writer.F32(f);
    _write(file, payload.data(), static_cast<unsigned>(payload.size()));
}

void cKestruneView::LoadBlock(SavegameReader& file, const SavegameBlockHeader& blockHeader)
{
    const std::vector<std::uint8_t> payload = file.Rest();
    ViewBlock block;
    std::string why;
    // When the decoder refuses the block, Restore is not called and the view keeps its state.
    if (DecodeViewBlock(blockHeader, payload.data(), block, why))
        Restore(block);
}

void cKestruneView::Restore(const ViewBlock& block)
{
    token = block.token;
    // The mirror is one of the image layers, which must be there to be taken.
    if (block.mirrorIndex >= 0)
        LoadPicture();
    // A layer is taken only while no mirror layer is held, so a second Restore does not pull out
    // another image. The index is recorded either way.
    if (block.mirrorIndex >= 0 && block.mirrorIndex < images.count && !mirrorLayer) {
        mirrorLayer = images.data[block.mirrorIndex];
        mirrorLayer->SetDepth(99.9f);
        // Once out of images, the layer is no longer submitted with them, and the destructor frees
        // it through mirrorLayer.
        images.RemoveAt(block.mirrorIndex);
    }
    mirrorLayerIndex = block.mirrorIndex;
    floorMirror = block.floorMirror;
    const std::uint32_t now = WorldHost().FrameTime();
    for (const ViewOverlayBlock& saved : block.overlays) {
        // An overlay that can be neither found nor opened is skipped along with its saved state.
        cKestruneImage* const image = OverlayNamed(saved.name);
        if (!image)
            continue;
        image->playMode = saved.playMode;
        image->SetFrame(saved.frame);
        image->playedFrame = saved.playedFrame;
        image->ended = saved.ended;
        image->direction = saved.direction;
        // Unsigned subtraction wraps: with 200 saved and now at 100, lastStepTime becomes 2^32 -
        // 100, and now - lastStepTime is again 200.
        image->lastStepTime = now - saved.sinceStep;
        image->endCallbackName = saved.endCallbackName.c_str();
        image->endCallbackScript = ScriptFromSaveId(saved.endCallbackScriptId);
        image->frameCallbackName = saved.frameCallbackName.c_str();
        image->frameCallbackScript = ScriptFromSaveId(saved.frameCallbackScriptId);
        image->frameCallbackFrame = saved.frameCallbackFrame;
        image->name = saved.name.c_str();
        image->vertexAlpha = saved.vertexAlpha;
        image->sharedCallbacks = saved.sharedCallbacks;
        image->carryOver = saved.carryOver;
        image->twoTextureSets = saved.twoTextureSets;
    }
    // The saved planes replace the held mirrors instead of being added to them.
    mirrors.count = 0;
    for (const std::vector<float>& plane : block.mirrorPlanes) {
        KestruneMirrorRecord mirror;
        for (int k = 0; k < 4; ++k)
            mirror.plane[k] = plane[static_cast<std::size_t>(k)];
        mirrors.Add(mirror);
    }
}

cKestruneImage* cKestruneView::OverlayNamed(const std::string& name)
{
    for (std::int32_t j = 0; j < overlays.count; ++j) {
        if (name == overlays.data[j]->name.GetText())
            return overlays.data[j];
    }
    // An overlay the view did not start with is opened from the view's own
    // resources; one that is gone now (or a name no data has) is left out,
    // with the file system's own report of the missing picture.
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    // For a view named "hall" and an overlay "fire", this opens "hall_fire.image".
    const std::string resource = header.name + "_" + name + ".image";
    const std::int32_t slot = files ? files->Open(resource.c_str()) : 0;
    if (slot <= 0)
        return nullptr;
    auto* image = new cKestruneImage();
    if (image->Load(slot) != 0) {
        delete image;
        files->Close(slot);
        return nullptr;
    }
    image->name = name.c_str();
    // Restore overwrites this flag from the save. The overlay stays in overlays, so later saves
    // write it too.
    image->sharedCallbacks = 1;
    overlays.Add(image);
    files->Close(slot);
    return image;
}
