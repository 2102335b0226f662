#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/d3dx/d3dx8math.h"
#include "platform/granny/granny.h"
#include "tools/demo/demo_figure.h"
#include "tools/demo/demo_messenger.h"
#include "tools/gr2_figure.h"

#include <string>

namespace vls::test {
namespace {

using tools::Gr2Scene;

// The engine walks and places a model along its local +x, so the demo's
// figure must have its face there: the face bones in the skeleton as the
// model library reads it, and the jaw, which juts out of the face, in the mesh.
TEST(DemoFigure, FaceBonesLieAlongPlusXInTheReadSkeleton)
{
    const std::vector<std::uint8_t> bytes = tools::WriteGr2(tools::TurnedFigureScene());
    granny_file* file = GrannyReadEntireFileFromMemory(static_cast<granny_int32>(bytes.size()), bytes.data());
    ASSERT_NE(file, nullptr);
    const granny_file_info* info = GrannyGetFileInfo(file);
    ASSERT_TRUE(info && info->ModelCount == 1);
    const granny_skeleton* skeleton = info->Models[0]->Skeleton;
    for (const char* name : {"bip_brows", "bip_mandible", "bip_smile_left", "bip_smile_right"}) {
        granny_int32 bone = -1;
        ASSERT_TRUE(GrannyFindBoneByNameLowercase(skeleton, name, &bone)) << name;
        granny_transform relative;
        GrannyBuildSkeletonRelativeTransform(skeleton, bone, &relative);
        EXPECT_GT(relative.Position[0], 0.05f) << name << " is in front of the head's centre";
    }
    granny_int32 brows = -1;
    ASSERT_TRUE(GrannyFindBoneByNameLowercase(skeleton, "bip_brows", &brows));
    granny_transform relative;
    GrannyBuildSkeletonRelativeTransform(skeleton, brows, &relative);
    EXPECT_NEAR(relative.Position[2], 0.0f, 1e-4f) << "the brows sit on the middle of the face";
    GrannyFreeFile(file);
}

TEST(DemoFigure, TheJawJutsOutFurthestAlongPlusX)
{
    constexpr int kMandible = 5;
    const Gr2Scene scene = tools::TurnedFigureScene();
    float jaw = -1.0f, rest = -1.0f;
    for (const tools::Gr2Mesh& mesh : scene.models.at(0).meshes)
        for (const tools::Gr2Vertex& vertex : mesh.vertices) {
            float& front = vertex.joints[0] == kMandible ? jaw : rest;
            front = std::max(front, vertex.position[0]);
        }
    EXPECT_NEAR(jaw, 0.12f, 1e-5f);
    EXPECT_LT(rest, jaw - 0.01f);
}

// A walk or an idle that held the pelvis at another angle than the rest pose
// would swing the figure round whenever it starts or stops walking.
TEST(DemoFigure, AnimationsHoldThePelvisAtTheRestTurn)
{
    const Gr2Scene figure = tools::TurnedFigureScene();
    const auto pelvis = std::find_if(figure.models.at(0).bones.begin(), figure.models.at(0).bones.end(),
                                     [](const tools::Gr2Bone& bone) { return bone.name == "Bip01 Pelvis"; });
    ASSERT_NE(pelvis, figure.models.at(0).bones.end());
    for (const Gr2Scene& scene : {tools::TurnedWalkScene(), tools::TurnedIdleScene()}) {
        ASSERT_FALSE(scene.animations.empty());
        const auto& tracks = scene.animations[0].tracks;
        const auto hold = std::find_if(tracks.begin(), tracks.end(),
                                       [](const tools::Gr2Track& track) { return track.bone == "Bip01 Pelvis"; });
        ASSERT_NE(hold, tracks.end()) << scene.animations[0].name;
        for (const auto& rotation : hold->rotations)
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(rotation[i], pelvis->orientation[i], 1e-6f) << scene.animations[0].name << " " << i;
    }
}

// How far the jaw's vertices move down and sideways, on average, when lip
// sync opens the jaw by `pitch` as the engine does: a turn about the
// mandible's own x axis post-multiplied onto its rest transform, the mesh
// skinned with the pose's composite matrices.
struct JawMove {
    float down = 0.0f;
    float sideways = 0.0f;  // across the face, along the mouth's corners
};

JawMove OpenJaw(const Gr2Scene& scene, float pitch)
{
    JawMove move;
    const std::vector<std::uint8_t> bytes = tools::WriteGr2(scene);
    granny_file* file = GrannyReadEntireFileFromMemory(static_cast<granny_int32>(bytes.size()), bytes.data());
    EXPECT_NE(file, nullptr);
    if (!file)
        return move;
    const granny_skeleton* skeleton = GrannyGetFileInfo(file)->Models[0]->Skeleton;
    const int count = skeleton->BoneCount;
    granny_int32 jaw = -1, left = -1, right = -1;
    EXPECT_TRUE(GrannyFindBoneByNameLowercase(skeleton, "bip_mandible", &jaw));
    EXPECT_TRUE(GrannyFindBoneByNameLowercase(skeleton, "bip_smile_left", &left));
    EXPECT_TRUE(GrannyFindBoneByNameLowercase(skeleton, "bip_smile_right", &right));
    granny_local_pose* local = GrannyNewLocalPose(count);
    granny_world_pose* world = GrannyNewWorldPose(count);
    for (int b = 0; b < count; ++b)
        *GrannyGetLocalPoseTransform(local, b) = skeleton->Bones[b].LocalTransform;
    GrannyBuildWorldPose(skeleton, 0, count, local, nullptr, world);
    const granny_real32* leftCorner = GrannyGetWorldPose4x4(world, left);
    const granny_real32* rightCorner = GrannyGetWorldPose4x4(world, right);
    D3DXVECTOR3 across(leftCorner[12] - rightCorner[12], leftCorner[13] - rightCorner[13], leftCorner[14] - rightCorner[14]);
    D3DXVec3Normalize(&across, &across);

    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0.0f, pitch, 0.0f);
    granny_transform turn;
    GrannyMakeIdentity(&turn);
    turn.Flags |= GrannyHasOrientation;
    turn.Orientation[0] = q.x;
    turn.Orientation[1] = q.y;
    turn.Orientation[2] = q.z;
    turn.Orientation[3] = q.w;
    GrannyPostMultiplyBy(GrannyGetLocalPoseTransform(local, jaw), &turn);
    GrannyBuildWorldPose(skeleton, 0, count, local, nullptr, world);
    const granny_real32* composite = GrannyGetWorldPoseComposite4x4Array(world);

    int moved = 0;
    for (const tools::Gr2Mesh& mesh : scene.models.at(0).meshes)
        for (const tools::Gr2Vertex& vertex : mesh.vertices) {
            const D3DXVECTOR3 rest(vertex.position[0], vertex.position[1], vertex.position[2]);
            D3DXVECTOR3 skinned(0, 0, 0);
            bool onJaw = false;
            for (int k = 0; k < 4; ++k) {
                if (vertex.weights[k] == 0.0f)
                    continue;
                const int bone = mesh.joints.at(static_cast<std::size_t>(vertex.joints[k]));
                onJaw = onJaw || bone == jaw;
                const granny_real32* c = composite + bone * 16;
                const D3DXMATRIX m(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13],
                                   c[14], c[15]);
                D3DXVECTOR3 out;
                D3DXVec3TransformCoord(&out, &rest, &m);
                skinned += out * vertex.weights[k];
            }
            if (!onJaw)
                continue;
            ++moved;
            const D3DXVECTOR3 shift = skinned - rest;
            move.down -= shift.y;
            move.sideways += D3DXVec3Dot(&shift, &across);
        }
    EXPECT_GT(moved, 0) << "no vertex hangs on the jaw";
    if (moved > 0) {
        move.down /= static_cast<float>(moved);
        move.sideways /= static_cast<float>(moved);
    }
    GrannyFreeWorldPose(world);
    GrannyFreeLocalPose(local);
    GrannyFreeFile(file);
    return move;
}

// Every talking head of the writer and the demo: lip sync's pitch (positive
// for the jaw weights of nearly every viseme) drops the jaw, straight down
// the face, never up over the mouth or sideways across it.
TEST(FigureFaces, EveryTalkingHeadOpensItsJawDownward)
{
    const struct {
        const char* name;
        Gr2Scene scene;
    } heads[] = {
        {"writer's figure", tools::MakeFigureScene()},
        {"demo figure (player)", tools::TurnedFigureScene()},
        {"fisherman", tools::FishermanScene()},
        {"keeper's head", tools::KeeperHeadScene()},
    };
    for (const auto& head : heads) {
        SCOPED_TRACE(head.name);
        const JawMove open = OpenJaw(head.scene, 0.3f);
        EXPECT_GT(open.down, 0.001f);
        EXPECT_LT(std::abs(open.sideways), open.down * 0.1f);
        EXPECT_LT(OpenJaw(head.scene, -0.3f).down, -0.001f) << "and a negative pitch closes it";
    }
}

// The idle's jaw track turns the jaw from its rest frame: at rest it holds
// the rest orientation, halfway it has dropped the jaw.
TEST(FigureFaces, TheIdleKeepsTheJawsRestFrame)
{
    const struct {
        const char* name;
        Gr2Scene figure;
        Gr2Scene idle;
    } cases[] = {
        {"writer's figure", tools::MakeFigureScene(), tools::MakeIdleScene()},
        {"keeper's head", tools::KeeperHeadScene(), tools::MakeIdleScene(tools::kKeeperFacing)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& bones = c.figure.models.at(0).bones;
        const auto jaw = std::find_if(bones.begin(), bones.end(), [](const tools::Gr2Bone& b) { return b.name == "bip_mandible"; });
        ASSERT_NE(jaw, bones.end());
        const auto& tracks = c.idle.animations.at(0).tracks;
        const auto track = std::find_if(tracks.begin(), tracks.end(), [](const tools::Gr2Track& t) { return t.bone == "bip_mandible"; });
        ASSERT_NE(track, tracks.end());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(track->rotations.front()[i], jaw->orientation[i], 1e-6f) << i;
    }
}

} // namespace
} // namespace vls::test
