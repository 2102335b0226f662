// The options screen: four sliders and the subtitle switch, written to the
// registry when the screen is left.

#include "engine/audio/kestrune_sound.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_image.h"
#include "engine/ui/kestrune_menu.h"
#include "engine/ui/menu_host.h"
#include "engine/base/engine_link.h"
#include "engine/world/kestrune_gameplay.h"
#include "platform/win32/registry/registry.h"
#include "platform/win32/registry/settings_folder.h"

#include <utility>

namespace {

// The options image is placed at (256, 128). Rectangles 1 and up are relative to it, so hit tests
// and drawing add these offsets.
constexpr int32_t kLeft = 256;
constexpr int32_t kTop = 128;
constexpr int32_t kKnobSize = 16;
constexpr int32_t kKnobLeft = 261;
constexpr int32_t kKnobTop = 133;
constexpr int32_t kSliders = 4;
// Item 0 is the back button, items 1 to 4 are the sliders and item 5 is the subtitle switch.
// Rectangle 11 is the tick, and rectangles 6 to 10 are the highlighted looks of items 1 to 5.
constexpr int32_t kSubtitleItem = 5;
constexpr int32_t kTickRect = 11;
constexpr int32_t kLookRects = 5; // item h's highlighted look is rectangle h + 5

// These twelve keys give rectangles 0 to 11, so a rectangle's index equals its key's index.
const char* const kOptionKeys[] = {"MENU_OPT_MOOFS", "MENU_OPT_VOLMM", "MENU_OPT_VOLMD", "MENU_OPT_VOLME",
                                   "MENU_OPT_VOLMG", "MENU_OPT_VOLMS", "MENU_OPT_VOLOM", "MENU_OPT_VOLOD",
                                   "MENU_OPT_VOLOE", "MENU_OPT_VOLOG", "MENU_OPT_VOLOS", "MENU_OPT_VOLCS"};
const MenuSetting kSliderSettings[kSliders] = {MenuSetting::MusicVolume, MenuSetting::DialogueVolume,
                                               MenuSetting::SFXVolume, MenuSetting::Gamma};
const int32_t kDefaults[kSliders] = {127, 127, 255, 127};

// Gamma goes to the graphics and every other setting re-applies the sound volumes. Each step is
// skipped when no current object exists.
void Apply(MenuSetting setting)
{
    if (setting == MenuSetting::Gamma) {
        if (cKestruneGraphics* const graphics = cKestruneGraphics::Current())
            graphics->ApplyGamma();
    } else if (cKestruneSound* const sound = cKestruneSound::Current()) {
        sound->ApplyVolumes();
    }
}

} // namespace

void cKestruneMenu::OpenOptions()
{
    screen = kOptions;
    previousHovered = 0;
    optionsPressTaken = 0;
    // The order of the images matters to RenderOptions: 0 and 1 are drawn whole, 2 is the sheet
    // for the tick and the highlights, and 3 is the knob.
    AddImage(screenImages, "menu_options.image", kLeft, kTop);
    AddImage(screenImages, "menu_right_down.image", 768, kTop);
    AddImage(screenImages, "menu_options_mo.image", 768, kTop);
    AddImage(screenImages, "menu_options_slider.image", 0, 0);
    // The rectangles are emptied first, so the twelve added below land at indices 0 to 11.
    screenRects.count = 0;
    AddRect(screenRects, kOptionKeys[0], kLeft, kTop);
    for (int32_t i = 1; i <= kTickRect; ++i)
        AddRect(screenRects, kOptionKeys[i]);
    SetCursor(0);
    hovered = -1;
}

void cKestruneMenu::HandleOptionsInput()
{
    if (IsMouseIn(back))
        hovered = 0;
    for (int32_t i = 1; i <= kSubtitleItem; ++i)
        if (IsMouseIn(RectAt(screenRects, i), kLeft, kTop))
            hovered = i;
    AfterHover(true);
    // Once a left event has been seen, optionsPressTaken stays set until OpenOptions clears it,
    // and DraggedSlider depends on it.
    if (const cKestruneGameplay* const gameplay = cKestruneGameplay::Current(); gameplay && gameplay->leftEvent != 0)
        optionsPressTaken = 1;
    const bool right = TakeClicks();
    cKestruneMenuHost& host = MenuHost();
    // A right click on a slider sets its default. Setting pressed to -1 keeps a left press from
    // moving that slider in the same frame.
    if (right && hovered >= 1 && hovered <= kSliders) {
        const MenuSetting setting = kSliderSettings[hovered - 1];
        host.Setting(setting) = kDefaults[hovered - 1];
        Apply(setting);
        pressed = -1;
    }
    if (pressed == 0) {
        Play(kCloseMenu);
        ReturnToMain();
    } else if (pressed >= 1 && pressed <= kSliders) {
        const cKestruneGameplay* const gameplay = cKestruneGameplay::Current();
        const int32_t x = gameplay ? gameplay->mouseX : 0;
        // The value is the mouse x measured from the slider's screen left, doubled, minus 10, and
        // clamped to 0 to 255. For example, with a rectangle left of 20 and the mouse at 346, (346
        // - 276) × 2 - 10 = 130. RenderOptions then draws the knob at 20 + 65 + 261 = 346, under
        // the mouse.
        int32_t value = (x - (RectAt(screenRects, pressed).left + kLeft)) * 2 - 10;
        value = value < 0 ? 0 : (value > 255 ? 255 : value);
        const MenuSetting setting = kSliderSettings[pressed - 1];
        host.Setting(setting) = value;
        Apply(setting);
    } else if (pressed == kSubtitleItem) {
        Play(kClick);
        int32_t& subtitle = host.Setting(MenuSetting::Subtitle);
        subtitle = subtitle == 0 ? 1 : 0;
    }
    // pressed is cleared after each pass, so a single press acts once.
    pressed = -1;
}

int32_t cKestruneMenu::DraggedSlider() const
{
    const bool slider = hovered >= 1 && hovered <= kSliders;
    // The result is the dragged slider, 1 to 4, only while the options screen is open and a left
    // event has been taken. Otherwise it is 0.
    return open && screen == kOptions && optionsPressTaken && slider ? hovered : 0;
}

void cKestruneMenu::RenderOptions()
{
    for (int32_t i = 0; i < 2; ++i)
        if (cKestruneImage* const image = ImageAt(screenImages, i))
            image->Render(1);
    const MenuEntry& offset = RectAt(screenRects, 0);
    cKestruneMenuHost& host = MenuHost();
    if (host.Setting(MenuSetting::Subtitle) != 0) {
        const MenuEntry& tick = RectAt(screenRects, kTickRect);
        DrawPart(ImageAt(screenImages, 2), tick, tick.left + offset.left, tick.top + offset.top);
    }
    if (cKestruneImage* const knob = ImageAt(screenImages, 3)) {
        for (int32_t k = 1; k <= kSliders; ++k) {
            const MenuEntry& area = RectAt(screenRects, k);
            knob->SetPosition(area.left + host.Setting(kSliderSettings[k - 1]) / 2 + kKnobLeft, area.top + kKnobTop,
                              kKnobSize, kKnobSize);
            knob->Render(1);
        }
    }
    // Hovering the back button, item 0, draws no highlight.
    if (hovered > 0) {
        const MenuEntry& look = RectAt(screenRects, hovered + kLookRects);
        DrawPart(ImageAt(screenImages, 2), look, look.left + offset.left, look.top + offset.top);
    }
}

void cKestruneMenu::WriteSettings()
{
    HKEY key = nullptr;
    bool saved = RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Quarrybend\\Veilstrand", &key) == ERROR_SUCCESS;
    const std::pair<const char*, MenuSetting> values[] = {{"MusicVolume", MenuSetting::MusicVolume},
                                                          {"DialogueVolume", MenuSetting::DialogueVolume},
                                                          {"SFXVolume", MenuSetting::SFXVolume},
                                                          {"Subtitle", MenuSetting::Subtitle},
                                                          {"Gamma", MenuSetting::Gamma}};
    for (const auto& [name, setting] : values) {
        const DWORD value = static_cast<DWORD>(MenuHost().Setting(setting));
        // The && stops further writes after the first failure, and saved then stays false.
        saved = saved && RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                             ERROR_SUCCESS;
    }
    if (key)
        RegCloseKey(key);
    // Said once a run: the player who leaves the screen again has been told.
    static bool told = false;
    // The error is reported only once per run, and only when the registry write fails.
    if (saved || told)
        return;
    told = true;
    ReportError("menu", "Options", 0, "The settings could not be saved:\n%s", vls::win32::WhyNoChangeIsKept().c_str());
}
