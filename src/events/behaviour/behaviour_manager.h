#pragma once
// Each location's runner of its events: it reads and writes the events file, numbers the events,
// tests their conditions, runs their actions, plays cutscenes over frames and starts callable events
// by id; its runtime lists are saved with the location.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "events/behaviour/behaviour_identifier_table.h"
#include "events/behaviour/global_behaviours.h"

class BehaviourElement;
class BehaviourEvent;
class Camera;
class FlagSet;
class Location;
class ParconCursor;

class ChunkWriter;
struct Chunk;

class BehaviourManager {
public:
    BehaviourManager() = default;
    BehaviourManager(const BehaviourManager&) = delete;
    BehaviourManager& operator=(const BehaviourManager&) = delete;
    ~BehaviourManager();

    // True while a cutscene runs; then breakable (when given) is set when one of them has a break event.
    bool HasActiveCutscene(bool* breakable) const;
    // The player broke the cutscenes off: their break events start, the list empties and the
    // location leaves cutscene mode.
    void BreakCutscenes();
    // Starts the callable event with that id unless it is done; an unknown id does nothing. In one
    // chain of calls made by events, a call nested deeper than kMaxEventCallDepth or past
    // kMaxEventChainCalls calls is refused; the first refused is told, once in the run.
    static constexpr int kMaxEventCallDepth = 64;
    static constexpr int kMaxEventChainCalls = 1024;
    void RunEventById(int32_t id);
    // Ends what the callable event's actions started under a name; an unknown id does nothing.
    void StopEventById(int32_t id);
    // From the last action to the first, then the child events the same way; graceful lets damage
    // fields run out instead of removing them.
    void StopEventEffects(BehaviourEvent* event, bool graceful);
    BehaviourEvent* FindAnyEvent(int32_t id) const;
    BehaviourEvent* FindCallableEvent(int32_t id) const;
    // The flags of the event with that id; none when there is no such event.
    FlagSet* EventFlagsById(int32_t id) const;
    // Frees every event and identifier and empties every list.
    void Clear();

    // Editor overlay: the cutscene timelines and the state texts.
    void DrawTimelines();
    void DrawCutsceneState();
    // The cutscene edit mode (point_editor.cpp): the selected element's points edited each frame,
    // every point's screen position refreshed, and the marks of the events drawn in the editor's
    // passes (render states set by the caller, except for the selected element's gizmo).
    void UpdateEditorPoints();
    void RefreshAllPoints();
    void DrawEditorMarks();
    void DrawElementGizmo(BehaviourElement* element);
    void DrawSelectedGizmo();
    void DrawAllPointIds();
    // The second line of the cutscene edit mode's state.
    const char* CutsceneStateText() const;
    // Editor (point_editor.cpp): the overlay lists every event, one row each (TimelineRows, depth
    // first; a cutscene with its place in its actions), and under the event holding the selection
    // its actions that take points. The timeline tool's frame step selects the element whose row is
    // clicked, with its points open for editing, and a click on the selected one's row clears the
    // selection. ResetTimelines puts every cutscene of
    // the list back to its first action; ClearSelection clears the behaviour editor's selection.
    void UpdateEditorTimeline();
    void ResetTimelines(const std::vector<BehaviourEvent*>& list);
    void ClearSelection();
    std::vector<BehaviourElement*> TimelineRows() const;
    // The screen rectangle of a timeline row (y downwards) and its text.
    static void TimelineRowRect(int32_t row, float width, float* left, float* top, float* right, float* bottom);
    std::string TimelineRowText(BehaviourElement& element) const;

    // The location's events file: the counters of behaviour-list ids, the events and the camera
    // paths (through the location's camera, or pathCamera without a location). Load numbers the
    // events afterwards.
    void Load(ParconCursor& root);
    // The cursor stands on one top-level key list; other keys are ignored.
    void ReadKey(ParconCursor& cursor);
    void Write(FILE* file) const;
    Camera* PathCamera() const;
    // Saved state (the location's "evMg" list) and the queues emptied before it is applied.
    void WriteSave(ChunkWriter& writer);
    void ReadSave(Chunk* list);
    void ResetQueues();

    // First visit: everything back to its start and every top-level event tested.
    void Start();
    // One frame: the global behaviour lists advance, deferred events start, cutscenes advance,
    // waiting conditions are tested again.
    void ProcessQueues();

    // Gives events with a condition ids above 100000 (duplicates move up by 100) and actions
    // without an id a fresh one; then the indexes are rebuilt.
    void AssignIds();
    void BuildIdIndex();

    void CheckEvent(BehaviourEvent* event, bool first);
    void StartEvent(BehaviourEvent* event, bool runOnInit);
    bool StartCutscene(BehaviourEvent* event);
    bool AdvanceCutscene(BehaviourEvent* event);
    void ProcessCutscenes();
    void ProcessWaiting();

    int32_t maxCallableId = 0;
    int32_t savedMaxCallableId = 0;
    int32_t maxEventId = 100000;
    int32_t savedMaxEventId = 100000;
    int32_t maxActionId = 0;
    uint8_t missingActionId = 0;
    int32_t actBehId = 0;
    int32_t lastBehId = 0;
    int32_t eventSound = -1;
    std::vector<BehaviourEvent*> events;  // owned
    // The lists below do not own their events.
    std::vector<BehaviourEvent*> waiting;
    std::vector<BehaviourEvent*> deferred;
    std::vector<BehaviourEvent*> callable;  // ascending ids
    std::vector<BehaviourEvent*> byId;      // every event, ascending ids
    std::vector<BehaviourEvent*> runningCutscenes;
    uint8_t cutsceneHoldsAi = 0;  // one of the running cutscenes carries its flag 2
    Location* location = nullptr;
    Camera* pathCamera = nullptr;  // the camera paths' owner when there is no location
    BehaviourElement* selected = nullptr;
    // Set by the timeline step when a row took this frame's click: the point editor leaves it alone.
    uint8_t timelineTookClick = 0;
    BehaviourIdentifierTable identifiers;
    // The location's own behaviour lists; their owner is the location (Start and ReadSave set it).
    GlobalBehaviours globalBehaviours;

private:
    bool Blocked() const;
    void RecomputeHoldsAi();
    void LeaveCutsceneMode();
};
