#pragma once

// The inventory's pictures: the bar that slides up from the bottom of the
// screen, its two scroll arrows (plain and lit) and the glow drawn behind an
// item held as the cursor.

#include "tools/demo/demo_harbour.h"

#include <vector>

namespace vls::tools {

namespace hand {
// An item in hand is drawn as its 64-pixel icon hanging below and right of
// the mouse, on a glow, with a pointer on top whose tip is the mouse.
constexpr int kIconOffset = 6;                         // the icon's corner from the mouse
constexpr std::uint32_t kGlowSide = 64 + 2 * kIconOffset; // from the mouse, round the icon
constexpr std::uint32_t kPointerInk = 0xFFF8F8F8;
} // namespace hand

// "ui_inventory_1.image", "ui_inventory_2.image" and "inv_bg.image" (the
// glow, hung from the mouse by the held item's cursor picture's hotspot).
std::vector<DemoResource> MakeInventoryPictures();

// An item's icon for the bar, hung from the mouse by its hotspot while held.
std::vector<std::uint8_t> ItemIconImage(const Picture& icon);

// Every item's cursor picture: the pointer drawn over the item in hand, its
// tip on its hotspot.
std::vector<std::uint8_t> ItemPointerImage();

} // namespace vls::tools
