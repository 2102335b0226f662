#pragma once

// The fisherman's head, sized for the chat close-up: the close-up's camera
// stands 0.7 in front of the brows and sees about 0.25 across and 0.21 high
// there, from 0.155 below the brows to 0.055 above them. His face fits inside
// that with his oilskin hood round it on every side, and his mouth opens
// when his jaw drops.

#include "tools/gr2_writer.h"

namespace vls::tools {

namespace fisherman {
// Where the face lies, in the figure's own frame before it is turned (its
// face looks along -z): the brows' height and the face's front plane.
inline constexpr float kBrows = 1.69f;
inline constexpr float kFaceFront = -0.12f;
// The face's half width and its top and chin, from the brows.
inline constexpr float kFaceHalfWidth = 0.075f;
inline constexpr float kFaceTop = 0.03f;
inline constexpr float kChin = -0.12f;
// The mouth's line, from the brows: the lower lip and chin hang on the jaw
// below it.
inline constexpr float kMouth = -0.085f;
// The colours the close-up's checks look for.
inline constexpr std::uint32_t kOilskin = 0xFFD6B02C;
inline constexpr std::uint32_t kSkin = 0xFFC48C64;
inline constexpr std::uint32_t kMouthInside = 0xFF30100C;
} // namespace fisherman

// Takes the figure's own head and jaw out of `figure` (not yet turned) and
// gives it the fisherman's: the face bones moved onto his face, a face in
// two plates (the upper one on the head, the lower lip and chin on the jaw,
// whose hinge sits back in the head), the mouth's inside behind them, and
// the hood with a shadowed rim round the face.
void DressFisherman(Gr2Scene& figure);

// Drops the jaw's track from `scene`'s animations: his jaw moves only as he
// speaks.
void HoldJawStill(Gr2Scene& scene);

} // namespace vls::tools
