/*
 * Checks how SDL events become PlatformEvent records and how a waiting quit is noticed. The
 * conversion tests build events by hand and give them straight to ConvertSdlEvent with a vector
 * for the result, so SDL need not be started. The quit test works on SDL's real queue, so it
 * starts the event subsystem and shuts it down at the end.
 */
#include "platform/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

SDL_Event WindowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

TEST(SdlWindowEventTest, WindowEventsBecomeRecords) {
    struct Case {
        SDL_Event event;
        PlatformEventType type;
        int value, x, y;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const Case cases[] = {
        {quit, PlatformEventType::Quit, 0, 0, 0},
        {WindowEvent(SDL_WINDOWEVENT_CLOSE), PlatformEventType::Quit, 0, 0, 0},
        {WindowEvent(SDL_WINDOWEVENT_MOVED, -8, 40), PlatformEventType::Move, 0, -8, 40},
        {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480), PlatformEventType::Size, 0, 640, 480},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), PlatformEventType::Activate, 1, 0, 0},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), PlatformEventType::Activate, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh vector for each case, so the size check counts the records of this one event.
        std::vector<PlatformEvent> out;
        ConvertSdlEvent(c.event, out);
        ASSERT_EQ(out.size(), 1u) << static_cast<int>(c.type);
        EXPECT_EQ(out[0].type, c.type);
        EXPECT_EQ(out[0].value, c.value);
        EXPECT_EQ(out[0].x, c.x);
        EXPECT_EQ(out[0].y, c.y);
    }
}

TEST(SdlWindowEventTest, OtherWindowEventsAreDroppedAndInputPassesThrough) {
    std::vector<PlatformEvent> out;
    ConvertSdlEvent(WindowEvent(SDL_WINDOWEVENT_EXPOSED), out);
    ConvertSdlEvent(WindowEvent(SDL_WINDOWEVENT_RESIZED, 1, 1), out);  // SIZE_CHANGED follows it
    EXPECT_TRUE(out.empty());

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    ConvertSdlEvent(key, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, PlatformEventType::KeyDown);
    // The record carries 0x1E where SDL's own number for the A key is 4, so the key code is
    // translated, not copied.
    EXPECT_EQ(out[0].scanCode, 0x1E);
}

// A script in an endless loop asks this between instructions: a waiting close request counts, and
// stays queued for the event pump that carries the quit out.
TEST(SdlWindowEventTest, QuitPendingSeesQuitAndCloseRequestsWithoutTakingThem) {
    EXPECT_FALSE(SdlQuitPending());  // SDL's events are not running
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EXPECT_FALSE(SdlQuitPending());
    SDL_Event moved = WindowEvent(SDL_WINDOWEVENT_MOVED, 1, 2);
    SDL_PushEvent(&moved);
    // A queue that holds only other events is not a quit.
    EXPECT_FALSE(SdlQuitPending());
    SDL_Event close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_PushEvent(&close);
    EXPECT_TRUE(SdlQuitPending());
    // Asked twice: had the first call taken the close request, this one would be false.
    EXPECT_TRUE(SdlQuitPending());
    // Empties the queue, so that the old close request cannot answer for the SDL_QUIT pushed next.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(SdlQuitPending());
    EXPECT_TRUE(SDL_HasEvent(SDL_QUIT));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(SdlWindowEventTest, NoSourceWithoutVideo) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP();
    EXPECT_FALSE(SdlEventSource(false));
}

}  // namespace
