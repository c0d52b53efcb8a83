#pragma once
// Stand-ins for the event and quest services that start-up and shutdown call until the events
// subsystem lands.

#include "events/dialogue/flag_set.h"

class Dialogue;

class QuestLog {
public:
    static void Clear() {}
    // Stand-in: the quest file is not read yet.
    static void LoadFile(const char* path);
    // Adds the quest of the finished note, or updates it.
    static void StartQuestFromNote(Dialogue* note);
    // Re-checks the quests against the flags and notes; there are no quests yet.
    static void Update() {}
};

