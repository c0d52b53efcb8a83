/*
 * Reads and writes a location's events file and owns the events read from it. Load empties the
 * manager and hands each top-level list to ReadKey, which fills the id counters, the event list
 * or, through PathCamera, the camera's paths; Write puts the same parts back as text. The events
 * share one identifier table that lives in the manager. Whether a cutscene runs is held in plain
 * bytes, and the calls that would run events only leave a trace or do nothing.
 */
#include "events/behaviour_manager_placeholder.h"

#include <cstring>

#include "app/camera/camera.h"
#include "events/behaviour/behaviour_element.h"
#include "foundation/parcon.h"
#include "foundation/stream.h"
#include "world/location/location.h"
#include "foundation/stand_in_trace.h"

bool BehaviourManager::HasActiveCutscene(bool* breakable) const {
    if (!cutsceneActive) return false;
    // Only ever set to true: the caller must put false in breakable before the call.
    if (breakable && cutsceneBreakable) *breakable = true;
    return true;
}

void BehaviourManager::RestartRunning() {
    TraceStandIn("BehaviourManager::RestartRunning");
    cutsceneActive = cutsceneBreakable = cutsceneHoldsAi = 0;
}

namespace {

// The camera writes its paths to a Stream; here they go to the events file's FILE with the same
// plain line ends as the rest of the text.
class FileTextStream : public Stream {
public:
    explicit FileTextStream(FILE* file_) : file(file_) { status = kUsable; }
    // The FILE belongs to the caller of Write, so closing the stream leaves it open.
    void Close() override {}
    void Read(void* buffer, int32_t count) override {
        if (count > 0) std::memset(buffer, 0, static_cast<size_t>(count));
        SetError(kReadError);
    }
    void Write(const void* buffer, int32_t count) override {
        // A count below 0 would turn into a huge size_t, so it is dropped before the cast.
        if (count > 0) std::fwrite(buffer, 1, static_cast<size_t>(count), file);
    }
    void WriteText(const char* text) override { std::fputs(text, file); }
    void Flush() override {}
    void Truncate() override {}
    void Seek(int32_t) override {}
    int32_t Tell() override { return 0; }
    int32_t Size() override { return 0; }

private:
    FILE* file;
};

}  // namespace

BehaviourManager::~BehaviourManager() { Clear(); }

void BehaviourManager::Clear() {
    cutsceneActive = cutsceneBreakable = 0;
    // Each event holds a pointer to identifiers, so the events go first and the table after them.
    for (BehaviourEvent* event : events) delete event;
    events.clear();
    identifiers.Destroy();
}

Camera* BehaviourManager::PathCamera() const { return location ? &location->camera : pathCamera; }

void BehaviourManager::Load(ParconCursor& root) {
    // Emptied first, so that a second Load replaces the events instead of adding to them.
    Clear();
    while (root.NextList()) {
        ParconCursor key(root.CurrentList());
        ReadKey(key);
    }
}

void BehaviourManager::ReadKey(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    if (IsKey(key, "actBehId")) {
        actBehId = cursor.NextInt(true, 0);
    } else if (IsKey(key, "lastBehId")) {
        lastBehId = cursor.NextInt(true, 0);
    } else if (IsKey(key, "events")) {
        while (cursor.NextList()) {
            auto* event = new BehaviourEvent;
            // Set before ReadBlock, so the table is at hand while the block is read.
            event->identifiers = &identifiers;
            events.push_back(event);
            ParconCursor block(cursor.CurrentList());
            event->ReadBlock(block, location);
        }
    } else if (IsKey(key, "camPaths")) {
        if (Camera* camera = PathCamera()) camera->LoadPaths(cursor);
    }
}

void BehaviourManager::Write(FILE* file) const {
    if (!file) return;
    // The counters are written only along with events; a manager without any writes just the
    // camera paths.
    if (!events.empty()) {
        std::fprintf(file, "(actBehId %d)\n(lastBehId %d)\n(events\n", actBehId, lastBehId);
        for (const BehaviourEvent* event : events) event->Write(file, 1);
        std::fputs(")\n", file);
    }
    if (const Camera* camera = PathCamera()) {
        FileTextStream out(file);
        camera->SavePaths(out, "camPaths");
    }
}

// Saved state: there are no events yet, so the list stays empty and reading takes nothing.
void BehaviourManager::WriteSave(ChunkWriter& /*writer*/) {}

void BehaviourManager::ReadSave(Chunk* /*list*/) {}

void BehaviourManager::ResetQueues() {}

void BehaviourManager::Start() { TraceStandIn("BehaviourManager::Start"); }

void BehaviourManager::ProcessQueues() { TraceStandIn("BehaviourManager::ProcessQueues"); }

void BehaviourManager::UpdateEditorTimeline() { TraceStandIn("BehaviourManager::UpdateEditorTimeline"); }
void BehaviourManager::ResetTimelines() { TraceStandIn("BehaviourManager::ResetTimelines"); }
void BehaviourManager::ClearSelection() { TraceStandIn("BehaviourManager::ClearSelection"); }
