#pragma once
// Stand-in for the location's behaviour manager until level events land: whether a cutscene runs.

#include <cstdint>
#include <cstdio>
#include <string>

class ParconCursor;

class ChunkWriter;
struct Chunk;

// The speed at which cutscenes play; a cutscene's start puts it back to 1.
inline float cutsceneTimeScale = 1.0f;

class BehaviourManager {
public:
    // True while a cutscene runs; then breakable (when given) is set when it may be broken off.
    bool HasActiveCutscene(bool* breakable) const;
    // Stand-in: ends the running cutscene (breaks it off) by clearing its stand-in bytes.
    void RestartRunning();
    // Starts the callable event with that id unless it is done; there are no events yet.
    void RunEventById(int /*id*/) {}
    // Ends and frees every event; there are none yet.
    void Clear() { cutsceneActive = cutsceneBreakable = 0; }

    // Editor overlay: the cutscene timelines and the state texts (behaviour_timeline_placeholder.h).
    void DrawTimelines();
    void DrawCutsceneState();
    // Editor: the timeline tool's frame step, the timelines put back to their start when the editor
    // display asks for it, and the behaviour editor's selection cleared when its tool closes. There
    // are no timelines yet.
    void UpdateEditorTimeline();
    void ResetTimelines();
    void ClearSelection();

    // The location's events file: reads the root list, writes it back in the same form. Until the
    // events themselves exist the lists are kept as text, so that saving a location loses none.
    void Load(ParconCursor& root);
    void Write(FILE* file) const;
    std::string keptText;
    // Saved state (the location's "evMg" list) and the queues emptied before it is applied.
    void WriteSave(ChunkWriter& writer);
    void ReadSave(Chunk* list);
    void ResetQueues();

    // Location services: on the first visit the queues are emptied, the actors made idle and the
    // events started; every entry outside the editor runs the queues once.
    void Start();
    void ProcessQueues();

    uint8_t cutsceneActive = 0;     // stands for the running events until they exist
    uint8_t cutsceneBreakable = 0;
    uint8_t cutsceneHoldsAi = 0;    // one of the running cutscenes carries its flag 2
};
