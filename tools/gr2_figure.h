#pragma once

// A small articulated figure and its animations, made with the model writer
// for tests and the demo: a "Bip01" skeleton with head, jaw, smile and brow
// bones, a skinned body of boxes (knees blended between thigh and calf), a
// rigid prop, a walk cycle and an idle.

#include "tools/gr2_writer.h"

namespace vls::tools {

// A box of 24 vertices (flat normals) and 12 triangles added to `mesh` and
// `group`. Vertices with y at the box's top take topJoints/topWeights, the
// others bottom ones.
void AddBox(Gr2Mesh& mesh, Gr2Group& group, std::array<float, 3> low, std::array<float, 3> high,
            std::array<int, 4> bottomJoints, std::array<float, 4> bottomWeights, std::array<int, 4> topJoints,
            std::array<float, 4> topWeights);

// Where the figure looks: its face is on the -z side of the head.
inline constexpr std::array<float, 3> kFigureFacing = {0.0f, 0.0f, -1.0f};

// The face bones a talking head turns: the jaw about its x axis, the mouth's
// corners about their z axis, the close-up's camera aims at the brows.
inline constexpr const char* kFaceBones[] = {"bip_mandible", "bip_smile_left", "bip_smile_right", "bip_brows"};

// The rest orientation of a face bone in a head whose own frame is the
// model's, for a face looking along `facing` (horizontal): the bone's +z
// looks out of the face and its +y is up, so a positive turn about its x
// axis (lip sync's pitch) drops the jaw, and a turn about its z axis moves
// the mouth's corners in the plane of the face.
std::array<float, 4> FaceBoneFrame(std::array<float, 3> facing);

// Gives every face bone of `model` that frame, whatever its parents' rest
// orientations are.
void SetFaceBoneFrames(Gr2Model& model, std::array<float, 3> facing);

// The figure's skeleton alone (what an animation file carries), its face
// bones framed for kFigureFacing.
Gr2Model MakeFigureSkeleton();

// The figure: model with skinned body and texture; its own first animation
// is the idle.
Gr2Scene MakeFigureScene();

// A one-second walk cycle in place (no root motion).
Gr2Scene MakeWalkScene();

// A two-second idle: the spine sways, the jaw opens and closes, for a
// figure whose face bones are framed for `facing`.
Gr2Scene MakeIdleScene(std::array<float, 3> facing = kFigureFacing);

// A game-sized figure: the small figure's skeleton grown to 40 bones (neck,
// spine, clavicles, forearms, hands, fingers, feet and toes), its body of
// about 3,000 skinned vertices in slices along every bone, each slice blended
// between the bone and its parent; and a walk cycle that moves every bone.
Gr2Scene MakeDetailedFigureScene();
Gr2Scene MakeDetailedWalkScene();

// A rigid box prop ("Lantern") with its own texture, to link to a bone.
Gr2Scene MakePropScene();

}  // namespace vls::tools
