#include "events/event_services_placeholder.h"

#include "foundation/stand_in_trace.h"

void LoadCameraMarkerModel(const char*) {}
void FreeCameraMarkerModel() {}

void QuestLog::StartQuestFromNote(Dialogue* /*note*/) { TraceStandIn("QuestLog::StartQuestFromNote"); }
