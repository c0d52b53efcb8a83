#pragma once
// GUIMagic: the magic book window, which lists the hero's spells, scrolls and demons in three
// groups, each sorted by school and then by knowledge requirement. A click makes the magic under the
// mouse the hero's current one and closes the book; a shortcut key struck while the mouse rests on a
// magic puts it into that shortcut slot, whose key caption its icon then shows.
//
// Keys (besides the window's): "rowSize", "labelSpace", "groupsSpace", "magicSize" w h,
// "magicSpace" x y (see IconGrid); "label" group name ("SPELLS", "SCROLLS", "DEMONS") and a label
// definition, the caption of that group (another name is ignored).

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/windows/gui_window.h"
#include "screens/windows/icon_grid.h"

class Actor;
class Spell;

class GUIMagic : public GUIWindow {
public:
    // The item description parts the book passes on.
    static constexpr int32_t kDescribeMask = 21;
    GUIMagic() { itemDescriptionFlags = kDescribeMask; }
    ~GUIMagic() override;

    // The window's Clear; the captions are forgotten, the groups emptied and the listed spells no
    // longer point here.
    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    // The window, the group rectangles and every listed spell's icons.
    void SetScreenSize(int32_t screenW, int32_t screenH, bool withContents) override;
    bool HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // Only the captions, the icons, their shortcut captions and highlights are drawn.
    void Render() override;
    std::unique_ptr<GUIWindow> Clone() const override;
    void CopyFrom(const GUIWindow& source) override;

    // Lists the actor's magics (its spells, then those of the magic items it carries whose knowledge
    // it meets) and lays them out; true when a group has one. Escape closes the book.
    bool Fill(Actor* owner);
    // Lists the spells of kind 1, 2 and 3 and lays them out; false when there is none.
    bool Layout(const std::vector<Spell*>& magics, Actor* owner);

    WeakRef<Actor> actor;  // whose magics are listed
    IconGrid grid;
    std::vector<Spell*> groups[IconGrid::kGroups];  // not owned
    Spell* hovered = nullptr;

    // Empties the groups; the listed spells lose their link to the book.
    void ForgetSpells();
    // A listed spell being deleted leaves the groups; the book then closes at its next input pass
    // (a destructor never hides a window: the hide runs scripts).
    void ForgetSpell(const Spell* spell);
    bool spellGone = false;
};

// The shortcut slot value's id of a spell: its code bytes as one number.
int32_t SpellShortcutId(const Spell& spell);
