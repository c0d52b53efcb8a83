#pragma once
// The quadtree over a location's terrain cells: branches only hold bounds, the leaves are the rects
// (one per 50-unit cell) that know their nine vertices.

#include <cstdint>

#include "foundation/collision.h"
#include "foundation/dyn_array.h"
#include "foundation/vector.h"

class LevelObject;
class Location;
class TerrainVertex;
class TileInstance;
struct TileTexture;

class TerrainNode {
public:
    TerrainNode() = default;
    virtual ~TerrainNode() = default;
    TerrainNode(const TerrainNode&) = delete;
    TerrainNode& operator=(const TerrainNode&) = delete;

    virtual bool IsBranch() const { return false; }
    virtual void SetLocation(Location* /*location*/) {}
    virtual void UpdateBounds() {}
    virtual void RefreshHeights(bool /*force*/) {}
    // Flags this node and every ancestor for a bounds refresh.
    void MarkBoundsDirty();

    Vec3 boxMin = {0.0f, 0.0f, 0.0f};
    Vec3 boxMax = {0.0f, 0.0f, 0.0f};
    OrientedBox orientedBox = {};
    TerrainNode* parent = nullptr;
    int8_t visibility[2] = {0, 0};  // per render pass: 0 outside, 1 partly, 2 wholly inside
    uint8_t boundsDirty = 1;
    float footprintMin[2] = {0.0f, 0.0f};  // x, z of the box projected along the sun onto y = 0
    float footprintMax[2] = {0.0f, 0.0f};

protected:
    // The footprint of boxMin .. (boxMax with top as its height) along the owner's sun direction.
    void ProjectFootprint(const Location* location, float top);
};

class TerrainBranch : public TerrainNode {
public:
    ~TerrainBranch() override { ReleaseChildren(); }

    bool IsBranch() const override { return true; }
    void SetLocation(Location* location) override;
    void UpdateBounds() override;
    void RefreshHeights(bool force) override;
    // Deletes the children that are branches (rects belong to the location) and clears every slot.
    void ReleaseChildren();

    TerrainNode* children[4] = {nullptr, nullptr, nullptr, nullptr};  // slot 2 x (row & 1) + (column & 1)
    uint8_t built = 0;  // the root only: the tree over the rects is complete

private:
    // Copies the first child's bounds and widens them by the others; heightsOnly keeps x and z.
    void MergeChildBounds(bool heightsOnly);
};

class TerrainRect : public TerrainNode {
public:
    // Vertex order: corners 0..3 round the cell, then the sides 0-1, 1-2, 3-2, 0-3, then the centre.
    // The 3 x 3 arrays are in row order, which is this vertex order.
    static constexpr int kRowOrder[9] = {0, 4, 1, 7, 8, 5, 3, 6, 2};

    TerrainRect(int32_t index, int column, int row, Location* owner);

    void SetLocation(Location* location) override { owner = location; }
    void UpdateBounds() override;
    void RefreshHeights(bool force) override;

    // 0 low x low z, 1 high x low z, 2 low x high z, 3 high x high z, against the centre vertex.
    int QuarterAt(float x, float z) const;
    uint8_t QuarterZone(int quarter) const;
    void SetQuarterZone(int quarter, uint8_t zone);
    // The environment zone (1..32, 0 none) of the quarter under (x, z).
    uint8_t ZoneAt(float x, float z) const { return QuarterZone(QuarterAt(x, z)); }

    float radius = 0.0f;
    int32_t index = 0;
    int16_t column = 0;
    int16_t row = 0;
    TerrainVertex* vertices[9] = {};
    Vec3 positions[9] = {};
    uint32_t colours[9] = {};
    TerrainRect* neighbours[4] = {nullptr, nullptr, nullptr, nullptr};  // low x, low z, high x, high z
    Location* owner = nullptr;
    TileTexture* layers[4] = {nullptr, nullptr, nullptr, nullptr};
    uint8_t gridCell = 0;
    float baseUVs[9][2] = {};
    uint8_t layerRotation[4] = {0, 0, 0, 0};
    uint8_t pendingRebuild = 0;
    uint8_t pendingTileRefresh = 0;
    TileInstance* tile = nullptr;  // owned; no tiles are placed yet
    int8_t lowLevel = 0;
    int8_t highLevel = 0;
    LevelObject* waterSource = nullptr;
    float terrainTop = 0.0f;
    int8_t groundVisibility[2] = {0, 0};
    int32_t fillState = 0;
    uint8_t pieceFlags = 0;
    uint8_t quarterMarks = 0;
    TerrainRect* fillPrevious = nullptr;
    void* pieces = nullptr;
    // Walkable pieces of a navigation rebuild (terrain_floor_pieces.cpp), in the rebuild's order;
    // pieces holds them meanwhile.
    void MarkCoveredQuarters(LevelObject* const* objects, int count, LevelObject* const* floorObjects, int floorCount);
    void BuildPieces(int32_t& counter);
    void ResolvePieceCorners();
    void NumberPieces(int32_t& counter);
    void LinkPieces();
    // Appends the four floor numbers of each piece of the quarter to out; returns the piece count.
    int ListPieces(int quarter, DynArray<int32_t>& out) const;
    struct WalkPiece* PieceAt(int quarter, int i) const;
    // The last piece of the quarter under (x, z); null without pieces.
    struct WalkPiece* PieceAtPoint(float x, float z) const;
    bool AddPiece(int quarter, const uint8_t indices[4], int32_t number, LevelObject* carrier, float lo, float hi);
    void AddBlockedRange(int quarter, float low, float high);
    void ReleasePieces();
    struct RectPieces* Pieces() const { return static_cast<struct RectPieces*>(pieces); }
    uint32_t quarterZones = 0;

private:
    // The box's top, raised to the water level when the rect lies in water, and the bounds' tail.
    void FinishBounds();
};
