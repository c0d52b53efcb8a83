// The HUD elements' factory and the hero they read.
#include "screens/hud/gui_hud_button.h"

#include <cstring>

#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "screens/hud/gui_hud_bars.h"
#include "screens/hud/gui_hud_book_buttons.h"
#include "screens/hud/gui_hud_buttons.h"
#include "screens/hud/gui_hud_helper_buttons.h"
#include "screens/hud/gui_hud_switches.h"
#include "screens/hud/gui_skill_tree_button.h"
#include "foundation/formats/key_table.h"

namespace {

// Each instantiation is a plain function with one common signature, whatever the element's class,
// so it fits the function pointer in HudRow. The new element's unique_ptr converts to the base
// type on return.
template <class Element>
std::unique_ptr<GUIHudButton> MakeHud() {
    return std::make_unique<Element>();
}

struct HudRow {
    const char* word;
    std::unique_ptr<GUIHudButton> (*make)();
};

// Both CreateHudButton and the word registration below walk this table, so a new kind needs just
// one row here. The search stops at the first match, so a repeated word would never reach its
// second row.
const HudRow kHudRows[] = {
    {"LIFE_BAR", MakeHud<GUILifeBar>},           {"MANA_BAR", MakeHud<GUIManaBar>},
    {"BELIEF_BAR", MakeHud<GUIBeliefBar>},       {"STAMINA_BAR", MakeHud<GUIStaminaBar>},
    {"LEVEL_BAR", MakeHud<GUILevelBar>},         {"RUN_SWITCH", MakeHud<GUIRunSwitch>},
    {"WEAPON_SWITCH", MakeHud<GUIWeaponSwitch>}, {"ADD_POINT", MakeHud<GUIAddPointButton>},
    {"ZOOM_MAP", MakeHud<GUIZoomMapButton>},     {"DEFAULT_KEYS", MakeHud<GUIDefaultKeysButton>},
    {"MAGIC", MakeHud<GUIMagicButton>},          {"SKILL", MakeHud<GUISkillButton>},
    {"SKILL_SELECTED", MakeHud<GUISelectedSkillButton>},
    {"HELPER", MakeHud<GUIHelperButton>},        {"HELPER_FACE", MakeHud<GUIHelperFace>},
    {"PORTAL", MakeHud<GUIPortalButton>},        {"SKILL_TREE", MakeHud<GUISkillTreeButton>},
};

// The BUTTON_GAME kinds, as the demo's word check reads them: from the rows the reader tries.
const KeyTableRegistration kHudKindWordsRegistered("BUTTON_GAME kind", "gui/*", [] {
    // The views point at the string literals in kHudRows, which live as long as the program, so
    // they stay valid after the lambda returns.
    std::vector<std::string_view> words;
    for (const HudRow& row : kHudRows) words.push_back(row.word);
    return words;
}());

}  // namespace

std::unique_ptr<GUIHudButton> CreateHudButton(const char* subKind) {
    // strcmp must not be given a null pointer, so a definition without a sub-kind word ends here.
    if (!subKind) return nullptr;
    for (const HudRow& row : kHudRows)
        if (std::strcmp(subKind, row.word) == 0) return row.make();
    return nullptr;
}

Actor* HudHero() { return AsActor(gameSession.GetHero()); }

Actor* HudTarget(int32_t helper) {
    Actor* hero = HudHero();
    if (!hero || helper < 0) return hero;
    // Negative indexes have already returned the hero, so this test leaves just 0 and 1 to index
    // helpers; 2 gives null instead of reading past the slots.
    return helper <= 1 ? hero->helpers[helper] : nullptr;
}
