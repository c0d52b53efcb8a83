#pragma once
// Window events of SDL turned into the program's event records, and the event source that feeds the
// record queue from SDL for PumpMessages.

#include <vector>

#include "platform/platform_event.h"

union SDL_Event;

// Appends the records one SDL event stands for: a window moved or resized, a request to close (the
// window's close button or the process being asked to quit), activation, and every keyboard and
// mouse event (see ConvertSdlInputEvent). Other events append nothing.
void ConvertSdlEvent(const SDL_Event& event, std::vector<PlatformEvent>& out);

// Event source for platformEventSource: converts the pending SDL events into queued records; with
// wait set it first waits for one. False while SDL's video system is not running.
bool SdlEventSource(bool wait);

// True when the window system holds a request to quit that the event pump has not taken yet: a
// closed window, or SIGINT or SIGTERM, which SDL turns into a quit event. Takes the system's
// pending events into SDL's queue without dispatching any. False while SDL's events are not running.
bool SdlQuitPending();
