#pragma once
// The HUD's status bars: hit points, mana, belief, stamina and experience. Each keeps the fraction it
// shows and resizes its pictures only when the fraction read this frame differs (an exact float
// comparison). The life and mana bars also use a potion of their kind when pressed.
//
// Pictures: "full" (life, mana, level); "enough" and "low" (belief); "much", "mid" and "low"
// (stamina). Keys: "horizontal" int (belief, stamina, level); "helper" int (level: -1 the hero, 0 or
// 1 the hero's helper slot).

#include <cstdint>

#include "screens/hud/gui_hud_button.h"

class GUIHudBar : public GUIHudButton {
public:
    // The base's step, then the current fraction goes to the pictures.
    void OnLoaded() override;
    // Update, then the label's drawing.
    void Render() override;

    // Reads the value and applies it when it changed.
    virtual void Update() = 0;
    virtual void Apply() = 0;

    float fraction = 0.0f;
};

class GUILifeBar : public GUIHudBar {
public:
    void Update() override;
    void Apply() override;
    void OnDown() override;
    void OnShortcutKey() override;
};

class GUIManaBar : public GUIHudBar {
public:
    void Update() override;
    void Apply() override;
    void OnDown() override;
    void OnShortcutKey() override;
};

class GUIBeliefBar : public GUIHudBar {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    void Update() override;
    void Apply() override;

    bool enough = true;
    bool horizontal = true;
};

class GUIStaminaBar : public GUIHudBar {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    void Update() override;
    void Apply() override;

    bool horizontal = false;
};

class GUILevelBar : public GUIHudBar {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    void Update() override;
    void Apply() override;

    int32_t helper = -1;
    bool horizontal = false;
};
