#pragma once
// The HUD's switches: running on and off, and the choice of one of the hero's two weapon sets.
//
// Run switch pictures: "on", "off", "on_over", "off_over", "disable". Weapon switch pictures:
// "_empty", "on" (the active set), "off"; key "hands" int (the set, clamped to 0..1).

#include <cstdint>

#include "screens/hud/gui_hud_button.h"

class GUIRunSwitch : public GUIHudButton {
public:
    void OnLoaded() override;
    void Render() override;
    void OnChangeOver() override;
    void OnWindowVisibilityChanged(GUIWindow* window) override;
    void OnDown() override;
    void OnShortcutKey() override;

    // Shows the one picture of the state: "on"/"off" (+ "_over"), or "disable".
    void Refresh();

    bool running = false;
};

class GUIWeaponSwitch : public GUIHudButton {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    // Only the frame, the set's state picture and the set's weapon are drawn.
    void Render() override;
    // The hint, then the set's weapon described into the info memo.
    void OnOver() override;
    void OnDown() override;
    void OnShortcutKey() override;

    uint8_t hands = 0;

private:
    // Switches the hero (when alive) to the set and shows it in the equipment window.
    void SelectSet();
};
