// The root object: per-pass visibility against the location's frame stamp, the time-of-day mask,
// the switch state and the content-flag test.

#include "models/objects/game_object.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/shell/frame_loop.h"
#include "support/stub_game_object.h"
#include "world/location/location.h"

namespace {

// The root class alone, with its abstract operations filled in.
using BareObject = StubObject<>;

class GameObjectTest : public ::testing::Test {
protected:
    // renderState is global; going back to pass 0 keeps a test that ended in the reflection pass
    // from affecting the next one.
    void TearDown() override { renderState[0] = 0; }

    Location location;
    BareObject object;
};

TEST_F(GameObjectTest, FreshObjectDefaults) {
    // The fresh rectangle is inside out, left 9999 and right -9999, so it covers nothing.
    EXPECT_EQ(object.screenRect.left, 9999);
    EXPECT_EQ(object.screenRect.top, 9999);
    EXPECT_EQ(object.screenRect.right, -9999);
    EXPECT_EQ(object.screenRect.bottom, -9999);
    EXPECT_EQ(object.editRotateAxes, 7);
    EXPECT_EQ(object.editPlaceFlags, 3);
    EXPECT_EQ(object.queryable, 1);
    char buffer[8];
    // Four bytes, to include the terminator. The root class has no kind word: it returns null and
    // leaves the buffer as it was.
    std::memcpy(buffer, "xyz", 4);
    EXPECT_EQ(object.GetTypeName(buffer), nullptr);
    EXPECT_STREQ(buffer, "xyz");
}

TEST_F(GameObjectTest, VisibilityHoldsOnlyForTheStampedFrameAndPass) {
    object.SetVisibleInPass(true);
    // The stamp comes from the location's frame number, so without a location a result cannot be
    // held.
    EXPECT_FALSE(object.IsVisibleInPass()) << "no location";

    object.SetLocation(&location);
    location.frameNumber = 41;
    object.SetVisibleInPass(true);
    EXPECT_TRUE(object.IsVisibleInPass());
    renderState[0] = 1;  // the reflection pass keeps its own byte
    EXPECT_FALSE(object.IsVisibleInPass());
    object.SetVisibleInPass(true);
    renderState[0] = 0;
    // Marking the object in pass 1 did not disturb the result for pass 0 in the same frame.
    EXPECT_TRUE(object.IsVisibleInPass());

    // A new frame number alone makes the old result stale; nothing has to be cleared.
    ++location.frameNumber;
    EXPECT_FALSE(object.IsVisibleInPass()) << "a result from an earlier frame";
    object.SetVisibleInPass(true);
    EXPECT_TRUE(object.IsVisibleInPass());
    object.SetVisibleInPass(false);
    EXPECT_FALSE(object.IsVisibleInPass());
}

TEST_F(GameObjectTest, TimeMaskAndActivity) {
    object.SetLocation(&location);
    // 0x85 is 0x80 + 4 + 1, so day times 1 and 4 match while 2 and 8 do not. A day time of 0
    // counts as active as well.
    object.timeMask = 0x85;  // SUNRISE and SUNSET
    struct Activity {
        uint8_t dayTime;
        bool active;
    } times[] = {{1, true}, {2, false}, {4, true}, {8, false}, {0, true}};
    for (const Activity& a : times) {
        location.dayTime = a.dayTime;
        EXPECT_EQ(object.IsActiveAtDayTime(), a.active) << int(a.dayTime);
    }
    // The loop ended on day time 0, which is active for the mask above; 2 makes the next check
    // depend on the mask.
    location.dayTime = 2;
    object.timeMask = 0x80;
    EXPECT_TRUE(object.IsActiveAtDayTime()) << "no time bit: always";
    // 0x88 holds bit 8 only, which does not match day time 2, so the true below comes from the
    // missing location.
    object.timeMask = 0x88;
    object.SetLocation(nullptr);
    EXPECT_TRUE(object.IsActiveAtDayTime()) << "no location";
}

// The object has no location here and both calls still return true; LevelObject, in contrast,
// refuses without one.
TEST_F(GameObjectTest, SwitchingOnAgainLeavesStateOne) {
    EXPECT_TRUE(object.SetOff(true));
    EXPECT_EQ(object.state, 3);
    EXPECT_TRUE(object.SetOff(false));
    EXPECT_EQ(object.state, 1);
}

// The int8_t 0x80 is -128 and widens to 0xFF80, so it also meets 0x0100 and 0x8000. A flag of
// 0x0040 lies below bit 7 and does not match, and the positive 1 widens to 1 alone.
TEST_F(GameObjectTest, ContentFlagsTestSignExtendsTheByte) {
    struct Case {
        int16_t flags;
        int8_t bits;
        bool result;
    } cases[] = {
        {0x0100, static_cast<int8_t>(0x80), true},  // 0x80 tests bits 7 to 15
        {static_cast<int16_t>(0x8000), static_cast<int8_t>(0x80), true},
        {0x0040, static_cast<int8_t>(0x80), false},
        {0x0001, 1, true},
        {0x0100, 1, false},
    };
    for (const Case& c : cases) {
        object.contentFlags = c.flags;
        EXPECT_EQ(object.TestContentFlags(c.bits), c.result) << c.flags << " " << int(c.bits);
    }
    object.contentFlags = 0x10;
    EXPECT_TRUE(object.IsTransparent());
    // 0x41 is 0x40 + 1 and lacks the 0x10 that made the object transparent above.
    object.contentFlags = 0x41;
    EXPECT_FALSE(object.IsTransparent());
}

}  // namespace
