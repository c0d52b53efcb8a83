/*
 * Feeds mouse events to a Mouse and checks its buttons, wheel and position. As with a frame-based
 * keyboard, events change a live half that the queries see only after Update. Presses, double
 * clicks and wheel steps last one frame. A query for 0 asks about any button.
 */
#include "foundation/system/mouse.h"

#include <gtest/gtest.h>

namespace {

// The meaning of value depends on the type: the button for MouseDown and MouseUp, the delta for
// MouseWheel.
PlatformEvent MouseEvent(PlatformEventType type, int value, int x = 0, int y = 0) {
    PlatformEvent event;
    event.type = type;
    event.value = value;
    event.x = x;
    event.y = y;
    return event;
}

TEST(MouseTest, ClickBetweenFramesIsPressedForOneFrame) {
    Mouse m;
    m.OnMessage(MouseEvent(PlatformEventType::MouseDown, 2, 10, 20));
    m.OnMessage(MouseEvent(PlatformEventType::MouseUp, 2, 11, 21));
    m.Update();
    EXPECT_TRUE(m.WasPressed(MouseRight));
    // IsDown also counts a press from this frame, although buttons, the held set, is already
    // empty.
    EXPECT_TRUE(m.IsDown(MouseRight));
    EXPECT_EQ(m.buttons, 0u);
    EXPECT_FALSE(m.WasPressed(MouseLeft));
    EXPECT_EQ(m.x, 11);
    EXPECT_EQ(m.y, 21);
    m.Update();
    EXPECT_FALSE(m.IsDown(0));
    EXPECT_FALSE(m.WasPressed(0));
}

TEST(MouseTest, SecondClickIsADoubleClickNotAPress) {
    Mouse m;
    PlatformEvent second = MouseEvent(PlatformEventType::MouseDown, 1);
    second.clicks = 2;
    m.OnMessage(second);
    m.OnMessage(MouseEvent(PlatformEventType::MouseUp, 1));
    m.Update();
    EXPECT_TRUE(m.WasDoubleClicked(MouseLeft));
    EXPECT_TRUE(m.WasDoubleClicked(0));
    EXPECT_FALSE(m.WasPressed(0));
    EXPECT_TRUE(m.IsDown(0));  // only a double click happened
    m.Update();
    EXPECT_FALSE(m.WasDoubleClicked(0));
}

// Only the sign of the delta counts: above 0 is away, while 0 and below is toward. The event's own
// position, 99, must not replace 5 and 6.
TEST(MouseTest, WheelSetsAwayOrTowardAndLeavesThePosition) {
    const std::pair<int, uint32_t> cases[] = {{120, MouseWheelAway}, {1, MouseWheelAway}, {0, MouseWheelToward},
                                              {-120, MouseWheelToward}};
    for (const auto& [delta, bit] : cases) {
        Mouse m;
        m.OnMessage(MouseEvent(PlatformEventType::MouseMove, 0, 5, 6));
        m.OnMessage(MouseEvent(PlatformEventType::MouseWheel, delta, 99, 99));
        m.Update();
        EXPECT_EQ(m.pressed, bit) << delta;
        EXPECT_EQ(m.buttons, 0u);  // the wheel bits appear only as presses
        EXPECT_EQ(m.x, 5);
        EXPECT_EQ(m.y, 6);
    }
}

// A move event replaces the held set with its own buttons, so a missed press or release is made up
// for, without reporting a press.
TEST(MouseTest, MoveCarriesHeldButtonsAndSnapshotFollowsOnUpdate) {
    Mouse m;
    PlatformEvent move = MouseEvent(PlatformEventType::MouseMove, 0, -4, 300);
    move.buttons = MouseLeft | MouseMiddle;
    m.OnMessage(move);
    EXPECT_FALSE(m.IsDown(MouseLeft));
    EXPECT_EQ(m.x, 0);
    m.Update();
    EXPECT_TRUE(m.IsDown(MouseLeft));
    EXPECT_TRUE(m.IsDown(MouseMiddle));
    EXPECT_FALSE(m.WasPressed(0));  // held, not pressed
    EXPECT_EQ(m.x, -4);
    EXPECT_EQ(m.y, 300);
    move.buttons = 0;
    m.OnMessage(move);
    m.Update();
    EXPECT_FALSE(m.IsDown(0));
}

TEST(MouseTest, ReleaseConsumesInBothHalvesAndResetKeepsPosition) {
    Mouse m;
    m.OnMessage(MouseEvent(PlatformEventType::MouseDown, 1, 7, 8));
    m.Update();
    m.OnMessage(MouseEvent(PlatformEventType::MouseWheel, 1));
    // The left button is held in the snapshot while the wheel step is still only live, so one call
    // has to consume in both.
    m.Release(MouseLeft | MouseWheelAway);
    EXPECT_FALSE(m.IsDown(MouseLeft));
    m.Update();
    EXPECT_FALSE(m.IsDown(0));  // the live half was consumed too

    m.OnMessage(MouseEvent(PlatformEventType::MouseDown, 4, 7, 8));
    m.Update();
    // Reset drops the buttons but not the position, which stays at 7, 8 after another Update.
    m.Reset();
    EXPECT_FALSE(m.IsDown(0));
    m.Update();
    EXPECT_FALSE(m.IsDown(0));
    EXPECT_EQ(m.x, 7);
    EXPECT_EQ(m.y, 8);
}

TEST(MouseTest, SetCursorPosMovesTheLivePosition) {
    Mouse m;
    m.SetCursorPos(320, 240, nullptr);  // no video system in the tests: nothing is warped
    // The snapshot keeps the old position until Update, just as it does for a move event.
    EXPECT_EQ(m.x, 0);
    m.Update();
    EXPECT_EQ(m.x, 320);
    EXPECT_EQ(m.y, 240);
}

}  // namespace
