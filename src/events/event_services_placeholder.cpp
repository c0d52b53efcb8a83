#include "events/event_services_placeholder.h"

#include "foundation/stand_in_trace.h"

void QuestLog::LoadFile(const char* /*path*/) { TraceStandIn("QuestLog::LoadFile"); }

void NotesManager::LoadNotes(const char* /*path*/) { TraceStandIn("NotesManager::LoadNotes"); }

void NotesManager::LoadDialogues(const char* /*path*/) { TraceStandIn("NotesManager::LoadDialogues"); }

void NotesManager::BuildIndexes() { TraceStandIn("NotesManager::BuildIndexes"); }

void QuestLog::StartQuestFromNote(Dialogue* /*note*/) { TraceStandIn("QuestLog::StartQuestFromNote"); }
