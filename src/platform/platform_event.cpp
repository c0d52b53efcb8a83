/*
 * Events wait in one first-in, first-out queue: polling asks the installed source once for more
 * when it is empty, waiting has the source block until something arrives, and dispatch hands an
 * event to the installed handler.
 */
#include "platform/platform_event.h"

#include <deque>

bool (*platformEventSource)(bool wait) = nullptr;
void (*platformEventHandler)(const PlatformEvent& event) = nullptr;

namespace {
std::deque<PlatformEvent>& Queue() {
    static std::deque<PlatformEvent> queue;
    return queue;
}

bool Take(PlatformEvent& event) {
    auto& queue = Queue();
    if (queue.empty()) return false;
    event = queue.front();
    queue.pop_front();
    return true;
}
}  // namespace

void PlatformPostEvent(const PlatformEvent& event) { Queue().push_back(event); }

bool PlatformPollEvent(PlatformEvent& event) {
    if (Take(event)) return true;
    if (platformEventSource) platformEventSource(false);
    return Take(event);
}

bool PlatformWaitEvent(PlatformEvent& event) {
    // The source can return true without having queued anything, so the queue is tried again after
    // each call.
    while (!Take(event)) {
        if (!platformEventSource || !platformEventSource(true)) return false;
    }
    return true;
}

void DispatchPlatformEvent(const PlatformEvent& event) {
    if (platformEventHandler) platformEventHandler(event);
}
