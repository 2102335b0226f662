#pragma once

// The in-game menu of the demo: its pictures, its three interface sounds and
// the "ui_info" lines that place its clickable areas on those pictures.

#include "tools/image_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vls::tools {

namespace menu {
// The Keys screen: a row for every key the engine answers, on the 512 x 512
// picture drawn at (256, 128).
inline constexpr const char* kKeyRows[] = {"Esc  menu, back", "Left click  walk, use", "Right click  look",
                                           "H (hold)  hints", "M  messenger", "F8  screenshot"};
constexpr int kKeyRowLeft = 64, kKeyRowRight = 448, kKeyRowTop = 48, kKeyRowPitch = 64, kKeyRowHeight = 48;
// The options screen's sliders: their bars on the same picture, wide enough
// for the knob (16 pixels, at bar left + 5 + value / 2) at every value.
constexpr int kSliderLeft = 200, kSliderRight = 353;
constexpr std::uint32_t kKnobColour = 0xFFE8C060;
} // namespace menu

// The Keys screen's picture.
Picture MenuKeysPicture();

// "menu_*.image" and "generic_ui_*.wav".
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> MakeMenuResources();

// The menu's "ui_info" lines, each ending in "\r\n".
std::string MenuUiInfoLines();

}  // namespace vls::tools
