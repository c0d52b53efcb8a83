// A skill tree node of the HUD.
#include "screens/hud/gui_skill_tree_button.h"

#include <memory>
#include <string>

#include "characters/actor/actor.h"
#include "characters/companions/hero_tag.h"
#include "foundation/text/checked_format.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "magic/skills/skill.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_button_ex.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a skill tree's node.
constexpr auto kSkillTreeKeys = MakeKeyTable("BUTTON_GAME SKILL_TREE", "gui/*",
    "skill",
    "label",
    "button");
const KeyTableRegistration kSkillTreeKeysRegistered(kSkillTreeKeys);

}  // namespace

namespace {

constexpr uint32_t kTreeHoverColour = 0x22FFDDAAu;
constexpr uint32_t kPassiveColour = 0xFFFFDD99u;
constexpr uint32_t kTreeDescriptionColour = 0xFFDDBB88u;
constexpr uint32_t kPreviewColour = 0xBBBBBBBBu;
constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;  // the memo's default (-1)
constexpr uint32_t kMissingColour = 0xFFFF4444u;
constexpr uint32_t kMetColour = 0xFFC8E8B9u;
constexpr size_t kMaxLine = 1023;

// LoadKeyword and SkillId compare tags as packed numbers, so the tag read from the definition must
// be built with the same length of 4.
const uint32_t kVeltTag = MakeTag("VELT", 4);
const uint32_t kMireTag = MakeTag("MIRE", 4);
const uint32_t kKeshTag = MakeTag("KESH", 4);

// The localised texts are formats from data: each goes through the checked formatter with the one
// int it is meant for.
std::string FormatLevel(const char* format, int value) { return CheckedFormat(kMaxLine, format, value); }

}  // namespace

bool GUISkillTreeButton::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kSkillTreeKeys("skill"))) {
        // Takes all remaining items of the keyword, plain names and lists in any order. A later
        // plain name replaces an earlier one, and a later list replaces an earlier one with the
        // same tag.
        while (c.Next()) {
            ParconList* list = c.CurrentList();
            if (!list) {
                skill = SkillIdFromName(c.CurrentText());
                continue;
            }
            // The list gets a cursor of its own, so c stays on the outer level and the loop can go
            // on with the next item.
            ParconCursor item(list);
            const char* tagName = item.CurrentText();
            if (!tagName) {
                item.NextString(true, "");  // the reader's error for the missing tag
                // A list without a tag ends the whole keyword; the items after it are not read.
                return true;
            }
            const uint32_t tag = MakeTag(tagName, 4);
            // For an unknown tag target stays null, and the skill name that follows is not even
            // looked up.
            uint8_t* target = tag == kVeltTag ? &skillVelt : tag == kMireTag ? &skillMire : tag == kKeshTag ? &skillKesh : nullptr;
            if (target) *target = SkillIdFromName(item.NextString(true, ""));
        }
        return true;
    }
    if (IsKey(key, kSkillTreeKeys("label"))) {
        // Without a window there is nothing to load the widget with. The keyword still counts as
        // handled, and levelLabel stays null, which Render allows for.
        if (!ownerWindow) return true;
        auto label = std::make_unique<GUILabel>();
        ownerWindow->LoadWidget(label.get(), c);
        label->SetNumber(0, true);
        AddChild(label.get());
        // Until here the unique_ptr would free the label if loading threw. Releasing it last
        // leaves levelLabel as a plain pointer that this class does not delete.
        levelLabel = label.release();
        return true;
    }
    if (IsKey(key, kSkillTreeKeys("button"))) {
        if (!ownerWindow) return true;
        auto button = std::make_unique<GUIButtonEx>();
        ownerWindow->LoadWidget(button.get(), c);
        AddChild(button.get());
        // The button starts disabled and stays so until Render finds that the skill can be raised.
        button->SetEnabled(false, true);
        raiseButton = button.release();
        return true;
    }
    return GUIHudButton::LoadKeyword(c);
}

// The common skill wins over the per-hero ones: with both a plain name and a VELT entry loaded, a
// VELT hero gets the plain one too.
uint8_t GUISkillTreeButton::SkillId(uint32_t heroTag) const {
    if (skill != 0) return skill;
    if (heroTag == kVeltTag) return skillVelt;
    if (heroTag == kMireTag) return skillMire;
    if (heroTag == kKeshTag) return skillKesh;
    return 0;
}

// A result other than null also proves that there is a hero. The other methods rely on this and
// use HudHero() without a check once they have the skill.
Skill* GUISkillTreeButton::GetSkill() const {
    Actor* hero = HudHero();
    const uint8_t id = hero ? SkillId(currentHeroTag) : 0;
    return id ? hero->FindSkill(id) : nullptr;
}

void GUISkillTreeButton::Render() {
    Skill* shown = GetSkill();
    // A node without a skill for this hero draws nothing at all, not even its label and button.
    if (!shown) return;
    ApplyGuiFilter(true);
    Actor* hero = HudHero();
    const bool learned = shown->level > 0;
    const bool raisable = hero->SkillRaiseLimit(shown) > 0;
    if (GUIImage* picture = shown->images[learned ? 1 : 2].get()) {
        // The picture belongs to the skill, not to this node, so it is given the node's rectangle
        // just for the drawing. The old one is put back below, or other users of the picture would
        // find it moved.
        const float oldX = picture->screenX, oldY = picture->screenY;
        const float oldW = picture->screenWidth, oldH = picture->screenHeight;
        picture->screenX = screenX;
        picture->screenY = screenY;
        picture->screenWidth = screenWidth;
        picture->screenHeight = screenHeight;
        float uv[8];
        if (const Texture* texture = picture->GetTexture(uv)) picture->DrawWithTexture(texture, 0xFFFFFFFFu, uv);
        if (over && learned && !shown->IsPassive() && renderDevice) {
            // With ONE as the destination factor the tint is added to what is already drawn, so it
            // can brighten the picture but not darken it. The destination factor is then set to
            // INVSRCALPHA so that later drawing blends by alpha again.
            renderDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
            renderDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
            picture->DrawWithTexture(nullptr, kTreeHoverColour, nullptr);
            renderDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        picture->screenX = oldX;
        picture->screenY = oldY;
        picture->screenWidth = oldW;
        picture->screenHeight = oldH;
    }
    if (levelLabel) {
        // An unlearned skill keeps its label enabled, showing 0, as long as it can be raised.
        levelLabel->SetEnabled(learned || raisable, true);
        levelLabel->SetNumber(shown->level, false);
        levelLabel->Render();
    }
    if (raiseButton) {
        // Worked out again every frame, so the button follows the hero's current limit with no
        // event needed.
        raiseButton->SetEnabled(raisable, true);
        raiseButton->Render();
    }
}

// All three kinds of press end here; an unlearned skill ignores them.
void GUISkillTreeButton::Select() {
    Skill* shown = GetSkill();
    if (shown && shown->level > 0) HudHero()->ActivateSkill(shown);
}

void GUISkillTreeButton::OnDown() { Select(); }
void GUISkillTreeButton::OnRDown() { Select(); }
void GUISkillTreeButton::OnShortcutKey() { Select(); }

void GUISkillTreeButton::OnChildClick(GUIObject* child) {
    Skill* shown = GetSkill();
    // The limit is asked again because the button's state dates from the last Render. Clicks on
    // the level label are ignored, and each accepted click raises the skill by one level.
    if (child == raiseButton && shown && HudHero()->SkillRaiseLimit(shown) > 0) HudHero()->RaiseSkill(shown, 1);
}

void GUISkillTreeButton::OnOver() { ShowTooltip(this); }
void GUISkillTreeButton::OnChildOver(GUIObject* child) { ShowTooltip(child); }

void GUISkillTreeButton::ShowTooltip(GUIObject* under) {
    Skill* shown = GetSkill();
    if (!shown) return;
    const char* levelText = localStrings.Get("skillProp.level");
    std::string title = shown->name;
    if (shown->level >= 1 && levelText) title += " (" + FormatLevel(levelText, shown->level) + ")";
    guiManager.ShowInfoText(title.c_str(), 0, 1);
    if (shown->IsPassive())
        if (const char* passive = localStrings.Get("skillProp.passive")) guiManager.AddInfoText(passive, kPassiveColour);
    if (shown->description) guiManager.AddInfoText(shown->description, kTreeDescriptionColour);

    // Over the raise button a skill of level 3 is described at level 4 in the preview colour,
    // elsewhere at level 3 in the default one. An unlearned skill is described at level 1 in both
    // cases, as a preview.
    int32_t level = under == raiseButton ? shown->level + 1 : shown->level;
    if (level <= 0) level = 1;
    const std::string effect = shown->Describe(level);
    if (!effect.empty()) guiManager.AddInfoText(effect.c_str(), level > shown->level ? kPreviewColour : kDefaultColour);
    // A fully raised skill has no next level, so there are no requirements to list.
    if (shown->level >= shown->maxLevel) return;

    const int32_t heroLevel = shown->RequiredHeroLevel(shown->level + 1);
    const bool needsSkill = shown->requiredSkill != 0 && shown->requiredSkillLevel > 0;
    if (heroLevel <= 0 && !needsSkill) return;
    const char* requirement = localStrings.Get("skillProp.req");
    if (!requirement) return;
    Actor* owner = shown->owner;
    // A skill without an owner counts as not meeting the hero level.
    const bool heroMissing = heroLevel >= 1 && (!owner || owner->level < heroLevel);
    Skill* needed = needsSkill && owner ? owner->FindSkill(shown->requiredSkill) : nullptr;
    const bool skillMissing = shown->requiredSkillLevel >= 1 && (!needed || needed->level < shown->requiredSkillLevel);
    // Requirements that are all met are left out. If one is missing, the met one may be listed
    // beside it in its own colour, so the player sees which of them is holding the skill back.
    if (!heroMissing && !skillMissing) return;

    guiManager.AddInfoText((FormatLevel(requirement, shown->level + 1) + ":").c_str(), kMissingColour);
    if (needed) {
        // Without the localised level text the bare number is shown, so the requirement is not
        // lost.
        const std::string neededLevel = levelText ? FormatLevel(levelText, shown->requiredSkillLevel)
                                                  : std::to_string(shown->requiredSkillLevel);
        guiManager.AddInfoText((needed->name + " - " + neededLevel).c_str(), skillMissing ? kMissingColour : kMetColour);
    }
    if (heroLevel >= 1)
        if (const char* heroText = localStrings.Get("skillProp.heroLevel"))
            guiManager.AddInfoText(FormatLevel(heroText, heroLevel).c_str(), heroMissing ? kMissingColour : kMetColour);
}
