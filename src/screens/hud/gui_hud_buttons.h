#pragma once
// The HUD's plain buttons: spend an attribute point, zoom the map, restore the default keys. They
// use the extended button's standard pictures.
//
// Keys: "valType" attribute name [helper] (attribute button: the first letter D dexterity, K
// knowledge, E or V vitality, else strength); "zoom" "IN" / "OUT" (zoom button).

#include <cstdint>

#include "screens/hud/gui_hud_button.h"

class GUIMap;

class GUIAddPointButton : public GUIHudButton {
public:
    GUIAddPointButton() { autoImages = true; }
    bool LoadKeyword(ParconCursor& cursor) override;
    // Enabled exactly while the target has unspent points.
    void Render() override;
    void OnDown() override;
    void OnShortcutKey() override;

    int32_t attribute = 0;
    int32_t helper = -1;

private:
    void Spend();
};

class GUIZoomMapButton : public GUIHudButton {
public:
    static constexpr uint8_t kZoomIn = 1, kZoomOut = 2;

    GUIZoomMapButton() { autoImages = true; }
    bool LoadKeyword(ParconCursor& cursor) override;
    // The bindings decide as usual, but the button shows only where the map can zoom.
    void UpdateBinding() override;
    // Enabled while the map can zoom further in its direction.
    void Render() override;
    void OnDown() override;
    void OnShortcutKey() override;

    // The widget "map" of the window "map", or null.
    static GUIMap* FindMap();

    uint8_t direction = kZoomIn;

private:
    void Zoom();
};

class GUIDefaultKeysButton : public GUIHudButton {
public:
    GUIDefaultKeysButton() { autoImages = true; }
    // Asks with "msg.defKeysWarning" when it exists, else restores the default keys at once.
    void OnClick() override;
    void OnShortcutKey() override;

    static void RestoreDefaults();
};
