/*
 * Reads, copies, animates and draws one textured rectangle. ReadKey fills the settings, Clone
 * carries them into a new instance through CopyFrom, and Start picks the colour phase. Each Update
 * then advances the texture frame, angle, phase, size and pulse by the frame time, and Render
 * draws the result in one of four placements. Render is not a pure read: it fills in width and
 * height, and on terrain it may move the position and clear the floor lift.
 */
#include "fx/kinds/rect_effect.h"

#include <cmath>
#include <cstring>

#include "app/draw/billboard_draw.h"
#include "app/shell/frame_loop.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "models/objects/game_object.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a rectangle effect.
constexpr auto kRectKeys = MakeKeyTable("effect RECT", "*.rect",
    "txr",
    "life",
    "twosided",
    "width",
    "height",
    "size",
    "startSize",
    "endSize",
    "verticalBillboard",
    "billboard",
    "rotate",
    "color",
    "startTime",
    "endTime",
    "immortal",
    "pulseAlpha",
    "fitToTrn",
    "transparent",
    "maxYDelta",
    "placeOnGround");
const KeyTableRegistration kRectKeysRegistered(kRectKeys);

}  // namespace

int RectEffect::cloneCounter = 0;

namespace {

// The keys after which the growth mode is not derived again.
bool IsSizeOrSetupKey(const char* name) {
    // The sizes are in this list, so a lone startSize is not at once compared with an end size
    // still at 0, which would count as shrinking. The comparison waits for a key outside the list,
    // such as "color".
    static const char* const kKeys[] = {kRectKeys("txr"),       kRectKeys("life"),   kRectKeys("twosided"),
                                        kRectKeys("width"),     kRectKeys("height"), kRectKeys("size"),
                                        kRectKeys("startSize"), kRectKeys("endSize")};
    for (const char* key : kKeys)
        if (IsKey(name, key)) return true;
    return false;
}

}  // namespace

bool RectEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    bool handled = true;
    if (IsKey(name, kRectKeys("txr"))) {
        ReadTextureFrames(key, frames, &frameInterval, FrameNumbers::kWhole);
    } else if (IsKey(name, kRectKeys("life"))) {
        life = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("twosided"))) {
        twosided = NextFlag(key);
    } else if (IsKey(name, kRectKeys("width"))) {
        width = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("height"))) {
        height = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("size"))) {
        size = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("startSize"))) {
        // Both size keys also write the current size, so the last of "size", "startSize" and
        // "endSize" wins. With startSize 1 followed by endSize 4 the size stands at 4 until the
        // first growing Update works it out from startSize.
        startSize = size = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("endSize"))) {
        endSize = size = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("verticalBillboard"))) {
        verticalBillboard = NextFlag(key);
    } else if (IsKey(name, kRectKeys("billboard"))) {
        billboard = NextFlag(key);
    } else if (IsKey(name, kRectKeys("rotate"))) {
        spin = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("color"))) {
        ReadColourPair(key, startColour, endColour, additive);
    } else if (IsKey(name, kRectKeys("startTime"))) {
        startTime = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("endTime"))) {
        endTime = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("immortal"))) {
        immortalHold = NextFlag(key);
    } else if (IsKey(name, kRectKeys("pulseAlpha"))) {
        // The key alone switches the pulse on; its values are optional and are taken in the order
        // minimum, maximum, speed. With none given on a new effect both bounds are 0, and Update
        // then writes an alpha of 0.
        pulse = 1;
        if (key.IsNextString()) pulseMin = key.NextFloat(false, 0.0f);
        if (key.IsNextString()) pulseMax = key.NextFloat(false, 0.0f);
        if (key.Next()) {
            const char* text = key.CurrentText();
            pulseSpeed = text ? ParconAtof(text) : 0.0f;
        }
    } else if (IsKey(name, kRectKeys("fitToTrn"))) {
        // Present means on, even without values. The offset comes first and the lift second, so a
        // lift cannot be given without an offset.
        fitToTerrain = 1;
        if (key.IsNextString()) terrainOffset = key.NextFloat(false, 0.0f);
        if (key.IsNextString()) floorLift = key.NextFloat(false, 0.0f);
    } else if (IsKey(name, kRectKeys("transparent"))) {
        ReadDrawGroup(key, renderGroups);
    } else if (IsKey(name, kRectKeys("maxYDelta"))) {
        heightSpreadLimit = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kRectKeys("placeOnGround"))) {
        placeOnGround = NextFlag(key);
    } else {
        // The base's answer is kept instead of returned at once, because the growth mode still has
        // to be derived after a key of the base.
        handled = Effect::ReadKey(key);
    }
    // The mode follows the sizes as every other key is read, so sizes given last leave it as the
    // earlier keys found it.
    if (!IsSizeOrSetupKey(name)) DeriveGrowthMode();
    return handled;
}

// Equal sizes leave the mode as it was instead of resetting it. Sizes 1 and 4 followed by "color"
// give growing; "color" read before both sizes compares 0 with 0 and changes nothing.
void RectEffect::DeriveGrowthMode() {
    if (endSize > startSize)
        growthMode = kGrowing;
    else if (endSize < startSize)
        growthMode = kShrinking;
}

std::unique_ptr<Effect> RectEffect::Clone() const {
    auto copy = std::make_unique<RectEffect>();
    copy->CopyFrom(*this);
    return copy;
}

// The base part is copied whatever the source is; a source of another kind fails the cast, and the
// rectangle's own fields then stay as they were.
void RectEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* rect = dynamic_cast<const RectEffect*>(&other);
    if (!rect) return;
    CopyFrames(frames, rect->frames);
    immortalHold = rect->immortalHold;
    frameInterval = rect->frameInterval;
    twosided = rect->twosided;
    additive = rect->additive;
    startColour = rect->startColour;
    endColour = rect->endColour;
    startTime = rect->startTime;
    endTime = rect->endTime;
    pulse = rect->pulse;
    pulseMin = rect->pulseMin;
    pulseMax = rect->pulseMax;
    pulseSpeed = rect->pulseSpeed;
    // Copied as it stands, not derived again: a source whose growth is over gives a copy that
    // stays at the end size. The growth timer is not copied, so in a clone it begins at 0 and the
    // growth runs from the start size.
    growthMode = rect->growthMode;
    startSize = rect->startSize;
    endSize = rect->endSize;
    verticalBillboard = rect->verticalBillboard;
    billboard = rect->billboard;
    fitToTerrain = rect->fitToTerrain;
    terrainOffset = rect->terrainOffset;
    floorLift = rect->floorLift;
    spin = rect->spin;
    width = rect->width;
    height = rect->height;
    size = rect->size;
    heightSpreadLimit = rect->heightSpreadLimit;
    placeOnGround = rect->placeOnGround;
    // The sizes copied above already contain this scale. Carrying it along makes SetModifier
    // ignore the same scale on the clone instead of multiplying a second time.
    lastScale = rect->lastScale;
    life = rect->life;
    phases.timer = 0.0f;
    // Still pictures of several frames: each clone starts on the next frame of a counter that all
    // rectangles share.
    frameIndex = 0;
    if (rect->frames.Count() >= 2 && rect->frameInterval < 0.0f) {
        // The wrap is tested before the counter is used, so the index fits this effect's frames
        // even if a rectangle with more frames raised the counter. With 3 frames, 0 leads to 1, 2
        // and 0 again, and a counter left at 5 becomes 0.
        if (++cloneCounter > rect->frames.Count() - 1) cloneCounter = 0;
        frameIndex = cloneCounter;
    }
    if (spin != 0.0f) angle = RandomWhole(0.0f, 360.0f);
}

void RectEffect::Start() {
    Effect::Start();
    // An immortal rectangle skips the fade-in and shows the end colour at once. The duration set
    // below does not end its hold, since Update advances no phase while the flag is set.
    if (immortalHold) {
        phases.phase = ColourPhases::kHold;
        colour = endColour.packed;
    } else {
        phases.phase = ColourPhases::kFadeIn;
        colour = startColour.packed;
    }
    phases.timer = 0.0f;
    phases.duration = startTime;
}

void RectEffect::Stop() {
    Effect::Stop();
    // Outside the hold only the base is told to stop, and the phases go on by their timer in
    // Update.
    if (phases.phase != ColourPhases::kHold) return;
    phases.phase = ColourPhases::kFadeOut;
    // Without this reset the time already spent in the hold would count toward the fade-out and
    // could end it at once.
    phases.timer = 0.0f;
    phases.duration = endTime;
    // Update advances phases only with this flag clear, so leaving it set would keep the fade-out
    // from ever finishing.
    immortalHold = 0;
}

void RectEffect::AdvancePhase() {
    if (phases.phase == ColourPhases::kEnded) {
        // Runs again only while started: a clone not yet started, or one stopped and faded out,
        // stays ended.
        if (stateFlags & kEffectRunning) phases.Begin(startTime);
        return;
    }
    phases.Advance(life, startTime, endTime);
}

bool RectEffect::Update() {
    const auto step = static_cast<float>(frameTime);
    // The default interval of -1 makes the fourth argument false, which keeps the picture that
    // CopyFrom chose.
    AnimateFrames(frameIndex, frameTimer, frameInterval, frameInterval > -1.0f, frames.Count(), step);
    // A spin of 2 adds 180 a second. The angle is not wrapped and keeps growing in the direction
    // of the spin.
    if (spin != 0.0f) angle += spin * step * 90.0f;

    phases.timer += step;
    if (phases.timer >= phases.duration && !immortalHold) AdvancePhase();

    if (growthMode != kNoGrowth) {
        growthTimer += step;
        // A growth with no life has nowhere to go but its end.
        bool ended = !(life > 0.0f);
        if (!ended) {
            // Linear in time: from 1 to 4 with a life of 2, half a second gives 1 + 3 * 0.5 / 2 =
            // 1.75. The growth ends only when the size has passed the end size, and the overshoot
            // is then cut back to it.
            size = startSize + (endSize - startSize) * growthTimer / life;
            ended = growthMode == kGrowing ? size > endSize : size < endSize;
        }
        if (ended) {
            growthMode = kNoGrowth;
            size = endSize;
            colour = endColour.packed;
        }
    }

    if (pulse) {
        // The absolute value folds the sine, so the alpha peaks twice per period. With bounds 0.2
        // and 0.8, a sine of 0.5 gives 0.4 and an alpha of 102, while a sine of 0.1 gives 0.08,
        // raised to 0.2 and an alpha of 51.
        const float wave = std::fabs(pulseMax * FastSin(pulseSpeed * static_cast<float>(gameTime)));
        const float a = std::fmax(pulseMin, std::fmin(pulseMax, wave));
        const float scaled = a * 255.0f;
        // Converting a negative, NaN or too large float to an unsigned integer is undefined, so
        // those become 0. Values above 255 keep their low byte: a level of 2 gives 510, which
        // becomes 254.
        const uint32_t alpha = scaled > 0.0f && scaled < 4294967040.0f ? static_cast<uint32_t>(scaled) & 0xFFu : 0u;
        colour = (colour & 0x00FFFFFFu) | alpha << 24;
    }

    // Comes after the growth and the pulse, so whatever it writes to the colour replaces theirs.
    phases.ApplyColour(startColour, endColour, colour);
    return phases.phase != ColourPhases::kEnded;
}

void RectEffect::Render(int, uint32_t) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    if (!twosided) SetCulling(false);
    // Additive blending is undone at the end of the method; a return added in between would leave
    // it set for later drawing.
    SetBlendFactors(D3DBLEND_SRCALPHA, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    BindFrame(frames, frameIndex);
    device->SetWorldMatrix(identityMatrix);

    // The size is written into the fields, so after the first drawing they are no longer 0 and
    // stop following the size. That is why the scale modifier multiplies them as well. While
    // growing or shrinking, both are overwritten each time.
    if (width == 0.0f) width = size;
    if (height == 0.0f) height = size;
    if (growthMode != kNoGrowth) width = height = size;

    // The first match wins: upright, then billboard, then terrain, with the flat quad as the
    // fallback. The upright quad is not given the angle, so spin does not show on it.
    if (verticalBillboard) {
        const uint32_t corners[4] = {colour, colour, colour, colour};
        DrawUprightFacingQuad(position, width, height, corners, nullptr);
    } else if (billboard) {
        DrawBillboardQuad(position, width, height, angle, colour, nullptr);
    } else if (!fitToTerrain || !DrawOnTerrain()) {
        DrawFlat();
    }

    if (additive) SetBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (!twosided) SetCulling(true);
}

bool RectEffect::DrawOnTerrain() {
    Location* location = owner ? owner->GetLocation() : nullptr;
    if (!location) return false;
    const float ground = location->TerrainHeightAt(position.x, position.z);
    // Moves the effect itself, not just the decal. The height above ground is then 0, so the lift
    // below is always applied.
    if (placeOnGround) position.y = ground;
    float floor = position.y;
    // With a lift of 0.5 over ground at 10, a position at 10.3 gives a floor of 10.8. At 10.6 the
    // height of 0.6 exceeds the lift, which is cleared, and the floor is 10.6.
    if (floorLift != 0.0f) {
        // Lifted only near the ground: once the effect is higher than the lift, it never is again.
        if (std::fabs(floorLift) < position.y - ground)
            floorLift = 0.0f;
        else
            floor += floorLift;
    }
    const float* limit = heightSpreadLimit >= 0.0f ? &heightSpreadLimit : nullptr;
    // The size is a half extent, hence the doubling. The decal is a square of the size; width and
    // height do not affect it.
    location->DrawGroundDecal(position, terrainOffset, 2.0f * size, 2.0f * size, colour, floor, limit);
    return true;
}

void RectEffect::DrawFlat() {
    const float x = position.x, y = position.y, z = position.z;
    const float w = width, h = height;
    // Width and height are half extents too: a width of 2 spans 4 units. The corners are laid out
    // along the axes first and then turned about the position.
    const Vec3 corners[4] = {{x - w, y, z - h}, {x - w, y, z + h}, {x + w, y, z + h}, {x + w, y, z - h}};
    Vec3 turned[4];
    for (int i = 0; i < 4; ++i) RotateAroundY(&turned[i], corners[i], angle, position);
    DrawQuad3DColour(turned[0], turned[1], turned[2], turned[3], colour);
}

void RectEffect::SetModifier(int bit, float value) {
    if (!(value > 0.0f)) return;
    // The base stores the value under the lowest of the four bits; the meaning follows it, so that
    // a saved game brings back what was applied.
    const unsigned bits = static_cast<unsigned>(bit) & kModifierBits;
    // Isolates the lowest set bit: 6 (binary 110) gives 2, so it counts as a scale. With none of
    // the four bits set the result is 0 and only the base call remains.
    const unsigned lowest = bits & (~bits + 1u);
    if (lowest == 1u) {
        // While the size is animated, the value replaces the larger end of the range, and the
        // current size is kept from lying beyond the end size.
        if (growthMode == kGrowing) {
            endSize = value;
            if (size > endSize) size = endSize;
        } else if (growthMode == kShrinking) {
            startSize = value;
            if (size < endSize) size = endSize;
        } else {
            size = value;
        }
    } else if (lowest == 2u && value != lastScale) {
        // Remembered so that repeating a scale does nothing, while a different one multiplies the
        // sizes already scaled: size 2 with 3, 3 and 2 goes to 6, stays at 6, then becomes 12.
        lastScale = value;
        if (growthMode == kGrowing) {
            endSize *= value;
            if (size > endSize) size = endSize;
        } else if (growthMode == kShrinking) {
            startSize *= value;
            if (size < endSize) size = endSize;
        } else {
            size *= value;
            if (width != 0.0f) width *= value;
            if (height != 0.0f) height *= value;
        }
    }
    Effect::SetModifier(bit, value);
}
