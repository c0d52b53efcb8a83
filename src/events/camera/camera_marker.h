#pragma once
// The small camera model that marks camera path keys: one for the whole program, loaded at start-up
// and freed at shutdown as the start-up order has it. Nothing draws it: the camera's own update edits
// no path (designers key their flights with the script camera path).

// Frees a model loaded before, then loads path; a file that cannot be loaded leaves none.
void LoadCameraMarkerModel(const char* path);
void FreeCameraMarkerModel();
