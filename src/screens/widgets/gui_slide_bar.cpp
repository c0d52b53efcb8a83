// The slider: its value, bounds and the indicator that follows the mouse.
#include "screens/widgets/gui_slide_bar.h"

#include <algorithm>
#include <cstring>

#include "foundation/system/mouse.h"
#include "foundation/formats/parcon.h"
#include "gui/windows/gui_window.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a slide bar.
constexpr auto kSlideBarKeys = MakeKeyTable("GUI SLIDE_BAR", "gui/*",
    "indicator",
    "val",
    "valMin",
    "valMax");
const KeyTableRegistration kSlideBarKeysRegistered(kSlideBarKeys);

}  // namespace

bool GUISlideBar::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return GUIButton::LoadKeyword(c);
    if (std::strcmp(key, kSlideBarKeys("indicator")) == 0) {
        indicator = images.AddBaseImage(c, ownerWindow);
    } else if (std::strcmp(key, kSlideBarKeys("val")) == 0) {
        value = c.NextFloat(true, 0.0f);
    } else if (std::strcmp(key, kSlideBarKeys("valMin")) == 0) {
        valMin = c.NextFloat(true, 0.0f);
    } else if (std::strcmp(key, kSlideBarKeys("valMax")) == 0) {
        valMax = c.NextFloat(true, 0.0f);
    } else {
        return GUIButton::LoadKeyword(c);
    }
    return true;
}

void GUISlideBar::OnLoaded() {
    GUIObject::OnLoaded();
    if (valMax < valMin) valMax = valMin;
    value = std::max(std::min(value, valMax), valMin);
}

void GUISlideBar::SetValue(float v) {
    value = std::max(std::min(v, valMax), valMin);
    PlaceIndicator();
}

void GUISlideBar::PlaceIndicator() {
    if (!indicator || valMin == valMax) return;
    const float f = (value - valMin) / (valMax - valMin);
    indicator->MoveToScreen(screenX + (screenWidth - indicator->screenWidth) * f, screenY, ownerWindow);
}

void GUISlideBar::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIButton::HandleInput(mouseAllowed, keyboardAllowed);
    if (!leftPressed) return;
    const float iw = indicator ? indicator->screenWidth : 0.0f;
    const float travel = screenWidth - iw;
    const float left = screenX + iw * 0.5f;
    const float m = std::clamp(static_cast<float>(mouse.x), left, std::max(left, left + travel));
    // A widget no wider than its indicator has no travel: the value stays at the lower bound
    // instead of becoming NaN, which the option sliders would write into the live settings.
    const float f = travel > 0.0f ? (m - left) / travel : 0.0f;
    SetValue(valMin + (valMax - valMin) * f);
    OnValueChanged();
}

// The argument tells whether scripts hear of the change, not which way it went.
void GUISlideBar::OnWindowShown(bool /*notify*/) {
    if (ownerWindow && ownerWindow->visible) RefreshValue();
}
