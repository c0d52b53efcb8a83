#pragma once
// Stand-in for the location until locations land: the least the view margins, the camera and the
// display-mode code need.

#include <cstdint>

#include "app/camera.h"

class BehaviourManager;
class GameObject;

class Location {
public:
    Location() { camera.owner = this; }

    // Sets the redraw flag and takes over whether the 3D view is visible.
    void OnViewMarginsChanged();
    // Called on the current location after a display-mode change with reload.
    void OnDisplayModeChanged() {}

    uint8_t redraw = 0;
    uint8_t viewVisible = 1;

    uint8_t editMode = 0;                  // the designers' editor is active here
    int32_t editorTool = 0;                // editor sub-mode bits; 0x80: camera paths play and steer
    GameObject* hero = nullptr;            // not owned; null: the camera flies freely
    BehaviourManager* behaviours = nullptr;  // not owned by this stand-in
    uint8_t viewChanged = 1;               // raised whenever the camera applies a view
    Camera camera;
};
