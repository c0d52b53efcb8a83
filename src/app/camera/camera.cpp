/*
 * Places the view from a target point, a pitch, a yaw and a distance, and publishes it through the
 * background's view. Update steps the shake, gives way to a playing path or cutscene, and
 * otherwise lets input change the target, the distance and the wanted angles before UpdateView
 * rebuilds direction and eye. Since the eye is derived from the target, an eye set alone is lost
 * at the next such rebuild; LookAt moves the target as well. SetZoom and SetPitchLimit bound the
 * result without overwriting distance or targetPitch, so the chosen view can come back.
 */
#include "app/camera/camera.h"

#include <algorithm>
#include <cmath>

#include "app/view/background.h"
#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "app/shell/key_bindings.h"
#include "app/draw/render_state_string.h"
#include "app/shell/shell_state.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/camera/camera_path.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/math/random.h"
#include "game/bindings/script_settings.h"
#include "gui/manager/gui_manager.h"
#include "models/objects/game_object.h"
#include "platform/render/render_device.h"
#include "platform/sdl_input.h"
#include "world/location/location.h"

namespace {

// The letters the editor camera reads (letters are their own key codes).
constexpr int kKeyA = 'a', kKeyZ = 'z';

bool Held(int code) { return keyboard.IsDown(code); }
// A binding may be null and then counts as not held.
bool BindingHeld(const KeyBinding* binding) { return binding && binding->IsDown() != 0; }

// Height over width of the device; 0.75 before there is one.
float DeviceAspect() {
    // The width is the divisor, so a device without a width is treated like no device. 1920 x 1080
    // gives 0.5625.
    if (!renderDevice || renderDevice->width <= 0) return 0.75f;
    return static_cast<float>(renderDevice->height) / static_cast<float>(renderDevice->width);
}

void ApplyBackgroundView() {
    if (renderDevice) background.view.Apply(*renderDevice);
}

// The normalised right vector of a yaw: the horizontal forward vector crossed with the view's up.
Vec3 RightVector(float yawAngle) {
    // The forward vector ignores the pitch, so sideways steps stay level however steeply the
    // camera looks. With up along +y, a yaw of 0 looks along -z and gives +x as right.
    Vec3 forward = {-FastSin(yawAngle), 0.0f, -FastCos(yawAngle)};
    Vec3 right;
    Vec3Cross(&right, forward, background.view.up);
    right.Normalize();
    return right;
}

// Negative pitch looks down. Only the path mode may look above the horizon; the other limits are
// below zero, which keeps the eye above its target.
float HighestPitch(int mode) {
    switch (mode) {
        case Camera::kPathMode: return Camera::kHighestPitchPathMode;
        case Camera::kFreeMode: return Camera::kHighestPitchFreeMode;
        default: return Camera::kHighestPitchPlay;
    }
}

}  // namespace

float YawOfVector(const Vec3& v) { return -std::atan2(v.x, -v.z); }

// Covers a share of the remaining angle per frame, so the turn starts fast and runs out softly.
// With dt 0.02 and 1.0 rad left the step is 0.18; below 0.012 rad it snaps.
float ApproachAngle(float current, float& target, float dt) {
    const float diff = target - current;
    if (std::fabs(diff) < 0.6f * dt) {
        // Reduced only on arrival, when the caller takes over the same value. Reducing the target
        // earlier would put a difference of whole turns between the two and spin the camera.
        target = std::fmod(target, kTwoPi);
        return target;
    }
    // The share is capped at 1, so a long frame cannot overshoot. The least step of 0.3 x dt ends
    // the slow tail and is smaller than the snap distance of 0.6 x dt.
    const float step = std::max(std::fabs(diff) * std::min(9.0f * dt, 1.0f), 0.3f * dt);
    return diff > 0.0f ? current + step : current - step;
}

// The vector need not be normalised, as only ratios count. A level vector gives pitch 0, one
// straight down -pi/2.
void Camera::AnglesFromDirection(const Vec3& v, float* outPitch, float* outYaw) {
    *outYaw = -std::atan2(v.x, -v.z);
    *outPitch = 1.5707964f - std::atan2(FastSqrt(v.x * v.x + v.z * v.z), v.y);
}

Camera::Camera() {
    // Only the yaw from this direction lasts: ResetAngles below replaces both pitches with the
    // standard one.
    AnglesFromDirection(Vec3{0.0f, -0.8f, -1.0f}, &pitch, &yaw);
    targetPitch = pitch;
    targetYaw = yaw;
    ResetAngles();
}

Camera::~Camera() { DestroyPaths(); }

void Camera::ResetState() {
    pitchLimit = 0.0f;
    pitchLimitDelay = 0.0f;
    pitchLimitState = 0;
    editorTookMouse = editorTookKeys = 0;
    zoomLimit = kNoZoomLimit;
    zoomLimitAge = 0.3f;
}

// Sets pitch and targetPitch together, so the view jumps instead of easing. The yaw is left alone.
void Camera::ResetAngles() {
    pitch = targetPitch = standardPitch;
    distance = standardDistance;
}

// Stores the pitch as shown, which a pitch limit may hold below targetPitch; the distance is the
// chosen one, without the zoom limit.
void Camera::StoreStandard() {
    standardPitch = pitch;
    standardDistance = distance;
}

// Leaves targetPitch alone, so a caller that wants the pitch to stay must set both; otherwise
// ApproachPitchLimit moves it back toward targetPitch.
void Camera::SetPitch(float angle) {
    pitch = angle;
    pitchLimit = 0.0f;
}

void Camera::RaiseViewChanged() {
    if (owner) owner->viewChanged = 1;
}

// Edit mode decides first, even when there is a hero. kPlayMode is returned only with an owner and
// a hero, which FollowHero relies on when it dereferences both.
int Camera::ControlMode() const {
    if (owner && owner->editMode) return (owner->editorTool & 0x80) ? kPathMode : kFreeMode;
    if (!owner || !owner->hero) return kFreeMode;
    return kPlayMode;
}

void Camera::Update() {
    // Controls and easing run on realFrameTime, while the shake and path playback run on
    // frameTime.
    const float dt = static_cast<float>(realFrameTime);
    moved = 0;
    // Stepped before the early returns, so a shake also fades while a path or cutscene holds the
    // camera.
    UpdateShake(static_cast<float>(frameTime));
    if (PlayPath(static_cast<float>(frameTime))) return;
    if (owner && !owner->editMode && owner->behaviours && owner->behaviours->HasActiveCutscene(nullptr)) return;

    const int mode = ControlMode();
    // Scroll Lock switches the editor modes to slow movement; play ignores it.
    const bool slow = mode != kPlayMode && PlatformKeyState(VirtualKeyScrollLock) == kKeyStateToggled;
    if (mode == kPlayMode) FollowHero(dt);
    if (mode == kPathMode) EditPathKeys(dt);
    HandleMoveAndZoom(dt, mode, slow);
    HandleRotation(dt, mode, slow);
    if (mode == kPlayMode && !editorTookMouse && !editorTookKeys && !guiManager.keyboardCaptured &&
        guiManager.keysFree && camDefaultKey && camDefaultKey->WasStruck())
        ResetAngles();
    // Easing comes after all input and before UpdateView, so this frame's keys already show in
    // this frame's view.
    yaw = ApproachAngle(yaw, targetYaw, dt);
    ApproachPitchLimit(dt);
    RecoverZoomLimit(dt);
    UpdateView();
    // After the view is applied: the pointer's ray goes through this frame's view.
    if (mode == kPathMode) HoverPathKey();
    editorTookMouse = editorTookKeys = 0;
}

// Puts the target 60 units above the hero's position and lets it trail behind. A lag of 100 or
// more, such as after a jump to another place, is closed at once, as is one of 1 or less.
void Camera::FollowHero(float dt) {
    Vec3 p;
    owner->hero->GetPosition(p);
    p.y += 60.0f;
    Vec3 d;
    Vec3Sub(&d, target, p);
    target = p;
    const float lag = Vec3Length(d);
    if (lag > 1.0f && lag < 100.0f) {
        // Short frames count as 0.05 s. A lag of 50 at dt 0.02 thus closes by 50 x 3 x 0.05 = 7.5
        // and leaves 42.5; the min stops a long frame from passing the hero.
        const float t = std::max(dt, 0.05f);
        const float step = std::min(lag, lag * 3.0f * t);
        Vec3 rest;
        Vec3Scale(&rest, d, (lag - step) / lag);
        target.AddInPlace(rest);
    }
}

void Camera::HandleMoveAndZoom(float dt, int mode, bool slow) {
    if (editorTookKeys || guiManager.keyboardCaptured) return;
    const float s = slow ? kEditorSlowSpeed : kEditorSpeed;
    // Zoom speed grows with distance: about 190 units per second at 160 and 344 at 400. Clamping
    // to the play limits follows each step.
    if (mode == kPlayMode) {
        if (BindingHeld(camZoomOutKey))
            distance = std::min(distance + 7.0f * dt * std::pow(distance, 0.65f), kPlayMaxDistance);
        if (BindingHeld(camZoomInKey))
            distance = std::max(distance - 7.0f * dt * std::pow(distance, 0.65f), kPlayMinDistance);
        // The wheel zooms with setting 1 and turns the camera with setting 0 (HandleRotation), so
        // one notch never does both in play.
        if (mouseWheelSetting == 1) {
            const float w = 1.1f * std::pow(distance, 0.65f);
            if (mouse.WasPressed(MouseWheelToward)) distance = std::min(distance + w, kPlayMaxDistance);
            if (mouse.WasPressed(MouseWheelAway)) distance = std::max(distance - w, kPlayMinDistance);
        }
        return;
    }
    // Ctrl belongs to the path editing keys, so the target does not move while it is held.
    if (Held(KeyCtrl)) return;
    if (!guiManager.keyboardLocked3D) {
        float side = 0.0f, forward = 0.0f;
        if (Held(KeyLeft)) side -= s * dt;
        if (Held(KeyRight)) side += s * dt;
        if (Held(KeyUp)) forward += s * dt;
        if (Held(KeyDown)) forward -= s * dt;
        // Built from the yaw alone: the arrow keys slide the target over the horizontal plane at
        // the same speed for any pitch.
        const Vec3 ahead = {-FastSin(yaw), 0.0f, -FastCos(yaw)};
        target.x += ahead.x * forward;
        target.z += ahead.z * forward;
        const Vec3 right = RightVector(yaw);
        target.x += right.x * side;
        target.z += right.z * side;
    }
    // With Shift, A and Z move straight up and down at half speed; without it they move along the
    // view direction. The eye follows the target either way, and distance stays.
    if (Held(KeyShift)) {
        if (Held(kKeyZ)) target.y -= s * dt / 2.0f;
        if (Held(kKeyA)) target.y += s * dt / 2.0f;
    } else {
        Vec3 step;
        if (Held(kKeyZ)) target.AddInPlace(*Vec3Scale(&step, direction, s * dt));
        if (Held(kKeyA)) target.SubInPlace(*Vec3Scale(&step, direction, s * dt));
    }
}

// Yaw input only moves targetYaw, which Update then eases toward. Most pitch input sets
// pitchChanged and takes effect at once through SetPitch at the end.
void Camera::HandleRotation(float dt, int mode, bool slow) {
    if (editorTookMouse || guiManager.keyboardCaptured) return;
    const float k = kRotationFactor * (slow ? kSlowFactor : 1.0f);
    const float s = slow ? kEditorSlowSpeed : kEditorSpeed;
    bool pitchChanged = false;
    if (mode != kPlayMode) {
        if (guiManager.mouseFree) {
            // One wheel notch is 0.14 x pi, about 25 degrees, or under 2 degrees in slow mode. It
            // is not scaled by dt because it is a single event.
            if (mouse.WasPressed(MouseWheelAway)) targetYaw += 0.14f * k;
            if (mouse.WasPressed(MouseWheelToward)) targetYaw -= 0.14f * k;
        }
        if (!guiManager.keyboardLocked3D) {
            if (Held(KeyComma)) targetYaw += 1.5f * k * dt;
            if (Held(KeyPoint)) targetYaw -= 1.5f * k * dt;
        }
        // These keys move the view whatever Ctrl does; with Ctrl held in the path mode they edit the
        // camera path as well (EditPathKeys), both in the same frame.
        if (!guiManager.keyboardLocked3D) {
            if (Held(KeyEnd)) {
                targetPitch += 0.5f * k * dt;
                pitchChanged = true;
            }
            if (Held(KeyHome)) {
                targetPitch -= 0.5f * k * dt;
                pitchChanged = true;
            }
            const bool pageUp = Held(KeyPageUp), pageDown = Held(KeyPageDown);
            if (pageUp || pageDown) {
                // The camera turns about its eye: the target moves, the eye stays.
                if (pageUp) targetPitch += 0.5f * k * dt;
                if (pageDown) targetPitch -= 0.5f * k * dt;
                targetPitch = std::clamp(targetPitch, kLowestPitch, HighestPitch(mode));
                Vec3 turned;
                DirectionFromAngles(&turned, targetPitch, yaw);
                Vec3Scale(&turned, turned, distance);
                Vec3Add(&target, eye, turned);
            }
            const bool ins = Held(KeyIns), del = Held(KeyDel);
            // Changes the distance and moves the target along the view by the same amount, so with
            // unchanged angles the eye stays where it is.
            if (ins || del) {
                if (ins) distance = std::min(distance + s * dt, kEditorMaxDistance);
                if (del) distance = std::max(distance - s * dt, kEditorMinDistance);
                Vec3 reach;
                Vec3Scale(&reach, direction, distance);
                Vec3Add(&target, eye, reach);
            }
        }
    } else {
        if (guiManager.mouseFree && mouseWheelSetting == 0) {
            if (mouse.WasPressed(MouseWheelAway)) targetYaw += 0.14f * k;
            if (mouse.WasPressed(MouseWheelToward)) targetYaw -= 0.14f * k;
        }
        if (screenEdgesSetting == 1 && repairMode == 0 && renderDevice) {
            if (mouse.y <= 0) {
                targetPitch += 0.35f * k * dt;
                pitchChanged = true;
            } else if (mouse.y >= renderDevice->height - 1) {
                targetPitch -= 0.35f * k * dt;
                pitchChanged = true;
            }
            if (mouse.x <= 0) targetYaw += 1.1f * k * dt;
            else if (mouse.x >= renderDevice->width - 1) targetYaw -= 1.1f * k * dt;
        }
        if (guiManager.keysFree) {
            if (BindingHeld(camLeftKey)) targetYaw += k * dt;
            if (BindingHeld(camRightKey)) targetYaw -= k * dt;
            if (BindingHeld(camUpKey)) {
                // Starts from the shown pitch, not targetPitch. With a limit holding the pitch at
                // -0.6 while targetPitch is -0.3, starting from -0.3 would make the view jump,
                // since SetPitch below applies the result directly.
                targetPitch = pitch - 0.5f * k * dt;
                pitchChanged = true;
            }
            if (BindingHeld(camDownKey)) {
                targetPitch = pitch + 0.5f * k * dt;
                pitchChanged = true;
            }
        }
    }
    if (pitchChanged) {
        // targetPitch is clamped before it is handed over, because SetPitch checks no range.
        targetPitch = std::clamp(targetPitch, kLowestPitch, HighestPitch(mode));
        SetPitch(targetPitch);
    }
}

// 0 stands for no limit, and an angle above the highest play pitch becomes that. The delay
// restarts only when the state changes, so a limit that varies slightly every frame cannot
// postpone the motion for ever.
void Camera::SetPitchLimit(float angle, float) {
    const float limit = angle > kHighestPitchPlay ? 0.0f : std::max(angle, kLowestPitch);
    if (limit == pitchLimit) return;
    pitchLimit = limit;
    float wanted, diff;
    const int8_t state = PitchLimitState(&wanted, &diff);
    if (state == pitchLimitState) return;
    pitchLimitState = state;
    // The pitch waits 0.25 s before it falls below an obstacle limit and 0.6 s before it rises
    // again, so brief changes cause no nodding.
    if (state == 1) pitchLimitDelay = 0.25f;
    else if (state == 2) pitchLimitDelay = 0.6f;
}

// Lowers targetPitch to the limit without storing it. With targetPitch -0.3, limit -0.6 and pitch
// -0.3 the difference is -0.3, state 1; within 0.001 it counts as settled.
int8_t Camera::PitchLimitState(float* wanted, float* diff) const {
    *wanted = pitchLimit != 0.0f && targetPitch > pitchLimit ? pitchLimit : targetPitch;
    *diff = *wanted - pitch;
    if (*diff < -0.001f) return 1;
    if (*diff > 0.001f) return 2;
    return 0;
}

void Camera::ApproachPitchLimit(float dt) {
    float wanted, diff;
    pitchLimitState = PitchLimitState(&wanted, &diff);
    pitchLimitDelay -= dt;
    if (pitchLimitDelay > 0.0f) return;
    // Below zero the delay measures time in motion, and the speed builds up over half a second: at
    // -0.25 the factor is 0.5. Full speed is 1 rad/s down and 0.5 rad/s up, and max and min stop
    // at the wanted pitch.
    const float f = std::min(-pitchLimitDelay / 0.5f, 1.0f);
    switch (pitchLimitState) {
        case 1: pitch += std::max(diff, -dt * f); break;
        case 2: pitch += std::min(diff, 0.5f * dt * f); break;
        default: pitch = wanted; break;
    }
}

// Restarts the age, so repeated calls hold the limit; it grows back only after 0.3 s without one.
void Camera::SetZoom(float limit) {
    zoomLimit = limit;
    zoomLimitAge = 0.0f;
}

void Camera::RecoverZoomLimit(float dt) {
    if (zoomLimitAge > 0.3f && zoomLimit < kNoZoomLimit) {
        // The growth rate climbs from 0 to 500 units per second between ages 0.3 and 0.9. At 0.6
        // it is 250.
        const float rate = zoomLimitAge > 0.9f ? 500.0f : (zoomLimitAge - 0.3f) / 0.6f * 500.0f;
        zoomLimit = std::min(zoomLimit + rate * dt, kNoZoomLimit);
    }
    if (zoomLimitAge < 0.9f) zoomLimitAge += dt;
}

// Computes a possible eye position without changing the camera, so angles can be tried before they
// are used.
void Camera::EyeForAngles(Vec3& out, float pitchAngle, float yawAngle) const {
    Vec3 d;
    DirectionFromAngles(&d, pitchAngle, yawAngle);
    Vec3Scale(&d, d, distance);
    Vec3Sub(&out, target, d);
}

// Uses the full distance, so while a zoom limit shortens the view the point lies beyond the
// target: distance 290 with limit 200 puts it 90 past.
void Camera::FocusPoint(Vec3& out) const {
    Vec3 d;
    Vec3Scale(&d, direction, distance);
    Vec3Add(&out, eye, d);
}

void Camera::SetTarget(const Vec3* point) {
    if (point) target = *point;
    UpdateView();
}

// Sets wanted and current angles alike, or the next Update would ease back to the old ones. Eye
// and target stay as they are.
void Camera::SetDirection(const Vec3& newDirection) {
    direction = newDirection;
    AnglesFromDirection(direction, &pitch, &yaw);
    targetPitch = pitch;
    targetYaw = yaw;
    background.view.direction = direction;
    background.view.fov = 45.0f;
    background.view.aspect = DeviceAspect();
    ApplyBackgroundView();
    RaiseViewChanged();
    moved = 1;
}

// The target is not moved and moved is not set, so the next UpdateView places the eye from the old
// target again.
void Camera::SetEyeAndDirection(const Vec3& newEye, const Vec3& newDirection) {
    direction = newDirection;
    eye = newEye;
    AnglesFromDirection(direction, &pitch, &yaw);
    targetPitch = pitch;
    targetYaw = yaw;
    background.view.eye = eye;
    background.view.direction = direction;
    background.view.fov = 45.0f;
    background.view.aspect = DeviceAspect();
    ApplyBackgroundView();
    RaiseViewChanged();
}

void Camera::LookAt(const Vec3& newEye, const Vec3& newDirection) {
    SetEyeAndDirection(newEye, newDirection);
    Vec3 reach;
    Vec3Scale(&reach, direction, distance);
    // Puts the target where the eye formula leads back to newEye, so later updates keep this view
    // while no zoom limit is shorter than distance.
    Vec3Add(&target, eye, reach);
}

void Camera::ApplyFixedView(Vec3& out, bool raiseFlag) {
    out = eye;
    background.view.eye = eye;
    background.view.fov = 45.0f;
    background.view.aspect = DeviceAspect();
    background.FitViewToViewport();
    ApplyBackgroundView();
    if (raiseFlag && owner) {
        RaiseViewChanged();
        moved = 1;
    }
}

void Camera::ApplyToView() {
    // The camera's own direction too: its focus point and the listener are placed along it.
    direction.Normalize();
    background.view.eye = eye;
    background.view.direction = direction;
    background.FitViewToViewport();
    ApplyBackgroundView();
}

// Calling it twice with the same height restores everything: at height 10 an eye at 250 goes to
// -230 and back. The view's eye is mirrored separately because it may carry the shake offset.
void Camera::MirrorAtHeight(float height) {
    eye.y = 2.0f * height - eye.y;
    background.view.eye.y = 2.0f * height - background.view.eye.y;
    direction.y = -direction.y;
    background.view.up.y = -background.view.up.y;
    background.view.direction = direction;
    background.FitViewToViewport();
    ApplyBackgroundView();
}

void Camera::UpdateDirectionFromAngles() {
    DirectionFromAngles(&direction, pitch, yaw);
    Vec3 back;
    // The limit shortens only this reach; distance keeps the chosen zoom for when the limit has
    // grown back.
    Vec3Scale(&back, direction, std::min(distance, zoomLimit));
    Vec3Sub(&eye, target, back);
}

void Camera::ApplyView() {
    background.view.eye = eye;
    background.view.direction = direction;
    // The shake goes into the view's copy only. Added to eye itself, it would leak into the focus
    // point and the editor's target steps.
    AddShakeOffset(background.view.eye);
    background.FitViewToViewport();
    ApplyBackgroundView();
    RaiseViewChanged();
    moved = 1;
}

void Camera::UpdateView() {
    UpdateDirectionFromAngles();
    ApplyView();
}

void Camera::AddShakeOffset(Vec3& viewEye) const {
    if (shakeOffsetY != 0.0f) viewEye.y += shakeOffsetY;
    if (shakeOffsetX != 0.0f) {
        const Vec3 right = RightVector(yaw);
        viewEye.x += right.x * shakeOffsetX;
        viewEye.z += right.z * shakeOffsetX;
    }
}

void Camera::Shake(float strength, float duration, float frequency) {
    // Compared with the strength left, not the initial one: a shake of 10 over 2 s is down to 5
    // after one second, and a new one of 6 then takes over.
    if (shakeStrength > strength) return;
    shakeStrength = shakeInitialStrength = strength;
    // A shake without a duration ends at the next step instead of dividing by zero.
    shakeDecay = duration > 0.0f ? strength / duration : strength * 1.0e6f;
    shakeSpeed = strength * frequency;
    // A turning point is chosen only when none is set. A swing under way keeps its offset and
    // direction, so a new shake causes no jump.
    if (shakeAmplitudeY == 0.0f) {
        shakeOffsetY = 0.0f;
        shakeDownY = static_cast<uint8_t>(RandomInt(0, 1));
        shakeAmplitudeY = RandomWhole(0.4f * strength, strength);
    }
    if (shakeAmplitudeX == 0.0f) {
        shakeOffsetX = 0.0f;
        shakeLeftX = static_cast<uint8_t>(RandomInt(0, 1));
        shakeAmplitudeX = RandomWhole(0.3f * strength, 0.6f * strength);
    }
}

void Camera::ShakeFromEffect(const Vec3& point, float radius, float strength, float duration, float frequency) {
    Vec3 d;
    Vec3Sub(&d, target, point);
    const float r = Vec3Length(d);
    // The strength falls off linearly: 50 units away with radius 200 leaves three quarters. A
    // radius of 0 never passes the test, so it is never a divisor.
    if (r < radius) Shake((1.0f - r / radius) * strength, duration, frequency);
}

void Camera::UpdateShake(float t) {
    const float v = shakeSpeed * t;
    // Runs from 0 to 1 as the strength is used up, slowing the swing to 30 percent of its speed.
    // Without any shake yet it is 1, which avoids 0 / 0.
    const float spent = shakeInitialStrength > 0.0f ? (shakeInitialStrength - shakeStrength) / shakeInitialStrength : 1.0f;
    const float step = v - v * 0.7f * spent;
    // One swing: toward minus the turning point while toward is set, else toward plus it; passing
    // it turns the motion round with a new turning point.
    auto swing = [&](float& offset, float& amplitude, uint8_t& toward, float low, float high) {
        if (offset == 0.0f && amplitude == 0.0f) return;
        if (toward) {
            offset -= step;
            if (offset < -amplitude) {
                offset = -amplitude;
                toward = 0;
                amplitude = RandomWhole(low * shakeStrength, high * shakeStrength);
            }
        } else {
            offset += step;
            if (offset > amplitude) {
                offset = amplitude;
                toward = 1;
                amplitude = RandomWhole(low * shakeStrength, high * shakeStrength);
            }
        }
    };
    swing(shakeOffsetY, shakeAmplitudeY, shakeDownY, 0.4f, 1.0f);
    swing(shakeOffsetX, shakeAmplitudeX, shakeLeftX, 0.3f, 0.6f);
    shakeStrength = std::max(shakeStrength - shakeDecay * t, 0.0f);
    // With zero turning points the remaining offsets end at the centre, where swing stops, and
    // Shake may choose new ones.
    if (shakeStrength == 0.0f) shakeAmplitudeY = shakeAmplitudeX = 0.0f;
}

void Camera::DrawCameraMarker() const {
    static constexpr int kMarkerKeys[] = {KeyIns, KeyDel, KeyHome, KeyEnd, KeyPageUp, KeyPageDown,
                                          kKeyA, kKeyZ, KeyUp, KeyDown, KeyLeft, KeyRight};
    // The marker shows only while the yaw is still turning or a movement key is held.
    bool active = std::fabs(targetYaw - yaw) > 0.01f;
    for (int code : kMarkerKeys) active = active || Held(code);
    if (!active || !renderDevice) return;
    renderDevice->SetTexture(0, 0);
    // The target is already in world coordinates, so the marker needs the identity as world
    // matrix.
    renderDevice->SetWorldMatrix(identityMatrix);
    ApplyRenderStateString("zw0 zf0");
    DrawMarker3D(target, 0x55FF9900u, 10.0f);
    // The second pass draws the same marker with another top colour byte, and its state string is
    // the one left set for later drawing.
    ApplyRenderStateString("zw1 zf1");
    DrawMarker3D(target, 0xFFFF9900u, 10.0f);
}
