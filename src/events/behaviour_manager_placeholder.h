#pragma once
// Stand-in for the location's behaviour manager until level events land: whether a cutscene runs.

#include <cstdint>

class BehaviourManager {
public:
    // True while a cutscene runs; then breakable (when given) is set when it may be broken off.
    bool HasActiveCutscene(bool* breakable) const;
    // Starts the callable event with that id unless it is done; there are no events yet.
    void RunEventById(int /*id*/) {}
    // Ends and frees every event; there are none yet.
    void Clear() { cutsceneActive = cutsceneBreakable = 0; }

    // Editor overlay: the cutscene timelines and the state texts (behaviour_timeline_placeholder.h).
    void DrawTimelines();
    void DrawCutsceneState();

    uint8_t cutsceneActive = 0;     // stands for the running events until they exist
    uint8_t cutsceneBreakable = 0;
};
