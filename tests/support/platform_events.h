#pragma once
// Tests start and end with an empty event queue: what a test posted and did not pump is dropped,
// without asking the window system for more.

#include "platform/platform_event.h"
#include "support/scoped_value.h"

inline void PlatformClearEvents() {
    ScopedValue noSource(platformEventSource, nullptr);
    for (PlatformEvent event; PlatformPollEvent(event);) {
    }
}
