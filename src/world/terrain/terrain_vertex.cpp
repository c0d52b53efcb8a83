/*
 * Keeps the height, normal, colour and shadow point of each terrain grid vertex in step, along
 * with the objects standing on it. A base height plus an escarpment level gives the world height,
 * and changing it moves the shadow point at once and marks the vertex with its location.
 * ApplyPendingUpdate later does the slower work: interpolated heights first, then the normal, then
 * the colour that depends on it. Reading from a stream sets the height directly, without marking
 * or moving anything.
 */
#include "world/terrain/terrain_vertex.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/draw/immediate_draw.h"
#include "app/draw/light_manager.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "foundation/text/text_helpers.h"
#include "models/objects/level_object.h"
#include "world/location/location.h"

// 1.1 x 50 = 55 units until SetEscarpmentStep replaces it.
float escarpmentStep = 1.1f * kTerrainCellSize;

// Vertices keep the world height they have; the new step reaches each one at its next
// RefreshHeight or read.
void SetEscarpmentStep(float step) { escarpmentStep = step; }

namespace {

// Even entries are sides and odd ones diagonals, in order round the vertex; the quadrant table in
// UpdateNormal depends on this.
constexpr int kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// The upward unit normal of the triangle a, b, c.
Vec3 UpwardNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 e1 = {b.x - a.x, b.y - a.y, b.z - a.z};
    const Vec3 e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
    Vec3 n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    // Flipping a downward normal makes the result independent of the winding of a, b and c.
    if (n.y < 0.0f) n = {-n.x, -n.y, -n.z};
    Vec3Normalize(&n);
    return n;
}

}  // namespace

TerrainVertex::TerrainVertex(int column_, int row_, const Vec3& position_, Location* owner_)
    : position(position_),
      column(static_cast<int16_t>(column_)),
      row(static_cast<int16_t>(row_)),
      owner(owner_) {}

TerrainVertex* TerrainVertex::Neighbour(int direction) const {
    if (!owner || direction < 0 || direction > 7) return nullptr;
    return owner->VertexAt(column + kDirections[direction][0], row + kDirections[direction][1]);
}

Vec3& TerrainVertex::BasePosition(Vec3& out) const {
    out = {position.x, baseHeight, position.z};
    return out;
}

// Switching off keeps the last interpolated base height; switching on replaces it at once.
void TerrainVertex::SetInterpolated(bool on, bool moveObjects) {
    SetInterpolated(on);
    if (on) Interpolate(moveObjects);
}

void TerrainVertex::SetInterpolated(bool on) {
    if (on) flags |= kInterpolated;
    else flags &= static_cast<uint8_t>(~kInterpolated);
}

// A diagonal vertex follows only the pair at (+1, +1) and (-1, -1), not the other diagonal.
// Missing either neighbour leaves the height alone and returns false.
bool TerrainVertex::Interpolate(bool moveObjects) {
    if (!owner) return false;
    int dx = 0, dz = 0;
    if (flags & kDiagonal) dx = dz = 1;
    else if (flags & kAlongZ) dz = 1;
    else if (flags & kAlongX) dx = 1;
    else return false;
    const TerrainVertex* high = owner->VertexAt(column + dx, row + dz);
    const TerrainVertex* low = owner->VertexAt(column - dx, row - dz);
    if (!high || !low) return false;
    // Base heights are averaged, not world heights, because RefreshHeight adds this vertex's own
    // level afterwards. Neighbours at 10 and 20 give 15.
    baseHeight = (high->baseHeight + low->baseHeight) / 2.0f;
    RefreshHeight(moveObjects);
    return true;
}

void TerrainVertex::RefreshHeight(bool moveObjects) {
    // With base height 10, level 2 and a step of 55 the world height becomes 120.
    const float level = levelRef ? static_cast<float>(*levelRef) : 0.0f;
    SetHeight(baseHeight + level * escarpmentStep, moveObjects);
    if (owner) owner->MarkVertexDirty(this, moveObjects ? kRecompute | kMoveObjects : kRecompute);
}

void TerrainVertex::SetHeight(float y, bool moveObjects) {
    // Must run before position.y is overwritten, since the distance to move is taken from the old
    // height.
    if (moveObjects) MoveAttachedObjects(y - position.y);
    position.y = y;
    UpdateShadowPoint();
}

void TerrainVertex::MoveAttachedObjects(float dy) {
    if (dy == 0.0f) return;
    // An object's own reaction may change what stands here.
    const std::vector<WeakRef<LevelObject>> standing = attachedObjects;
    // An object deleted by the reaction of an earlier one reads null here and is skipped.
    for (LevelObject* object : standing) {
        if (!object) continue;
        Vec3 at;
        object->GetPosition(at);
        at.y += dy;
        object->SetPosition(at);
        object->OnTransformChanged();
    }
}

// Follows the sun's direction from the vertex to the plane y = 0. A vertex at (100, 50, 0) with
// sun (1, -1, 0) has t = 50 and its point at x = 150, z = 0.
void TerrainVertex::UpdateShadowPoint() {
    const Vec3 sun = owner ? owner->sunDirection : Vec3{0.0f, -1.0f, 0.0f};
    // A level sun ray never meets the plane, and the division below would be by zero.
    if (sun.y == 0.0f) {
        shadowPoint[0] = shadowPoint[1] = 0.0f;
    } else if (position.y == 0.0f) {
        shadowPoint[0] = position.x;
        shadowPoint[1] = position.z;
    } else {
        const float t = -position.y / sun.y;
        shadowPoint[0] = position.x + t * sun.x;
        shadowPoint[1] = position.z + t * sun.z;
    }
}

void TerrainVertex::DrawDebug() const { DrawMarker3D(position, 0xFFFFFFFFu, 0.5f); }

// Averages the normals of up to eight triangles, two per quadrant, split along the line to the
// diagonal neighbour. Base positions are used, so escarpment levels do not tilt the normal.
void TerrainVertex::UpdateNormal(bool recolour) {
    Vec3 centre;
    BasePosition(centre);
    // Quadrants as (side, diagonal, other side) in directions round the vertex.
    static constexpr int kQuadrants[4][3] = {{0, 1, 2}, {2, 3, 4}, {4, 5, 6}, {6, 7, 0}};
    Vec3 sum = {0.0f, 0.0f, 0.0f};
    int triangles = 0;
    for (const auto& q : kQuadrants) {
        const TerrainVertex* side = Neighbour(q[0]);
        const TerrainVertex* diagonal = Neighbour(q[1]);
        const TerrainVertex* other = Neighbour(q[2]);
        // At the grid's edge only the complete quadrants count; with none at all the previous
        // normal stays.
        if (!side || !other || !diagonal) continue;
        Vec3 a, b, c;
        side->BasePosition(a);
        diagonal->BasePosition(b);
        other->BasePosition(c);
        for (const Vec3& n : {UpwardNormal(centre, a, b), UpwardNormal(centre, b, c)}) {
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
        }
        triangles += 2;
    }
    if (triangles > 0) {
        normal = {sum.x / static_cast<float>(triangles), sum.y / static_cast<float>(triangles),
                  sum.z / static_cast<float>(triangles)};
        Vec3Normalize(&normal);
    }
    if (recolour) {
        if (owner) owner->lightingShadows = 0;
        // Has to follow the normal's update, as the lighting reads it.
        ComputeColour();
    }
}

// Starts from the location's tile colour and passes it through the static lights only when some
// are selected at this position. The selection is held by the light manager, so it is cleared
// after use.
void TerrainVertex::ComputeColour() {
    if (!owner) return;
    const Location& location = *owner;
    colour = TerrainRect::TileVertexColour(position, normal, owner);
    if (LightManager* lights = location.lightManager) {
        if (lights->SelectStaticLights(position, 0.0f, 64) > 0) {
            colour = lights->LightTerrainVertices(position, normal, colour);
            lights->ClearSelection();
        }
    }
}

void TerrainVertex::ApplyPendingUpdate() {
    if (pendingUpdate == 0) return;
    // Comes before UpdateNormal, which reads this vertex's base height.
    if (IsInterpolated()) Interpolate((pendingUpdate & kMoveObjects) != 0);
    if (pendingUpdate & kRecompute) UpdateNormal(true);
    // Cleared last, so bits set during the steps above are dropped too.
    pendingUpdate = 0;
}

// The object's entry, or where an object of its id goes; objects not yet registered share id 0, so
// the run of equal ids is searched for the object itself.
std::vector<WeakRef<LevelObject>>::iterator TerrainVertex::FindAttached(LevelObject* object, bool* found) {
    // Dead entries must go first, because the search below dereferences every entry it visits. The
    // returned iterator is valid only until the list next changes.
    std::erase_if(attachedObjects, [](const WeakRef<LevelObject>& entry) { return !entry; });
    auto at = std::lower_bound(attachedObjects.begin(), attachedObjects.end(), object->id,
                               [](const WeakRef<LevelObject>& a, int32_t id) { return a->id < id; });
    for (auto it = at; it != attachedObjects.end() && (*it)->id == object->id; ++it) {
        if (*it == object) {
            *found = true;
            return it;
        }
    }
    *found = false;
    // When the object is absent this is the start of its id's run, so an insertion here keeps the
    // list sorted.
    return at;
}

// The object must not be null, as its id is read. Attaching it twice leaves a single entry.
void TerrainVertex::AttachObject(LevelObject* object) {
    bool found = false;
    auto at = FindAttached(object, &found);
    if (!found) attachedObjects.insert(at, WeakRef<LevelObject>(object));
}

// The search goes by the current id, so it has to be the one the object was attached under. An
// absent object changes nothing.
void TerrainVertex::DetachObject(LevelObject* object) {
    bool found = false;
    auto at = FindAttached(object, &found);
    if (found) attachedObjects.erase(at);
}

void TerrainVertex::WriteColour(Stream* colourFile) const {
    if (colourFile) colourFile->Write(&colour, 4);
}

// The colour file holds four bytes per vertex and no key, so vertices must be read in the order
// they were written. levelRef's level has to be set before this call.
void TerrainVertex::FinishRead(Stream* colourFile) {
    if (colourFile) colourFile->Read(&colour, 4);
    const float level = levelRef ? static_cast<float>(*levelRef) : 0.0f;
    position.y = baseHeight + level * escarpmentStep;
    UpdateShadowPoint();
}

void TerrainVertex::WriteText(Stream& out, Stream* colourFile) const {
    // Three decimals are kept, so a reloaded height is rounded to a thousandth of a unit.
    StreamPrintf(out, " [%.3f]\n", static_cast<double>(baseHeight));
    WriteColour(colourFile);
}

void TerrainVertex::ReadText(ParconCursor& cursor, Stream* colourFile) {
    baseHeight = cursor.NextFloat(true, 0.0f);
    FinishRead(colourFile);
}

TerrainCornerVertex::TerrainCornerVertex(int column_, int row_, const Vec3& position_, int32_t index, Location* owner_)
    : TerrainVertex(column_, row_, position_, owner_), cornerIndex(index) {
    flags = kCorner;
    // Points into the object itself, which holds because vertices cannot be copied. A change of
    // level shows in the world height only after RefreshHeight.
    levelRef = &level;
}

void TerrainCornerVertex::DrawDebug() const {
    const Vec3 tip = {position.x + 10.0f * normal.x, position.y + 10.0f * normal.y, position.z + 10.0f * normal.z};
    DrawLine3D(position, tip, 0xFF0000FFu);
}

// The field order and the base 36 of the two types must match ReadText, which reads by position.
void TerrainCornerVertex::WriteText(Stream& out, Stream* colourFile) const {
    StreamPrintf(out, " [%.3f %d %s %s %d %d]\n", static_cast<double>(baseHeight), level,
                 FormatIntPadded(paintedType, 36, 0).c_str(), FormatIntPadded(imposedType, 36, 0).c_str(),
                 escarpmentKind, spareNumber);
    WriteColour(colourFile);
}

void TerrainCornerVertex::ReadText(ParconCursor& cursor, Stream* colourFile) {
    baseHeight = cursor.NextFloat(true, 0.0f);
    // Stored in eight bits, so levels must lie within -128 to 127.
    level = static_cast<int8_t>(cursor.NextInt(true, 0));
    paintedType = static_cast<int16_t>(cursor.NextIntBase(36, true, 0));
    imposedType = static_cast<int16_t>(cursor.NextIntBase(36, true, 0));
    escarpmentKind = static_cast<int16_t>(cursor.NextInt(true, 0));
    spareNumber = static_cast<int16_t>(cursor.NextInt(true, 0));
    // Comes after the level is read, since the world height is built from it through levelRef.
    FinishRead(colourFile);
}
