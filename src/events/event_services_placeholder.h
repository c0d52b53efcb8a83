#pragma once
// Stand-ins for the event, quest and camera-path services that start-up and shutdown call until the
// events subsystem lands.

#include "events/dialogue/flag_set.h"

// The camera path set and its marker model.
void LoadCameraMarkerModel(const char* path);
void FreeCameraMarkerModel();

class Dialogue;

class QuestLog {
public:
    static void Clear() {}
    // Adds the quest of the finished note, or updates it.
    static void StartQuestFromNote(Dialogue* note);
    // Re-checks the quests against the flags and notes; there are no quests yet.
    static void Update() {}
};

class NotesManager {
public:
    static void Destroy() {}
};
