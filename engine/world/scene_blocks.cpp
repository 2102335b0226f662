// A scene's savegame blocks decoded into plain data.
#include "engine/world/scene_blocks.h"

#include "engine/base/datafile_bytes.h"
#include "engine/script/savegame_block.h"
#include "engine/world/kestrune_environment_layer.h"
#include "engine/world/kestrune_object_handle.h"
#include "engine/world/kestrune_scene.h"
#include "engine/world/kestrune_view.h"

#include <cstring>

namespace {

constexpr std::size_t kNameSize = 64;
// A layer record counted in 4-byte words, for the scene block's exact length check.
constexpr std::uint32_t kLayerRecordWords = cKestruneEnvironmentLayer::kStateRecordSize / 4;

std::string BlockName(const SavegameBlockHeader& header)
{
    // The header's name field need not be terminated; strnlen stops at the field's size.
    return std::string(header.name, strnlen(header.name, sizeof header.name));
}

// Reads one overlay record in the order the view's length check counts as kOverlayRecordSize;
// every skipped or dropped read keeps the later fields in place.
ViewOverlayBlock DecodeOverlay(DatafileByteReader& reader)
{
    ViewOverlayBlock overlay;
    overlay.frame = reader.I32();
    overlay.playedFrame = reader.I32();
    overlay.ended = reader.I32();
    overlay.direction = reader.I32();
    // Read and dropped: the saving clock's timing does not carry over, only sinceStep is kept.
    reader.U32(); // the step time of the saving clock
    reader.U32();
    overlay.sinceStep = reader.U32();
    overlay.endCallbackName = reader.FixedText(kNameSize);
    overlay.endCallbackScriptId = reader.U32();
    overlay.frameCallbackName = reader.FixedText(kNameSize);
    overlay.frameCallbackScriptId = reader.U32();
    overlay.frameCallbackFrame = reader.I32();
    overlay.name = reader.FixedText(kNameSize);
    // A second 64-byte name field that is not kept.
    reader.Take(kNameSize);
    overlay.playMode = reader.I32();
    overlay.vertexAlpha = reader.U8();
    overlay.sharedCallbacks = reader.U8();
    overlay.carryOver = reader.U8();
    overlay.twoTextureSets = reader.U8();
    reader.U32(); // the overlay's place in the saved list
    return overlay;
}

} // namespace

bool DecodeSceneBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, SceneBlock& block, std::string&)
{
    // A payload shorter than its fixed part cannot even hold the counts read below.
    if (header.length < cKestruneScene::kPayloadFixedSize)
        return false;
    DatafileByteReader reader(payload, header.length);
    // Reset first so that a failed decode leaves no fields from an earlier block.
    block = SceneBlock{};
    reader.Take(kNameSize);
    block.viewCount = reader.U32();
    block.currentViewToken = reader.U32();
    block.previousViewToken = reader.U32();
    block.inDetailView = reader.U8();
    // Padding after the one-byte flag, keeping the counts on 4-byte boundaries.
    reader.Take(3);
    const std::uint32_t stack = reader.U32();
    // Both counts come from the file; widened to 64 bits they cannot wrap. For example, with 2
    // stack tokens and one layer, if a layer record were 40 bytes, exactly 48 bytes must remain.
    const std::uint32_t layers = reader.U32();
    // The counts must account for the length exactly.
    if ((std::uint64_t{stack} + std::uint64_t{layers} * kLayerRecordWords) * 4 != reader.Remaining())
        return false;
    // Reached only once the length matched, so these loops cannot read past the payload.
    block.detailStack.resize(stack);
    for (std::uint32_t& token : block.detailStack)
        token = reader.U32();
    block.layers.reserve(layers);
    for (std::uint32_t i = 0; i < layers; ++i)
        block.layers.push_back(DecodeLayerState(reader.Take(cKestruneEnvironmentLayer::kStateRecordSize)));
    // Failed still catches any short read the checks above did not rule out.
    return !reader.Failed();
}

bool DecodeViewBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, ViewBlock& block, std::string&)
{
    if (header.length < cKestruneView::kPayloadFixedSize)
        return false;
    DatafileByteReader reader(payload, header.length);
    block = ViewBlock{};
    // The view's name comes from the block header, not from its payload.
    block.name = BlockName(header);
    block.token = reader.U32();
    block.mirrorIndex = reader.I32();
    block.floorMirror = reader.U8();
    reader.Take(3);
    const std::uint32_t mirrors = reader.U32();
    const std::uint32_t overlays = reader.U32();
    // Overlays come before mirror planes in the payload; both products are taken in 64 bits, so a
    // large count cannot wrap to match the length.
    if (std::uint64_t{overlays} * cKestruneView::kOverlayRecordSize
            + std::uint64_t{mirrors} * cKestruneView::kMirrorRecordSize
        != reader.Remaining())
        return false;
    block.overlays.reserve(overlays);
    for (std::uint32_t i = 0; i < overlays; ++i)
        block.overlays.push_back(DecodeOverlay(reader));
    block.mirrorPlanes.resize(mirrors);
    for (std::vector<float>& plane : block.mirrorPlanes) {
        // Four floats are read for each plane.
        plane.resize(4);
        for (float& f : plane)
            f = reader.F32();
    }
    return !reader.Failed();
}

bool DecodeObjectBlock(const SavegameBlockHeader& header, const std::uint8_t* payload, ObjectBlock& block, std::string&)
{
    // A longer payload (a later writer's) is passed over past this record.
    if (header.length < cKestruneObjectHandle::kPayloadSize)
        return false;
    // The reader is bounded at the record size rather than header.length, so extra trailing bytes
    // are never read.
    DatafileByteReader reader(payload, cKestruneObjectHandle::kPayloadSize);
    block = ObjectBlock{};
    block.variableName = BlockName(header);
    block.objectIndex = reader.I32();
    // At most 63 characters of the 64-byte field: it may lack a terminator.
    block.name = reader.FixedText(kNameSize - 1);
    // Skips the last byte of the 64-byte name field.
    reader.Take(1);
    block.kind = reader.I32();
    block.enabled = reader.I32();
    block.destX = reader.F32();
    block.destY = reader.F32();
    block.dirX = reader.F32();
    block.dirZ = reader.F32();
    return !reader.Failed();
}
