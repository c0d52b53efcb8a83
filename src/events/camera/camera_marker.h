#pragma once
// The small camera model that marks camera path keys in the editor: one for the whole program,
// loaded at start-up and freed at shutdown. Without it keys are neither drawn nor picked.

class MeshModel;

// Frees a model loaded before, then loads path; a file that cannot be loaded leaves none.
void LoadCameraMarkerModel(const char* path);
void FreeCameraMarkerModel();
// The loaded model, or null.
MeshModel* CameraMarkerModel();
