#pragma once
// SKILL_TREE: one node of a skill tree laid out by a window definition. It shows the picture of one
// skill (the same for every hero, or one per hero type), a child label with the skill level and a
// child button that raises it; a press makes the skill the selected one of its group, and hovering
// explains the skill and, while something is missing, what raising it needs.
//
// Keys: "skill" items, each a skill name or a list (hero tag, skill name) for the hero of that tag
// (VELT, MIRE, KESH; another tag changes nothing); "label" a label definition; "button" a button
// definition (both only in a window).

#include <cstdint>

#include "screens/hud/gui_hud_button.h"

class Actor;
class GUIButtonEx;
class GUILabel;
class Skill;

class GUISkillTreeButton : public GUIHudButton {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    void Render() override;
    void OnDown() override;
    void OnRDown() override;
    void OnShortcutKey() override;
    void OnChildClick(GUIObject* child) override;
    void OnOver() override;
    void OnChildOver(GUIObject* child) override;

    // The id for a hero of the type tag: skill when set, else the per-hero id; 0 for another tag.
    uint8_t SkillId(uint32_t heroTag) const;
    // The current hero's skill of this node, or null.
    Skill* GetSkill() const;
    // The title, the description and the requirements of the skill into the info memo; under is
    // the widget under the mouse (the raise button previews the next level).
    void ShowTooltip(GUIObject* under);

    uint8_t skill = 0;
    uint8_t skillVelt = 0, skillMire = 0, skillKesh = 0;
    GUILabel* levelLabel = nullptr;   // owned by the window
    GUIButtonEx* raiseButton = nullptr;

private:
    void Select();
};
