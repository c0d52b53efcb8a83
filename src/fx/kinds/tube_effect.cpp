/*
 * Animates a textured tube between a bottom and a top ring, with scrolling, colour phases and
 * optional growth. ReadKey collects the sizes, BuildGeometry makes the ring mesh from them, and
 * clones take that mesh over instead of building their own. Start begins the colour phases, Update
 * then advances life, texture and radius, and Render passes the resulting state to the ring.
 * Growth and modifiers both write the radius, and each calls RebuildVertices afterwards, without
 * which the mesh would keep its old shape.
 */
#include "fx/kinds/tube_effect.h"

#include <cstring>
#include <initializer_list>

#include "app/shell/frame_loop.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a tube.
constexpr auto kTubeKeys = MakeKeyTable("effect TUBE", "*.tube",
    "txr",
    "height",
    "radius",
    "startRadius",
    "endRadius",
    "topRadius",
    "bottomRadius",
    "divisions",
    "life",
    "txrmtpl",
    "twosided",
    "moveU",
    "moveV",
    "topAlpha",
    "bottomAlpha",
    "color",
    "startTime",
    "endTime",
    "immortal");
const KeyTableRegistration kTubeKeysRegistered(kTubeKeys);

}  // namespace

bool TubeEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kTubeKeys("txr"))) {
        ReadTextureFrames(key, frames, &frameDelay, FrameNumbers::kWhole);
    } else if (IsKey(name, kTubeKeys("height"))) {
        height = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTubeKeys("radius"))) {
        radius = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTubeKeys("startRadius"))) {
        startRadius = key.NextFloat(true, 0.0f);
        // Either radius key turns growth on. Update then overwrites radius at each step unless the
        // tube is immortal, so a "radius" key no longer sets the size.
        growing = 1;
    } else if (IsKey(name, kTubeKeys("endRadius"))) {
        endRadius = key.NextFloat(true, 0.0f);
        growing = 1;
    } else if (IsKey(name, kTubeKeys("topRadius"))) {
        topRadius = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTubeKeys("bottomRadius"))) {
        bottomRadius = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTubeKeys("divisions"))) {
        divisions = ReadRingDivisions(key);
    } else if (IsKey(name, kTubeKeys("life"))) {
        // The remaining time is set along with the life, so the loaded effect can run as well as
        // its clones.
        life = lifeLeft = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTubeKeys("txrmtpl"))) {
        txrmtpl = key.NextInt(true, 0);
    } else if (IsKey(name, kTubeKeys("twosided"))) {
        twosided = NextFlag(key);
    } else if (IsKey(name, kTubeKeys("moveU"))) {
        moveU = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTubeKeys("moveV"))) {
        moveV = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTubeKeys("topAlpha"))) {
        topAlpha = key.NextInt(true, 0);
    } else if (IsKey(name, kTubeKeys("bottomAlpha"))) {
        bottomAlpha = key.NextInt(true, 0);
    } else if (IsKey(name, kTubeKeys("color"))) {
        ReadColourPair(key, colour1, colour2, additive);
    } else if (IsKey(name, kTubeKeys("startTime"))) {
        startTime = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTubeKeys("endTime"))) {
        endTime = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTubeKeys("immortal"))) {
        immortalTube = NextFlag(key);
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

// A top or bottom radius of 0 means "use radius": radius 5 with topRadius 2 gives 5 below and 2
// above. A 0 therefore cannot ask for a pointed end, and when both are set, radius and its growth
// do not show.
void TubeEffect::BuildGeometry() {
    if (!RingDivisionsGiven(divisions, fileName)) {
        ring.Clear();
        return;
    }
    ring.Build(divisions, bottomRadius != 0.0f ? bottomRadius : radius, topRadius != 0.0f ? topRadius : radius,
               height, txrmtpl);
}

// Moves the vertices of the mesh already built; a change of divisions or txrmtpl needs
// BuildGeometry instead.
void TubeEffect::RebuildVertices() {
    ring.SetPositions(bottomRadius != 0.0f ? bottomRadius : radius, topRadius != 0.0f ? topRadius : radius, height);
    ring.InitSortTriangles();
}

std::unique_ptr<Effect> TubeEffect::Clone() const {
    auto copy = std::make_unique<TubeEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void TubeEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* tube = dynamic_cast<const TubeEffect*>(&other);
    if (!tube) return;
    CopyFrames(frames, tube->frames);
    // The copy gets a full life even when the source has spent part of its own.
    life = lifeLeft = tube->life;
    immortalTube = tube->immortalTube;
    frameDelay = tube->frameDelay;
    height = tube->height;
    radius = tube->radius;
    startRadius = tube->startRadius;
    endRadius = tube->endRadius;
    topRadius = tube->topRadius;
    bottomRadius = tube->bottomRadius;
    growing = tube->growing;
    divisions = tube->divisions;
    txrmtpl = tube->txrmtpl;
    twosided = tube->twosided;
    additive = tube->additive;
    colour1 = tube->colour1;
    colour2 = tube->colour2;
    startTime = tube->startTime;
    endTime = tube->endTime;
    phases.timer = tube->phases.timer;
    phases.duration = tube->phases.duration;
    // Whatever phase the source is in, the copy counts as ended until its own Start.
    phases.phase = ColourPhases::kEnded;
    moveU = tube->moveU;
    moveV = tube->moveV;
    bottomAlpha = tube->bottomAlpha;
    topAlpha = tube->topAlpha;
    // The sizes above already contain this scale; without it, the same scale given to the copy
    // would multiply them again.
    lastScale = tube->lastScale;
    // Comes after the txrmtpl assignment, since it passes the copy's own value.
    ring.CopyMesh(tube->ring, txrmtpl);
}

void TubeEffect::Start() {
    Effect::Start();
    phases.Begin(startTime);
    colour = colour1.packed;
}

void TubeEffect::Stop() {
    Effect::Stop();
    // With the flag gone, the life decides: it kept running down meanwhile, so a tube past its
    // life ends at the next Update.
    if (phases.phase != ColourPhases::kEnded) immortalTube = 0;
}

void TubeEffect::AdvancePhase() {
    // Saved first because Advance changes the phase, and the colour reset depends on the one being
    // left.
    const int was = phases.phase;
    phases.Advance(life, startTime, endTime);  // the end is final
    if (was == ColourPhases::kFadeOut) colour = colour1.packed;
}

bool TubeEffect::Update() {
    // Tested before the step is taken off: with 0.01 left and a step of 0.02 this update still
    // returns true, Render skips the tube at -0.01, and the next update ends it.
    if (lifeLeft <= 0.0f && !immortalTube) return false;
    const auto step = static_cast<float>(frameTime);
    lifeLeft -= step;
    AnimateFrames(frame, frameTimer, frameDelay, true, frames.Count(), step);
    // The ring keeps its own u, while v is held here and passed at each draw. Both v values move
    // by the same amount, so the texture slides without stretching.
    if (moveU != 0.0f) ring.ScrollU(moveU * step);
    if (moveV != 0.0f) {
        bottomV += moveV * step;
        topV += moveV * step;
    }
    if (immortalTube) return true;  // keeps its first colour and never grows

    phases.timer += step;
    // At most one phase ends per update, however long the frame was.
    if (phases.timer >= phases.duration) AdvancePhase();
    if (growing) {
        growthTime += step;
        // Half the end radius at the end of the life: kept as content was made for it.
        radius = endRadius / 2.0f * (growthTime / life);
        if (radius > endRadius) radius = endRadius;
        RebuildVertices();
    }
    phases.ApplyColour(colour1, colour2, colour);
    return true;
}

void TubeEffect::Render(int, uint32_t) {
    if (lifeLeft < 0.0f && !immortalTube) return;
    RingStyle style;
    style.frames = &frames;
    style.frameIndex = frame;
    style.twosided = twosided != 0;
    style.additive = additive != 0;
    style.colour = colour;
    // First is the bottom and second the top, the order in which BuildGeometry passes the radii.
    style.firstAlpha = bottomAlpha;
    style.secondAlpha = topAlpha;
    style.firstV = bottomV;
    style.secondV = topV;
    ring.Render(orientation, position, style);
}

// Sorts for the orientation and position held at the time of the call.
void TubeEffect::SetViewPoint(const Vec3& eye) { ring.SortForEye(Mat34{orientation, position}, eye); }

void TubeEffect::SetModifier(int bit, float value) {
    // The base stores the value under the lowest of the four bits; the meaning follows it, so that
    // a saved game brings back what was applied.
    const unsigned bits = static_cast<unsigned>(bit) & kModifierBits;
    // Keeps only the lowest set bit: 6 gives 2, 3 gives 1, and 0 matches neither branch.
    const unsigned lowest = bits & (~bits + 1u);
    if (lowest == 1u) {
        if (growing) {
            endRadius = value;
            if (radius > endRadius) {
                radius = endRadius;
                // Growth has to stop here: otherwise the next Update would work the radius out
                // again from the new end radius and the tube would jump in size.
                growing = 0;
            }
        } else {
            radius = value;
        }
    } else if (lowest == 2u && value != lastScale) {
        // Compounds: a second scale multiplies the sizes the first one left.
        lastScale = value;
        height *= value;
        radius *= value;
        // An end radius of 0 stays 0 and so still follows the radius scaled above.
        for (float* size : {&startRadius, &endRadius, &topRadius, &bottomRadius})
            if (*size != 0.0f) *size *= value;
    }
    RebuildVertices();
    Effect::SetModifier(bit, value);
}
