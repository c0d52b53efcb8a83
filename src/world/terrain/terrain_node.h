#pragma once
// The quadtree over a location's terrain cells: branches only hold bounds, the leaves are the rects
// (one per 50-unit cell) that know their nine vertices.

#include <cstdint>
#include <vector>

#include "foundation/math/collision.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/math/vector.h"

class LevelObject;
class Location;
class Stream;
class ParconCursor;
class TerrainCornerVertex;
class TerrainRect;
class TerrainVertex;
class TileInstance;
class TileModel;
struct TileTexture;
struct TileUV;

// Told where a rect's colours lie in a colour buffer before they are taken from it (the same
// contract as a mesh instance's colour blocks).
using TerrainColourBlockFunction = void (*)(int32_t offset, int32_t size, void* user);

// Triangles over the 3 x 3 row-ordered points of a rect: 2q and 2q + 1 cover quarter q.
inline constexpr uint16_t cellTriangles[24] = {0, 4, 1, 0, 3, 4, 1, 5, 2, 1, 4, 5, 3, 7, 4, 3, 6, 7, 4, 8, 5, 4, 7, 8};

class TerrainNode {
public:
    TerrainNode() = default;
    virtual ~TerrainNode() = default;
    TerrainNode(const TerrainNode&) = delete;
    TerrainNode& operator=(const TerrainNode&) = delete;

    virtual bool IsBranch() const { return false; }
    virtual void UpdateBounds() {}
    virtual void RefreshHeights(bool /*force*/) {}
    // Box test against the view for the current render pass.
    virtual void UpdateVisibility();
    // Stores the pass's visibility without testing (a wholly visible parent hands down 2).
    virtual void SetVisibility(int value);
    // SegmentPick for a segment whose axis-aligned box (segMin, segMax) is already known.
    virtual bool SegmentPickInBox(const Vec3& /*from*/, const Vec3& /*to*/, const Vec3& /*segMin*/,
                                  const Vec3& /*segMax*/, Vec3* /*hit*/, float* /*bestDistance*/,
                                  TerrainRect** /*rectOut*/, TerrainCornerVertex** /*cornerOut*/,
                                  TerrainVertex** /*vertexOut*/, int* /*quarterOut*/, bool /*visibleOnly*/,
                                  bool /*coarse*/, bool /*tilesOnly*/) {
        return false;
    }
    // The terrain hit of the segment from..to. With bestDistance (a squared distance) only hits
    // nearer than it count and it shrinks to each; without it the first hit answers. coarse tests
    // each rect as two triangles; tilesOnly ignores rects without a tile. Outputs may be null.
    virtual bool SegmentPick(const Vec3& /*from*/, const Vec3& /*to*/, Vec3* /*hit*/, float* /*bestDistance*/,
                             TerrainRect** /*rectOut*/, TerrainCornerVertex** /*cornerOut*/,
                             TerrainVertex** /*vertexOut*/, int* /*quarterOut*/, bool /*visibleOnly*/,
                             bool /*coarse*/, bool /*tilesOnly*/) {
        return false;
    }
    virtual void UpdateFootprint() {}
    // Whether the segment from..to meets the terrain; only nodes whose footprint holds point's x
    // and z are asked.
    virtual bool ShadowTest(const Vec3& /*from*/, const Vec3& /*to*/, const Vec3& /*point*/) { return false; }
    // Takes vertex colours from a full-grid colour buffer (a time-of-day blend); visible rects only.
    virtual void ApplyColours(const uint32_t* /*colours*/, TerrainColourBlockFunction /*callback*/, void* /*user*/) {}
    // Editor view of the tree: the boxes at the given depth below this node; whether it was visible.
    virtual bool DrawBounds(int depth);
    // Flags this node and every ancestor for a bounds refresh.
    void MarkBoundsDirty();
    // Visibility in the current render pass.
    int8_t CurrentVisibility() const;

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

public:
    // Drawing (terrain_rect_draw.cpp)
    // Passes of the visible rects: 1 ground, 8 further layers and the depth tint, 0x400 the water
    // surface; a rect draws only the first of them that applies to it.
    virtual void Render(int /*flags*/) {}
    // Editor overlays of the visible rects: 1 grid lines, 2 centre lines, 4 normals, 8 navigation
    // marks, 16 environment zones, 32 the vertices' own markers (TerrainVertex::DrawDebug).
    static constexpr int kOverlayVertices = 32;
    virtual void RenderOverlay(int /*flags*/) {}
    // Adds what the visible rects draw in the layer passes.
    virtual void CountGeometry(int32_t& /*vertexCount*/, int32_t& /*triangleCount*/) {}
};

class TerrainBranch : public TerrainNode {
public:
    ~TerrainBranch() override { ReleaseChildren(); }

    bool IsBranch() const override { return true; }
    void UpdateBounds() override;
    void RefreshHeights(bool force) override;
    void UpdateVisibility() override;
    void SetVisibility(int value) override;
    bool SegmentPickInBox(const Vec3& from, const Vec3& to, const Vec3& segMin, const Vec3& segMax, Vec3* hit,
                          float* bestDistance, TerrainRect** rectOut, TerrainCornerVertex** cornerOut,
                          TerrainVertex** vertexOut, int* quarterOut, bool visibleOnly, bool coarse,
                          bool tilesOnly) override;
    bool SegmentPick(const Vec3& from, const Vec3& to, Vec3* hit, float* bestDistance, TerrainRect** rectOut,
                     TerrainCornerVertex** cornerOut, TerrainVertex** vertexOut, int* quarterOut, bool visibleOnly,
                     bool coarse, bool tilesOnly) override;
    void UpdateFootprint() override;
    bool ShadowTest(const Vec3& from, const Vec3& to, const Vec3& point) override;
    void ApplyColours(const uint32_t* colours, TerrainColourBlockFunction callback, void* user) override;
    bool DrawBounds(int depth) override;
    // Deletes the children that are branches (rects belong to the location) and clears every slot.
    void ReleaseChildren();

    TerrainNode* children[4] = {nullptr, nullptr, nullptr, nullptr};  // slot 2 x (row & 1) + (column & 1)
    uint8_t built = 0;  // the root only: the tree over the rects is complete

private:
    // Copies the first child's bounds and widens them by the others; heightsOnly keeps x and z.
    void MergeChildBounds(bool heightsOnly);

public:
    // Drawing (terrain_rect_draw.cpp): the children, when visible in the current pass.
    void Render(int flags) override;
    void RenderOverlay(int flags) override;
    void CountGeometry(int32_t& vertexCount, int32_t& triangleCount) override;
};

class TerrainRect : public TerrainNode {
public:
    // Vertex order: corners 0..3 round the cell, then the sides 0-1, 1-2, 3-2, 0-3, then the centre.
    // The 3 x 3 arrays are in row order, which is this vertex order.
    static constexpr int kRowOrder[9] = {0, 4, 1, 7, 8, 5, 3, 6, 2};

    TerrainRect(int32_t index, int column, int row, Location* owner);
    // Releases the tile.
    ~TerrainRect() override;

    void UpdateBounds() override;
    void RefreshHeights(bool force) override;
    void UpdateVisibility() override;
    void SetVisibility(int value) override;
    bool SegmentPickInBox(const Vec3& from, const Vec3& to, const Vec3& segMin, const Vec3& segMax, Vec3* hit,
                          float* bestDistance, TerrainRect** rectOut, TerrainCornerVertex** cornerOut,
                          TerrainVertex** vertexOut, int* quarterOut, bool visibleOnly, bool coarse,
                          bool tilesOnly) override;
    bool SegmentPick(const Vec3& from, const Vec3& to, Vec3* hit, float* bestDistance, TerrainRect** rectOut,
                     TerrainCornerVertex** cornerOut, TerrainVertex** vertexOut, int* quarterOut, bool visibleOnly,
                     bool coarse, bool tilesOnly) override;
    void UpdateFootprint() override;
    bool ShadowTest(const Vec3& from, const Vec3& to, const Vec3& point) override;
    void ApplyColours(const uint32_t* colours, TerrainColourBlockFunction callback, void* user) override;

    // Corner vertex k (0..3).
    TerrainCornerVertex* Corner(int k) const;

    // Layers (terrain_rect_layers.cpp)
    // Layer 0; a tile re-projects the parts that follow the ground and takes the texture's set.
    void SetBaseTexture(TileTexture* texture);
    void NextBaseTextureVariant();
    void PreviousBaseTextureVariant();
    // baseUVs from the quad of the base texture: corners, edge midpoints and the centre.
    void SetBaseUVs(const TileUV quad[4]);
    // The ground kind of the base texture's type; 0 without a base layer.
    uint8_t BaseGroundType() const;

    // Quarters, marks and zones
    // 0 low x low z, 1 high x low z, 2 low x high z, 3 high x high z, against the centre vertex.
    int QuarterAt(float x, float z) const;
    // The quarter's vertices: its start (0, 4, 7, 8), high-x of it, high-z of that, high-z of the
    // start. Nulls for a quarter outside 0..3.
    void QuarterVertices(TerrainVertex* out[4], int quarter) const;
    // (column, row, column + 1, row + 1) of the quarter's start vertex; false for an invalid quarter.
    bool QuarterRect(int32_t out[4], int quarter) const;
    // Navigation mark: 0 none, 1 blocked ground, 2 walkable whatever the slope.
    uint8_t QuarterMark(int quarter) const;
    void SetQuarterMark(int quarter, uint8_t value);
    uint8_t QuarterZone(int quarter) const;
    void SetQuarterZone(int quarter, uint8_t zone);
    // The environment zone (1..32, 0 none) of the quarter under (x, z).
    uint8_t ZoneAt(float x, float z) const { return QuarterZone(QuarterAt(x, z)); }

    // Tile (terrain_rect_tile.cpp)
    // Replaces the tile (null model: none), placed on the corners at lowLevel - the model's base
    // level; refreshCorners recomputes the texture type the tile imposes on the corners.
    void SetTile(TileModel* model, int rotation, bool refreshCorners);
    TileInstance* TileLowX() const;
    TileInstance* TileHighX() const;
    TileInstance* TileLowZ() const;
    TileInstance* TileHighZ() const;
    // Each corner at its own base height plus level escarpment steps.
    void TileCornerPoints(int level, Vec3 out[4]) const;
    // Colours the tile's vertices from the terrain light, then its static lights.
    void LightTile();
    // Recolours the tile's vertices with TileVertexColour.
    void ColourTile();
    // The terrain's colour rule for a point of a tile (location: the Location): zone light or sun
    // ramp with shadow, between ambient and light colour.
    static uint32_t TileVertexColour(const Vec3& position, const Vec3& normal, void* location);
    // Applies pending changes of the rebuild byte (first) or the tile byte; then the byte is cleared.
    void ApplyPendingChanges(bool first);

    // Escarpments (terrain_rect_escarpment.cpp); sides 0 low x, 1 low z, 2 high x, 3 high z.
    float EdgeTopHeight(int side) const;
    TerrainCornerVertex* HighCornerToward(const TerrainRect* neighbour) const;
    bool SideIsEscarpment(int side, TerrainCornerVertex** highCornerOut) const;
    TerrainRect* FirstEscarpmentNeighbour() const;
    TerrainRect* NextEscarpmentNeighbour(const TerrainRect* previous) const;
    // The tiled rects along the escarpment, away from previous, up to n; how many were written.
    int CollectEscarpmentChain(TerrainRect** out, const TerrainRect* previous, int n, bool includeSelf);

    // Text form and colour snapshots (terrain_rect_text.cpp)
    void WriteText(Stream& file, Stream* colourFile) const;
    // Reads the item under the cursor (the rect's list); bad values read as their defaults.
    void ReadText(ParconCursor& cursor, Stream* colourFile);
    int32_t SnapshotSize() const;
    void WriteSnapshot(uint8_t* buffer, int32_t* position) const;
    void LocateSnapshot(const uint8_t* buffer, int32_t* position, int32_t size);
    void ApplyTileColours(const uint8_t* colours, TerrainColourBlockFunction callback, void* user);
    void ReadTileColours(Stream& stream);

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
    // Pending-change bits, applied in this order: the layers (forced: re-textured from the corners
    // even when unchanged), the bounds, re-fit the escarpment tile, re-bend it. Move objects goes with
    // the re-fit: objects on the interpolated edge vertices move with them.
    static constexpr uint8_t kPendingLayers = 0x1, kPendingLayersForced = 0x2, kPendingRefitTile = 0x4;
    static constexpr uint8_t kPendingBendTile = 0x8, kPendingBounds = 0x10, kPendingMoveObjects = 0x20;
    uint8_t pendingRebuild = 0;
    uint8_t pendingTileRefresh = 0;
    TileInstance* tile = nullptr;  // owned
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
    // The triangles of the segment pick and the shadow test, without bestDistance the first hit.
    bool PickTriangles(const Vec3& from, const Vec3& to, const uint16_t* indices, int count, float tolerance,
                       Vec3* hit, float* bestDistance, int* triangleOut) const;
    // Widens the location's visible-water rectangle in pass 0 by a visible rect in water.
    void NoteVisibleWater();
    // The box's top, raised to the water level when the rect lies in water, and the bounds' tail.
    void FinishBounds();

public:
    // Drawing (terrain_rect_draw.cpp)
    // Where the map image lies: world x, z from the origin times scale; depth 0 at top, 1 at bottom.
    struct MapView {
        float originX, originZ, top, bottom, scale;
    };
    void Render(int flags) override;
    void RenderOverlay(int flags) override;
    void CountGeometry(int32_t& vertexCount, int32_t& triangleCount) override;
    // While set, the ground pass lists here every rect that drew its ground (the location's fog of
    // war is drawn over them afterwards).
    static inline std::vector<const TerrainRect*>* drawnGround = nullptr;
    // Nine row-ordered points with normal (0, 1, 0) as the cell's eight triangles; nothing when the
    // shared buffer has no room.
    void DrawCell(const Vec3 points[9], const uint32_t cellColours[9], const TileUV uvs[9]) const;
    // The rect seen from above into the map image: flags 1 the ground, 8 the layers and water.
    // Without useVertexColours the ground is white.
    void DrawToMap(int flags, float originX, float originZ, float top, float bottom, float scale,
                   bool useVertexColours);
    void DrawMapCell(const Vec3 points[9], const uint32_t cellColours[9], const TileUV uvs[9],
                     const MapView& view) const;
    // The layers before the first empty slot.
    int LayerCount() const;

private:
    void BaseUVGrid(TileUV out[9]) const;
    void DrawGround();
    void DrawLayers();
    void DrawWaterSurface();
};

// The nine pairs with the outer columns and rows moved toward the middle by amount times the grid's
// extent, so that a layer's blended edge does not bleed in the small map image.
void ShiftBlendUVs(const TileUV in[9], float amount, TileUV out[9]);
