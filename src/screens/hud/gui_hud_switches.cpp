// The HUD's run and weapon-set switches.
#include "screens/hud/gui_hud_switches.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_window.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "screens/widgets/gui_dynamic.h"
#include "foundation/formats/key_table.h"

namespace {

// The key of the weapon switch.
constexpr auto kHudSwitchKeys = MakeKeyTable("BUTTON_GAME weapon switch", "gui/*",
    "hands");
const KeyTableRegistration kHudSwitchKeysRegistered(kHudSwitchKeys);

}  // namespace

namespace {
constexpr int32_t kSwitchShown = 255;
}  // namespace

// --- Run switch ---

void GUIRunSwitch::Refresh() {
    // The disabled picture has no hovered form, so "_over" is appended to "on" or "off" alone: a
    // running hero with the mouse over the switch gives "on_over".
    std::string picture = "disable";
    if (IsEnabledInTree()) {
        picture = running ? "on" : "off";
        if (over) picture += "_over";
    }
    SetImageAlpha(picture.c_str(), kSwitchShown, 0.0f, true);
}

void GUIRunSwitch::OnLoaded() {
    GUIObject::OnLoaded();
    // The first picture has to be chosen here. Render refreshes only on a change of the flag, and
    // a hero who is not running already matches the initial false.
    Refresh();
}

// The hero's wish is polled every frame, so a change made by other code shows up too. A missing
// hero counts as not running.
void GUIRunSwitch::Render() {
    Actor* hero = HudHero();
    const bool flag = hero && hero->runWish != 0;
    if (flag != running) {
        running = flag;
        Refresh();
    }
    GUILabel::Render();
}

void GUIRunSwitch::OnChangeOver() {
    Refresh();
    GUIHudButton::OnChangeOver();
}

// Render does not watch the enabled state, so the picture is chosen again here in case the switch
// became enabled or disabled along with its window.
void GUIRunSwitch::OnWindowVisibilityChanged(GUIWindow* window) {
    Refresh();
    GUIHudButton::OnWindowVisibilityChanged(window);
}

void GUIRunSwitch::OnDown() {
    // Only the wish is flipped; running and the picture follow in the next Render. Zero turns into
    // true, any other value into false.
    if (Actor* hero = HudHero()) hero->SetRunWish(hero->runWish == 0);
    GUIHudButton::OnDown();
}

void GUIRunSwitch::OnShortcutKey() {
    if (Actor* hero = HudHero()) hero->SetRunWish(hero->runWish == 0);
    GUIHudButton::OnShortcutKey();
}

// --- Weapon set switch ---

bool GUIWeaponSwitch::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kHudSwitchKeys("hands")) == 0) {
        // The number is cut to a signed byte before clamping: 5 gives 1, but 200 becomes -56 and
        // gives 0.
        const auto value = static_cast<int8_t>(c.NextInt(true, 0));
        hands = static_cast<uint8_t>(std::clamp<int>(value, 0, 1));
        return true;
    }
    return GUIHudButton::LoadKeyword(c);
}

void GUIWeaponSwitch::Render() {
    if (GUIImage* frame = images.Find("_empty")) frame->Draw(0, 0, 1.0f);
    Actor* hero = HudHero();
    if (!hero) return;
    if (GUIImage* state = images.Find(hero->ActiveHandSet() == hands ? "on" : "off")) state->Draw(0, 0, 1.0f);
    auto* weapon = dynamic_cast<Item*>(hero->HandSetWeapon(hands));
    GUIDynamic* cell = weapon ? weapon->guiObject : nullptr;
    if (!cell) return;
    ApplyGuiFilter(true);
    // The weapon fills the whole button unless its cell lies in a place with a real size; the test
    // below also keeps the divisions from dividing by zero.
    float cellW = screenWidth, cellH = screenHeight, atX = screenX, atY = screenY;
    if (cell->place && cell->place->screenWidth > 0 && cell->place->screenHeight > 0) {
        // The weapon keeps the share of the button that its cell has of its place.
        cellW = screenWidth * cell->screenWidth / cell->place->screenWidth;
        cellH = screenHeight * cell->screenHeight / cell->place->screenHeight;
        // Half of the unused space goes on each side. On a button 40 wide, a cell taking 32 of its
        // place's 64 gets width 20 and moves right by 10. The vertical shift is subtracted, so the
        // two signs differ on purpose.
        atX += (screenWidth - cellW) * 0.5f;
        atY -= (screenHeight - cellH) * 0.5f;
    }
    cell->images.DrawAt(atX, atY, static_cast<int32_t>(cellW), static_cast<int32_t>(cellH), 1.0f);
}

void GUIWeaponSwitch::OnOver() {
    GUIHudButton::OnOver();
    Actor* hero = HudHero();
    Item* weapon = hero ? hero->HandSetWeapon(hands) : nullptr;
    if (!weapon || !guiManager.defaultMemo) return;
    if (ownerWindow)
        ownerWindow->DescribeItem(guiManager.defaultMemo, weapon, ownerWindow->itemDescriptionFlags);
    else
        weapon->DescribeAllProperties(guiManager.defaultMemo, 31);  // the windows' default description parts
}

// Both the press and the shortcut end here. The equipment window is told the set read back from
// the hero after the change, not the one asked for, so it follows what the hero really holds.
void GUIWeaponSwitch::SelectSet() {
    Actor* hero = HudHero();
    if (!hero || hero->IsDead()) return;
    hero->SelectHandSet(hands);
    if (hero->equipment) hero->equipment->ShowActiveHandSet(hero->ActiveHandSet());
}

void GUIWeaponSwitch::OnDown() {
    GUIHudButton::OnDown();
    SelectSet();
}

void GUIWeaponSwitch::OnShortcutKey() {
    GUIHudButton::OnShortcutKey();
    SelectSet();
}
