#pragma once
// The points of a location's terrain grid, 25 units apart. Corner vertices (both grid indices even)
// carry what is edited and stored; the others take their level from a corner and may follow their
// neighbours' heights.

#include <cstdint>
#include <vector>

#include "foundation/containers/weak_ref.h"
#include "foundation/math/vector.h"

class LevelObject;
class Location;
class ParconCursor;
class Stream;
struct FloorLevel;
struct FloorList;

constexpr float kTerrainCellSize = 50.0f;
constexpr float kTerrainVertexSpacing = 25.0f;

// Height of one escarpment level: the configured skarpHeight x 50 once config.txt sets it.
extern float escarpmentStep;
// Largest height spread of walkable ground in a quarter cell.
inline constexpr float pieceSlopeLimit = 0.48f * kTerrainCellSize;
// Ground floor levels of two vertices closer than this join.
inline constexpr float floorMatchTolerance = 0.7f * pieceSlopeLimit;
// The letters "vil" and a zero byte read as one value: the location's village word.
inline constexpr int32_t villageTag = 'v' | ('i' << 8) | ('l' << 16);

// config.txt's skarpHeight, already multiplied by the cell size.
void SetEscarpmentStep(float step);

class TerrainVertex {
public:
    enum : uint8_t {
        kCorner = 1,
        kDiagonal = 2,
        kCellSide = 4,
        kAlongZ = 8,
        kAlongX = 16,
        kInterpolated = 32,
    };
    // pendingUpdate bits
    enum : uint8_t {
        kRecompute = 2,
        kMoveObjects = 4,
        kSlopeVisited = 8,
    };

    TerrainVertex() = default;
    TerrainVertex(int column, int row, const Vec3& position, Location* owner);
    virtual ~TerrainVertex() = default;
    TerrainVertex(const TerrainVertex&) = delete;
    TerrainVertex& operator=(const TerrainVertex&) = delete;

    // Directions 0..7 go round from low x: (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1),
    // (0, 1), (-1, 1). Null beyond the grid and for any other direction.
    TerrainVertex* Neighbour(int direction) const;
    TerrainVertex* NeighbourLowX() const { return Neighbour(0); }
    TerrainVertex* NeighbourHighX() const { return Neighbour(4); }
    TerrainVertex* NeighbourLowZ() const { return Neighbour(2); }
    TerrainVertex* NeighbourHighZ() const { return Neighbour(6); }

    Vec3& BasePosition(Vec3& out) const;
    bool IsInterpolated() const { return (flags & kInterpolated) != 0; }
    void SetInterpolated(bool on, bool moveObjects);
    // The bit alone, without a new height.
    void SetInterpolated(bool on);
    // Takes the mean of the two neighbours its kind follows; false for a kind that follows none.
    bool Interpolate(bool moveObjects);
    // World height from the base height and the escarpment level; marks the vertex for update.
    void RefreshHeight(bool moveObjects);
    void SetHeight(float y, bool moveObjects);
    // Moves every attached object up or down by dy.
    void MoveAttachedObjects(float dy);
    void UpdateShadowPoint();
    virtual void UpdateNormal(bool recolour);
    // The editor's marker of the vertex: a small white cross at its position (a corner shows its
    // normal instead).
    virtual void DrawDebug() const;
    void ComputeColour();
    void ApplyPendingUpdate();

    // Inserts the object at its place by runtime id unless it is there already.
    void AttachObject(LevelObject* object);
    void DetachObject(LevelObject* object);

    // Floor levels of a navigation rebuild (terrain_floor.cpp).
    // Object levels sort by height, ground levels as 1000 lower, so the ground comes first.
    static int CompareFloors(const FloorLevel& a, const FloorLevel& b);
    // The ground, once per rebuild, unless an object level lies less than 65 above it.
    void AddGroundFloor();
    // The floor meshes of the objects over the vertex, once per rebuild; levels less than 65 apart
    // merge into the upper one.
    void AddObjectFloors(LevelObject* const* objects, int count);
    // The level matching one of a neighbouring corner; null when none.
    FloorLevel* FindFloor(float height, const LevelObject* object, int* indexOut, bool objectsOnly, bool anyGround,
                          const FloorLevel* reference, int* exactOut);
    void NumberFloors(int32_t& counter);
    void ReleaseFloors();
    FloorList* Floors() const { return static_cast<FloorList*>(floors); }

    // One item of the "verts" section; the colour goes to the colour file when there is one.
    virtual void WriteText(Stream& out, Stream* colourFile) const;
    // Reads the item from the list at the cursor (a missing value raises the file's error) and the
    // colour from the colour file when there is one; then the world height and shadow point follow,
    // nothing is marked and nothing moves.
    virtual void ReadText(ParconCursor& cursor, Stream* colourFile);

    uint8_t flags = 0;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    // Not owned; sorted by runtime id. An object deleted without leaving (an emptied group) reads
    // null, and its entry goes at the next change of the list.
    std::vector<WeakRef<LevelObject>> attachedObjects;
    int16_t column = 0;
    int16_t row = 0;
    float baseHeight = 0.0f;
    Vec3 normal = {0.0f, 1.0f, 0.0f};
    uint32_t colour = 0xFFFFFFFFu;
    uint8_t pendingUpdate = 0;
    float shadowPoint[2] = {0.0f, 0.0f};
    Location* owner = nullptr;
    const int8_t* levelRef = nullptr;  // the corner level that raises this vertex; null: none
    void* floors = nullptr;            // the navigation build's floor list; none yet

protected:
    std::vector<WeakRef<LevelObject>>::iterator FindAttached(LevelObject* object, bool* found);
    // After reading: the colour, the world height and the shadow point.
    void FinishRead(Stream* colourFile);
    void WriteColour(Stream* colourFile) const;
};

class TerrainCornerVertex : public TerrainVertex {
public:
    TerrainCornerVertex(int column, int row, const Vec3& position, int32_t index, Location* owner);

    // A 10-unit line along the normal.
    void DrawDebug() const override;
    void WriteText(Stream& out, Stream* colourFile) const override;
    void ReadText(ParconCursor& cursor, Stream* colourFile) override;

    int32_t cornerIndex = 0;
    TerrainCornerVertex* lowX = nullptr;
    TerrainCornerVertex* lowZ = nullptr;
    TerrainCornerVertex* highX = nullptr;
    TerrainCornerVertex* highZ = nullptr;
    int16_t paintedType = 0;
    int16_t imposedType = 0;  // forced by a neighbouring tile; wins over paintedType when not 0
    int16_t escarpmentKind = 0;
    int16_t spareNumber = 0;
    int8_t level = 0;
};
