#pragma once

// The hint marks of the demo's rooms: their pictures, and the scene script
// function "_hint" that adds a room's marks while the player holds 'H'.

#include "engine/world/hotspot_format.h"
#include "tools/demo/demo_floor.h"
#include "tools/demo/demo_harbour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vls::tools {

// Icon kinds, as the marks name them.
enum class HintKind { Exit = 0, Use = 1, Talk = 2 };

struct HintMark {
    int view;       // index of the view in its scene
    BandPoint spot; // the mark's centre on the band
    HintKind kind;
    int arrow; // 1 up, then clockwise in eighths; 0 none
};

// The icon colours, so that a test can find a mark on the screen.
constexpr std::uint32_t kHintExitColour = 0xFF30C050;
constexpr std::uint32_t kHintUseColour = 0xFFF0C030;
constexpr std::uint32_t kHintTalkColour = 0xFF4080F0;

// "hint_exit.image", "hint_hand.image", "hint_speak.image" and the arrows
// "hint_direct01.image" to "hint_direct08.image".
std::vector<DemoResource> MakeHintResources();

// The call site line the "_hint" function needs among a script's
// declarations, and the function itself.
std::string HintCallSite();
std::string HintFunction(const std::vector<HintMark>& marks);

// What a hotspot is to the player: a way out, with the arrow pointing where
// it leads, or a thing to use.
struct HotspotHint {
    HintKind kind;
    int arrow;
};
constexpr HotspotHint kUseHint{HintKind::Use, 0};

// A room's marks, made from its own data so that none can be left out: one
// on every hotspot of its first view, in the middle of the box round its
// outline, of the kind `hints` gives it (one entry per hotspot, in the
// scene's order; a count that differs is refused with std::invalid_argument),
// and a talk mark on the body of every character the room lets the player
// talk to, standing at `talkers` on `camera`'s floor.
std::vector<HintMark> RoomHintMarks(const std::vector<HotspotData>& hotspots, const std::vector<HotspotHint>& hints,
                                    const DemoFloorCamera& camera, const std::vector<BandPoint>& talkers);
// Where those marks lie. A hotspot whose box's middle falls off its outline
// is refused (std::invalid_argument): the mark would sit on something else.
BandPoint HotspotMarkSpot(const HotspotData& hotspot);
BandPoint TalkMarkSpot(const DemoFloorCamera& camera, BandPoint feet);
// Whether a band point is on a hotspot's outline, by the even-odd rule.
bool OutlineHolds(const HotspotData& hotspot, BandPoint point);

} // namespace vls::tools
