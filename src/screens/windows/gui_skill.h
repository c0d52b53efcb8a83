#pragma once
// GUISkill: the skill window, which shows the hero's learnt active skills in three groups
// (offensive, defensive, the others) and lets one click choose the active skill of a group. It lays
// itself out from its content and is centred on the screen; any click closes it.
//
// Keys (besides the window's): "rowSize", "labelSpace", "groupsSpace", "skillSize" w h,
// "skillSpace" x y (see IconGrid); "label" group name ("OFFENSIVE", "DEFENSIVE", any other word for
// the others) and a label definition, the caption of that group.

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/windows/gui_window.h"
#include "screens/windows/icon_grid.h"

class Actor;
class Skill;

class GUISkill : public GUIWindow {
public:
    static constexpr int32_t kDescribeMask = 21;
    GUISkill() { itemDescriptionFlags = kDescribeMask; }

    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    void SetScreenSize(int32_t screenW, int32_t screenH, bool withContents) override;
    bool HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // Only the captions, the icons and their highlights are drawn.
    void Render() override;
    std::unique_ptr<GUIWindow> Clone() const override;
    void CopyFrom(const GUIWindow& source) override;

    // Lists the actor's learnt, not passive skills and lays them out; true when a group has one.
    // Escape closes the window.
    bool Fill(Actor* owner);
    bool Layout(const std::vector<Skill*>& skills, Actor* owner);

    // The display group of a skill group: offensive first, then defensive, then the others.
    static int DisplayGroup(uint8_t skillGroup);

    // The actor and its skills may go while the window is open or hidden (a script that frees the
    // locations, a load): a skill that is gone is neither drawn nor chosen.
    WeakRef<Actor> actor;
    IconGrid grid;
    std::vector<WeakRef<Skill>> groups[IconGrid::kGroups];  // by display group; owned by the actor
    WeakRef<Skill> hovered;
};
