// The HUD's status bars.
#include "screens/hud/gui_hud_bars.h"

#include <algorithm>
#include <cstring>

#include "characters/actor/actor.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the HUD's bars.
constexpr auto kHudBarKeys = MakeKeyTable("BUTTON_GAME bar", "gui/*",
    "horizontal",
    "helper");
const KeyTableRegistration kHudBarKeysRegistered(kHudBarKeys);

}  // namespace

namespace {

constexpr int32_t kBarShown = 255;
constexpr float kDemonBeliefNeeded = 100.0f;
constexpr float kStaminaMuch = 0.32f, kStaminaMid = 0.12f;

// value / maximum in 0..1; 0 when the maximum is not above 0 (a dead or empty pool is no full bar).
float BarFraction(float value, float maximum) { return maximum > 0.0f ? std::clamp(value / maximum, 0.0f, 1.0f) : 0.0f; }

void SetBarFactor(GUIImageList& images, const char* name, float f, bool horizontal) {
    if (horizontal) {
        images.SetWidthFactor(name, f);
    } else {
        images.SetHeightFactor(name, f);
    }
}

bool ReadBarHorizontal(ParconCursor& c, bool& horizontal) {
    // strcmp needs a non-null text, so callers test CurrentText before calling. False means the
    // key is another one and still has to be offered elsewhere.
    if (std::strcmp(c.CurrentText(), kHudBarKeys("horizontal")) != 0) return false;
    horizontal = c.NextInt(true, 0) != 0;
    return true;
}

}  // namespace

void GUIHudBar::OnLoaded() {
    GUIObject::OnLoaded();
    // Update calls Apply only on a change, so the pictures get their starting state here, before
    // any hero has been read.
    Apply();
}

void GUIHudBar::Render() {
    // Runs before drawing, so the pictures show the values read in this call.
    Update();
    GUILabel::Render();
}

// --- Hit points and mana ---

void GUILifeBar::Update() {
    Actor* hero = HudHero();
    const float f = hero ? BarFraction(hero->hitPoints, hero->maxHitPoints) : 0.0f;
    // An unchanged fraction leaves the images alone; without a hero the fraction is 0, so the bar
    // empties.
    if (f == fraction) return;
    fraction = f;
    Apply();
}

void GUILifeBar::Apply() { images.SetHeightFactor("full", fraction); }

void GUILifeBar::OnDown() {
    // The potion call comes on the press, before the button's own handling; without a hero the
    // press is only a button press.
    if (Actor* hero = HudHero()) hero->DrinkHealthPotion();
    GUIButtonEx::OnDown();
}

void GUILifeBar::OnShortcutKey() {
    if (Actor* hero = HudHero()) hero->DrinkHealthPotion();
    GUIButtonEx::OnShortcutKey();
}

void GUIManaBar::Update() {
    Actor* hero = HudHero();
    const float f = hero ? BarFraction(hero->mana, hero->maxMana) : 0.0f;
    if (f == fraction) return;
    fraction = f;
    Apply();
}

void GUIManaBar::Apply() { images.SetHeightFactor("full", fraction); }

void GUIManaBar::OnDown() {
    if (Actor* hero = HudHero()) hero->DrinkManaPotion();
    GUIButtonEx::OnDown();
}

void GUIManaBar::OnShortcutKey() {
    if (Actor* hero = HudHero()) hero->DrinkManaPotion();
    GUIButtonEx::OnShortcutKey();
}

// --- Belief: "low" while a demon-spell knower lacks the belief a demon needs ---

bool GUIBeliefBar::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    return ReadBarHorizontal(c, horizontal) || GUIHudButton::LoadKeyword(c);
}

void GUIBeliefBar::Update() {
    Actor* hero = HudHero();
    float f = 0.0f;
    bool e = true;
    // Without a hero or a belief pool the bar is empty but counts as enough, so "low" stays
    // hidden. A demon-spell knower with 60 of 200 gives 0.3 and not enough; at 100 of 200 it is
    // 0.5 and enough.
    if (hero && hero->maxBelief != 0.0f) {
        f = std::clamp(hero->belief / hero->maxBelief, 0.0f, 1.0f);
        e = !(hero->HasDemonSpell() && hero->belief < kDemonBeliefNeeded);
    }
    // Both values are compared, because learning a demon spell can turn enough false while the
    // fraction stays the same.
    if (f == fraction && e == enough) return;
    fraction = f;
    enough = e;
    Apply();
}

void GUIBeliefBar::Apply() {
    images.SetAlphaOf("enough", enough ? kBarShown : 0, 0.0f);
    images.SetAlphaOf("low", enough ? 0 : kBarShown, 0.0f);
    // Only the visible picture is resized; the hidden one gets its factor when a change of enough
    // calls Apply again.
    SetBarFactor(images, enough ? "enough" : "low", fraction, horizontal);
}

// --- Stamina: three pictures by how much is left ---

bool GUIStaminaBar::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    return ReadBarHorizontal(c, horizontal) || GUIHudButton::LoadKeyword(c);
}

void GUIStaminaBar::Update() {
    Actor* hero = HudHero();
    const float f = hero && hero->maxStamina != 0.0f ? std::clamp(hero->stamina / hero->maxStamina, 0.0f, 1.0f) : 0.0f;
    if (f == fraction) return;
    fraction = f;
    Apply();
}

void GUIStaminaBar::Apply() {
    // The bounds are exclusive: 0.5 shows "much", 0.2 "mid" and 0.1 "low"; at 0 shown is null, so
    // the loop hides all three.
    const char* shown = fraction > kStaminaMuch ? "much" : fraction > kStaminaMid ? "mid" : fraction > 0.0f ? "low" : nullptr;
    for (const char* name : {"much", "mid", "low"}) {
        const bool on = shown && std::strcmp(name, shown) == 0;
        images.SetAlphaOf(name, on ? kBarShown : 0, 0.0f);
        if (on) SetBarFactor(images, name, fraction, horizontal);
    }
}

// --- Experience within the current level ---

bool GUILevelBar::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    // The shared key is tried first, then helper, which selects whose experience Update reads;
    // other keys go to the base.
    if (ReadBarHorizontal(c, horizontal)) return true;
    if (std::strcmp(key, kHudBarKeys("helper")) == 0) {
        helper = c.NextInt(true, -1);
        return true;
    }
    return GUIHudButton::LoadKeyword(c);
}

void GUILevelBar::Update() {
    Actor* target = HudTarget(helper);
    float f = 0.0f;
    if (target && target->experience != 0) {
        // Experience 1500 in a level from 1000 to 3000 gives 500 / 2000 = 0.25. No target, or one
        // with experience 0, leaves the bar empty.
        const float gained = static_cast<float>(target->experience - target->levelStartExperience);
        const float span = static_cast<float>(target->nextLevelExperience - target->levelStartExperience);
        // At the level cap the span is 0: the bar is full once the level is passed.
        f = span > 0.0f ? std::clamp(gained / span, 0.0f, 1.0f) : (gained > 0.0f ? 1.0f : 0.0f);
    }
    if (f == fraction) return;
    fraction = f;
    Apply();
}

void GUILevelBar::Apply() { SetBarFactor(images, "full", fraction, horizontal); }
