#pragma once
// The HUD's book buttons: the magic button (the hero's current spell; opens and closes the magic
// book "magics"), the skill button (the three selected skills; opens and closes the skill window
// "skills") and the selected-skill button (the selected skill of one group; a right press
// deselects it). Opening one of the two windows closes the other; each is a fresh copy of its
// template ("magic", "skill"), filled for the hero and discarded when hidden.
//
// Magic button pictures: "_empty", "empty" (the spell's icon is drawn into "empty"). Skill button
// keys: "imgEmpty", "imgOff", "imgDef", "imgOther" image definitions (the frame and the places of
// the offensive, defensive and other selected skills). Selected-skill button keys: "skillGroup"
// group name; "img" image definition (the place of the skill's picture).

#include <cstdint>

#include "screens/hud/gui_hud_button.h"

class GUIImage;
class Skill;

class GUIMagicButton : public GUIHudButton {
public:
    void Render() override;
    void OnDown() override;
    void OnRDown() override;
    void OnShortcutKey() override;
    void OnOver() override;

    // Closes the book when it shows; else closes the skill window and opens a fresh book.
    static void ToggleBook();
};

class GUISkillButton : public GUIHudButton {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    void Render() override;
    void OnDown() override;
    void OnRDown() override;
    void OnShortcutKey() override;
    void OnOver() override;

    // Closes the skill window when it shows; else closes the book and opens a fresh skill window.
    static void ToggleWindow();

    GUIImage* emptyImage = nullptr;  // pictures of the widget's first list
    GUIImage* offensiveImage = nullptr;
    GUIImage* defensiveImage = nullptr;
    GUIImage* otherImage = nullptr;
};

class GUISelectedSkillButton : public GUIHudButton {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    void Render() override;
    void OnOver() override;
    void OnRDown() override;

    // The hero's selected skill of the group; null without a hero or a selected skill.
    Skill* GetSkill() const;

    uint8_t group = 0;  // SkillGroupFromName
    GUIImage* icon = nullptr;
};

// The book windows' names and templates.
inline constexpr const char* kMagicBookWindow = "magics";
inline constexpr const char* kMagicBookTemplate = "magic";
inline constexpr const char* kSkillWindow = "skills";
inline constexpr const char* kSkillWindowTemplate = "skill";
