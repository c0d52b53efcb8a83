/*
 * Translates SDL window and quit events into the program's records and hands all other events to
 * ConvertSdlInputEvent. The event source drains SDL's queue through that translation and then
 * posts the records in arrival order. The quit check only peeks, so a close request it reports is
 * still there for the event source to deliver.
 */
#include "platform/sdl_window.h"

#include <SDL.h>

#include "platform/sdl_input.h"

void ConvertSdlEvent(const SDL_Event& event, std::vector<PlatformEvent>& out) {
    PlatformEvent record;
    switch (event.type) {
    case SDL_QUIT:
        record.type = PlatformEventType::Quit;
        out.push_back(record);
        return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MOVED:
            record.type = PlatformEventType::Move;
            record.x = event.window.data1;
            record.y = event.window.data2;
            break;
        // SDL sends this for resizes by the program and by the user; SDL_WINDOWEVENT_RESIZED falls
        // to the default, so one resize gives one record.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            record.type = PlatformEventType::Size;
            record.x = event.window.data1;
            record.y = event.window.data2;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            record.type = PlatformEventType::Quit;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            record.type = PlatformEventType::Activate;
            record.value = 1;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            record.type = PlatformEventType::Activate;
            record.value = 0;
            break;
        default:
            // Returning here skips the shared push_back, so an unhandled window event leaves no
            // blank record.
            return;
        }
        out.push_back(record);
        return;
    default:
        ConvertSdlInputEvent(event, out);
        return;
    }
}

bool SdlEventSource(bool wait) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event event;
    std::vector<PlatformEvent> records;
    bool have = wait ? SDL_WaitEvent(&event) != 0 : SDL_PollEvent(&event) != 0;
    while (have) {
        ConvertSdlEvent(event, records);
        // Only the first fetch may block; polling ends the loop once the queue is empty.
        have = SDL_PollEvent(&event) != 0;
    }
    for (const PlatformEvent& record : records) PlatformPostEvent(record);
    return true;
}

bool SdlQuitPending() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
    // Peeking does not gather new system events, so they are pumped in first.
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT)) return true;
    SDL_Event events[64];
    const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
    return false;
}
