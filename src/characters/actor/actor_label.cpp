// The name label and health bar an actor shows above itself while the player points at it (or all
// labels are shown), fading out between 122 and 200 units from the hero.

#include <cmath>

#include "app/draw/font.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "gui/text/screen_text.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

constexpr float kHiddenFrom = 40000.0f;  // squared distances to the hero
constexpr float kFadeFrom = 15000.0f;
constexpr float kFadeSpan = 25000.0f;
constexpr uint32_t kLabelSides = 0x4FF80000u;
constexpr uint32_t kNameColour = 0xD5D9BAu;
constexpr uint32_t kGoodBarColour = 0xEEDD99u, kStrongBarColour = 0x77AAFFu, kBarColour = 0xBBDDEEu;
constexpr float kNameAlpha = 136.0f;
constexpr float kNameRaise = 17.0f;  // font units above the label point
constexpr float kNameScale = 0.5f;

}  // namespace

float Actor::LabelFade(float distanceSquared, bool pointedAt) {
    if (distanceSquared >= kHiddenFrom) return 0.0f;
    if (!pointedAt && distanceSquared > kFadeFrom) return (kHiddenFrom - distanceSquared) / kFadeSpan;
    return 1.0f;
}

bool Actor::IsLabelShown() {
    if (!(kindMask & kLabelSides) || !location || location->hero == this) return false;
    return location->showLabels || location->cursorObject == this;
}

void Actor::RenderOverlay() {
    if (IsDead() || (state & kStateOff)) return;
    // The speech goes above the health bar when one is drawn.
    const float raise = talkMarker.empty() && IsLabelShown() ? DrawNameLabel() : 0.0f;
    DrawSpeech(3.0f - raise);
}

float Actor::DrawNameLabel() {
    const bool pointedAt = location->cursorObject == this;
    float fade = 1.0f;
    if (auto* hero = dynamic_cast<DynamicObject*>(location->hero)) {
        const float dx = hero->position.x - position.x, dy = hero->position.y - position.y,
                    dz = hero->position.z - position.z;
        fade = LabelFade(dx * dx + dy * dy + dz * dz, pointedAt);
        if (fade <= 0.0f) return 0.0f;
    }
    if (showNameLabel && !speechText) {
        const char* name = GetName();
        if (!name) ReportNoDisplayName();
        if (name && guiFont) {
            ScreenText label;
            label.scale = kNameScale;
            const uint32_t alpha = static_cast<uint32_t>(kNameAlpha * fade);
            label.AddText(name, (alpha << 24) | kNameColour);
            // screenY counts up from the bottom; the text's y counts down from the top.
            const float top = static_cast<float>(renderDevice ? renderDevice->height : 0) - screenY;
            label.Draw(static_cast<int32_t>(std::lround(screenX)),
                       static_cast<int32_t>(std::lround(top - kNameRaise * kNameScale)), ScreenText::kAlignCentre,
                       ScreenText::kAlignBottom, 0, 0);
        }
    }
    if (immortal) return 0.0f;
    uint32_t colour = kBarColour;
    if (kindMask & kSideGoodGroup) {
        colour = kGoodBarColour;
    } else if (DayTimeFactor(location->dayTime) > 1.0f) {
        colour = kStrongBarColour;
    }
    // Untextured: the name's letters leave the font bound, and the bar sampled through it shows faintly.
    if (renderDevice) renderDevice->SetTexture(0, 0);
    DrawHealthBar(colour, location->showLabels && pointedAt ? 0.7f : 0.45f * fade);
    return 11.0f;
}
