#include "tools/demo/demo_climb.h"

#include "engine/render/image_format.h"
#include "engine/render/kestrune_graphics.h"
#include "tools/demo/demo_floor.h"
#include "tools/video_tracks_writer.h"
#include "tools/video_writer.h"

#include <algorithm>
#include <cmath>

namespace vls::tools {
namespace {

constexpr int kBandWidth = cKestruneGraphics::kScreenWidth;
constexpr int kBandHeight = cKestruneGraphics::kBandBottom - cKestruneGraphics::kBandTop;

// How far the picture slides on the band at each record: the point of the
// painted view where the climber's feet are, at the height the track has
// lifted them to, goes to where the moved camera shows them. So the
// ground under him stays under him, and at the end the ledge's top.
struct Pan {
    int x;
    int y;
};

std::vector<Pan> ClimberPans(float eyeX, BandPoint foot)
{
    const DemoFloorCamera view(eyeX, kDemoEyeHeight, kSeaHorizonRow);
    FloorPoint floor{};
    view.Unproject(foot, floor);
    std::vector<Pan> pans;
    for (int k = 0; k < climb::kFrames; ++k) {
        const BandPoint painted = view.Project(floor, ClimbHeight(k));
        const BandPoint seen = ClimbCamera(eyeX, k).Project(floor, ClimbHeight(k));
        pans.push_back({static_cast<int>(std::lround(seen.x - painted.x)), static_cast<int>(std::lround(seen.y - painted.y))});
    }
    return pans;
}

// How much more than the band the slides uncover: columns on the right
// and rows above (the picture only moves left and down).
struct Margins {
    int right = 0;
    int above = 0;
};

Margins Uncovered(const std::vector<Pan>& pans)
{
    Margins margins;
    for (const Pan& pan : pans) {
        margins.right = std::max(margins.right, -pan.x);
        margins.above = std::max(margins.above, pan.y);
    }
    return margins;
}

VideoClipOptions ClimbClip(const Picture& picture, Margins margins, std::vector<Pan> pans)
{
    VideoClipOptions clip;
    clip.codec = VideoClipOptions::Codec::Mpeg4;
    clip.pixels = VideoClipOptions::Pixels::Yuv420;
    clip.width = kBandWidth;
    clip.height = kBandHeight;
    clip.frames = climb::kFrames;
    clip.rate = climb::kRate;
    clip.keyInterval = 10;
    clip.paint = [&picture, margins, pans = std::move(pans)](int frame, int x, int y) {
        // While frame f shows, the engine has moved the camera to the
        // track's record f + 1 (and keeps the last one on the last frame).
        const Pan pan = pans[static_cast<std::size_t>(std::min(frame + 1, climb::kFrames - 1))];
        const auto sx = static_cast<std::size_t>(x - pan.x);
        const auto sy = static_cast<std::size_t>(y - pan.y + margins.above);
        return picture.argb[sy * picture.width + sx];
    };
    return clip;
}

std::vector<std::uint8_t> ClimbVideo(const ClimbPainter& paint, float eyeX, BandPoint foot, std::string& error)
{
    std::vector<Pan> pans = ClimberPans(eyeX, foot);
    for (const Pan& pan : pans)
        if (pan.x > 0 || pan.y < 0) {
            error = "the climb's picture would slide right or up, off its painted side";
            return {};
        }
    const Margins margins = Uncovered(pans);
    const Picture picture = paint(margins.right, margins.above);
    if (picture.width != static_cast<std::uint32_t>(kBandWidth + margins.right)
        || picture.height != static_cast<std::uint32_t>(kBandHeight + margins.above)) {
        error = "the climb's picture is not the size asked for";
        return {};
    }
    const std::vector<std::uint8_t> clip = WriteVideoClip(ClimbClip(picture, margins, std::move(pans)), error);
    if (clip.empty())
        return {};
    KestruneImageHeader header;
    header.width = kBandWidth;
    header.height = kBandHeight;
    header.frameRate = climb::kRate;
    header.pixelType = kImagePixelsBink;
    std::vector<std::uint8_t> bytes(kImageHeaderSize);
    WriteImageHeader(header, bytes.data());
    bytes.insert(bytes.end(), clip.begin(), clip.end());
    return bytes;
}

std::vector<std::uint8_t> CameraTrack(float eyeX)
{
    std::vector<std::vector<float>> records;
    for (int k = 0; k < climb::kFrames; ++k)
        records.push_back(ClimbCamera(eyeX, k).MotionRecord());
    return WriteCameraTrack(records);
}

std::vector<std::uint8_t> HeightTrack()
{
    std::vector<std::vector<float>> positions;
    for (int k = 0; k < climb::kFrames; ++k)
        positions.push_back({0.0f, ClimbHeight(k), 0.0f});
    return WriteHeightTrack(positions);
}

} // namespace

float ClimbHeight(int record) { return climb::kHeight * static_cast<float>(record) / (climb::kFrames - 1); }

DemoFloorCamera ClimbCamera(float eyeX, int record)
{
    const float t = static_cast<float>(record) / (climb::kFrames - 1);
    return DemoFloorCamera(eyeX + climb::kAcross * t, kDemoEyeHeight + climb::kRise * t, kSeaHorizonRow);
}

std::vector<DemoResource> MakeClimbResources(const std::string& name, const ClimbPainter& paint, float eyeX, BandPoint foot,
                                             std::string& error)
{
    const std::vector<std::uint8_t> video = ClimbVideo(paint, eyeX, foot, error);
    if (video.empty())
        return {};
    return {{name + ".image", video}, {name + ".cmotion", CameraTrack(eyeX)}, {name + ".motion", HeightTrack()}};
}

} // namespace vls::tools
