#pragma once
// The location's behaviour manager: its events file is read and written here; the running of events
// is still a stand-in (whether a cutscene runs).

#include <cstdint>
#include <cstdio>
#include <vector>

#include "events/behaviour/behaviour_identifier_table.h"

class BehaviourEvent;
class Camera;
class Location;
class ParconCursor;

class ChunkWriter;
struct Chunk;

// The speed at which cutscenes play; a cutscene's start puts it back to 1.
inline float cutsceneTimeScale = 1.0f;

class BehaviourManager {
public:
    BehaviourManager() = default;
    BehaviourManager(const BehaviourManager&) = delete;
    BehaviourManager& operator=(const BehaviourManager&) = delete;
    ~BehaviourManager();

    // True while a cutscene runs; then breakable (when given) is set when it may be broken off.
    bool HasActiveCutscene(bool* breakable) const;
    // Stand-in: ends the running cutscene (breaks it off) by clearing its stand-in bytes.
    void RestartRunning();
    // Starts the callable event with that id unless it is done; there are no events yet.
    void RunEventById(int /*id*/) {}
    // Frees every event and identifier.
    void Clear();

    // Editor overlay: the cutscene timelines and the state texts (behaviour_timeline_placeholder.h).
    void DrawTimelines();
    void DrawCutsceneState();
    // Editor: the timeline tool's frame step, the timelines put back to their start when the editor
    // display asks for it, and the behaviour editor's selection cleared when its tool closes. There
    // are no timelines yet.
    void UpdateEditorTimeline();
    void ResetTimelines();
    void ClearSelection();

    // The location's events file: the counters of behaviour-list ids, the events and the camera
    // paths (through the location's camera, or pathCamera without a location).
    void Load(ParconCursor& root);
    // The cursor stands on one top-level key list; other keys are ignored.
    void ReadKey(ParconCursor& cursor);
    void Write(FILE* file) const;
    Camera* PathCamera() const;
    // Saved state (the location's "evMg" list) and the queues emptied before it is applied.
    void WriteSave(ChunkWriter& writer);
    void ReadSave(Chunk* list);
    void ResetQueues();

    // Location services: on the first visit the queues are emptied, the actors made idle and the
    // events started; every entry outside the editor runs the queues once.
    void Start();
    void ProcessQueues();

    int32_t actBehId = 0;
    int32_t lastBehId = 0;
    std::vector<BehaviourEvent*> events;
    BehaviourIdentifierTable identifiers;
    Location* location = nullptr;
    Camera* pathCamera = nullptr;  // the camera paths' owner when there is no location

    uint8_t cutsceneActive = 0;     // stands for the running events until they exist
    uint8_t cutsceneBreakable = 0;
    uint8_t cutsceneHoldsAi = 0;    // one of the running cutscenes carries its flag 2
};
