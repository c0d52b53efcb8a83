/*
 * Both calls only trace their own name; the path and the note go unused.
 */
#include "events/event_services_placeholder.h"

#include "foundation/stand_in_trace.h"

void QuestLog::LoadFile(const char* /*path*/) { TraceStandIn("QuestLog::LoadFile"); }

void QuestLog::StartQuestFromNote(Dialogue* /*note*/) { TraceStandIn("QuestLog::StartQuestFromNote"); }
