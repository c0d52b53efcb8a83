/*
 * Computes a cycling colour and a swinging range and hands them to a placed light. Update advances
 * both in CycleStep and then calls PlaceLight, so the light shows this frame's values; SetPosition
 * calls PlaceLight alone, which moves the light without advancing time. The colour cycle's time
 * and direction belong to each effect, while the random cycle speed and the swing's speed and
 * direction are static, so one light's turn affects the others.
 */
#include "fx/kinds/light_effect.h"

#include <cmath>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "foundation/text/text_helpers.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a light.
constexpr auto kLightKeys = MakeKeyTable("effect LIGHT", "*.light",
    "color",
    "color2",
    "range",
    "maxLife",
    "randSpeed",
    "pauseFactor",
    "rRfactor",
    "rrSpeed");
const KeyTableRegistration kLightKeysRegistered(kLightKeys);

}  // namespace

namespace {

constexpr int kLightRangeModifier = 0x1;  // the SetModifier bit that sets the light's range

// Each channel trunc(a + e (b - a)).
uint32_t BlendColour(uint32_t a, uint32_t b, float e) {
    uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        // Halfway from FFFFBB33 to FFEECC88, red goes from 255 to 238 and gives 246, green 195 and
        // blue 93: FFF6C35D. With e between 0 and 1 a channel stays within 0 to 255.
        out |= static_cast<uint32_t>(static_cast<int>(ca + e * (cb - ca)) & 0xFF) << shift;
    }
    return out;
}

}  // namespace

bool LightEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (!name) return Effect::ReadKey(key);
    if (IsKey(name, kLightKeys("color"))) {
        // The current colour is set too, because with maxLife at 0 no blend ever replaces it.
        colour = currentColour = key.NextColor(true, 0);
    } else if (IsKey(name, kLightKeys("color2"))) {
        colour2 = key.NextColor(true, 0);
    } else if (IsKey(name, kLightKeys("range"))) {
        range = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kLightKeys("maxLife"))) {
        maxLife = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kLightKeys("randSpeed"))) {
        randSpeed = key.NextInt(true, 0) != 0;
    } else if (IsKey(name, kLightKeys("pauseFactor"))) {
        pauseFactor = key.NextInt(true, 0);
    } else if (IsKey(name, kLightKeys("rRfactor"))) {
        rRfactor = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kLightKeys("rrSpeed"))) {
        rrSpeed = key.NextFloat(true, 0.0f);
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

void LightEffect::WriteKeys(FILE* file) {
    // "life", "actRange" and "forward" are written for the record; no reader takes them back.
    std::fprintf(file, "    (color %x)\n", colour);
    std::fprintf(file, "    (color2 %x)\n", colour2);
    std::fprintf(file, "    (life %s)\n", FormatFixed(cycleTime, 5, false).c_str());
    std::fprintf(file, "    (maxLife %s)\n", FormatFixed(maxLife, 5, false).c_str());
    std::fprintf(file, "    (randSpeed %d)\n", randSpeed);
    std::fprintf(file, "    (pauseFactor %d)\n", pauseFactor);
    std::fprintf(file, "    (range  %s)\n", FormatFixed(range, 2, false).c_str());
    std::fprintf(file, "    (actRange  %s)\n", FormatFixed(actualRange, 2, false).c_str());
    std::fprintf(file, "    (forward %d)\n", forward);
    std::fprintf(file, "    (rRfactor %s)\n", FormatFixed(rRfactor, 2, false).c_str());
    std::fprintf(file, "    (rrSpeed %s)\n", FormatFixed(rrSpeed, 2, false).c_str());
    Effect::WriteKeys(file);
}

std::unique_ptr<Effect> LightEffect::Clone() const {
    auto copy = std::make_unique<LightEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void LightEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* from = dynamic_cast<const LightEffect*>(&other);
    if (!from) return;
    maxLife = from->maxLife;
    currentColour = from->currentColour;
    colour = from->colour;
    colour2 = from->colour2;
    range = from->range;
    actualRange = from->actualRange;
    lightFlags = from->lightFlags;
    linearFactor = from->linearFactor;
    quadraticFactor = from->quadraticFactor;
    forward = from->forward;
    rrSpeed = from->rrSpeed;
    randSpeed = from->randSpeed;
    pauseFactor = from->pauseFactor;
    rRfactor = from->rRfactor;
    // The copy does not take over the source's placed light: its own is removed and blanked, and
    // the next PlaceLight sets up a new one.
    light.Remove();
    light.light = Light{};
}

void LightEffect::CycleStep(float dt) {
    // With maxLife at 0 the colour cycle and its pauses are both skipped, but the range may still
    // swing.
    if (maxLife != 0.0f) {
        // The turn takes an update of its own and leaves the colour alone. The update before it
        // had clamped e to 1, so the reversed blend starts from the colour already shown and
        // nothing jumps.
        if (maxLife <= cycleTime) {
            cycleTime = 0.0f;
            forward = !forward;
            if (randSpeed) cycleSpeed = RandomWhole(0.1f, 1.0f);
        } else {
            // A pause holds everything this update, the range swing too.
            if (pauseFactor > 0 && RandomInt(1, 100) > 100 - pauseFactor) return;
            // Reached only when no pause is drawn: with pauseFactor 30, a draw above 70 has
            // already returned.
            cycleTime += dt * (randSpeed ? cycleSpeed : 1.0f);
            float e = cycleTime / maxLife;
            if (!(e > 0.0f)) e = 0.0f;  // NaN too
            if (e > 1.0f) e = 1.0f;
            // With maxLife 2 and cycleTime 0.5, e is 0.25: a quarter of the way to colour2 when
            // running forward, or back to colour otherwise.
            currentColour = forward ? BlendColour(colour, colour2, e) : BlendColour(colour2, colour, e);
        }
    }
    if (rRfactor == 0.0f) return;
    // At swing speed 1 and rrSpeed 100, a dt of 0.02 moves the range by 2 units. With range 128
    // and rRfactor 20 it swings between 128 and 148.
    const float step = dt * swingSpeed * rrSpeed;
    if (swingGrowing) {
        actualRange += step;
        if (actualRange >= range + rRfactor) {
            actualRange = range + rRfactor;
            // The direction is shared, so the first light to reach its limit turns the swing of
            // all the others, even halfway through theirs.
            swingGrowing = false;
        }
    } else {
        actualRange -= step;
        if (actualRange <= range) {
            actualRange = range;
            swingGrowing = true;
            swingSpeed = RandomWhole(0.1f, 1.0f);
        }
    }
}

void LightEffect::PlaceLight() {
    if (stateFlags == 0) {
        light.Remove();
        return;
    }
    // Without a swing CycleStep never touches actualRange, so the base range is used and a new
    // value from SetModifier shows at the next placing. Fractions are dropped: 130.7 becomes 130.
    const float r = std::trunc(rRfactor != 0.0f ? actualRange : range);
    light.Place(owner, position, currentColour, r, lightFlags, linearFactor, quadraticFactor);
}

bool LightEffect::Update() {
    CycleStep(static_cast<float>(frameTime));
    // PlaceLight also removes the light once no state flag is left, the same condition that makes
    // this method answer false.
    PlaceLight();
    return stateFlags != 0;
}

void LightEffect::SetPosition(const Vec3& point) {
    // The base stores the position first, since PlaceLight reads it from there.
    Effect::SetPosition(point);
    PlaceLight();
}

void LightEffect::Stop() {
    Effect::Stop();
    // Removed at once, without waiting for another Update.
    light.Remove();
}

void LightEffect::SetModifier(int bit, float value) {
    // Tested as a mask, so a call that combines this bit with others sets the range as well.
    if (bit & kLightRangeModifier) range = value;
    Effect::SetModifier(bit, value);
}
