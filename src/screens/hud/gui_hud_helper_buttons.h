#pragma once
// The HUD's helper and portal buttons. A helper button calls or sends away one of the hero's two
// helpers and shows its health as a swept picture with its face, which blinks until the helper was
// first called or sent. A helper face shows the face picture of a helper. The portal button leads to
// the base location and back, and shows whether the portal can be used.
//
// Helper button pictures: "_empty", "much", "mid", "low", "off", "face_on", "face_off"; key "helper"
// int (the slot, clamped to 0..1). Helper face keys: "helperId" int (0..1); "img" image definition
// (where the face is drawn). Portal button pictures: "_empty", "on", "off", "on_over", "off_over".

#include <cstdint>

#include "screens/hud/gui_hud_button.h"

class GUIImage;

class GUIHelperButton : public GUIHudButton {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    void OnLoaded() override;
    // The send-away hint while the helper is here, the call hint while it is away, else none.
    const char* GetHint() override;
    void Render() override;
    void OnDown() override;
    void OnShortcutKey() override;

    // The health picture for the fraction of hit points: "off" when away, else "much", "mid", "low".
    static const char* HealthPicture(bool present, float fraction);

    uint8_t helper = 0;
    const char* callHint = nullptr;  // localisation texts; not owned
    const char* sendHint = nullptr;

private:
    void Toggle();
};

class GUIHelperFace : public GUIHudButton {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    void Render() override;

    int32_t helperId = 0;
    GUIImage* face = nullptr;
};

class GUIPortalButton : public GUIHudButton {
public:
    void OnLoaded() override;
    // The way back while in the base location, else the way there.
    const char* GetHint() override;
    void Render() override;
    void OnDown() override;
    void OnShortcutKey() override;

    // In the base location: its entry box exists and is usable; elsewhere: the portal is not
    // blocked, there is a base location and the current location allows portals.
    static bool IsAvailable();

    const char* toHint = nullptr;
    const char* backHint = nullptr;

private:
    void Use();
};
