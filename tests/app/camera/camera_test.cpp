// The location camera without a device: following the hero, zoom and pitch clamps, the pitch and
// zoom limits over time, turning, shake and the editor's flight.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "app/camera/camera.h"
#include "app/shell/frame_loop.h"
#include "app/shell/key_bindings.h"
#include "app/shell/shell_state.h"
#include "events/behaviour/behaviour_manager.h"
#include "support/draw_test_util.h"
#include "support/running_cutscene.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "gui/manager/gui_manager.h"
#include "models/test_level_object.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// Drives a camera frame by frame with a simulated keyboard, mouse and GUI state, and checks the
// numbers it settles on. Tests that go through the location camera write their input into globals,
// set the frame time and call the camera's update, then read its fields directly. The shake tests
// and the angle test need no location, so they use a bare camera or call the function alone.
// Because the input state is global, the fixture sets it before a test and clears it after, and
// tests release held keys between steps.
constexpr int kKeyCtrl = 132, kKeyUpArrow = 140;

// Owns the location, its hero and five key bindings, and opens the input gates (keyboard free,
// mouse free, nothing captured), so a test that expects input to be ignored has to close one
// itself.
class CameraTest : public ::testing::Test {
protected:
    // The math tables are filled once, before the first test constructs a camera or measures a
    // length.
    static void SetUpTestSuite() { InitMathTables(); }

    void SetUp() override {
        keyboard.Reset();
        keyboard.snapshot = KeyState();
        mouse.pressed = 0;
        guiManager.keyboardCaptured = false;
        guiManager.keysFree = true;
        guiManager.mouseFree = true;
        guiManager.keyboardLocked3D = false;
        mouseWheelSetting = 0;
        screenEdgesSetting = 0;
        location.hero = &hero;
        hero.position = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 5; ++i) bindings[i].SetSingleKey(1 + i);  // F1 .. F5
        camZoomInKey = &bindings[0];
        camZoomOutKey = &bindings[1];
        camUpKey = &bindings[2];
        camDownKey = &bindings[3];
        camDefaultKey = &bindings[4];
        Camera& c = location.camera;
        // The camera aims 60 above the hero's origin. Starting there leaves no distance to catch
        // up, so a test sees only the movement it causes.
        c.target = {0.0f, 60.0f, 0.0f};  // already on the hero
    }
    // The key pointers are globals that refer to bindings inside this fixture object, so they
    // would dangle once the test object is destroyed.
    void TearDown() override {
        camZoomInKey = camZoomOutKey = camUpKey = camDownKey = camDefaultKey = nullptr;
        keyboard.snapshot = KeyState();
        mouse.pressed = 0;
        mouseWheelSetting = 0;
    }

    // A key stays down across frames until it is released with on = false. A one-time press is set
    // through SetPressed instead.
    void Hold(int code, bool on = true) { keyboard.snapshot.SetDown(code, on); }
    // Real and game time get the same step, so a result does not depend on which of the two clocks
    // the camera reads.
    void Frame(float dt) {
        realFrameTime = dt;
        frameTime = dt;
        location.camera.Update();
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    Location location;
    TestLevelObject hero;
    KeyBinding bindings[5];
};

TEST_F(CameraTest, ConstructionAndEyeBehindTarget) {
    // A separate camera, not the location's, so these are the values straight from construction.
    Camera c;
    EXPECT_FLOAT_EQ(c.pitch, c.standardPitch);
    EXPECT_FLOAT_EQ(c.distance, 290.0f);
    EXPECT_NEAR(c.yaw, 0.0f, 1e-6f);
    c.target = {10.0f, 20.0f, 30.0f};
    c.UpdateDirectionFromAngles();
    // Yaw 0 looks along -z, a negative pitch looks down, so the eye is behind (+z) and above.
    EXPECT_LT(c.direction.z, 0.0f);
    EXPECT_LT(c.direction.y, 0.0f);
    Vec3 focus;
    // The focus point is the eye plus the direction times the distance. Getting the target back
    // shows that the angle update placed the eye as well as the direction.
    c.FocusPoint(focus);
    EXPECT_NEAR(focus.x, 10.0f, 0.05f);
    EXPECT_NEAR(focus.y, 20.0f, 0.05f);
    EXPECT_NEAR(focus.z, 30.0f, 0.05f);
    Vec3 eye;
    // The eye computed for the current angles must match the one the camera already holds.
    c.EyeForAngles(eye, c.pitch, c.yaw);
    EXPECT_NEAR(eye.y, c.eye.y, 0.01f);
    EXPECT_NEAR(eye.z, c.eye.z, 0.01f);
}

TEST_F(CameraTest, TargetFollowsTheHero) {
    Camera& c = location.camera;
    hero.position = {150.0f, 0.0f, 0.0f};  // a jump of 150 is taken at once
    Frame(0.01f);
    EXPECT_FLOAT_EQ(c.target.x, 150.0f);
    EXPECT_FLOAT_EQ(c.target.y, 60.0f);
    hero.position = {200.0f, 0.0f, 0.0f};  // 50 behind: 3 x 0.05 s of it is made up at once
    Frame(0.01f);
    // With a step of 0.01 s, 3 x 0.01 would make up only 1.5 of the 50. The expected 7.5 is 15
    // percent, as for a step of 0.05 s, and the next frame takes 15 percent of what remains.
    EXPECT_NEAR(200.0f - c.target.x, 42.5f, 0.01f);
    Frame(0.01f);
    EXPECT_NEAR(200.0f - c.target.x, 42.5f * 0.85f, 0.01f);
}

TEST_F(CameraTest, ZoomBindingsStopAtTheirClamps) {
    struct Case {
        int binding;
        // Both starts lie 10 short of their clamp, and one second of holding the key is more than
        // enough to get there. The exact comparison requires the distance to land on the clamp
        // itself.
        float start, end;
    } cases[] = {{1, 390.0f, 400.0f}, {0, 170.0f, 160.0f}};
    for (const Case& k : cases) {
        Camera& c = location.camera;
        c.distance = k.start;
        Hold(bindings[k.binding].keys[0]);
        Frames(10, 0.1f);
        // Released before the next case, or the zoom-out key would still be down while zooming in
        // is tested.
        Hold(bindings[k.binding].keys[0], false);
        EXPECT_EQ(c.distance, k.end) << k.start;
    }
}

TEST_F(CameraTest, WheelEitherZoomsOrTurns) {
    Camera& c = location.camera;
    mouseWheelSetting = 0;
    mouse.pressed = MouseWheelAway;
    const float yawBefore = c.targetYaw;
    Frame(0.01f);
    // One notch turns the target yaw by about 0.44 rad and leaves the distance alone.
    EXPECT_NEAR(c.targetYaw - yawBefore, 0.14f * 3.1415927f, 1e-4f);
    EXPECT_FLOAT_EQ(c.distance, 290.0f);

    mouseWheelSetting = 1;
    c.targetYaw = c.yaw = 0.0f;
    mouse.pressed = MouseWheelToward;  // toward the user zooms out
    Frame(0.01f);
    // The step grows with the distance: from 290 it is about 43.8, giving roughly 333.8.
    EXPECT_NEAR(c.distance, 290.0f + 1.1f * std::pow(290.0f, 0.65f), 1e-3f);
    EXPECT_EQ(c.targetYaw, 0.0f);
    guiManager.mouseFree = false;  // the zoom wheel works even when the GUI holds the mouse
    mouse.pressed = MouseWheelAway;
    const float zoomed = c.distance;
    Frame(0.01f);
    // The step back is taken from the new distance, about 48.1 from 333.8, so one notch out and
    // one in do not return to 290.
    EXPECT_NEAR(c.distance, zoomed - 1.1f * std::pow(zoomed, 0.65f), 1e-3f);
}

TEST_F(CameraTest, PitchKeysStopAtTheLimitsOfPlay) {
    Camera& c = location.camera;
    Hold(bindings[2].keys[0]);  // camUp lowers the pitch
    // Ten seconds of holding, far longer than the travel, so only the limit can decide where the
    // pitch stops.
    Frames(200, 0.05f);
    EXPECT_EQ(c.pitch, Camera::kLowestPitch);
    Hold(bindings[2].keys[0], false);
    Hold(bindings[3].keys[0]);
    Frames(200, 0.05f);
    EXPECT_EQ(c.pitch, Camera::kHighestPitchPlay);
}

TEST_F(CameraTest, DefaultAnglesNeedTheKeyboard) {
    Camera& c = location.camera;
    c.pitch = c.targetPitch = -1.2f;
    c.distance = 350.0f;
    keyboard.snapshot.SetPressed(bindings[4].keys[0], true);
    // The press stays in the snapshot for both frames, so the gate alone makes the difference
    // between them.
    guiManager.keysFree = false;
    Frame(0.01f);
    EXPECT_FLOAT_EQ(c.distance, 350.0f);
    guiManager.keysFree = true;
    Frame(0.01f);
    EXPECT_FLOAT_EQ(c.distance, c.standardDistance);
    EXPECT_FLOAT_EQ(c.pitch, c.standardPitch);
}

TEST_F(CameraTest, TerrainPitchLimitWaitsThenRampsIn) {
    Camera& c = location.camera;
    c.SetPitchLimit(-0.1f, 0.0f);  // above the play maximum: no limit
    // Zero is the value that stands for no limit.
    EXPECT_EQ(c.pitchLimit, 0.0f);

    c.SetPitch(-0.5f);
    c.targetPitch = -0.5f;
    c.SetPitchLimit(-1.0f, 0.0f);
    EXPECT_EQ(c.pitchLimitState, 1);
    EXPECT_FLOAT_EQ(c.pitchLimitDelay, 0.25f);
    // Five steps of 0.05 s use up exactly the 0.25 s delay.
    Frames(5, 0.05f);  // the first 0.25 s: nothing
    EXPECT_FLOAT_EQ(c.pitch, -0.5f);
    float before = c.pitch;
    Frame(0.05f);  // 0.05 s into the ramp: a tenth of 1 rad/s
    EXPECT_NEAR(before - c.pitch, 0.005f, 1e-5f);
    // With the frame before, these complete the 0.5 s ramp, so the next frame runs at full speed.
    Frames(9, 0.05f);
    before = c.pitch;
    Frame(0.05f);  // the ramp is over: 1 rad/s
    EXPECT_NEAR(before - c.pitch, 0.05f, 1e-5f);
    // Two more seconds at 1 rad/s would overshoot, so this also shows that the pitch stops at the
    // limit.
    Frames(40, 0.05f);
    EXPECT_FLOAT_EQ(c.pitch, -1.0f);

    c.SetPitchLimit(-0.1f, 0.0f);  // lifted: the pitch may rise after 0.6 s, at most 0.5 rad/s
    EXPECT_EQ(c.pitchLimitState, 2);
    // Twelve steps of 0.05 s are the 0.6 s wait, during which the pitch must not rise.
    Frames(12, 0.05f);
    EXPECT_FLOAT_EQ(c.pitch, -1.0f);
    Frames(20, 0.05f);
    before = c.pitch;
    Frame(0.05f);
    EXPECT_NEAR(c.pitch - before, 0.025f, 1e-5f);
}

TEST_F(CameraTest, ZoomLimitHoldsThenGrowsBack) {
    Camera& c = location.camera;
    c.SetZoom(150.0f);
    // Steps of 0.125 s are exact in binary, so the ages compared with the thresholds carry no
    // rounding error.
    Frame(0.125f);
    Vec3 d;
    // The limit shortens the real distance from eye to target, although the camera's own distance
    // starts at 290.
    Vec3Sub(&d, c.target, c.eye);
    EXPECT_NEAR(Vec3Length(d), 150.0f, 0.1f);
    Frame(0.125f);
    Frame(0.125f);  // age 0.25 before this step: still held
    EXPECT_EQ(c.zoomLimit, 150.0f);
    Frame(0.125f);  // age 0.375: growing slowly
    EXPECT_GT(c.zoomLimit, 150.0f);
    EXPECT_LT(c.zoomLimit, 150.0f + 62.5f);
    Frames(6, 0.125f);
    const float before = c.zoomLimit;
    Frame(0.125f);  // past 0.9 s: 500 per second
    EXPECT_NEAR(c.zoomLimit - before, 62.5f, 1e-3f);
    Frames(2000, 0.125f);
    // The growth ends exactly on the no-limit value instead of passing it.
    EXPECT_EQ(c.zoomLimit, Camera::kNoZoomLimit);
}

class CameraShakeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }  // distances use the square-root table
};

TEST(ApproachAngleTest, SnapsOrSteps) {
    struct Case {
        // The floor matters in the fourth case: 9 x 0.01 x 0.01 is only 0.0009, so 0.3 x 0.01 =
        // 0.003 is used, and the difference of 0.01 is beyond the snap range of 0.006. In the last
        // case 9 x 0.5 = 4.5 would overshoot, so the step is cut to the whole difference.
        float current, target, dt, result, targetAfter;
    } cases[] = {
        {0.0f, 0.05f, 0.1f, 0.05f, 0.05f},                       // within 0.6 dt: snaps
        {6.9f, 7.0f, 0.2f, 7.0f - 6.2831855f, 7.0f - 6.2831855f},  // the target is reduced modulo 2 pi
        {0.0f, 1.0f, 0.01f, 0.09f, 1.0f},                        // 9 dt of the difference
        {0.0f, 0.01f, 0.01f, 0.003f, 0.01f},                     // at least 0.3 dt
        {0.0f, -3.0f, 0.5f, -3.0f, -3.0f},                       // at most the whole difference
    };
    for (const auto& k : cases) {
        // ApproachAngle may rewrite its target, so it gets a copy and the copy is checked
        // afterwards.
        float target = k.target;
        EXPECT_NEAR(ApproachAngle(k.current, target, k.dt), k.result, 1e-5f) << k.current << " " << k.target;
        EXPECT_NEAR(target, k.targetAfter, 1e-5f);
    }
}

TEST_F(CameraShakeTest, WeakerShakeIgnoredEqualRestarts) {
    Camera c;
    c.Shake(10.0f, 1.0f, 2.0f);
    EXPECT_EQ(c.shakeStrength, 10.0f);
    // The decay is strength over duration, 10 / 1 here, and the amplitudes are checked as ranges:
    // 0.4 to 1 of the strength vertically, 0.3 to 0.6 sideways.
    EXPECT_EQ(c.shakeDecay, 10.0f);
    EXPECT_GE(c.shakeAmplitudeY, 4.0f);
    EXPECT_LE(c.shakeAmplitudeY, 10.0f);
    EXPECT_GE(c.shakeAmplitudeX, 3.0f);
    EXPECT_LE(c.shakeAmplitudeX, 6.0f);
    c.Shake(5.0f, 4.0f, 1.0f);
    // Had the weaker shake been taken, the decay would be 5 / 4 = 1.25.
    EXPECT_EQ(c.shakeDecay, 10.0f);
    c.Shake(10.0f, 2.0f, 1.0f);
    EXPECT_EQ(c.shakeDecay, 5.0f);
    // The speed argument of 1 is stored as 10, so the field does not hold the raw argument.
    EXPECT_EQ(c.shakeSpeed, 10.0f);
}

TEST_F(CameraShakeTest, SwingsWithinItsStrengthAndSettles) {
    Camera c;
    c.Shake(8.0f, 0.5f, 20.0f);
    bool moved = false;
    // Two seconds of steps for a shake of half a second, so the loop covers both the swing and the
    // rest after it.
    for (int i = 0; i < 40; ++i) {
        c.UpdateShake(0.05f);
        EXPECT_LE(std::fabs(c.shakeOffsetY), 8.0f);
        EXPECT_LE(std::fabs(c.shakeOffsetX), 8.0f * 0.6f);
        // Without this check a shake that never moved would pass the bounds above.
        moved = moved || c.shakeOffsetY != 0.0f;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(c.shakeStrength, 0.0f);
    EXPECT_EQ(c.shakeOffsetY, 0.0f);
    EXPECT_EQ(c.shakeOffsetX, 0.0f);
    EXPECT_EQ(c.shakeAmplitudeY, 0.0f);
}

TEST_F(CameraShakeTest, NoDurationEndsAtOnceWithoutNaN) {
    Camera c;
    c.Shake(6.0f, 0.0f, 10.0f);
    // A strength of 6 over a duration of 0 gives an infinite decay, and infinity times a frame
    // time of 0 is NaN.
    c.UpdateShake(0.0f);  // a paused frame
    EXPECT_FALSE(std::isnan(c.shakeStrength));
    c.UpdateShake(0.02f);
    EXPECT_EQ(c.shakeStrength, 0.0f);
    c.Shake(1.0f, 1.0f, 1.0f);  // the next shake is taken
    EXPECT_EQ(c.shakeStrength, 1.0f);
}

TEST_F(CameraShakeTest, EffectShakeFallsWithDistance) {
    Camera c;
    c.target = {0.0f, 0.0f, 0.0f};
    c.ShakeFromEffect(Vec3{200.0f, 0.0f, 0.0f}, 100.0f, 10.0f, 1.0f, 1.0f);
    EXPECT_EQ(c.shakeStrength, 0.0f);
    c.ShakeFromEffect(Vec3{50.0f, 0.0f, 0.0f}, 100.0f, 10.0f, 1.0f, 1.0f);
    // Half of the range of 100 away leaves half of the strength of 10. The tolerance allows for
    // the table-based square root.
    EXPECT_NEAR(c.shakeStrength, 5.0f, 0.01f);
}

TEST_F(CameraTest, ViewGetsShakeButEyeDoesNot) {
    Camera& c = location.camera;
    c.shakeOffsetY = 3.0f;
    c.UpdateView();
    // The offset is added only to the view's copy of the eye, so a shake cannot accumulate in the
    // camera's position.
    EXPECT_FLOAT_EQ(background.view.eye.y, c.eye.y + 3.0f);
    EXPECT_EQ(location.viewChanged, 1);
    EXPECT_EQ(c.moved, 1);
    c.shakeOffsetY = 0.0f;
}

// A stored direction of length 5 (a damaged save) becomes a unit one when the location becomes
// current: the view and the camera look the same way, and the focus point lies at the camera's
// distance from the eye.
TEST_F(CameraTest, TheViewAppliedAtBecomingCurrentGivesTheCameraAUnitDirection) {
    Camera& c = location.camera;
    c.eye = {10.0f, 300.0f, 400.0f};
    c.direction = {0.0f, -3.0f, -4.0f};
    c.distance = 250.0f;
    c.ApplyToView();
    EXPECT_VEC3_NEAR(c.direction, 0.0f, -0.6f, -0.8f, 1e-6f);
    EXPECT_VEC3_NEAR(background.view.direction, 0.0f, -0.6f, -0.8f, 1e-6f);
    Vec3 focus;
    c.FocusPoint(focus);
    // From the eye, 250 along the unit direction gives y = 300 - 150 and z = 400 - 200. With the
    // stored length of 5, y would have ended at 300 - 750 = -450.
    EXPECT_VEC3_NEAR(focus, 10.0f, 150.0f, 200.0f, 1e-3f);
}

TEST_F(CameraTest, RunningCutsceneFreezesTheView) {
    RunningCutscene cutscene(*location.behaviours);
    Camera& c = location.camera;
    const Vec3 eye = c.eye;
    // A jump this large would normally pull the camera along at once, so an unchanged eye shows
    // the freeze.
    hero.position = {500.0f, 0.0f, 0.0f};
    Frame(0.05f);
    EXPECT_EQ(c.moved, 0);
    EXPECT_EQ(c.eye.x, eye.x);
}

TEST_F(CameraTest, EditorFlightMovesTheTarget) {
    location.editMode = 1;
    Camera& c = location.camera;
    c.target = {0.0f, 0.0f, 0.0f};
    Hold(kKeyUpArrow);
    Frame(0.1f);  // yaw 0: forward is -z, 500 units a second
    EXPECT_NEAR(c.target.z, -50.0f, 1e-3f);
    EXPECT_NEAR(c.target.x, 0.0f, 1e-3f);
    Hold(kKeyCtrl);  // with Ctrl the arrows belong to someone else
    Frame(0.1f);
    EXPECT_NEAR(c.target.z, -50.0f, 1e-3f);
    Hold(kKeyCtrl, false);
    // The arrow is still held and Ctrl is up, so only the lock can keep the target in place.
    guiManager.keyboardLocked3D = true;
    Frame(0.1f);
    EXPECT_NEAR(c.target.z, -50.0f, 1e-3f);
    Hold(kKeyUpArrow, false);
    guiManager.keyboardLocked3D = false;
    Hold('z');  // along the viewing direction, which looks down
    const float y = c.target.y;
    Frame(0.1f);
    EXPECT_LT(c.target.y, y);
    location.editMode = 0;
}

TEST_F(CameraTest, WorldBlockingWindowStopsAllInput) {
    Camera& c = location.camera;
    guiManager.keyboardCaptured = true;
    // Zoom out and camera up are both held, so the distance and the pitch would each change if
    // input got through.
    Hold(bindings[1].keys[0]);
    Hold(bindings[2].keys[0]);
    const float pitch = c.pitch;
    Frame(0.1f);
    EXPECT_FLOAT_EQ(c.distance, 290.0f);
    EXPECT_FLOAT_EQ(c.pitch, pitch);
}

TEST_F(CameraTest, EditorMarkerOnlyWhileTheCameraIsSteered) {
    NullDevice nd;
    ASSERT_NE(nd.device->driver, nullptr);
    // Declared after the null device, so it is destroyed first, while that device still exists.
    ScopedValue device(renderDevice, nd.device.get());
    CreateSharedVertexBuffers();
    Camera& c = location.camera;
    // With no turn pending and no key held, the camera does not count as steered.
    c.targetYaw = c.yaw;
    c.DrawCameraMarker();
    EXPECT_EQ(nd.backend->drawCalls, 0u);

    Hold('a');
    c.DrawCameraMarker();
    EXPECT_EQ(nd.backend->drawCalls, 2u);  // see-through first, then depth-tested
    uint32_t colour;
    // The colour lies 24 bytes into the first vertex. Copying it out avoids reading the byte
    // buffer through a pointer of another type.
    std::memcpy(&colour, nd.backend->lastVertices.data() + 24, 4);
    EXPECT_EQ(colour, 0xFFFF9900u);
    // Depth writing and testing must both be on after the marker, or whatever is drawn next would
    // ignore depth.
    EXPECT_EQ(renderDevice->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    EXPECT_EQ(renderDevice->GetRenderState(D3DRENDERSTATE_ZENABLE), 1u);
    Hold('a', false);
}

}  // namespace
