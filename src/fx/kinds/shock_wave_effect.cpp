/*
 * Animates and draws a flat ring whose mesh is kept in an EffectRing. Once the keys are read,
 * AfterLoad builds the mesh from the radii and the division count, and CopyFrom copies it into
 * clones. Update counts down the life, scrolls the texture, steps the colour phases and moves the
 * edges outward, and Render hands the current look to the ring. The life and the colour phases run
 * on separate timers, and Start resets only the phases.
 */
#include "fx/kinds/shock_wave_effect.h"

#include <cstring>

#include "app/shell/frame_loop.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a shock wave.
constexpr auto kShockWaveKeys = MakeKeyTable("effect SWAVE", "*.swave",
    "txr",
    "outsideRadius",
    "insideRadius",
    "divisions",
    "life",
    "txrmtpl",
    "twosided",
    "moveU",
    "moveV",
    "outsideAlpha",
    "insideAlpha",
    "startRadius",
    "endRadius",
    "stretch",
    "color",
    "startTime",
    "endTime");
const KeyTableRegistration kShockWaveKeysRegistered(kShockWaveKeys);

}  // namespace

bool ShockWaveEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kShockWaveKeys("txr"))) {
        ReadTextureFrames(key, frames, &frameInterval, FrameNumbers::kWhole);
    } else if (IsKey(name, kShockWaveKeys("outsideRadius"))) {
        outsideRadius = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShockWaveKeys("insideRadius"))) {
        insideRadius = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShockWaveKeys("divisions"))) {
        divisions = ReadRingDivisions(key);
    } else if (IsKey(name, kShockWaveKeys("life"))) {
        // Two values from one key: life stays fixed as the divisor for the growth, while
        // remainingLife is counted down by Update.
        life = remainingLife = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShockWaveKeys("txrmtpl"))) {
        textureRepeats = key.NextInt(true, 0);
    } else if (IsKey(name, kShockWaveKeys("twosided"))) {
        twosided = NextFlag(key);
    } else if (IsKey(name, kShockWaveKeys("moveU"))) {
        scrollU = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShockWaveKeys("moveV"))) {
        scrollV = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShockWaveKeys("outsideAlpha"))) {
        outsideAlpha = key.NextInt(true, 0);
    } else if (IsKey(name, kShockWaveKeys("insideAlpha"))) {
        insideAlpha = key.NextInt(true, 0);
    } else if (IsKey(name, kShockWaveKeys("startRadius"))) {
        // Either radius key switches the growth on, even with a value of 0.
        startRadius = key.NextFloat(true, 0.0f);
        radiusAnimated = 1;
    } else if (IsKey(name, kShockWaveKeys("endRadius"))) {
        endRadius = key.NextFloat(true, 0.0f);
        radiusAnimated = 1;
    } else if (IsKey(name, kShockWaveKeys("stretch"))) {
        stretch = NextFlag(key);
    } else if (IsKey(name, kShockWaveKeys("color"))) {
        ReadColourPair(key, startColour, endColour, additive);
    } else if (IsKey(name, kShockWaveKeys("startTime"))) {
        startTime = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShockWaveKeys("endTime"))) {
        endTime = key.NextFloat(true, 0.0f);
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

void ShockWaveEffect::BuildRing() {
    // A refused division count empties the ring, so no earlier mesh is left behind. Divisions and
    // texture repeats reach the ring only here and in CopyFrom, so changing them later needs
    // another build.
    if (!RingDivisionsGiven(divisions, fileName)) {
        ring.Clear();
        return;
    }
    ring.Build(divisions, insideRadius, outsideRadius, 0.0f, textureRepeats);
}

void ShockWaveEffect::RebuildRing(float t) {
    // With end radius 10, radii 1 and 2 and t = 0.5, r is 5 and the edges lie at 6 and 7. With
    // stretch they lie at 1 and 7, so the band widens instead of travelling.
    const float r = endRadius * t;
    ring.SetPositions(stretch ? insideRadius : r + insideRadius, r + outsideRadius, 0.0f);
}

std::unique_ptr<Effect> ShockWaveEffect::Clone() const {
    auto copy = std::make_unique<ShockWaveEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void ShockWaveEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* wave = dynamic_cast<const ShockWaveEffect*>(&other);
    if (!wave) return;
    CopyFrames(frames, wave->frames);
    // The copy gets the full life, not what the source has left, and its growth begins again from
    // 0.
    life = remainingLife = wave->life;
    radiusTimer = 0.0f;
    // The copy waits in the ended phase, whatever phase the source is in, until Start begins the
    // fade-in.
    phases.phase = ColourPhases::kEnded;
    phases.timer = wave->phases.timer;
    phases.duration = wave->phases.duration;
    frameInterval = wave->frameInterval;
    divisions = wave->divisions;
    textureRepeats = wave->textureRepeats;
    twosided = wave->twosided;
    additive = wave->additive;
    startColour = wave->startColour;
    endColour = wave->endColour;
    startTime = wave->startTime;
    endTime = wave->endTime;
    scrollU = wave->scrollU;
    scrollV = wave->scrollV;
    insideAlpha = wave->insideAlpha;
    outsideAlpha = wave->outsideAlpha;
    insideRadius = wave->insideRadius;
    outsideRadius = wave->outsideRadius;
    startRadius = wave->startRadius;
    endRadius = wave->endRadius;
    stretch = wave->stretch;
    radiusAnimated = wave->radiusAnimated;
    // Needs textureRepeats to be copied already, since the argument is this object's own field.
    ring.CopyMesh(wave->ring, textureRepeats);
}

void ShockWaveEffect::Start() {
    Effect::Start();
    phases.Begin(startTime);
    // Set here so that a Render before the next Update already shows the start colour.
    colour = startColour.packed;
}

void ShockWaveEffect::AdvancePhase() {
    // Noted before Advance changes it, because afterwards the end of the fade-out could not be
    // told from having ended earlier. Only that step puts the start colour back.
    const int was = phases.phase;
    phases.Advance(life, startTime, endTime);  // the end is final
    if (was == ColourPhases::kFadeOut) colour = startColour.packed;
}

bool ShockWaveEffect::Update() {
    // Tested before the step is taken off, so the update that uses up the life still returns true.
    // With a life of 0.1 and steps of 0.06, the second update leaves -0.02 and returns true, and
    // the third returns false.
    if (remainingLife <= 0.0f) return false;
    const auto step = static_cast<float>(frameTime);
    remainingLife -= step;
    AnimateFrames(frameIndex, frameTimer, frameInterval, true, frames.Count(), step);
    // The two scrolls are kept differently: U is applied to the ring as this step's increment,
    // while V adds up in vOffset and reaches the ring through the style in Render.
    if (scrollU != 0.0f) ring.ScrollU(scrollU * step);
    if (scrollV != 0.0f) vOffset += scrollV * step;
    phases.timer += step;
    if (phases.timer >= phases.duration) AdvancePhase();
    if (radiusAnimated) {
        radiusTimer += step;
        // A life of 0 cannot reach this division, as remainingLife is set with it and ends the
        // method above. On the last update the quotient can exceed 1, but Render then draws
        // nothing because the remaining life is below 0.
        RebuildRing(radiusTimer / life);
    }
    phases.ApplyColour(startColour, endColour, colour);
    return true;
}

void ShockWaveEffect::Render(int, uint32_t) {
    if (remainingLife < 0.0f) return;
    RingStyle style;
    style.frames = &frames;
    style.frameIndex = frameIndex;
    style.twosided = twosided != 0;
    style.additive = additive != 0;
    style.colour = colour;
    style.firstAlpha = insideAlpha;
    style.secondAlpha = outsideAlpha;
    // The inner edge is always one V unit from the outer, so the offset slides the texture across
    // the band without stretching it.
    style.firstV = 1.0f + vOffset;
    style.secondV = vOffset;
    ring.Render(orientation, position, style);
}

// Uses the same orientation and position as Render, as they stand at this call; a later move is
// not reflected until the next one.
void ShockWaveEffect::SetViewPoint(const Vec3& eye) { ring.SortForEye(Mat34{orientation, position}, eye); }
