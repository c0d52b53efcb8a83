#pragma once
// COMPAS: a compass needle turned by the camera's heading and the location's north angle. Its
// picture tells whether the map window ("map") shows; a press or its shortcut opens or closes it.
//
// Definition keys: "imgOn", "imgOff" each a picture definition (added to the widget's pictures);
// then the button's keys. Only the needle is drawn.

#include <memory>

#include "gui/widgets/gui_button.h"

class GUICompas : public GUIButton {
public:
    static constexpr const char* kMapWindow = "map";

    GUICompas() { kindBits |= kGuiCompasKind; }

    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    // The button's copy; a copy has no compass pictures.
    void CopyFrom(const GUIObject& source) override;
    void Render() override;
    void OnDown() override;
    void OnShortcutKey() override;

    // Opens the map window when it is hidden and the location has a map picture; closes it when it
    // shows.
    static void ToggleMap();

    GUIImage* imgOff = nullptr;  // in images; not owned
    GUIImage* imgOn = nullptr;
};
