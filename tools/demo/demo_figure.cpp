#include "tools/demo/demo_figure.h"

#include "tools/demo/demo_fisherman.h"
#include "tools/gr2_figure.h"

#include <cmath>

namespace vls::tools {
namespace {

// A quarter turn clockwise seen from above: the face, along -z in the
// writer's figure, goes to +x, the model's front that the engine walks and
// places it along.
constexpr float kTurn = -1.5707964f;
constexpr const char* kPelvis = "Bip01 Pelvis";

std::array<float, 3> Turned(const std::array<float, 3>& v)
{
    const float c = std::cos(kTurn), s = std::sin(kTurn);
    return {v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c};
}

std::array<float, 4> TurnQuaternion() { return {0.0f, std::sin(kTurn / 2), 0.0f, std::cos(kTurn / 2)}; }

// q = turn * q (the turn applied after the bone's own rotation).
std::array<float, 4> Compose(const std::array<float, 4>& a, const std::array<float, 4>& b)
{
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

void TurnSkeleton(Gr2Model& model)
{
    for (Gr2Bone& bone : model.bones)
        if (bone.name == kPelvis)
            bone.orientation = Compose(TurnQuaternion(), bone.orientation);
}

// Holds the pelvis in the turn for the animation's whole length.
void HoldPelvis(Gr2Animation& animation)
{
    Gr2Track hold;
    hold.bone = kPelvis;
    hold.rotationTimes = {0.0f, animation.duration};
    hold.rotations = {TurnQuaternion(), TurnQuaternion()};
    animation.tracks.push_back(hold);
}

// A plate over the front of the head (-z before the turn), down to the
// jaw, carrying the face, so a close-up of the head shows which way it
// looks.
void AddFace(Gr2Scene& scene)
{
    Gr2Model& model = scene.models.at(0);
    int head = 0;
    for (int b = 0; b < static_cast<int>(model.bones.size()); ++b)
        if (model.bones[static_cast<std::size_t>(b)].name == "Bip01 Head")
            head = b;
    scene.textures.push_back(
        FaceTexture("figure_face", {{196, 150, 116}, {70, 50, 36}, {24, 40, 110}, {166, 112, 84}, {120, 56, 48}}));
    scene.materials.push_back({"Face", static_cast<int>(scene.textures.size()) - 1});
    Gr2Group group;
    group.material = static_cast<int>(scene.materials.size()) - 1;
    const std::array<int, 4> joints = {head, 0, 0, 0};
    const std::array<float, 4> full = {1, 0, 0, 0};
    Gr2Mesh& body = model.meshes.at(0);
    AddBox(body, group, {-0.1f, 1.56f, -0.102f}, {0.1f, 1.78f, -0.1f}, joints, full, joints, full);
    body.groups.push_back(group);
}

Gr2Scene TurnAnimations(Gr2Scene scene)
{
    for (Gr2Model& model : scene.models)
        TurnSkeleton(model);
    for (Gr2Animation& animation : scene.animations)
        HoldPelvis(animation);
    return scene;
}

// The figure turned to +x: its vertices and normals with its pelvis.
Gr2Scene TurnedBody(Gr2Scene figure)
{
    Gr2Scene scene = TurnAnimations(std::move(figure));
    for (Gr2Model& model : scene.models)
        for (Gr2Mesh& mesh : model.meshes)
            for (Gr2Vertex& vertex : mesh.vertices) {
                vertex.position = Turned(vertex.position);
                vertex.normal = Turned(vertex.normal);
            }
    return scene;
}

// The diver swims face down below the surface: his root far under the
// model's place (which the controller keeps 0.9 over the water's floor, the
// surface), his pelvis turned to lie along +x, his arms stretched ahead. He
// lies about as deep as his bubbles rise before they fade (about 2.5 units
// at the engine's 40 frames a second), so they rise from him to the surface.
constexpr float kDiverRoot = -3.7f;
std::array<float, 4> LyingQuaternion()
{
    // Forward about the figure's own x axis: its head to -z, its face down.
    constexpr float kLie = -1.5707964f;
    return Compose(TurnQuaternion(), {std::sin(kLie / 2), 0.0f, 0.0f, std::cos(kLie / 2)});
}

// A swimming animation: root held deep, pelvis lying, arms ahead and
// sweeping a little, legs kicking `kicks` times a second.
Gr2Scene DiverAnimation(const char* name, float seconds, float kick, float sweep)
{
    Gr2Scene scene;
    scene.models.push_back(MakeFigureSkeleton());
    Gr2Animation swim;
    swim.name = name;
    swim.duration = seconds;
    Gr2Track root;
    root.bone = "Bip01";
    root.positionTimes = {0.0f, seconds};
    root.positions = {{0.0f, kDiverRoot, 0.0f}, {0.0f, kDiverRoot, 0.0f}};
    Gr2Track pelvis;
    pelvis.bone = kPelvis;
    pelvis.rotationTimes = {0.0f, seconds};
    pelvis.rotations = {LyingQuaternion(), LyingQuaternion()};
    swim.tracks = {root, pelvis};
    const std::vector<float> times = {0.0f, seconds / 4, seconds / 2, seconds * 3 / 4, seconds};
    const auto about = [&](const char* bone, float base, float amount) {
        Gr2Track track;
        track.bone = bone;
        track.rotationTimes = times;
        for (float s : {0.0f, 1.0f, 0.0f, -1.0f, 0.0f}) {
            const float angle = base + s * amount;
            track.rotations.push_back({std::sin(angle / 2), 0.0f, 0.0f, std::cos(angle / 2)});
        }
        swim.tracks.push_back(track);
    };
    about("Bip01 L Thigh", 0.0f, kick);
    about("Bip01 R Thigh", 0.0f, -kick);
    about("Bip01 L UpperArm", 3.1415927f, sweep);
    about("Bip01 R UpperArm", 3.1415927f, -sweep);
    scene.animations.push_back(swim);
    return scene;
}

} // namespace

Gr2Texture FaceTexture(const std::string& name, const FaceColours& colours)
{
    constexpr int kSide = 16;
    Gr2Texture face{name, kSide, kSide, {}};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::array<std::uint8_t, 3> c = colours.skin;
            if (y == 5 && ((x >= 3 && x <= 6) || (x >= 9 && x <= 12)))
                c = colours.brows;
            if (y == 7 && (x == 4 || x == 5 || x == 10 || x == 11))
                c = colours.eyes;
            if ((y == 8 || y == 9) && (x == 7 || x == 8))
                c = colours.nose;
            if (y == 12 && x >= 5 && x <= 10)
                c = colours.mouth;
            face.rgba.insert(face.rgba.end(), {c[0], c[1], c[2], 255});
        }
    return face;
}

Gr2Scene TurnedFigureScene()
{
    Gr2Scene figure = MakeFigureScene();
    AddFace(figure);
    return TurnedBody(std::move(figure));
}

Gr2Scene FishermanScene()
{
    Gr2Scene figure = MakeFigureScene();
    DressFisherman(figure);
    HoldJawStill(figure);
    return TurnedBody(std::move(figure));
}

Gr2Scene FishermanIdleScene()
{
    Gr2Scene idle = MakeIdleScene();
    HoldJawStill(idle);
    return TurnAnimations(std::move(idle));
}

Gr2Scene DiverScene()
{
    Gr2Scene figure = MakeFigureScene();
    AddFace(figure);
    // A wetsuit instead of the checked clothes, dimmed and tinted by the
    // water he is seen through.
    Gr2Texture& suit = figure.textures.at(0);
    suit.name = "wetsuit";
    for (std::size_t i = 0; i < suit.rgba.size(); i += 4) {
        const bool stripe = (i / 4) % 2 == 0;
        const std::array<std::uint8_t, 3> c = stripe ? std::array<std::uint8_t, 3>{150, 150, 60} : std::array<std::uint8_t, 3>{30, 62, 72};
        suit.rgba[i] = c[0];
        suit.rgba[i + 1] = c[1];
        suit.rgba[i + 2] = c[2];
    }
    figure.animations.clear();
    Gr2Scene scene = TurnedBody(std::move(figure));
    // His own animation, which plays whenever he does not swim, floats him
    // in the same pose.
    scene.animations = DiverAnimation("float", 4.0f, 0.15f, 0.1f).animations;
    return scene;
}

Gr2Scene DiverSwimScene() { return DiverAnimation("swim", 1.0f, 0.4f, 0.25f); }

Gr2Scene TurnedWalkScene() { return TurnAnimations(MakeWalkScene()); }

Gr2Scene TurnedIdleScene() { return TurnAnimations(MakeIdleScene()); }

} // namespace vls::tools
