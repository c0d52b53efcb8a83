// The location's note list until level events land: it keeps no notes, only the calls.

#include "events/note_list_placeholder.h"
#include "foundation/stand_in_trace.h"

void NoteList::Clear() {
    TraceStandIn("NoteList::Clear");
    removalPending = 0;
}

void NoteList::RemoveFinished() { TraceStandIn("NoteList::RemoveFinished"); }
