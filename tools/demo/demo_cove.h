#pragma once

// The demo's third room, "cove", down the steps at the quay's left end: a
// beach and open water where a motor boat steers across (the zodiac
// controller), a diver swims below the surface (the diver controller) and a
// robot hovers on the beach (the infobot controller), turning to the sea
// while it is talked to; the water mirrors what floats on it (a floor mirror
// under the view's water layer). Once the boat lies by the beach, clicking it
// walks the player to the beach's edge by it, and his arrival puts him
// aboard: from then on he steers the boat himself, on the water only. On
// foot he walks on the beach only.

#include "tools/demo/demo_floor.h"
#include "tools/demo/demo_harbour.h"
#include "tools/demo/demo_hints.h"
#include "tools/demo/demo_script_text.h"

#include <string>
#include <vector>

namespace vls::tools {

namespace cove {
constexpr const char* kCaption = "Cove"; // the place its savegames name
constexpr float kEyeX = -40.0f;            // the view's camera, over the beach
constexpr BandPoint kArrival{150, 470};    // the player comes down the steps here
constexpr BandPoint kSteps{60, 420};       // the way back up to the harbour
constexpr BandPoint kBoatStart{820, 300};  // the boat sets out from here
constexpr BandPoint kBoatTarget{380, 320}; // and steers for this point
constexpr BandPoint kDiverStart{560, 320};  // the diver swims below the surface from here
constexpr BandPoint kDiverTarget{860, 340};
constexpr BandPoint kRobot{300, 440};
// Where the player, on the beach, steps aboard the boat lying off it.
constexpr BandPoint kBoarding{380, 482};
// The boat as it lies at its target, clicked to board it.
constexpr BandPoint kBoatClick{380, 312};
constexpr std::uint32_t kSand = 0xFFD8C08C;
// The scene's walk-map layers: the beach, walked on foot, and the water,
// steered over aboard (and crossed by the boat and the diver on their own).
constexpr int kSandLayer = 0;
constexpr int kWaterLayer = 1;
// The robot stands turned away from the heading its controller turns it to
// while a dialogue runs (140 degrees), so talking to it turns it.
constexpr float kRobotHeading = 20.0f;
constexpr BandPoint kRobotMeet{220, 470}; // where the player stands to talk to it
// The boat's deck over its waterline (the model's place), and the height of
// the figure's root bone, which the boat hangs from while he steers it.
constexpr float kHullHeight = 0.5f;
constexpr float kRiderRoot = 0.9f;
} // namespace cove

// The camera of the cove's view, its hotspots in its scene's order (the
// steps up, the boat), and where the player comes in (whichever way: the
// harbour is the only one).
DemoFloorCamera CoveCamera();
std::vector<HotspotData> CoveHotspots();
std::vector<Arrival> CoveArrivals();
// The marks of the cove's hints.
std::vector<HintMark> CoveHintMarks();

// "cove.scene", "cove_water.view", "boat.gr2", "robot.gr2", the boat's and
// the diver's particle pictures, the motor's sound and the robot's dialogue.
std::vector<DemoResource> MakeCoveResources();

} // namespace vls::tools
