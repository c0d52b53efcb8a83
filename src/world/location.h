#pragma once
// One loaded level: the terrain grid, the object registries, the navigation map, the environment,
// the camera, the sounds and the editor's state. Several locations may be in memory at once; only
// the current one is updated and drawn.

#include <cstdint>
#include <functional>
#include <vector>

#include "app/camera.h"
#include "foundation/vector.h"
#include "level/selection_box.h"
#include "sound/location_sounds.h"
#include "world/enviro_preset_table.h"
#include "world/terrain_node.h"
#include "world/terrain_vertex.h"
#include "world/weather.h"

class BehaviourManager;
class Building;
struct Chunk;
class Dialogue;
class DynamicObjectManager;
class EffectList;
class FieldEffectManager;
class GameObject;
class LevelObject;
class LevelObjectManager;
class LightManager;
class MissileGeneratorList;
class NavigationMap;
class NoteList;
class ObjectContainer;
class SkyDome;
class TerrainModelLibrary;
class TerrainTextureLibrary;
class TileModelGroup;
class TimeEnvironmentTable;
class TimedTextQueue;
class WallMissileList;
class WallSparkList;
struct Flag;
struct Texture;
struct TileAtlas;
struct TileTexture;

// A colour of the location's light settings: floats and the packed ARGB form.
struct LocationColour {
    float r, g, b, a;
    uint32_t packed;
};

// A rectangle of grid indices; empty while maxX is negative.
struct GridRect {
    int32_t minX, maxX, minZ, maxZ;

    bool IsEmpty() const { return maxX < 0; }
    void Clear() { minX = maxX = minZ = maxZ = -1; }
    void Extend(int32_t x, int32_t z);
};

class Location {
public:
    // Counts above this are refused: navigation cells are twice the terrain cells and packed quad ids
    // hold 12 bits per axis.
    static constexpr int32_t kMaxCells = 2047;

    Location();
    ~Location();
    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    // Frees the grid, the names and the location's contents; the owned objects stay.
    void Clear();

    // Stores the lower-cased path and its base name and looks up the localised names; null does
    // nothing.
    void SetNames(const char* path);
    // nameKey when set, else baseName.
    const char* GetNameKey() const;

    // Builds the vertices, rects and quadtree of a cellsX x cellsZ grid centred on the origin and
    // sizes the object registries and the navigation cells for it. Counts outside 0 .. kMaxCells are
    // refused with an error naming the file and leave the location as it was.
    bool CreateTerrainGrid(int32_t columns, int32_t rows, const char* fileName);

    bool IsVillage() const { return village == villageTag; }
    void SetVillage(bool on);

    // After a margin change: flags the view as changed and takes over whether the 3D view is shown.
    void RefreshView();
    void SetViewActive(bool active);
    void SetEditMode(bool on);
    void SetPaintSample(int n);
    void SetEscarpmentSample(int n);

    // ORs the pending bits into the vertex and widens the dirty rectangle to include it.
    void MarkVertexDirty(TerrainVertex* vertex, uint8_t bits);
    // Applies the pending updates of every vertex in the dirty rectangle; false when it was empty.
    bool RefreshDirtyVertices();

    // Cell texture layers and pending cell changes (location_patches.cpp).
    // Rebuilds the rect's layers from its corners' texture types: the least type is the base, each
    // greater one an overlay on the corners that carry it. Unforced, a base of the same type stays.
    void BuildPatchLayers(TerrainRect* rect, bool force);
    // sample >= 0 first becomes every corner's painted type; then every rect rebuilds its layers.
    void SetAllTextures(int sample, bool force);
    // The texture type that a tile on one of the corner's cells forces on it; cells whose corner
    // changes get tile flag 1.
    void UpdateVertexTileTexture(TerrainCornerVertex* corner);
    // ORs the bits into the rect's rebuild (tile) flags and widens the dirty rectangle.
    void MarkPatchDirty(TerrainRect* rect, uint8_t bits);
    void MarkPatchTileDirty(TerrainRect* rect, uint8_t bits);
    // Applies the pending changes of every rect in the dirty rectangle; false when it was empty.
    bool RefreshDirtyPatches();
    bool RefreshDirtyPatchTiles();
    // The rect of cell (column, row); null outside the grid.
    TerrainRect* RectAt(int column, int row) const {
        if (column < 0 || row < 0 || column >= cellsX || row >= cellsZ) return nullptr;
        return rects[static_cast<size_t>(row) * static_cast<size_t>(cellsX) + static_cast<size_t>(column)];
    }

    void SetDayTime(uint8_t mask);
    // An empty name clears the music.
    void SetMusic(const char* name);
    void PlayMusicOverride(const char* name);
    void SetMusicVolume(float volume);
    // A null or empty name removes the texture.
    void SetSkyTexture(const char* name);
    void SetReflectionTexture(const char* name);
    // The named global flag, created when missing; an empty name clears the link.
    void SetOnVisitFlag(const char* name);
    void SetOnActiveFlag(const char* name);
    // Makes the actor the hero (null: none); the hero is looked up by id every frame.
    void SetHero(GameObject* actor);
    void SetHero(int32_t id);
    // A dialogue or text the player was shown is finished. Stand-in until the note list lands.
    void FinishNote(Dialogue* /*note*/) {}
    // Replaces the list of objects that can shade a vertex with those over the x-z rectangle
    // (min, max). Stand-in until the light settings land: no list is kept.
    void CollectShadowCasters(const float /*min*/[2], const float /*max*/[2]) {}
    // The stored-lighting colour of a vertex (location: the Location). Stand-in until the light
    // settings land: the location's light colour.
    static uint32_t VertexLightColour(const Vec3& position, const Vec3& normal, void* location);
    // The terrain found visible water while drawing the last frame.
    bool IsWaterVisible() const { return visibleWaterIndex >= 0; }
    int32_t EnviroPassageFlagsAt(float /*x*/, float /*z*/) const { return 0; }  // stand-in until zones land: none

    // The cut-scene bar factor the GUI draws, 0 (none) .. 1; the editor's free camera comes later.
    float LetterboxAmount() const { return cutsceneBlend; }
    // Called on the current location after a display-mode change with reload.
    void OnDisplayModeChanged() {}
    // Draws the location (pass flags: 0 normal, 0x800 water reflection); nothing is drawn yet.
    void Render(int /*passFlags*/) {}
    // The drawing after the background's margin bars; nothing yet.
    void DrawOverlay() {}
    // Marks the weather sounds and the environment for refresh.
    void ResetEnvironment() {}
    // Sets sunAngle (degrees) and the unit direction in which the sunlight travels: (s, -1, s)
    // normalised with s = sqrt(0.5 / tan(angle)^2), so the light falls at that elevation.
    void SetSunAngle(float degrees);
    // True when the sun's ray to the point is blocked.
    bool ShadowTest(const Vec3& point) const;
    // Fixes the object to the terrain vertex nearest its world position; without a terrain grid
    // there is none.
    void AttachToNearestVertex(LevelObject* object);
    // Terrain queries. Points are world x, z; the grid's origin is its first vertex.
    // The cell index (row x cellsX + column) under the point, -1 outside; column and row (truncated
    // toward zero) are set in any case.
    int32_t CellAt(float x, float z, int32_t& column, int32_t& row) const;
    // The rect of the cell under the point; null outside.
    TerrainRect* TerrainRectAt(float x, float z) const;
    // The vertex heights interpolated bilinearly; outside the grid the nearest border heights.
    float TerrainHeightAt(float x, float z) const;
    // Where a vertical ray through the point meets the ground (tiles included); 0 when it misses.
    // Left and right of the grid the border corners' heights continue outward.
    float GroundHeightAt(float x, float z) const;
    // 0 outside the grid, 7 in water (below waterLevel + 3), else the ground type of the cell's base
    // texture.
    int32_t GroundKindAt(float x, float y, float z) const;
    // Floods every basin below waterLevel from the water objects standing in it, setting each rect's
    // waterSource; a rect reached by an earlier object keeps that one.
    void AssignWaterBodies();
    // Draws the current texture and states as a decal on the terrain: the width x depth rectangle
    // around centre, cut at every terrain vertex line (25 units apart) inside it, each point at the
    // greater of the terrain height and floor, plus lift; with a tolerance, only when its highest and
    // lowest points differ by no more.
    void DrawGroundDecal(const Vec3& centre, float lift, float width, float depth, uint32_t colour, float floor,
                         const float* tolerance) const;
    // The vertex nearest the point, clamped into the grid; null without a grid.
    TerrainVertex* VertexNear(float x, float z) const;
    // The grid indices nearest the point; false when they lie outside the grid.
    bool VertexIndexAt(float x, float z, int32_t& column, int32_t& row) const;
    // Moves the point onto the nearest grid line crossing (25-unit steps from the origin).
    void SnapToVertexGrid(float& x, float& z) const;

    // The vertex at grid indices (column, row); null outside the grid.
    TerrainVertex* VertexAt(int column, int row) const {
        if (column < 0 || row < 0 || column >= verticesX || row >= verticesZ) return nullptr;
        return vertexBlocks[static_cast<size_t>(row) * static_cast<size_t>(verticesX) + static_cast<size_t>(column)];
    }

    // Names
    char* filePath = nullptr;  // owned
    char* nameKey = nullptr;   // owned
    char* baseName = nullptr;  // owned
    const char* displayName = nullptr;  // the localised texts; not owned
    const char* shortName = nullptr;
    const char* regionName = nullptr;
    const char* landName = nullptr;

    // View and editor switches
    uint8_t viewActive = 1;
    uint8_t editMode = 0;
    int32_t editorTool = 0;  // editor sub-mode bits; 0x80: camera paths play and steer
    uint8_t renderEnabled = 1;

    // Terrain grid
    int32_t cellsX = 0, cellsZ = 0;
    int32_t cornersX = 0, cornersZ = 0;
    int32_t verticesX = 0, verticesZ = 0;
    std::vector<TerrainVertex*> vertexBlocks;           // owned; row by row
    std::vector<TerrainCornerVertex*> cornerVertices;   // the same objects at even indices
    std::vector<TerrainRect*> rects;                    // owned; one per cell, row by row
    TerrainBranch terrainRoot;
    uint8_t quadtreeDepth = 0;
    TerrainTextureLibrary* terrainTextureLibrary = nullptr;  // not owned
    TerrainModelLibrary* terrainModelLibrary = nullptr;      // not owned
    TileAtlas* escarpmentAtlas = nullptr;                    // given back to the model library

    // Light, fog and water
    float sunAngle = 40.0f;
    float lightRampLow = 0.5f;
    float lightRampHigh = 0.9f;
    float shadowFactor = 0.4f;
    Vec3 sunDirection = {0.0f, -1.0f, 0.0f};
    LightManager* lightManager = nullptr;  // not owned
    LocationColour lightColour = {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu};
    LocationColour ambientColour = {0.58f, 0.6f, 0.68f, 1.0f, 0xFF9499ADu};
    LocationColour backgroundColour = {0.0f, 0.0f, 0.0f, 1.0f, 0xFF000000u};
    uint8_t ambientFromLight = 0;
    float ambientFactor = 0.55f;
    float baseFogStart = -1200.0f;
    float baseFogEnd = 3000.0f;
    float fogStart = -1200.0f;
    float fogEnd = 3000.0f;
    uint32_t fogColour = 0;
    float waterLevel = 0.0f;  // the water plane the reflection pass mirrors at
    float waterTintOffset = 15.0f;
    float waterTintDepth = 100.0f;
    float sunRayLength = 1.0f;
    uint8_t lightingOn = 0;
    uint8_t lightingShadows = 0;
    uint8_t lightChanged = 0;
    uint8_t viewChanged = 1;  // raised whenever the view or its margins change
    uint8_t entered = 0;
    int32_t lightColourStamp = 0;  // changes whenever the light-colour factors change
    uint8_t localLighting = 0;     // set by LevelObject::ComputeLightingLocal

    // Time of day
    uint8_t dayTime = 0;  // SUNRISE 1, DAY 2, SUNSET 4, NIGHT 8; 0 none
    uint8_t dayTimes[4] = {0, 0, 0, 0};
    uint8_t updateDayTime = 1;

    // Sound
    char* musicName = nullptr;      // owned
    float musicVolume = 1.0f;
    char* musicOverride = nullptr;  // owned

    // Embedded objects, in construction order after terrainRoot
    Camera camera;
    SelectionBox selectionBox;
    LocationSounds sounds;
    std::vector<GameObject*> shadowCasters;
    std::vector<GameObject*> drawList;
    std::vector<GameObject*> laterPassList;
    Weather weather;
    EnviroPresetTable enviroPresets;
    std::vector<Vec3> routePoints;

    // Owned objects, in construction order
    LevelObjectManager* levelObjects = nullptr;
    DynamicObjectManager* dynamicObjects = nullptr;
    NavigationMap* navigationMap = nullptr;
    TimeEnvironmentTable* timeEnvironments = nullptr;
    BehaviourManager* behaviours = nullptr;
    EffectList* effects = nullptr;  // the running effect instances
    FieldEffectManager* damageFields = nullptr;
    SkyDome* skyDome = nullptr;
    WallSparkList* electricFields = nullptr;
    WallMissileList* thunderFields = nullptr;
    MissileGeneratorList* missileGenerators = nullptr;
    NoteList* notes = nullptr;
    TimedTextQueue* bigText = nullptr;

    // Other state
    Texture* skyTexture = nullptr;         // counted reference
    Texture* reflectionTexture = nullptr;  // counted reference
    int32_t heroId = 0;
    GameObject* hero = nullptr;  // not owned; null: the camera flies freely
    uint8_t activationState = 2;
    uint8_t heroFadePending = 0;
    int32_t experienceBasis = 0;
    int32_t visitCount = 0;
    int32_t frameNumber = 1;
    int32_t frameStamp = 0;  // advanced once per rendered frame; stamps per-pass visibility
    float heroFadeTimer = 0.0f;
    uint8_t loading = 0;
    uint8_t showLabels = 0;
    uint8_t showHiddenObjects = 0;  // editor: objects whose queryable byte is 0 are drawn too
    GameObject* cursorObject = nullptr;
    Flag* onVisitFlag = nullptr;
    Flag* onActiveFlag = nullptr;
    float cutsceneBlend = 0.0f;
    uint8_t aiHoldState = 0;
    int32_t visibleWaterIndex = -1;  // first column of the cells with visible water; -1 none
    int32_t visibleWaterLastColumn = 0;
    int32_t visibleWaterFirstRow = 0;
    int32_t visibleWaterLastRow = 0;
    void* terrainClipboard = nullptr;  // owned once brush copies exist
    uint8_t pathsDirty = 1;
    uint8_t slopeLimitOn = 0;
    float slopeLimitStep = 30.0f;
    int16_t slopeLimitRadius = -50;
    int32_t currentZone = 0;
    Building* heroBuilding = nullptr;  // the building the hero is in; its open level is shown
    int32_t heroBuildingFlags = 0;
    float autosaveTimer = 0.0f;
    uint8_t portalsEnabled = 1;
    int32_t village = 0;
    uint8_t questCheckPending = 1;
    uint8_t removeFlag = 0;
    uint8_t balance = 1;
    Texture* fogMapTexture = nullptr;
    Texture* fogMapTexture2 = nullptr;
    void* fogSurface = nullptr;
    float fogScale[2] = {0.0f, 0.0f};
    char* mapImageRequest = nullptr;  // owned
    uint8_t mapImagePixelsPerCell = 0;
    uint8_t mapImageFlags = 3;
    int32_t mapImageRect[4] = {0, 0, 0, 0};
    float northAngle = 0.0f;
    float attackCooldown = 0.0f;
    float useCooldown = 0.0f;
    Chunk* savedState = nullptr;  // owned

    // Editor: cursor picks (written by the cursor pick)
    TerrainRect* cursorPatch = nullptr;
    TerrainCornerVertex* cursorCornerVertex = nullptr;
    TerrainVertex* cursorVertex = nullptr;
    TerrainVertex* brushCentre = nullptr;
    uint8_t cursorCorner = 0;
    Vec3 cursorGroundPoint = {0.0f, 0.0f, 0.0f};
    Vec3 cursorPoint = {0.0f, 0.0f, 0.0f};
    uint8_t cursorHit = 0;
    Vec3 cursorFarPoint = {0.0f, 0.0f, 0.0f};
    uint32_t gridColour = 0;  // 0: no editor grid
    uint8_t gridFlags = 0;
    float gridHeight = 0.0f;

    // Editor: brushes, samples and selection
    int32_t brushShape = 0x12;  // circle with smooth falloff
    int32_t brushSize = 0;
    uint8_t paintSampleUnits = 0, paintSampleTens = 0;
    uint8_t escarpmentSampleUnits = 0, escarpmentSampleTens = 0;
    float flattenHeight = 0.0f;
    float escarpmentLevel = 0.0f;
    int32_t escarpmentDragOrigin[2] = {0, 0};
    uint8_t editorZoneIndex = 0;
    TileTexture* textureSet = nullptr;
    uint8_t textureSetRotation = 0;
    TileTexture* pickedTexture = nullptr;
    TileModelGroup* tileModel = nullptr;
    uint8_t tileModelRotation = 0;
    int32_t selectedObject = 0;
    int32_t selectedLevelObject = 0;
    int32_t selectedDynamicObject = 0;
    int32_t hoveredObject = 0;
    int32_t hoveredPart = 0;
    ObjectContainer* openContainer = nullptr;
    ObjectContainer* containerCopy = nullptr;
    Vec3 savedCameraTarget = {0.0f, 0.0f, 0.0f};
    Vec3 savedCameraDirection = {0.0f, 0.0f, 0.0f};
    ObjectContainer* newGroup = nullptr;  // the group being assembled
    void* newActorGroup = nullptr;
    uint8_t editKeyFlags = 0;
    uint8_t leftLatch = 0;
    uint8_t rightLatch = 0;

    // Dirty rectangles of the terrain edits
    GridRect dirtyVertexRect = {-1, -1, -1, -1};
    GridRect dirtyPatchRect = {-1, -1, -1, -1};
    GridRect dirtyPatchTileRect = {-1, -1, -1, -1};

private:
    void FreeGrid();
    // Releases the texture reference and takes the named one (none for no name), loading it at once.
    void ReplaceTexture(Texture*& slot, const char* name);
};
