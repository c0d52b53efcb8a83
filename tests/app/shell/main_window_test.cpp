/*
 * Feeds made-up platform events to the main window's handler and message pump, then checks the
 * quit state, the inactive flag, the render device and the input devices. Some tests hand an event
 * straight to HandleWindowMessage; others post it to the platform queue, from which the pump
 * passes it to MainWindowProc. All of this state is global to the process, so the fixture resets
 * the quit state, the inactive flag, the queue and the device around each test, while tests that
 * touch the idle hook, keyboard or mouse restore those themselves.
 */
#include "app/shell/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "platform/platform_event.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "support/platform_events.h"

namespace {

// Takes no scan code, so the keyboard tests set that field on the returned event.
PlatformEvent Event(PlatformEventType type, int value = 0, int x = 0, int y = 0) {
    PlatformEvent e;
    e.type = type;
    e.value = value;
    e.x = x;
    e.y = y;
    return e;
}

class WindowProcTest : public testing::Test {
protected:
    void SetUp() override {
        quitState = 0;
        appInactive = false;
        PlatformClearEvents();
        platformEventHandler = MainWindowProc;
        platformEventSource = nullptr;
    }
    void TearDown() override {
        platformEventHandler = nullptr;
        platformEventSource = nullptr;
        PlatformClearEvents();
        quitState = 0;
        appInactive = false;
        if (renderDevice) renderDevice->Release();
        renderDevice = nullptr;
    }

    // A device on the Null backend, windowed (mode -1) or in its first full-screen mode.
    NullBackend* MakeDevice(int mode) {
        auto backend = std::make_unique<NullBackend>();
        // The device takes over the backend, so this pointer is good only until the device is
        // released.
        NullBackend* raw = backend.get();
        CreateRenderDevice(&renderDevice, std::move(backend));
        EXPECT_TRUE(renderDevice->Init());
        EXPECT_EQ(renderDevice->SetVideoMode(nullptr, renderDevice->drivers, mode, 1), 0);
        // Drops what the set-up itself traced, so that a test can expect an empty trace when
        // nothing further reached the backend.
        raw->trace.clear();
        return raw;
    }
};

// Both requests are queued before the first CheckQuit, and a single throw answers them: the state
// moves on to 2, and later calls stay quiet.
TEST_F(WindowProcTest, TwoCloseRequestsThrowOnce) {
    PlatformPostEvent(Event(PlatformEventType::Quit));
    PlatformPostEvent(Event(PlatformEventType::Quit));
    idleHook = [] { PumpMessages(); };
    EXPECT_THROW(CheckQuit(), Exception);
    EXPECT_EQ(quitState, 2);
    EXPECT_NO_THROW(CheckQuit());
    // A close arriving while the quit is carried out does not start another.
    PlatformPostEvent(Event(PlatformEventType::Quit));
    EXPECT_NO_THROW(CheckQuit());
    EXPECT_EQ(quitState, 2);
    idleHook = nullptr;
}

TEST_F(WindowProcTest, CloseIsHandledAndNothingElseIs) {
    EXPECT_TRUE(HandleWindowMessage(Event(PlatformEventType::Quit)));
    EXPECT_EQ(quitState, 1);
    // False does not mean ignored: an activation event still changes appInactive.
    EXPECT_FALSE(HandleWindowMessage(Event(PlatformEventType::Activate, 1)));
    EXPECT_FALSE(HandleWindowMessage(Event(PlatformEventType::Size, 0, 800, 600)));
}

TEST_F(WindowProcTest, ResizeAndMoveReachAWindowedDeviceOnly) {
    NullBackend* backend = MakeDevice(-1);
    HandleWindowMessage(Event(PlatformEventType::Size, 0, 800, 600));
    HandleWindowMessage(Event(PlatformEventType::Move, 0, -20, 35));
    EXPECT_EQ(renderDevice->width, 800);
    EXPECT_EQ(renderDevice->viewportHeight, 600);
    EXPECT_NE(std::find(backend->trace.begin(), backend->trace.end(), "resize 800x600"), backend->trace.end());
    EXPECT_EQ(renderDevice->clientRect.left, -20);
    EXPECT_EQ(renderDevice->clientRect.top, 35);

    // MakeDevice overwrites the global pointer, so the first device has to be released before the
    // second is made.
    renderDevice->Release();
    renderDevice = nullptr;
    backend = MakeDevice(0);  // full screen
    const int width = renderDevice->width;
    HandleWindowMessage(Event(PlatformEventType::Size, 0, 800, 600));
    EXPECT_EQ(renderDevice->width, width);
    // Shows that no resize was asked for, even if the full-screen mode happened to be 800 wide.
    EXPECT_TRUE(backend->trace.empty());
}

TEST_F(WindowProcTest, InputReachesKeyboardAndMouse) {
    PlatformEvent key = Event(PlatformEventType::KeyDown);
    key.scanCode = 0x1E;  // a
    HandleWindowMessage(key);
    HandleWindowMessage(Event(PlatformEventType::MouseMove, 0, 12, 34));
    keyboard.Update();
    mouse.Update();
    EXPECT_TRUE(keyboard.IsDown(scanCodeToKey[0x1E]));
    EXPECT_EQ(mouse.x, 12);
    EXPECT_EQ(mouse.y, 34);
    // The fixture does not reset these globals, so a key left down here would still be held in
    // later tests.
    keyboard.Reset();
    mouse.Reset();
}

// The key and the button go down and no release event follows, so only the change of activation
// can clear them.
TEST_F(WindowProcTest, ReactivationForgetsHeldInput) {
    PlatformEvent key = Event(PlatformEventType::KeyDown);
    key.scanCode = 0x1E;
    HandleWindowMessage(key);
    HandleWindowMessage(Event(PlatformEventType::MouseDown, 1, 5, 5));
    HandleWindowMessage(Event(PlatformEventType::Activate, 0));
    EXPECT_TRUE(appInactive);
    HandleWindowMessage(Event(PlatformEventType::Activate, 1));
    EXPECT_FALSE(appInactive);
    keyboard.Update();
    mouse.Update();
    EXPECT_FALSE(keyboard.IsDown(scanCodeToKey[0x1E]));
    EXPECT_EQ(mouse.buttons, 0u);
}

// While the window is inactive the pump does not return until it is active again.
TEST_F(WindowProcTest, InactiveWindowBlocksThePumpUntilReactivated) {
    // Static, so that the lambda can use it without a capture; the separate assignment restarts
    // the count if the test is repeated in one process.
    static int waits;
    waits = 0;
    platformEventSource = [](bool wait) {
        // Polls that do not wait add no event and are not counted.
        if (!wait) return true;
        ++waits;
        // The first two waits bring input only; the third brings the activation.
        if (waits < 3) {
            PlatformEvent move;
            move.type = PlatformEventType::MouseMove;
            PlatformPostEvent(move);
        } else {
            PlatformEvent active;
            active.type = PlatformEventType::Activate;
            active.value = 1;
            PlatformPostEvent(active);
        }
        return true;
    };
    // The pump first handles this deactivation, then waits: waits 1 and 2 bring mouse moves and
    // leave the window inactive, wait 3 brings the activation, so it returns with waits at 3.
    PlatformPostEvent(Event(PlatformEventType::Activate, 0));
    PumpMessages();
    EXPECT_EQ(waits, 3);
    EXPECT_FALSE(appInactive);
}

// The source offers nothing but quits, so the pump can return only because of the quit: the window
// is still inactive afterwards, and the request stands at 1, not yet carried out.
TEST_F(WindowProcTest, QuitWhileInactiveEndsTheWait) {
    platformEventSource = [](bool wait) {
        if (wait) {
            PlatformEvent quit;
            quit.type = PlatformEventType::Quit;
            PlatformPostEvent(quit);
        }
        return true;
    };
    PlatformPostEvent(Event(PlatformEventType::Activate, 0));
    PumpMessages();
    EXPECT_TRUE(appInactive);
    EXPECT_EQ(quitState, 1);
}

}  // namespace
