// The option selectors: which choices each setting offers, how the live value maps to a choice and
// back.
#include "screens/hud/gui_button_drop_down_game.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/display_mode.h"
#include "app/shell/shell_state.h"
#include "app/textures/texture_manager.h"
#include "foundation/text/localisation.h"
#include "platform/render/render_device.h"
#include "screens/windows/display_mode_screen.h"
#include "foundation/formats/key_table.h"

namespace {

// The BUTTON_DROP_DOWN_GAME kinds.
constexpr auto kDropDownGameWords = MakeKeyTable("BUTTON_DROP_DOWN_GAME kind", "gui/*",
    "VIDEO_MODE",
    "T&L",
    "TXR_QUALITY",
    "TXR_ANISOTROPY",
    "ANTYALIASING",
    "SHADOWS",
    "WATER",
    "MOUSE_WHEEL",
    "SCREEN_EDGES",
    "DIFFICULTY");
const KeyTableRegistration kDropDownGameWordsRegistered(kDropDownGameWords);

}  // namespace

namespace {

// The modes the selector offers; the position of the current one, or -1.
int ListOfferedModes(std::vector<DisplayModeEntry>* modes) {
    // Filling, reading and choosing all list the modes through this one call, so that a position
    // in the drop-down stands for the same entry in each. Different limits in one of them would
    // shift the positions.
    return ListDisplayModes(modes, nullptr, 800, 600, 1600, 1200, 16, 32);
}

std::string ModeText(int width, int height, int bits) {
    return std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(bits);
}

void ShowCurrentSize(GUIButtonDropDown& selector) {
    selector.SetText(ModeText(renderDevice->width, renderDevice->height, renderDevice->bitsPerPixel).c_str());
}

// The index i >= 1 with 2 to the power i equal to the level, else 0.
int32_t AnisotropyIndex(int level) {
    // Level 8 gives 3, while 0, 1 and 6 give 0, which is the OFF item. The loop stops at 30
    // because 2 to the power 31 does not fit a signed int.
    for (int32_t i = 1; i < 31; ++i)
        if ((1 << i) == level) return i;
    return 0;
}

}  // namespace

void GUIButtonDropDownGame::FillDisplayModes() {
    if (!renderDevice) return;
    if (renderDevice->modeIndex < 0) {
        SetEnabled(false, false);
        ShowCurrentSize(*this);
        return;
    }
    std::vector<DisplayModeEntry> modes;
    const int current = ListOfferedModes(&modes);
    std::vector<std::string> texts;
    texts.reserve(modes.size());
    for (const DisplayModeEntry& mode : modes) texts.push_back(ModeText(mode.width, mode.height, mode.bits));
    SetItems(texts, current);
    SetEnabled(true, false);
    // When no offered mode is the current one, the position is -1, so the device's real size is
    // shown as text instead of an item.
    if (current < 0) ShowCurrentSize(*this);
}

void GUIButtonDropDownGame::FillAnisotropy() {
    const uint32_t maximum = renderDevice ? renderDevice->maxAnisotropy : 0;
    // Counts the items, OFF included. A maximum of 16 gives 5: OFF, x2, x4, x8 and x16. A maximum
    // of 1 gives only OFF, and without a device the count is set back to 0; OFF is still listed
    // then, but the selector is disabled.
    int32_t levels = 0;
    while (levels < 32 && (levels == 0 || (uint64_t{1} << (levels - 1)) < maximum)) ++levels;
    if (maximum == 0) levels = 0;
    std::vector<std::string> texts;
    const char* off = localStrings.Get("gui.menu.opt_gr_aniso_off", true);
    texts.emplace_back(off ? off : "OFF");
    for (int32_t i = 1; i < levels; ++i) texts.push_back("x" + std::to_string(1u << i));
    // Item i stands for 2 to the power i, so the result of AnisotropyIndex is directly a position
    // in this list.
    SetItems(texts, AnisotropyIndex(anisotropyLevel));
    SetEnabled(levels > 1, false);
}

void GUIButtonDropDownGame::FillItems() {
    if (setting == kVideoMode) FillDisplayModes();
    if (setting == kAnisotropy) FillAnisotropy();
}

void GUIButtonDropDownGame::ReadSetting() {
    const auto count = static_cast<int32_t>(items.size());
    switch (setting) {
    case kVideoMode:
        if (renderDevice && renderDevice->modeIndex >= 0) {
            std::vector<DisplayModeEntry> modes;
            const int current = ListOfferedModes(&modes);
            if (current >= 0) Select(current);
        }
        break;
    // The flag is negative, so item 0 is hardware T&L on and item 1 is off.
    case kHardwareTL: Select(noHardwareTnL ? 1 : 0); break;
    // Items run from the most skipped levels to none: with three items, mipSkip 0 selects index 2
    // and mipSkip 2 selects index 0.
    case kTextureQuality: Select(count - 1 - textureManager.mipSkip); break;
    case kAnisotropy: Select(AnisotropyIndex(anisotropyLevel)); break;
    case kWater: Select(waterReflection ? 1 : 0); break;
    // The byte is read as signed, so a stored 255 selects -1 rather than 255.
    case kMouseWheel: Select(static_cast<int8_t>(mouseWheelSetting)); break;
    case kScreenEdges: Select(static_cast<int8_t>(screenEdgesSetting)); break;
    case kDifficulty: Select(gameDifficulty); break;
    default: break;
    }
}

void GUIButtonDropDownGame::OnItemChosen(int32_t index) {
    Select(index);
    const auto count = static_cast<int32_t>(list ? list->Count() : 0);
    // Only a screen whose type is 1 is tried as a DisplayModeScreen; without one, a display mode,
    // T&L or texture choice changes the selection but sets nothing else.
    auto* screen = action && action->screenType == 1 ? dynamic_cast<DisplayModeScreen*>(action) : nullptr;
    switch (setting) {
    case kVideoMode:
        if (screen) {
            std::vector<DisplayModeEntry> modes;
            ListOfferedModes(&modes);
            // The screen takes the entry's own index, not the position in the drop-down; a
            // position outside the fresh list is ignored.
            if (index >= 0 && index < static_cast<int32_t>(modes.size()))
                screen->pendingMode = modes[static_cast<size_t>(index)].index;
        }
        break;
    case kHardwareTL:
        // With two items, item 0 gives 1 and item 1 gives 0, the reverse of the flag ReadSetting
        // reads.
        if (screen) screen->pendingHardwareTL = static_cast<int8_t>(count - 1 - index);
        break;
    case kTextureQuality:
        if (screen) screen->pendingMipSkip = static_cast<int16_t>(count - 1 - index);
        break;
    case kAnisotropy: {
        // Index 3 gives 1 << 3 = 8, and index 0 gives 1, which is stored as 0 for off. The bound
        // keeps the shift within an int.
        const int level = index >= 0 && index < 31 ? 1 << index : 0;
        anisotropyLevel = level <= 1 ? 0 : level;
        break;
    }
    case kWater: waterReflection = index != 0; break;
    case kMouseWheel: mouseWheelSetting = static_cast<uint8_t>(index); break;
    case kScreenEdges: screenEdgesSetting = static_cast<uint8_t>(index); break;
    // Difficulty is held to 0..3 before the narrowing cast, so -1 becomes 0 instead of 255.
    case kDifficulty: gameDifficulty = static_cast<uint8_t>(std::clamp(index, 0, 3)); break;
    default: break;
    }
}

std::unique_ptr<GUIObject> CreateButtonDropDownGame(const char* subKind) {
    static const struct {
        const char* word;
        uint8_t setting;
    } kWords[] = {{kDropDownGameWords("VIDEO_MODE"), GUIButtonDropDownGame::kVideoMode},
                  {kDropDownGameWords("T&L"), GUIButtonDropDownGame::kHardwareTL},
                  {kDropDownGameWords("TXR_QUALITY"), GUIButtonDropDownGame::kTextureQuality},
                  {kDropDownGameWords("TXR_ANISOTROPY"), GUIButtonDropDownGame::kAnisotropy},
                  {kDropDownGameWords("ANTYALIASING"), GUIButtonDropDownGame::kAntialiasing},
                  {kDropDownGameWords("SHADOWS"), GUIButtonDropDownGame::kShadows},
                  {kDropDownGameWords("WATER"), GUIButtonDropDownGame::kWater},
                  {kDropDownGameWords("MOUSE_WHEEL"), GUIButtonDropDownGame::kMouseWheel},
                  {kDropDownGameWords("SCREEN_EDGES"), GUIButtonDropDownGame::kScreenEdges},
                  {kDropDownGameWords("DIFFICULTY"), GUIButtonDropDownGame::kDifficulty}};
    if (!subKind) return nullptr;
    // The matched word only decides the setting number; the one class branches on it in its
    // overrides.
    for (const auto& w : kWords)
        if (std::strcmp(subKind, w.word) == 0) return std::make_unique<GUIButtonDropDownGame>(w.setting);
    return nullptr;
}
