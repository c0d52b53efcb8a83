/*
 * Simulates and draws rain around the camera, together with lightning and the rain's sounds.
 * Update moves the falling drops, retires those below a band that travels with the eye and then
 * has Spawn put new ones into a fixed ring; Render walks the same ring and draws each living drop
 * as two crossed ribbons. Both loops rely on alive being the exact number of flagged slots and on
 * head being the next slot to write. The thunder timers and the lightning light are globals,
 * shared by every Weather object.
 */
#include "world/sky/weather.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/light_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "platform/render/render_device.h"
#include "sound/sound_manager.h"
#include "world/location/location.h"

// At 0 or above this counts down to the next flash; below 0 a flash is in progress and flashTimer
// counts it down instead.
float thunderTimer = 1.0f;
float flashTimer = 0.0f;
Light lightningLight = {};

namespace {

constexpr float kHalfTurn = 3.14159265f;  // pi
constexpr float kBandAbove = 10.0f;    // the fall band starts this far above the eye
constexpr float kBandHeight = 240.0f;
constexpr float kAhead = 170.0f;       // the rain centre lies this far ahead of the eye
constexpr float kSpreadMin = 200.0f, kSpreadMax = 320.0f;
constexpr float kFullSoundShare = 0.55f;

uint16_t weatherIndexTable[Weather::kMaxDrops * Weather::kIndicesPerDrop];
bool weatherIndexTableBuilt = false;

// Two crossed ribbons a drop, each two quads long: vertices 0-3 at the front, 4-7 at the bright
// point, 8-11 at the tail, alternating between the x and the z spread.
void BuildIndexTable() {
    // Added to the first vertex of each drop: with twelve vertices a drop, the triangle 0, 4, 6
    // becomes 12, 16, 18 for the second one.
    static constexpr uint16_t kPattern[Weather::kIndicesPerDrop] = {0, 4, 6, 0, 6, 2, 1, 5, 7, 1,  7,  3,
                                                                    4, 8, 10, 4, 10, 6, 5, 9, 11, 5, 11, 7};
    for (int k = 0; k < Weather::kMaxDrops; ++k)
        for (int i = 0; i < Weather::kIndicesPerDrop; ++i)
            weatherIndexTable[k * Weather::kIndicesPerDrop + i] =
                static_cast<uint16_t>(k * Weather::kVerticesPerDrop + kPattern[i]);
    weatherIndexTableBuilt = true;
}

Vec3 Normalised(Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f) v = {v.x / length, v.y / length, v.z / length};
    return v;
}

void PlayThunder() {
    if (!soundManager) return;
    char name[64];
    std::snprintf(name, sizeof name, "data\\sounds\\enviro\\piorun_%d.wav", RandomInt(1, 3));
    soundManager->PlaySample(name, false, 0, 0);
}

}  // namespace

Weather::Weather() {
    // 0.15 squared twice plus 1 is 1.045, so the division makes the direction one unit long, about
    // (0.147, -0.978, 0.147).
    const float norm = std::sqrt(1.045f);
    fallDirection = {0.15f / norm, -1.0f / norm, 0.15f / norm};
    for (WeatherSound& sound : sounds) sound.owner = this;
}

Weather::~Weather() {
    // A looping sound would outlive its location otherwise.
    StopAllSounds();
}

// The flags, the count and the head go together; Update and Render stop after alive flagged slots
// and would miss drops if the count were too low.
void Weather::KillDrops() {
    for (RainDrop& drop : drops) drop = RainDrop{};
    alive = 0;
    head = 0;
    accumulator = 0.0f;
}

// The ranges surround the given values: speed 100 gives 80 to 120, length 10 gives 6 to 14. The
// rain stays off until Start.
void Weather::SetRain(float newRate, float newSpeed, float newLength, uint32_t argb) {
    Configure(newRate, 0.8f * newSpeed, 1.2f * newSpeed, 0.6f * newLength, 1.4f * newLength, argb);
    speed = newSpeed;
    length = newLength;
}

void Weather::Configure(float newRate, float newSpeedMin, float newSpeedMax, float newLengthMin, float newLengthMax,
                        uint32_t argb) {
    KillDrops();
    on = 0;
    rate = newRate;
    speedMin = newSpeedMin;
    speedMax = newSpeedMax;
    lengthMin = newLengthMin;
    lengthMax = newLengthMax;
    speed = (speedMin + speedMax) * 0.5f;
    length = (lengthMin + lengthMax) * 0.5f;
    SetColour(argb);
}

void Weather::SetRate(float value) { rate = value; }

void Weather::SetSpeed(float value) {
    speed = value;
    speedMin = 0.8f * value;
    speedMax = 1.2f * value;
}

void Weather::SetLength(float value) {
    length = value;
    lengthMin = 0.6f * value;
    lengthMax = 1.4f * value;
}

void Weather::SetColour(uint32_t argb) {
    colour = argb;
    // The ends keep the colour but only 6 percent of the alpha: alpha 128 gives 7.68, cut to 7.
    const auto endAlpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * 0.06f);
    colourEnd = (argb & 0xFFFFFFu) | (endAlpha << 24);
}

void Weather::Start(bool reset) {
    if (reset) ResetParticles();
    on = 1;
}

void Weather::Stop() { on = 0; }

void Weather::ResetParticles() {
    KillDrops();
    thunderTimer = RandomWhole(0.5f, 1.5f);
}

// Setting this clears forced, just as SetForced clears suppressed. The old running state has to be
// read before the flags change.
void Weather::SetSuppressed(bool flag) {
    if ((suppressed != 0) == flag) return;
    const bool wasRunning = IsRunning();
    suppressed = flag ? 1 : 0;
    if (flag) forced = 0;
    if (IsRunning() != wasRunning) Refresh();
}

void Weather::SetForced(bool flag) {
    if ((forced != 0) == flag) return;
    const bool wasRunning = IsRunning();
    forced = flag ? 1 : 0;
    if (flag) suppressed = 0;
    if (IsRunning() != wasRunning) Refresh();
}

// Active but not running is a third case, in which the sounds are left as they are.
void Weather::Refresh() {
    if (IsRunning()) {
        ResetParticles();
        for (WeatherSound& sound : sounds) sound.Restart();
    } else if (!IsActive()) {
        for (WeatherSound& sound : sounds) sound.Stop();
    }
}

// Time to fall through the band times the rate: 240 units at speed 100 and a slope of 0.978 take
// about 2.45 seconds, so a rate of 50 keeps about 123 drops in the air.
float Weather::SteadyCount() const {
    const float count = (top - bottom) / (std::fabs(fallDirection.y) * speed) * rate;
    if (!(count > 0.0f)) return 0.0f;  // no rain, or no fall at all
    return std::min(count, static_cast<float>(kMaxDrops));
}

float Weather::Density() const {
    const float steady = SteadyCount();
    return steady > 0.0f ? static_cast<float>(alive) / steady : 0.0f;
}

// Full from 55 percent of the steady count on: 33 drops of a steady 100 give 0.33 / 0.55 = 0.6.
float Weather::Intensity() const { return std::min(Density() / kFullSoundShare, 1.0f); }

void Weather::AddStatistics(int& vertexCounter, int& triangleCounter) const {
    vertexCounter += kVerticesPerDrop * alive;
    triangleCounter += 8 * alive;
}

// Alternates between two states by the sign of thunderTimer. The light flickers while flashTimer
// runs; the thunder follows when it has run out, and a new countdown begins. If the storm ends
// during a flash, the light goes and no thunder sounds.
void Weather::UpdateLightning(float dt) {
    if (thunderTimer >= 0.0f) {
        // Without a storm the countdown stands still.
        if (!storm) return;
        thunderTimer -= dt;
        if (thunderTimer < 0.0f) flashTimer = RandomWhole(0.4f, 1.0f);
        return;
    }
    flashTimer -= dt;
    if (flashTimer <= 0.0f) {
        lightManager.RemoveLight(&lightningLight);
        thunderTimer = RandomWhole(2.5f, 6.0f);
        if (storm) PlayThunder();
        return;
    }
    if (!storm || RandomInt(1, 100) < 31) {
        lightManager.RemoveLight(&lightningLight);  // the flash flickers off this frame
        return;
    }
    Vec3 direction = {0.0f, -1.0f, 0.0f};
    if (gameSession.currentLocation) direction = gameSession.currentLocation->sunDirection;
    // Flattens the light towards the horizon: (0.6, -0.8, 0) becomes about (0.97, -0.26, 0) once
    // normalised.
    direction.y *= 0.2f;
    direction = Normalised(direction);
    const float brightness = RandomWhole(0.6f, 1.0f);
    const uint32_t byte = FloatToByte(brightness * 255.0f);
    const uint32_t argb = 0xFF000000u | (byte << 16) | (byte << 8) | byte;
    InitDirectionalLight(&lightningLight, direction, argb, 1.0f, 0.0f);
    if (lightManager.Find(&lightningLight))
        lightManager.UpdateLight(&lightningLight);
    else
        lightManager.AddLight(&lightningLight, kLightDynamic);
}

void Weather::Spawn(const Vec3& eye, const Vec3& direction, float dt) {
    const Vec3 d = Normalised(direction);
    // Only the horizontal part of the view shifts the centre, so looking steeply down brings it
    // nearer: with x 0.6 and y -0.8 it lies 102 ahead, not 170.
    const Vec3 centre = {eye.x + kAhead * d.x, top, eye.z + kAhead * d.z};

    Vec3 middle = {0.0f, 0.0f, 0.0f}, corner = {0.0f, 0.0f, 0.0f};
    const int width = renderDevice ? renderDevice->width : 0, height = renderDevice ? renderDevice->height : 0;
    ScreenToGroundPoint(&middle, width / 2, height / 2, top);
    ScreenToGroundPoint(&corner, 0, 0, top);
    const float dx = corner.x - middle.x, dz = corner.z - middle.z;
    // Distance from the screen's centre to its corner, both projected to height top, so the rain
    // spreads with the view, within 200 to 320.
    float spread = std::sqrt(dx * dx + dz * dz);
    if (!(spread >= 0.0f) || spread > kSpreadMax)
        spread = kSpreadMax;  // a failed projection counts as the widest spread
    else if (spread < kSpreadMin)
        spread = kSpreadMin;

    // The rate swells and ebbs between half and one and a half times its value over two seconds.
    const double phase = gameTime * 0.5;
    const float f = static_cast<float>(phase - std::floor(phase));
    // The sine runs from 0 to -1 as f goes from 0 to 1, so the factor falls from 1.5 to 0.5 and
    // starts again at 1.5. At rate 100 and 0.02 seconds that is 3 drops down to 1.
    accumulator += rate * dt * (std::sin(kHalfTurn + kHalfTurn / 2.0f * f) + 1.5f);
    // More than a ring's worth in one frame would only overwrite the same slots again; a huge rate
    // must not spin here.
    if (accumulator > static_cast<float>(kMaxDrops + 1))
        accumulator = static_cast<float>(kMaxDrops) + (accumulator - std::floor(accumulator));

    while (accumulator >= 1.0f) {
        RainDrop& drop = drops[head];
        head = head + 1 == kMaxDrops ? 0 : head + 1;
        // In a full ring the oldest drop is overwritten; its slot is already counted.
        if (!drop.alive) {
            drop.alive = 1;
            alive = std::min(alive + 1, kMaxDrops);
        }
        drop.position = {centre.x + RandomWhole(-spread, spread), top, centre.z + RandomWhole(-spread, spread)};
        const Vec3 fall = Normalised({fallDirection.x + RandomWhole(-0.06f, 0.06f), fallDirection.y,
                                      fallDirection.z + RandomWhole(-0.06f, 0.06f)});
        const float dropSpeed = RandomWhole(speedMin, speedMax);
        // Negative, so the streak points against the fall: the position is the lower front end and
        // the tail hangs above it.
        const float dropLength = -RandomWhole(lengthMin, lengthMax);
        drop.velocity = {fall.x * dropSpeed, fall.y * dropSpeed, fall.z * dropSpeed};
        drop.streak = {fall.x * dropLength, fall.y * dropLength, fall.z * dropLength};
        accumulator -= 1.0f;
    }
}

void Weather::Update(const Vec3& eye, const Vec3& direction) {
    if (!IsActive() || gameSession.IsPaused()) return;
    const auto dt = static_cast<float>(frameTime);
    UpdateLightning(dt);

    top = eye.y + kBandAbove;
    bottom = top - kBandHeight;

    // Newest first, stopping once every alive drop has been seen.
    int seen = 0, slot = head;
    // A copy, because alive shrinks in the loop and would otherwise end it before the oldest drops
    // were moved.
    const int toSee = alive;
    for (int visited = 0; seen < toSee && visited < kMaxDrops; ++visited) {
        slot = slot == 0 ? kMaxDrops - 1 : slot - 1;
        RainDrop& drop = drops[slot];
        if (!drop.alive) continue;
        ++seen;
        drop.position.y += drop.velocity.y * dt;
        if (drop.position.y < bottom) {
            drop.alive = 0;
            --alive;
        } else {
            drop.position.x += drop.velocity.x * dt;
            drop.position.z += drop.velocity.z * dt;
        }
    }

    // Comes after the move, so new drops start at the top of the band. Under suppressed none are
    // added, while the loop above still moves the old ones.
    if (!suppressed) Spawn(eye, direction, dt);

    for (WeatherSound& sound : sounds) sound.Refresh(sound.volume);
}

void Weather::Render() {
    if (!IsActive() || alive == 0 || !renderDevice) return;
    if (!weatherIndexTableBuilt) BuildIndexTable();
    renderDevice->SetTexture(0, 0);
    renderDevice->SetWorldMatrix(nullptr);
    SetCulling(true);

    int start = 0;
    SharedVertex* v = LockSharedVertices(alive * kVerticesPerDrop, &start);
    if (!v) return;
    int written = 0, slot = head;
    for (int visited = 0; written < alive && visited < kMaxDrops; ++visited) {
        slot = slot == 0 ? kMaxDrops - 1 : slot - 1;
        const RainDrop& drop = drops[slot];
        if (!drop.alive) continue;
        const Vec3& f = drop.position;
        const Vec3 m = {f.x + 0.85f * drop.streak.x, f.y + 0.85f * drop.streak.y, f.z + 0.85f * drop.streak.z};
        const Vec3 t = {f.x + drop.streak.x, f.y + drop.streak.y, f.z + drop.streak.z};
        const struct {
            const Vec3& point;
            float spread;
            uint32_t argb;
        } rings[3] = {{f, 0.1f, colourEnd}, {m, 0.26f, colour}, {t, 0.1f, colourEnd}};
        for (const auto& ring : rings) {
            const Vec3& p = ring.point;
            const float s = ring.spread;
            // The order -x, -z, +x, +z is what kPattern counts on: even vertices form the x
            // ribbon, odd ones the z ribbon.
            SetVertex(*v++, {p.x - s, p.y, p.z}, ring.argb);
            SetVertex(*v++, {p.x, p.y, p.z - s}, ring.argb);
            SetVertex(*v++, {p.x + s, p.y, p.z}, ring.argb);
            SetVertex(*v++, {p.x, p.y, p.z + s}, ring.argb);
        }
        ++written;
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, written * kVerticesPerDrop, weatherIndexTable,
                  written * kIndicesPerDrop);
}

void Weather::StartSoundsIfActive() {
    if (IsActive()) RestartSounds(0);
}

void Weather::StopAllSounds() { StopSounds(0); }

void Weather::RestartSounds(int from) {
    for (int i = std::max(from, 0); i < kSoundSlots; ++i) sounds[i].Restart();
}

void Weather::StopSounds(int from) {
    for (int i = std::max(from, 0); i < kSoundSlots; ++i) sounds[i].Stop();
}

void Weather::ResetSounds(int from) {
    for (int i = std::max(from, 0); i < kSoundSlots; ++i) sounds[i].Reset();
}

// The sound id moves along with the name, so each entry keeps the sound it belongs to. owner is
// the same for both and stays.
void Weather::SwapSounds() {
    std::swap(sounds[0].name, sounds[1].name);
    std::swap(sounds[0].soundId, sounds[1].soundId);
    std::swap(sounds[0].volume, sounds[1].volume);
    std::swap(sounds[0].level, sounds[1].level);
}
