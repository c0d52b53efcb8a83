#pragma once
// Stand-ins for the event, quest and camera-path services that start-up and shutdown call until the
// events subsystem lands.

class ActionRegistry {
public:
    // Registers the behaviour actions and conditions.
    static void Build() {}
};

// The camera path set and its marker model.
void LoadCameraMarkerModel(const char* path);
void FreeCameraMarkerModel();

class FlagSet {
public:
    // Frees all flags of the set.
    void Destroy() {}
};
extern FlagSet globalFlags;

class QuestLog {
public:
    static void Clear() {}
};

class NotesManager {
public:
    static void Destroy() {}
};
