#pragma once
// Stand-in for the location until locations land: the least the view margins, the camera, the
// display-mode code and the frame step need.

#include <cstdint>

#include "app/camera.h"

class BehaviourManager;
class GameObject;

class Location {
public:
    Location() { camera.owner = this; }
    virtual ~Location() = default;

    // Sets the redraw flag and takes over whether the 3D view is visible.
    void OnViewMarginsChanged();
    // Called on the current location after a display-mode change with reload.
    virtual void OnDisplayModeChanged() {}
    // Draws the location (pass flags: 0 normal, 0x800 water reflection).
    virtual void Render(int /*passFlags*/) {}
    // The drawing after the background's margin bars.
    virtual void RenderOverlay() {}
    // The location's water index is not negative.
    virtual bool HasWater() const { return false; }
    // Marks the weather sounds and the environment for refresh.
    virtual void ResetEnvironment() {}

    uint8_t redraw = 0;
    uint8_t viewVisible = 1;
    uint8_t renderEnabled = 1;
    float waterHeight = 0;  // height of the water plane the reflection pass mirrors at

    uint8_t editMode = 0;                  // the designers' editor is active here
    int32_t editorTool = 0;                // editor sub-mode bits; 0x80: camera paths play and steer
    GameObject* hero = nullptr;            // not owned; null: the camera flies freely
    BehaviourManager* behaviours = nullptr;  // not owned by this stand-in
    uint8_t viewChanged = 1;               // raised whenever the camera applies a view
    Camera camera;
};
