#include "events/behaviour_manager_placeholder.h"

#include "foundation/parcon.h"
#include "foundation/stand_in_trace.h"

bool BehaviourManager::HasActiveCutscene(bool* breakable) const {
    if (!cutsceneActive) return false;
    if (breakable && cutsceneBreakable) *breakable = true;
    return true;
}

void BehaviourManager::RestartRunning() {
    TraceStandIn("BehaviourManager::RestartRunning");
    cutsceneActive = cutsceneBreakable = cutsceneHoldsAi = 0;
}

namespace {

// The list in Parcon text: named lists in round brackets, nameless ones in square brackets, every
// value quoted so that it reads back as the same text.
void AppendList(std::string& out, const ParconList& list, int depth) {
    const char* name = list.Name();
    out.append(static_cast<size_t>(depth), ' ');
    if (list.count == 0) {
        out += "()";
        return;
    }
    out += name ? "(" + std::string(name) : std::string("[");
    for (int32_t i = 1; i < list.count; ++i) {
        const ParconNode& item = list[i];
        if (const ParconList* child = item.AsList()) {
            out += "\n";
            AppendList(out, *child, depth + 1);
        } else if (item.IsString()) {
            out += " \"" + ParconEscapeQuoted(item.Text()) + "\"";
        }
    }
    out += name ? ")" : "]";
}

}  // namespace

void BehaviourManager::Load(ParconCursor& root) {
    keptText.clear();
    while (root.NextList()) {
        AppendList(keptText, *root.CurrentList(), 0);
        keptText += "\n";
    }
}

void BehaviourManager::Write(FILE* file) const {
    if (file) std::fputs(keptText.c_str(), file);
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
