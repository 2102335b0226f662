/*
 * Makes the hint pictures and the "_hint" script function, and builds a room's marks from its own
 * data. RoomHintMarks places one mark per hotspot at HotspotMarkSpot, which takes the middle of
 * the outline's box and checks it with OutlineHolds. It rejects arrows whose wedge ArrowOnScreen
 * finds leaving the screen, then appends talk marks from TalkMarkSpot. The wedge constants are
 * shared by Arrow, which draws the wedge, and ArrowOnScreen, which tests it, so the test matches
 * the picture. HintFunction turns the marks into calls of the hint native.
 */
#include "tools/demo/demo_hints.h"

#include "engine/render/image_format.h"
#include "engine/render/kestrune_graphics.h"
#include "tools/image_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vls::tools {
namespace {

constexpr std::uint32_t kIconSide = 32;
constexpr std::uint32_t kArrowSide = 64;
constexpr std::uint32_t kRim = 0xFF202020;
// A talk mark sits on the body of whom it marks: the demo's figures are 1.8
// tall, the robot's body hovers from 0.7 to 1.3.
constexpr float kTalkMarkHeight = 1.1f;
// The arrow's wedge, drawn round the mark: from this far out to its tip,
// and this wide at its base on either side.
constexpr float kWedgeBase = 18.0f;
constexpr float kWedgeTip = 31.0f;
// Equal to the Arrow test's width at the base: (31 - 18) * 0.8 = 10.4 pixels on each side.
constexpr float kWedgeHalfWidth = (kWedgeTip - kWedgeBase) * 0.8f;

struct Direction {
    float dx, dy;
};

// The arrow's direction on the screen (1 up, then clockwise in eighths).
Direction ArrowDirection(int arrow)
{
    // Band y grows downwards, so arrow 1 (angle 0) gives (0, -1), which is up. Arrow 3 (angle
    // pi/2) gives (1, 0), which is right, so the eighths run clockwise.
    const float angle = (arrow - 1) * 3.14159265f / 4.0f;
    return {std::sin(angle), -std::cos(angle)};
}

// Whether a mark's arrow is whole on the screen, which shows the band and
// the letterbox above and below it.
bool ArrowOnScreen(BandPoint spot, int arrow)
{
    const Direction d = ArrowDirection(arrow);
    // Spots are band coordinates, so the screen runs from -kBandTop to kScreenHeight - kBandTop in
    // y.
    const float top = -static_cast<float>(cKestruneGraphics::kBandTop);
    const float bottom = static_cast<float>(cKestruneGraphics::kScreenHeight - cKestruneGraphics::kBandTop);
    const float right = static_cast<float>(cKestruneGraphics::kScreenWidth);
    const auto on = [&](float along, float across) {
        // `along` moves in the arrow's direction from the spot's pixel centre; `across` moves on
        // the perpendicular (-dy, dx).
        const float x = spot.x + 0.5f + d.dx * along - d.dy * across, y = spot.y + 0.5f + d.dy * along + d.dx * across;
        return x >= 0.0f && x < right && y >= top && y < bottom;
    };
    // The wedge is a triangle and the screen a rectangle, so if its tip and both base corners are
    // on screen, the whole wedge is.
    return on(kWedgeTip, 0.0f) && on(kWedgeBase, kWedgeHalfWidth) && on(kWedgeBase, -kWedgeHalfWidth);
}

std::vector<std::uint8_t> Image(const Picture& picture)
{
    KestruneImageHeader header;
    header.alpha = 1;
    return WriteImage(header, {picture});
}

// A disc of the kind's colour with a dark rim: the hints place it centred
// on the mark.
Picture Icon(std::uint32_t colour)
{
    // The background stays fully transparent. With centre 16, pixels up to radius 13 take the
    // colour and 13 to 16 the rim.
    Picture icon(kIconSide, kIconSide, 0x00000000);
    const float centre = kIconSide / 2.0f;
    for (std::uint32_t y = 0; y < kIconSide; ++y)
        for (std::uint32_t x = 0; x < kIconSide; ++x) {
            const float r = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            if (r <= centre - 3)
                icon.At(x, y) = colour;
            else if (r <= centre)
                icon.At(x, y) = kRim;
        }
    return icon;
}

// A white wedge in the ring around the icon, pointing away from it in the
// arrow's direction (1 up, then clockwise in eighths).
Picture Arrow(int direction)
{
    Picture arrow(kArrowSide, kArrowSide, 0x00000000);
    const auto [dx, dy] = ArrowDirection(direction);
    const float centre = kArrowSide / 2.0f;
    for (std::uint32_t y = 0; y < kArrowSide; ++y)
        for (std::uint32_t x = 0; x < kArrowSide; ++x) {
            const float px = x + 0.5f - centre, py = y + 0.5f - centre;
            // `along` is the pixel's projection on the arrow's direction and `across` its distance
            // from that line. The wedge narrows linearly from 10.4 at along 18 to 0 at along 31.
            const float along = px * dx + py * dy;
            const float across = std::fabs(px * dy - py * dx);
            if (along >= kWedgeBase && along <= kWedgeTip && across <= (kWedgeTip - along) * 0.8f)
                arrow.At(x, y) = 0xFFF8F8F8;
        }
    return arrow;
}

} // namespace

std::vector<DemoResource> MakeHintResources()
{
    std::vector<DemoResource> resources = {
        {"hint_exit.image", Image(Icon(kHintExitColour))},
        {"hint_hand.image", Image(Icon(kHintUseColour))},
        {"hint_speak.image", Image(Icon(kHintTalkColour))},
    };
    // The file number is the HintMark arrow value, 1 to 8, so the single digit after "0" names the
    // picture the script's arrow picks.
    for (int direction = 1; direction <= 8; ++direction)
        resources.push_back({"hint_direct0" + std::to_string(direction) + ".image", Image(Arrow(direction))});
    return resources;
}

std::string HintCallSite() { return "callsite hint cOutput__AddHint 5 int\n"; }

std::string HintFunction(const std::vector<HintMark>& marks)
{
    std::string s = "func _hint\n";
    for (const HintMark& mark : marks) {
        // Five ints in the order view, x, y, kind and arrow, matching the call site's count of 5.
        // The kind is sent one higher, so Exit is 1, Use 2 and Talk 3.
        s += " push int " + std::to_string(mark.view) + "\n push int " + std::to_string(static_cast<int>(mark.spot.x))
            + "\n push int " + std::to_string(static_cast<int>(mark.spot.y)) + "\n push int "
            + std::to_string(static_cast<int>(mark.kind) + 1) + "\n push int " + std::to_string(mark.arrow)
            + "\n native - hint\n";
    }
    return s + " ret\n";
}

std::vector<HintMark> RoomHintMarks(const std::vector<HotspotData>& hotspots, const std::vector<HotspotHint>& hints,
                                    const DemoFloorCamera& camera, const std::vector<BandPoint>& talkers)
{
    if (hints.size() != hotspots.size())
        throw std::invalid_argument("a hint for each of the room's " + std::to_string(hotspots.size()) + " hotspots, not "
                                    + std::to_string(hints.size()));
    std::vector<HintMark> marks;
    for (std::size_t i = 0; i < hotspots.size(); ++i) {
        const BandPoint spot = HotspotMarkSpot(hotspots[i]);
        // Arrow 0 means no wedge, so there is nothing to check.
        if (hints[i].arrow != 0 && !ArrowOnScreen(spot, hints[i].arrow))
            throw std::invalid_argument("the arrow of hotspot " + std::to_string(i) + " points off the screen");
        // Marks are always on view 0, the room's first view.
        marks.push_back({0, spot, hints[i].kind, hints[i].arrow});
    }
    for (const BandPoint feet : talkers)
        marks.push_back({0, TalkMarkSpot(camera, feet), HintKind::Talk, 0});
    return marks;
}

BandPoint HotspotMarkSpot(const HotspotData& hotspot)
{
    if (hotspot.points.empty())
        throw std::invalid_argument("a hotspot without an outline");
    // The box starts from the first point, which the empty check above guarantees.
    std::int32_t left = hotspot.points[0].x, right = left, top = hotspot.points[0].y, bottom = top;
    for (const HotspotPoint& p : hotspot.points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // For example, the box 282..318 by 36..72 gives the middle (300, 54).
    const BandPoint middle{std::round((left + right) / 2.0f), std::round((top + bottom) / 2.0f)};
    // In a concave outline such as an L, the box's middle can lie outside the shape.
    if (!OutlineHolds(hotspot, middle))
        throw std::invalid_argument("a hotspot whose box's middle is off its outline");
    return middle;
}

bool OutlineHolds(const HotspotData& hotspot, BandPoint point)
{
    bool inside = false;
    const std::vector<HotspotPoint>& points = hotspot.points;
    // j trails i and starts at the last point, so the closing edge is tested too. With no points
    // the loop never runs and the result is false.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const float xi = static_cast<float>(points[i].x), yi = static_cast<float>(points[i].y);
        const float xj = static_cast<float>(points[j].x), yj = static_cast<float>(points[j].y);
        // This counts the edges that straddle point.y and cross to the right of point.x; an odd
        // count is inside. Straddling implies yi != yj, so the division is defined.
        if ((yi > point.y) != (yj > point.y) && point.x < xi + (point.y - yi) * (xj - xi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

BandPoint TalkMarkSpot(const DemoFloorCamera& camera, BandPoint feet)
{
    FloorPoint floor{};
    // The feet are lifted to their floor point and then projected again at 1.1 units up, so the
    // mark lands on the body rather than at the feet.
    camera.Unproject(feet, floor);
    const BandPoint head = camera.Project(floor, kTalkMarkHeight);
    return {std::round(head.x), std::round(head.y)};
}

} // namespace vls::tools
