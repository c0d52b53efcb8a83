// The location's sun, ambient and background colours, its binding to the light manager, and the
// baked lighting of terrain and objects with its sun-shadow test.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/view/background.h"
#include "app/draw/light_manager.h"
#include "app/shell/loading_screen.h"
#include "events/dev_light.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/math/vector.h"
#include "game/session/game_session.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

// A flat sun (0 or 180 degrees) would divide by zero.
constexpr float kSmallestTangent = 1e-3f;

uint32_t PackChannel(float value, int shift) {
    return uint32_t{FloatToByte(value * 255.0f)} << shift;
}

// Keeps the float channels and the packed ARGB value in step, with alpha always opaque: (1, 0, 0)
// packs to 0xFFFF0000.
void SetColour(LocationColour& colour, float r, float g, float b) {
    colour = {r, g, b, 1.0f, 0xFF000000u | PackChannel(r, 16) | PackChannel(g, 8) | PackChannel(b, 0)};
}

}  // namespace

// Turns the sun's elevation into a unit vector that points from the sun down to the ground, with
// equal x and z parts. It changes only the stored angle and direction; the light manager learns of
// them through UpdateSunLight.
void Location::SetSunAngle(float degrees) {
    sunAngle = degrees;
    float t = std::tan(degrees * 3.14159265f / 180.0f);
    if (std::fabs(t) < kSmallestTangent) t = t < 0.0f ? -kSmallestTangent : kSmallestTangent;
    // The horizontal part has length 1/|t| against a drop of 1, shared equally by x and z. At 45
    // degrees t is 1 and s about 0.707, which normalises to (0.5, -0.707, 0.5). Squaring t drops
    // its sign, so 135 degrees gives the same direction.
    const float s = FastSqrt(0.5f / (t * t));
    sunDirection = {s, -1.0f, s};
    Vec3Normalize(&sunDirection);
}

// The direction must be renewed first, because UpdateSunLight copies it into the light.
void Location::SetSunAngleAndUpdate(float degrees) {
    SetSunAngle(degrees);
    UpdateSunLight();
    lightChanged = 1;
}

// The factor selects what happens to the ambient colour. A positive one scales the light colour
// into it, zero uses the stored ambientFactor but only while ambientFromLight is set, and a
// negative one leaves the ambient colour as it is.
void Location::SetLightColour(float r, float g, float b, float factor) {
    SetColour(lightColour, r, g, b);
    // The light shafts recompute their colour when the stamp moves.
    ++lightColourStamp;
    if (factor == 0.0f && !ambientFromLight) return;
    if (factor == 0.0f) factor = ambientFactor;
    if (factor >= 0.0f) SetAmbientColour(r * factor, g * factor, b * factor);
}

void Location::SetLightColourAndUpdate(float r, float g, float b, float factor) {
    SetLightColour(r, g, b, factor);
    UpdateSunLight();
}

void Location::SetAmbientColour(float r, float g, float b) { SetColour(ambientColour, r, g, b); }

void Location::SetAmbientColourAndUpdate(float r, float g, float b) {
    SetAmbientColour(r, g, b);
    UpdateSunLight();
}

void Location::SetBackgroundColourRGB(float r, float g, float b) {
    SetColour(backgroundColour, r, g, b);
    // The clear colour is shared by the whole program, so only the location now being played may
    // change it.
    if (gameSession.currentLocation == this) background.clearColour = backgroundColour.packed;
}

// Unlike the RGB form, this keeps the given alpha and stores the packed value unchanged, so a
// copied colour suffers no rounding. For 0x80FF0000 red is 1.0 and alpha 128/255, about 0.5.
void Location::SetBackgroundColour(uint32_t argb) {
    backgroundColour = {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                        static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f, argb};
    if (gameSession.currentLocation == this) background.clearColour = argb;
}

// Rebuilds the sun light from the stored colour and direction, so callers change those first. The
// light is filled in even when no manager is bound, and then goes no further.
void Location::UpdateSunLight() {
    sunLight = {};
    sunLight.type = 3;
    sunLight.diffuse = {lightColour.r, lightColour.g, lightColour.b, 1.0f};
    sunLight.direction = sunDirection;
    // The square root of the largest float, about 1.8e19, so that even the squared range still
    // fits in a float.
    sunLight.range = std::sqrt(3.4028235e38f);
    sunLight.attenuation0 = 1.0f;
    if (!lightManager) return;
    lightManager->UpdateLight(&sunLight);
    lightManager->SetAmbient(ambientColour.packed);
}

// Binds the manager first, since UpdateSunLight stops short without one, then empties it before
// adding the sun. The manager is given the address of sunLight, a member of this location, which
// is why ReleaseLights clears it again.
void Location::InitLights() {
    lightManager = &::lightManager;
    lightManager->Clear();
    lightManager->AddLight(&sunLight, kLightNearest);
    UpdateSunLight();
    if (!levelObjects) return;
    LevelObjectList points;
    levelObjects->CollectMarkersByKind(points, LevelObject::kKindDevLight);
    for (LevelObject* point : points)
        if (auto* light = dynamic_cast<DevLight*>(point)) light->UpdateLight();
}

void Location::OnDisplayModeChanged() {
    // The reset emptied the manager; left so, the scene would stay lit by nothing but the ambient
    // colour until the location is entered again.
    if (lightManager) InitLights();
}

// The null pointer marks the location as unbound: later colour or angle changes are only stored,
// and a display mode change does nothing, until InitLights runs again.
void Location::ReleaseLights() {
    if (!lightManager) return;
    lightManager->Clear();
    lightManager = nullptr;
}

// Bakes light into the vertices, then the tiles, then the objects, drawing the progress bar after
// each step. With lightRegionOnly set, the vertex and tile passes cover just changedRegion, cut to
// the grid.
void Location::ComputeLighting(bool castShadows) {
    lightingShadows = castShadows ? 1 : 0;
    // The distance ShadowTest steps from a point towards the sun before its ray begins, which
    // keeps the ray off the surface being lit.
    sunRayLength = 1.0f;
    shadowCasters.count = 0;

    ProgressBar bar;
    const float width = renderDevice ? static_cast<float>(renderDevice->width) : 0.0f;
    const float height = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
    bar.frameWidth = width;
    // The bar scales with the screen: 14 pixels at a height of 768, 18 at 1080.
    bar.frameHeight = std::round(height * 10.0f / 768.0f) + 4.0f;
    // Begin2D's origin is the bottom-left corner: the bar hangs from the top edge.
    const float top = height - bar.frameHeight;
    bar.framePosition[1] = top;
    bar.innerPosition[0] = 1.0f;
    bar.innerPosition[1] = top + 1.0f;
    bar.fillPosition[0] = 2.0f;
    bar.fillPosition[1] = top + 2.0f;
    bar.fillWidth = std::max(width - 4.0f, 0.0f);
    bar.fillHeight = std::max(bar.frameHeight - 4.0f, 0.0f);
    bar.frameColour = 0xFF000000u;
    bar.innerColour = 0xFF000000u;
    bar.fillColour = 0xFFCECC91u;
    bar.step = 0.01f;

    int32_t vertexMin[2] = {0, 0}, vertexMax[2] = {verticesX - 1, verticesZ - 1};
    int32_t cellMin[2] = {0, 0}, cellMax[2] = {cellsX - 1, cellsZ - 1};
    if (lightRegionOnly) {
        const GridRect& r = changedRegion;
        // The region counts cells while vertices are twice as dense, and one more is taken on each
        // side: cells 3 to 5 relight vertices 5 to 11. Both ends are inclusive.
        vertexMin[0] = std::max(2 * r.minX - 1, 0);
        vertexMax[0] = std::min(2 * r.maxX + 1, verticesX - 1);
        vertexMin[1] = std::max(2 * r.minZ - 1, 0);
        vertexMax[1] = std::min(2 * r.maxZ + 1, verticesZ - 1);
        cellMin[0] = std::max(r.minX, 0);
        cellMax[0] = std::min(r.maxX, cellsX - 1);
        cellMin[1] = std::max(r.minZ, 0);
        cellMax[1] = std::min(r.maxZ, cellsZ - 1);
    }

    // A region outside the grid counts as zero; the loops then do not run, so the division by the
    // count is never reached.
    const int64_t vertexCount = static_cast<int64_t>(std::max(vertexMax[0] - vertexMin[0] + 1, 0)) *
                                std::max(vertexMax[1] - vertexMin[1] + 1, 0);
    for (int32_t row = vertexMin[1]; row <= vertexMax[1]; ++row)
        for (int32_t column = vertexMin[0]; column <= vertexMax[0]; ++column) {
            TerrainVertex* vertex = VertexAt(column, row);
            if (!vertex) continue;
            if (castShadows) {
                vertex->UpdateShadowPoint();
                // Narrows the caster list to this single point. It must come before ComputeColour,
                // because ShadowTest looks only at the casters collected last.
                CollectShadowCasters(vertex->shadowPoint, vertex->shadowPoint);
            }
            vertex->ComputeColour();
            bar.progress += 0.2f / static_cast<float>(vertexCount);
            DrawProgressBar(bar, nullptr);
        }

    const int64_t cellCount = static_cast<int64_t>(std::max(cellMax[0] - cellMin[0] + 1, 0)) *
                              std::max(cellMax[1] - cellMin[1] + 1, 0);
    for (int32_t row = cellMin[1]; row <= cellMax[1]; ++row)
        for (int32_t column = cellMin[0]; column <= cellMax[0]; ++column) {
            TerrainRect* rect = RectAt(column, row);
            if (!rect || !rect->tile) continue;
            // A tile is lit at many points, so the casters are gathered once for its whole
            // footprint.
            if (castShadows) CollectShadowCasters(rect->footprintMin, rect->footprintMax);
            rect->LightTile();
            bar.progress += 0.2f / static_cast<float>(cellCount);
            DrawProgressBar(bar, nullptr);
        }

    if (levelObjects) levelObjects->ComputeLights(lightRegionOnly != 0, &bar, 1.0f);
    // The two passes above add at most 0.2 each, so without level objects the bar would stop at
    // about 0.4.
    bar.progress = 1.0f;
    DrawProgressBar(bar, nullptr);
}

// Replaces the list instead of adding to it. Without level objects it stays empty, and only
// terrain can then cast a shadow.
void Location::CollectShadowCasters(const float min[2], const float max[2]) {
    shadowCasters.count = 0;
    if (levelObjects) levelObjects->root.CollectShadowCasters(shadowCasters, min, max);
}

// Tells whether terrain or a collected caster stands between the point and the sun. The caller
// must have run CollectShadowCasters for an area holding the point; a caster missing from the list
// is not tested.
bool Location::ShadowTest(const Vec3& point) const {
    // The direction leads away from the sun, so subtracting it moves towards the sun. At 45
    // degrees the origin gives a start near (-0.5, 0.707, -0.5).
    const Vec3 start = {point.x - sunDirection.x * sunRayLength, point.y - sunDirection.y * sunRayLength,
                        point.z - sunDirection.z * sunRayLength};
    const Vec3 end = {point.x - sunDirection.x * 10000000.0f, point.y - sunDirection.y * 10000000.0f,
                      point.z - sunDirection.z * 10000000.0f};
    // Where the ray's line meets y = 0: the terrain and the casters are asked only around there.
    Vec3 ground = start;
    if (start.y != 0.0f && end.y != start.y) {
        // The ray climbs, so for a start above zero t is negative and the ground point lies behind
        // the start: heights 5 and 105 give 5 / -100 = -0.05.
        const float t = start.y / (start.y - end.y);
        ground = {start.x + (end.x - start.x) * t, 0.0f, start.z + (end.z - start.z) * t};
    }
    if (const_cast<TerrainBranch&>(terrainRoot).ShadowTest(start, end, ground)) return true;
    for (LevelObject* caster : shadowCasters) {
        // A cheap rectangle test that spares the ray pick for casters whose footprint misses the
        // ground point; the edges count as inside.
        if (ground.x < caster->footprintMin[0] || ground.x > caster->footprintMax[0] ||
            ground.z < caster->footprintMin[1] || ground.z > caster->footprintMax[1])
            continue;
        Vec3 hit;
        if (caster->RayPick(hit, start, end, nullptr, false, 0)) return true;
    }
    return false;
}

uint32_t Location::VertexLightColour(const Vec3& position, const Vec3& normal, void* location) {
    return TerrainRect::TileVertexColour(position, normal, location);
}
