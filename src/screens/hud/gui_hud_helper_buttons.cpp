// The HUD's helper, helper face and portal buttons.
#include "screens/hud/gui_hud_helper_buttons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/shell/frame_loop.h"
#include "app/textures/texture_library.h"
#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "foundation/logging/missing_lookup.h"
#include "foundation/text/checked_format.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_image.h"
#include "gui/manager/gui_manager.h"
#include "level/level_object_manager.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the helper's buttons and face.
constexpr auto kHudHelperKeys = MakeKeyTable("BUTTON_GAME helper", "gui/*",
    "helper",
    "helperId",
    "img");
const KeyTableRegistration kHudHelperKeysRegistered(kHudHelperKeys);

}  // namespace

namespace {

constexpr uint32_t kHelperWhite = 0xFFFFFFFFu;
// A full circle in radians, by which the health fraction is multiplied to get the sweep angle.
constexpr float kFullTurn = 6.2831855f;
constexpr uint32_t kHelperActorKind = 0x40;
constexpr uint32_t kActiveBoxKind = 256;
constexpr int32_t kHelperHere = 1, kHelperAway = 2;

void DrawNamedPicture(GUIObject& widget, const char* pictureName) {
    if (GUIImage* picture = widget.images.Find(pictureName)) picture->Draw(0, 0, 1.0f);
}

// The localised text of the key with the slot for its %d; null when the table has none.
const char* SlotText(const char* keyFormat, int slot) {
    // The formatted key is a temporary that lives until the lookup has returned. Slot 1 turns
    // "guiHint.main.bHelper%d_Call" into "guiHint.main.bHelper1_Call".
    return localStrings.Get(CheckedFormat(128, keyFormat, slot).c_str());
}

// The base location's entry box, looked up in the current location.
ActiveBox* BaseEntryBox() {
    Location* location = gameSession.currentLocation;
    // The three tests come before the search because it goes through the location's object manager
    // and needs a name. An object of another class under that name also ends as null, through the
    // cast below.
    if (!location || !location->levelObjects || gameSession.baseEntry.empty()) return nullptr;
    return dynamic_cast<ActiveBox*>(location->levelObjects->FindByName(gameSession.baseEntry.c_str(), kActiveBoxKind));
}

}  // namespace

// --- Helper button ---

bool GUIHelperButton::LoadKeyword(ParconCursor& c) {
    if (IsKey(c.CurrentText(), kHudHelperKeys("helper"))) {
        const auto value = static_cast<int8_t>(c.NextInt(true, 0));
        // Keeps helper a valid index into the hero's two slots, which Render and Toggle use
        // without a further check: 5 becomes 1 and -3 becomes 0.
        helper = static_cast<uint8_t>(std::clamp<int>(value, 0, 1));
        return true;
    }
    return GUIHudButton::LoadKeyword(c);
}

void GUIHelperButton::OnLoaded() {
    // Both texts are fetched once and kept, so GetHint only chooses between them. The helper index
    // has to be set by now, because it is part of the key.
    callHint = SlotText("guiHint.main.bHelper%d_Call", helper);
    sendHint = SlotText("guiHint.main.bHelper%d_Send", helper);
    GUIObject::OnLoaded();
}

const char* GUIHelperButton::GetHint() {
    Actor* hero = HudHero();
    if (!hero) return nullptr;
    // A helper that is here offers the text for sending it away, one that is away the text for
    // calling it. Any other state has no hint.
    switch (hero->HelperState(helper)) {
    case kHelperHere: return sendHint;
    case kHelperAway: return callHint;
    default: return nullptr;
    }
}

const char* GUIHelperButton::HealthPicture(bool present, float fraction) {
    if (!present) return "off";
    // The limits are exclusive: exactly 0.32 gives "mid" and exactly 0.12 gives "low". An absent
    // helper is "off" whatever its health.
    if (fraction > 0.32f) return "much";
    if (fraction > 0.12f) return "mid";
    return "low";
}

void GUIHelperButton::Render() {
    DrawNamedPicture(*this, "_empty");
    Actor* hero = HudHero();
    Actor* mate = hero ? hero->helpers[helper] : nullptr;
    if (!mate) return;
    // A maximum of 0 gives an empty bar instead of a division by zero, and the clamp keeps the
    // sweep within one turn. With 30 of 120 hit points the fraction is 0.25, which picks "mid" and
    // sweeps a quarter turn, about 1.57.
    const float fraction =
        mate->maxHitPoints > 0 ? std::clamp(mate->hitPoints / mate->maxHitPoints, 0.0f, 1.0f) : 0.0f;
    const bool present = hero->HelperState(helper) == kHelperHere;
    if (GUIImage* health = images.Find(HealthPicture(present, fraction))) health->DrawSweep(fraction * kFullTurn, kHelperWhite);
    double whole = 0;
    // modf leaves the part of gameTime after the point, so a helper not yet used blinks once per
    // unit of time: at 12.3 the face is on, at 12.7 off. Once helperUsed is set, the face stays
    // on.
    const bool blinkOff = mate->helperUsed == 0 && std::modf(gameTime, &whole) > 0.5;
    DrawNamedPicture(*this, blinkOff ? "face_off" : "face_on");
}

void GUIHelperButton::Toggle() {
    Actor* hero = HudHero();
    if (!hero || hero->IsDead()) return;
    // The info line goes away on any press by a living hero, whether or not the call below
    // succeeds.
    guiManager.RemoveInfoLine(helper == 0 ? "info.guardian" : "info.orb");
    // Read before CallHelper, so the mark below goes to the helper that was in the slot when the
    // button was pressed.
    Actor* mate = hero->helpers[helper];
    // The mark is set only after a successful call and only on an actor with the helper kind bit.
    // It is what ends the blinking in Render.
    if (hero->CallHelper(helper) && mate && (mate->kindMask & kHelperActorKind)) mate->helperUsed = 1;
}

void GUIHelperButton::OnDown() {
    GUIHudButton::OnDown();
    Toggle();
}

void GUIHelperButton::OnShortcutKey() {
    GUIHudButton::OnShortcutKey();
    Toggle();
}

// --- Helper face ---

bool GUIHelperFace::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kHudHelperKeys("helperId"))) {
        // Clamped to 0 or 1, because Render indexes the hero's helper slots with it directly.
        helperId = std::clamp(c.NextInt(true, 0), 0, 1);
        return true;
    }
    if (IsKey(key, kHudHelperKeys("img"))) {
        face = images.AddImage(c, ownerWindow);
        return true;
    }
    return GUIHudButton::LoadKeyword(c);
}

void GUIHelperFace::Render() {
    // The label is drawn first, so the face lies over it, and it still appears when there is no
    // hero, helper or face picture.
    GUILabel::Render();
    Actor* hero = HudHero();
    Actor* mate = hero ? hero->helpers[helperId] : nullptr;
    if (!face || !mate) return;
    const std::string faceName = mate->CopyRawName();
    // The helper's raw name doubles as the texture's name. An empty name is skipped quietly, while
    // a name without a texture is reported as missing and leaves the face undrawn.
    if (const Texture* texture = faceName.empty() ? nullptr : textureLibrary.Find(faceName.c_str()))
        face->DrawWithTexture(texture, kHelperWhite, nullptr);
    else if (!faceName.empty())
        ReportMissing("face", faceName, "the HUD's helper face");
}

// --- Portal button ---

void GUIPortalButton::OnLoaded() {
    toHint = localStrings.Get("guiHint.main.bPortalTo");
    backHint = localStrings.Get("guiHint.main.bPortalBack");
    GUIObject::OnLoaded();
}

const char* GUIPortalButton::GetHint() { return gameSession.IsAtBase() ? backHint : toHint; }

bool GUIPortalButton::IsAvailable() {
    Location* location = gameSession.currentLocation;
    if (!location) return false;
    // The button answers two different questions. At the base it asks whether the entry box can be
    // used; elsewhere it asks whether a base is known, portals are not blocked and the current
    // location allows them.
    if (gameSession.IsAtBase()) {
        ActiveBox* entry = BaseEntryBox();
        return entry && entry->IsUsable();
    }
    return gameSession.portalBlocked == 0 && gameSession.baseLocation.has_value() && location->portalsEnabled != 0;
}

void GUIPortalButton::Render() {
    DrawNamedPicture(*this, "_empty");
    if (!gameSession.currentLocation) return;
    std::string picture = IsAvailable() ? "on" : "off";
    // The suffix is added to either state, giving "on", "on_over", "off" or "off_over" as the
    // picture name.
    if (over) picture += "_over";
    DrawNamedPicture(*this, picture.c_str());
}

void GUIPortalButton::Use() {
    Location* location = gameSession.currentLocation;
    // The hero is taken from the current location here, not from HudHero, so without a location
    // the press does nothing.
    auto* hero = location ? AsActor(location->hero) : nullptr;
    if (!hero || hero->IsDead()) return;
    guiManager.RemoveInfoLine("info.base");
    hero->ReturnToBase();
}

void GUIPortalButton::OnDown() {
    GUIHudButton::OnDown();
    Use();
}

void GUIPortalButton::OnShortcutKey() {
    GUIHudButton::OnShortcutKey();
    Use();
}
