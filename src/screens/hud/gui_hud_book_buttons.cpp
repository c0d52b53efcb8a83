// The HUD's magic, skill and selected-skill buttons.
#include "screens/hud/gui_hud_book_buttons.h"

#include <string>

#include "characters/actor/actor.h"
#include "foundation/text/checked_format.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "screens/windows/gui_magic.h"
#include "screens/windows/gui_skill.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the skill buttons.
constexpr auto kHudBookKeys = MakeKeyTable("BUTTON_GAME skill", "gui/*",
    "imgEmpty",
    "imgOff",
    "imgDef",
    "imgOther",
    "skillGroup",
    "img");
const KeyTableRegistration kHudBookKeysRegistered(kHudBookKeys);

}  // namespace

namespace {

constexpr uint32_t kBookWhite = 0xFFFFFFFFu;
constexpr uint32_t kSkillNameColour = 0xFFF0E8B0u;
constexpr uint32_t kSelectedDescriptionColour = 0xFFDDBB88u;
constexpr uint32_t kDeselectHintColour = 0xFF90E6F5u;
// Passed to CheckedFormat for the level part alone; the skill's name is joined on outside that
// call.
constexpr size_t kMaxTitle = 1023;

// The window is discarded by the GUI manager when it is hidden.
constexpr uint8_t kDeleteWhenHidden = 1;

// Draws the picture's rectangle with the texture of the other picture, in white.
void DrawInto(GUIImage* place, const GUIImage* picture) {
    // Either pointer may be null, for instance when the definition names no such place or the
    // spell or skill has no icon. Nothing is drawn then.
    if (!place || !picture) return;
    float uv[8];
    // GetTexture has to run before DrawWithTexture, because uv starts uninitialised and is only
    // passed on when a texture came back.
    if (const Texture* texture = picture->GetTexture(uv)) place->DrawWithTexture(texture, kBookWhite, uv);
}

// The steps both book buttons share: hide the open window, or open a fresh one filled for the hero.
template <class Window>
void ToggleBookWindow(const char* windowName, const char* templateName, const char* otherName) {
    Actor* hero = HudHero();
    // A missing or dead hero stops the press before the search, so with a dead hero the button
    // neither opens a window nor closes an open one.
    if (!hero || hero->IsDead()) return;
    // The search uses the name given to the clone, not the template's. After a first press made
    // "magics" from "magic", the second press finds "magics", hides it and ends here.
    if (GUIWindow* open = guiManager.FindWindow(windowName, false)) {
        guiManager.ShowWindow(open, false, 0, false);
        return;
    }
    // The other window is hidden before the new one is built, so it closes even when the cloning
    // or filling below fails.
    guiManager.ShowWindowByName(otherName, false, 0, false);
    GUIWindow* clone = guiManager.CloneWindow(templateName, windowName, nullptr);
    auto* window = dynamic_cast<Window*>(clone);
    // A null clone also gives a null window, and the short-circuit then keeps Fill from being
    // called. A clone of another class than Window ends in the same failure branch.
    if (!window || !window->Fill(hero)) {
        if (clone) {
            // A clone that could not be used still belongs to this function. It is taken out of
            // the manager before the delete, so that the manager is not left holding a pointer to
            // a destroyed window.
            guiManager.RemoveWindow(clone);
            delete clone;
        }
        return;
    }
    // Set before the window is first shown, so that hiding it by any route discards it. The next
    // press then finds no window and fills a new one from the hero's current state.
    window->destroyFlags = kDeleteWhenHidden;
    guiManager.ShowWindow(window, true, 0, true);
}

// The skill's name, with its level when it has one and the table has "skillProp.level".
std::string SkillTitle(const Skill& skill) {
    // Levels below 1 skip the lookup and give the bare name. With a table text such as "level %d",
    // a skill at level 3 gets its name followed by " (level 3)".
    const char* levelText = skill.level >= 1 ? localStrings.Get("skillProp.level") : nullptr;
    if (!levelText) return skill.name;
    return skill.name + " (" + CheckedFormat(kMaxTitle, levelText, static_cast<int>(skill.level)) + ")";
}

}  // namespace

// --- Magic button ---

void GUIMagicButton::ToggleBook() {
    ToggleBookWindow<GUIMagic>(kMagicBookWindow, kMagicBookTemplate, kSkillWindow);
}

void GUIMagicButton::Render() {
    // The frame is drawn before the hero is looked up, so it stays on screen without a hero; the
    // place picture and the icon do not.
    if (GUIImage* frame = images.Find("_empty")) frame->Draw(0, 0, 1.0f);
    Actor* hero = HudHero();
    GUIImage* place = images.Find("empty");
    if (!hero || !place) return;
    Spell* spell = hero->activeSpell;
    // With no active spell the place shows its own picture; otherwise only its rectangle is used
    // and the spell's texture fills it.
    if (!spell) {
        place->Draw(0, 0, 1.0f);
        return;
    }
    ApplyGuiFilter(true);
    // UpdateIcon comes before currentIcon is read, so that the icon drawn is the one the spell
    // holds after this frame's update.
    spell->UpdateIcon();
    DrawInto(place, spell->currentIcon);
}

void GUIMagicButton::OnDown() {
    GUIHudButton::OnDown();
    ToggleBook();
}

void GUIMagicButton::OnRDown() {
    GUIHudButton::OnRDown();
    ToggleBook();
}

void GUIMagicButton::OnShortcutKey() {
    GUIHudButton::OnShortcutKey();
    ToggleBook();
}

void GUIMagicButton::OnOver() {
    GUIHudButton::OnOver();
    Actor* hero = HudHero();
    Spell* spell = hero ? hero->activeSpell : nullptr;
    // The spell's title line at its current level.
    if (spell && guiManager.defaultMemo) spell->DescribeProperties(guiManager.defaultMemo, 0x01, 0);
}

// --- Skill button ---

bool GUISkillButton::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    // The key picks the address of the member to fill, so a single AddBaseImage call serves all
    // four keys. Any other key leaves target null and goes on to the base class.
    GUIImage** target = IsKey(key, kHudBookKeys("imgEmpty"))   ? &emptyImage
                        : IsKey(key, kHudBookKeys("imgOff"))   ? &offensiveImage
                        : IsKey(key, kHudBookKeys("imgDef"))   ? &defensiveImage
                        : IsKey(key, kHudBookKeys("imgOther")) ? &otherImage
                                                               : nullptr;
    if (target) {
        *target = images.AddBaseImage(c, ownerWindow);
        return true;
    }
    return GUIHudButton::LoadKeyword(c);
}

void GUISkillButton::ToggleWindow() { ToggleBookWindow<GUISkill>(kSkillWindow, kSkillWindowTemplate, kMagicBookWindow); }

void GUISkillButton::Render() {
    if (emptyImage) emptyImage->Draw(0, 0, 1.0f);
    Actor* hero = HudHero();
    if (!hero) return;
    ApplyGuiFilter(true);
    // Ties each place to its index in the hero's activeSkills. The three are drawn in this order,
    // after the frame picture.
    const struct {
        GUIImage* place;
        uint8_t group;
    } slots[] = {{offensiveImage, kSkillGroupOffensive},
                 {defensiveImage, kSkillGroupDefensive},
                 {otherImage, kSkillGroupOther}};
    for (const auto& slot : slots) {
        Skill* skill = hero->activeSkills[slot.group];
        // A place the definition did not set, a group without a selected skill and a skill without
        // an icon are each skipped, which leaves whatever the frame picture shows there.
        if (slot.place && skill && skill->shownIcon) DrawInto(slot.place, skill->shownIcon);
    }
}

void GUISkillButton::OnDown() {
    GUIHudButton::OnDown();
    ToggleWindow();
}

void GUISkillButton::OnRDown() {
    GUIHudButton::OnRDown();
    ToggleWindow();
}

void GUISkillButton::OnShortcutKey() {
    GUIHudButton::OnShortcutKey();
    ToggleWindow();
}

void GUISkillButton::OnOver() {
    GUIHudButton::OnOver();
    Actor* hero = HudHero();
    if (!hero || !guiManager.defaultMemo) return;
    // The names are added in the order offensive, defensive, other, and a group with no selected
    // skill adds no line.
    for (uint8_t group : {kSkillGroupOffensive, kSkillGroupDefensive, kSkillGroupOther})
        if (Skill* skill = hero->activeSkills[group]) guiManager.AddInfoText(skill->name.c_str(), kSkillNameColour);
}

// --- Selected-skill button ---

bool GUISelectedSkillButton::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kHudBookKeys("skillGroup"))) {
        group = SkillGroupFromName(c.NextString(true, ""));
        return true;
    }
    if (IsKey(key, kHudBookKeys("img"))) {
        icon = images.AddBaseImage(c, ownerWindow);
        return true;
    }
    return GUIHudButton::LoadKeyword(c);
}

Skill* GUISelectedSkillButton::GetSkill() const {
    Actor* hero = HudHero();
    // Only groups 0 to 2 index activeSkills. A larger value counts as no selected skill, so Render
    // falls back to the button's own picture and OnOver adds no text.
    return hero && group < 3 ? hero->activeSkills[group] : nullptr;
}

void GUISelectedSkillButton::Render() {
    if (!icon) return;
    if (Skill* skill = GetSkill()) {
        // ResetIcon runs before shownIcon is read, since the lines below draw whatever icon the
        // skill holds after it.
        skill->ResetIcon();
        float uv[8];
        const Texture* texture = skill->shownIcon ? skill->shownIcon->GetTexture(uv) : nullptr;
        if (texture) {
            icon->DrawWithTexture(texture, kBookWhite, uv);
            return;
        }
    }
    // Reached when there is no selected skill, no icon or no texture. The return above keeps this
    // picture from being painted over the skill's.
    icon->Draw(0, 0, 1.0f);
}

void GUISelectedSkillButton::OnOver() {
    Skill* skill = GetSkill();
    if (!skill) return;
    // The title goes out first through ShowInfoText; the description and the deselect hint follow
    // it as added lines, each left out when its text is null.
    guiManager.ShowInfoText(SkillTitle(*skill).c_str(), 0, 1);
    if (skill->description) guiManager.AddInfoText(skill->description, kSelectedDescriptionColour);
    if (const char* hint = localStrings.Get("skillDeactRMB")) guiManager.AddInfoText(hint, kDeselectHintColour);
}

void GUISelectedSkillButton::OnRDown() {
    if (Actor* hero = HudHero()) hero->DeactivateSkillSlot(group);
}
