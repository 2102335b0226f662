#include "tools/demo/demo_fisherman.h"

#include "tools/gr2_figure.h"

#include <algorithm>
#include <functional>
#include <string>

namespace vls::tools {
namespace {

using namespace fisherman;
using Rgb = std::array<std::uint8_t, 3>;

// The hood's front lies behind the face, further than the chin goes back
// when the jaw drops as far as lip sync drops it (about 0.2 radians), so the
// chin never sinks into it; the mouth's inside lies between the two.
constexpr float kHoodFront = kFaceFront + 0.012f;
constexpr float kPlate = 0.002f;
constexpr float kInsideFront = kFaceFront + 0.009f;
constexpr float kRimFront = kFaceFront + 0.004f;
constexpr float kRim = 0.014f;
// The jaw's hinge: level with the mouth, well back in the head, so a drop
// of the jaw carries the lower lip down the face.
constexpr float kHingeBack = 0.08f;
// The head bone's height in the figure.
constexpr float kHeadBone = 1.55f;

Rgb Channels(std::uint32_t argb)
{
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)};
}

Gr2Texture Painted(const std::string& name, int width, int height, const std::function<Rgb(int, int)>& paint)
{
    Gr2Texture texture{name, width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = paint(x, y);
            texture.rgba.insert(texture.rgba.end(), {c[0], c[1], c[2], 255});
        }
    return texture;
}

// Rows run from the face's top (row 0) to the mouth's line (row 15):
// bushy grey brows, blue eyes, a long nose, the upper lip.
Rgb UpperFace(int x, int y)
{
    const bool left = x >= 2 && x <= 6, right = x >= 9 && x <= 13;
    if ((y == 4 || y == 5) && (left || right))
        return {150, 140, 128};
    if ((y == 7 || y == 8) && ((x >= 3 && x <= 5) || (x >= 10 && x <= 12)))
        return {30, 50, 140};
    if (y >= 10 && y <= 13 && (x == 7 || x == 8))
        return {172, 108, 78};
    if (y == 15 && x >= 5 && x <= 10)
        return {124, 58, 48};
    return Channels(kSkin);
}

// From the mouth's line down to the chin: the lower lip, then grey stubble.
Rgb Chin(int x, int y)
{
    if (y <= 1 && x >= 5 && x <= 10)
        return {124, 58, 48};
    if (y >= 4 && (x + y) % 2 == 0)
        return {158, 140, 124};
    return Channels(kSkin);
}

// Behind the lips: the mouth's dark inside, the cheeks' skin either side.
Rgb Inside(int x, int)
{
    return x >= 4 && x <= 11 ? Channels(kMouthInside) : Channels(kSkin);
}

class HeadBuilder {
public:
    explicit HeadBuilder(Gr2Scene& scene) : scene_(scene), model_(scene.models.at(0)) {}

    int Bone(const char* name) const
    {
        for (int b = 0; b < static_cast<int>(model_.bones.size()); ++b)
            if (model_.bones[static_cast<std::size_t>(b)].name == name)
                return b;
        return 0;
    }

    void Place(const char* bone, float x, float y, float z)
    {
        model_.bones[static_cast<std::size_t>(Bone(bone))].position = {x, y - kHeadBone, z};
    }

    // Takes out of the body every triangle that hangs wholly on one of
    // `bones`.
    void DropParts(std::initializer_list<int> bones)
    {
        Gr2Mesh& body = model_.meshes.at(0);
        const auto onDropped = [&](std::uint32_t index) {
            const Gr2Vertex& v = body.vertices.at(index);
            const int bone = body.joints.at(static_cast<std::size_t>(v.joints[0]));
            return v.weights[0] == 1.0f && std::find(bones.begin(), bones.end(), bone) != bones.end();
        };
        for (Gr2Group& group : body.groups) {
            std::vector<std::uint32_t> kept;
            for (std::size_t i = 0; i + 2 < group.indices.size(); i += 3)
                if (!(onDropped(group.indices[i]) && onDropped(group.indices[i + 1]) && onDropped(group.indices[i + 2])))
                    kept.insert(kept.end(), group.indices.begin() + static_cast<std::ptrdiff_t>(i),
                                group.indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
            group.indices = std::move(kept);
        }
    }

    // A box hanging wholly on `bone`, in a material of its own.
    void Box(int bone, Gr2Texture texture, std::array<float, 3> low, std::array<float, 3> high)
    {
        scene_.materials.push_back({texture.name, static_cast<int>(scene_.textures.size())});
        scene_.textures.push_back(std::move(texture));
        Gr2Group group;
        group.material = static_cast<int>(scene_.materials.size()) - 1;
        const std::array<int, 4> joints = {bone, 0, 0, 0};
        const std::array<float, 4> full = {1, 0, 0, 0};
        AddBox(model_.meshes.at(0), group, low, high, joints, full, joints, full);
        model_.meshes.at(0).groups.push_back(group);
    }

private:
    Gr2Scene& scene_;
    Gr2Model& model_;
};

Gr2Texture Plain(const std::string& name, Rgb colour)
{
    return Painted(name, 4, 4, [colour](int, int) { return colour; });
}

} // namespace

void DressFisherman(Gr2Scene& figure)
{
    HeadBuilder head(figure);
    const int headBone = head.Bone("Bip01 Head");
    const int jaw = head.Bone("bip_mandible");
    head.DropParts({headBone, jaw});

    const float mouth = kBrows + kMouth;
    head.Place("bip_brows", 0.0f, kBrows, kFaceFront);
    head.Place("bip_mandible", 0.0f, mouth, kFaceFront + kHingeBack);
    head.Place("bip_smile_left", 0.04f, mouth, kFaceFront + kPlate);
    head.Place("bip_smile_right", -0.04f, mouth, kFaceFront + kPlate);

    const float w = kFaceHalfWidth;
    head.Box(headBone, Painted("fisher_face", 16, 16, UpperFace), {-w, mouth, kFaceFront},
             {w, kBrows + kFaceTop, kFaceFront + kPlate});
    head.Box(jaw, Painted("fisher_chin", 16, 8, Chin), {-w, kBrows + kChin, kFaceFront}, {w, mouth, kFaceFront + kPlate});
    head.Box(headBone, Painted("fisher_mouth", 16, 4, Inside), {-w, mouth - 0.02f, kInsideFront},
             {w, mouth, kInsideFront + kPlate});

    // The hood stands out round the face by more than his idle's sway moves
    // the head, above, below and to either side of what the close-up sees.
    head.Box(headBone, Plain("oilskin", Channels(kOilskin)), {-0.17f, kBrows - 0.19f, kHoodFront},
             {0.17f, kBrows + 0.17f, 0.13f});
    const Rgb shade = {150, 118, 26};
    const float top = kBrows + kFaceTop, chin = kBrows + kChin;
    head.Box(headBone, Plain("hood_rim_top", shade), {-w - kRim, top, kRimFront}, {w + kRim, top + kRim, kHoodFront});
    head.Box(headBone, Plain("hood_rim_low", shade), {-w - kRim, chin - kRim, kRimFront}, {w + kRim, chin, kHoodFront});
    head.Box(headBone, Plain("hood_rim_left", shade), {-w - kRim, chin, kRimFront}, {-w, top, kHoodFront});
    head.Box(headBone, Plain("hood_rim_right", shade), {w, chin, kRimFront}, {w + kRim, top, kHoodFront});
}

void HoldJawStill(Gr2Scene& scene)
{
    for (Gr2Animation& animation : scene.animations)
        std::erase_if(animation.tracks, [](const Gr2Track& track) { return track.bone == "bip_mandible"; });
}

} // namespace vls::tools
