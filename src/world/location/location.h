#pragma once
// One loaded level: the terrain grid, the object registries, the navigation map, the environment,
// the camera, the sounds and the editor's state. Several locations may be in memory at once; only
// the current one is updated and drawn.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "foundation/containers/weak_ref.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/math/vector.h"
#include "items/item_generator.h"
#include "level/selection_box.h"
#include "platform/render/render_types.h"
#include "sound/location_sounds.h"
#include "world/sky/enviro_preset_table.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"
#include "world/sky/weather.h"

class BehaviourManager;
class ChunkReader;
class ChunkWriter;
class Building;
struct Chunk;
class Dialogue;
class DynamicObject;
class DynamicObjectManager;
class EffectList;
class FieldEffectManager;
class Font;
class Actor;
class ActorGroupList;
class GameObject;
class Item;
class LevelObject;
class LevelObjectManager;
class LightManager;
class MissileGeneratorList;
class NavigationMap;
struct NavQuad;
class NoteList;
class ObjectContainer;
class ParconCursor;
struct ParconList;
class Skill;
class SkyDome;
class Stream;
class TerrainGridMap;
class TerrainGroundStore;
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

// The editor's reading of the frame's mouse, made once at the start of its step and handed to each
// part of it.
struct EditorInput {
    bool leftClick = false, rightClick = false;  // pressed or double-clicked this frame (sets the latch)
    bool leftHeld = false, rightHeld = false;    // the latch is set and the button is down
    bool middlePressed = false;
    bool wheelUp = false, wheelDown = false;
    int32_t mouseX = 0, mouseY = 0;
    int32_t moveX = 0, moveY = 0;  // the mouse movement of the frame
    bool capsLock = false;         // the lock's toggle state
    float frameTime = 0.0f;
};

// True when the name equals the current location's name, its file path as the session keeps and
// links locations by (compared without regard to case); false without one.
bool IsCurrentLocationName(const char* name);

class Location : public Referable {
public:
    // Counts above this are refused: navigation cells are twice the terrain cells and packed quad ids
    // hold 12 bits per axis.
    static constexpr int32_t kMaxCells = 2047;
    // The most vertices a terrain may have, (2 cellsX + 1) x (2 cellsZ + 1): those of 256 x 256 cells.
    // Read from its file with its navigation map built, the largest terrain takes about 650 MB at the
    // peak and 6 s in the optimised build (some 2.5 KB a vertex with its rect, navigation quads and the
    // parsed text), where 2047 x 2047 cells would take 9 GB and minutes before failing.
    static constexpr int64_t kMaxTerrainVertices = int64_t{513} * 513;
    // Whether a terrain of columns x rows cells can be held: each count 0 .. kMaxCells, and at most
    // kMaxTerrainVertices vertices.
    static bool IsGridSizeAllowed(int32_t columns, int32_t rows);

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
    // sizes the object registries and the navigation cells for it. Sizes IsGridSizeAllowed refuses
    // are refused with an error naming the file and leave the location as it was.
    bool CreateTerrainGrid(int32_t columns, int32_t rows, const char* fileName);
    // The grid of a "size" list of a location or terrain file (location_file.cpp): its two counts, each
    // replaced by its override when that is not 0. A grid that cannot be (a count that is no whole
    // number, under 1, or above the size limit) is an error in the reader's name, naming the file, the
    // line and the counts as written.
    void CreateGridFromSizeList(ParconCursor& cursor, const ParconList& list, const char* path, int32_t overrideX,
                                int32_t overrideZ, const char* reader);
    // Whether the location has a grid of cells: without one it holds no terrain, and its file would
    // not load again.
    bool HasTerrain() const { return cellsX >= 1 && cellsZ >= 1 && !rects.empty(); }

    bool IsVillage() const { return village == villageTag; }
    void SetVillage(bool on);

    // After a margin change: flags the view as changed and takes over whether the 3D view is shown.
    void RefreshView();
    void SetViewActive(bool active);
    void SetEditMode(bool on);
    void SetPaintSample(int n);
    void SetEscarpmentSample(int n);
    // The first texture and escarpment type of the libraries as the editor's samples, when none is
    // chosen yet.
    void ChooseEditorSamples();
    // Authoring tools (location_import.cpp). ImportTerrain reads the older terrain description
    // format; CopyTerrainFrom makes a grid of the control file's size and copies source's terrain,
    // look and standalone objects into it, shifted by whole cells. False when the file cannot be
    // parsed; a size of the imported file that cannot be a grid is an error naming the file and the line.
    bool ImportTerrain(const char* path, int32_t overrideX, int32_t overrideZ);
    bool CopyTerrainFrom(Location& source, const char* path);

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
    // Makes the actor the hero (null: none); the current hero given again leaves the location without
    // one.
    void SetHero(GameObject* actor);
    // A dialogue or text the player was shown is finished: the note list drops it and the quest log
    // takes it up; nothing for a note already finished.
    void FinishNote(Dialogue* note);
    // The stored-lighting colour of a point of a placed model (location: the Location): the sun and
    // ambient light as the terrain vertices get them, shaded where ShadowTest says so.
    static uint32_t VertexLightColour(const Vec3& position, const Vec3& normal, void* location);
    // The terrain found visible water while drawing the last frame.
    bool IsWaterVisible() const { return visibleWaterIndex >= 0; }

    // The cut-scene bar factor the GUI draws, 0 (none) .. 1; in edit mode 1 while the camera paths
    // play with the free camera, else 0.
    float LetterboxAmount() const;
    // Called on the current location after a display-mode change with reload: the change resets the
    // light manager, so a bound location registers its sun and light points again.
    void OnDisplayModeChanged();
    // Location drawing (location_render.cpp). Draws one pass of the location (pass word: 0 normal,
    // 0x800 the water reflection, drawn first with the view mirrored by the caller); nothing unless
    // the background shows the 3D view and the grid has cells.
    void Render(int passWord);
    // Pass word bits. The low byte holds the object passes: opaque, after the terrain's blended
    // layers, alpha-tested, blended, overlay without depth test, the second blended group and the
    // environment-mapped surfaces. Every other bit is carried unchanged into each draw call.
    static constexpr int kPassOpaque = 0x1, kPassAfterBlendedLayers = 0x2, kPassAlphaTested = 0x4;
    static constexpr int kPassBlended = 0x8, kPassOverlay = 0x10, kPassSecondBlended = 0x20;
    static constexpr int kPassEnvironmentMapped = 0x40, kPassBits = 0xFF;
    static constexpr int kPassWater = 0x400, kPassReflection = 0x800;
    // The 2D drawing after the background's margin bars: object overlays, the pause text, and the
    // editor's texts.
    void DrawOverlay();
    // Darkens the screen where the shadow volumes left a stencil value of 1 or more (2D drawing).
    void DrawStencilShadowMask();
    // Editor only: the selection's axes and the editor's markers, with or without depth test.
    void DrawEditorOverlay(bool depthTested);
    // Editor overlay (2D): the hero's health bar, coloured by its share of full health, and the
    // texts of the tool in use from y downwards, one line apart.
    void DrawEditorHealthBar();
    static uint32_t EditorHealthColour(float part);
    void DrawEditorToolTexts(Font* font, float y, float line);
    // The information lines of the object Ctrl points out (location_editor_info_lines.cpp): its
    // resource name, then its lines in order up to the first it does not have, beside the pointer.
    void DrawHoveredObjectLines(Font* font);
    // The editor panel (location_editor_panel.cpp): a column of switches at the screen's right edge,
    // one per debug display. ClickEditorPanel turns the display of the switch under a left click on
    // or off and takes the click from the editor; false when the click missed the panel.
    bool ClickEditorPanel();
    void DrawEditorPanel();
    // The editor's 3D debug displays: the boxes of the three trees (render step of the debug boxes),
    // and the navigation tree, the models' walkable areas, the object names and the dynamic objects'
    // radii and skeletons (editor overlay).
    void DrawEditorDebugBoxes();
    void DrawEditorDebugOverlay(bool depthTested);
    // What the editor's object list and walkable share count as enemies: every actor, the hero and
    // the helpers among them.
    bool IsEditorEnemy(const DynamicObject& object) const;
    int32_t CountEditorEnemies() const;
    // After a flag change: the next frame looks the hero's zone up afresh and blends toward it as
    // on entering a new zone. The weather sounds take their level again every frame anyway.
    void ResetEnvironment();
    // Light, fog and environment zones (location_lighting.cpp, location_fog.cpp,
    // location_environment.cpp). The setters only store while no light manager is bound.
    // Sets sunAngle (degrees) and the unit direction in which the sunlight travels: (s, -1, s)
    // normalised with s = sqrt(0.5 / tan(angle)^2), so the light falls at that elevation. |tan| is
    // kept at 1e-3 or more so that a flat sun gives a direction, not NaN.
    void SetSunAngle(float degrees);
    // ...AndUpdate: also pushes the sun light to the light manager; the sun angle form raises
    // lightChanged.
    void SetSunAngleAndUpdate(float degrees);
    // With factor != 0 (0 means ambientFactor while ambientFromLight is set) and not negative, the
    // ambient colour becomes the light colour x factor.
    void SetLightColour(float r, float g, float b, float factor);
    void SetLightColourAndUpdate(float r, float g, float b, float factor);
    void SetAmbientColour(float r, float g, float b);
    void SetAmbientColourAndUpdate(float r, float g, float b);
    // On the current location these also set the frame clear colour.
    void SetBackgroundColourRGB(float r, float g, float b);
    void SetBackgroundColour(uint32_t argb);
    // Rebuilds sunLight (directional) and hands it and the ambient colour to the light manager.
    void UpdateSunLight();
    // Binds the session's light manager with the sun and the level's light points (on entering and
    // activating); ReleaseLights unbinds it (on leaving).
    void InitLights();
    void ReleaseLights();
    // The location's own fog: both distances at most 12000 away, |near| at most |far|, signs kept.
    void SetFogRange(float nearDistance, float farDistance);
    // min(|fogEnd|, 12000).
    float ViewDistance() const;
    // The distance at the fraction of the fog range; fogEnd when fog is off.
    float FogAt(float fraction) const;
    // The environment setting of the zone painted under the point for the current time of day;
    // null outside the grid, off zones and for unused presets.
    const EnviroSetting* EnvironmentAt(float x, float z) const;
    // The passage flags of the zone's preset under the point; -1 for none (or 0).
    int32_t EnviroPassageFlagsAt(float x, float z) const;
    // Looks up the hero's zone; true when it changed (or ResetEnvironment asked for a fresh look),
    // which starts a 0.8 s blend from the fog in effect.
    bool UpdateEnvironmentZone();
    // Moves fog, fog colour, sky alpha and rain toward the current zone and applies the view-distance
    // option.
    void BlendEnvironment(float frameTime);
    // Shows the building level the hero stands on and hides the ones above it.
    void UpdateHeroBuilding();
    // Bakes the sun light into the terrain vertices, the tiles and the level's objects, drawing a
    // progress bar; castShadows adds object shadows.
    void ComputeLighting(bool castShadows);
    // Replaces shadowCasters with the shadow-casting objects whose footprint overlaps the x-z
    // rectangle (min, max).
    void CollectShadowCasters(const float min[2], const float max[2]);
    // True when the sun's ray to the point is blocked by the terrain or one of shadowCasters.
    bool ShadowTest(const Vec3& point) const;
    // Colour snapshot (location_snapshot.cpp): the vertices' colours, the rects' tile blocks and the
    // level objects' blocks as one byte image. Buffers are bounded by size: a snapshot made before
    // the terrain changed fills what it covers and leaves the rest.
    int32_t SnapshotSize() const;
    void WriteSnapshot(uint8_t* buffer, int32_t* position) const;
    void ReadSnapshot(Stream& stream);
    // Notes where each rect tile's and object's block lies in the buffer, after the vertex block.
    void LocateSnapshot(const uint8_t* buffer, int32_t size);
    // Takes every colour from a buffer located by LocateSnapshot.
    void ApplySnapshot(const uint8_t* buffer, int32_t size);

    // Saved state (location_save_state.cpp): the location's list in a saved game. WriteSaveState
    // fills the writer's open list; ReadSaveState expects the reader on the "updN" element (a "file"
    // element in front of it is stepped over) and applies the rest unless it is already applied.
    void WriteSaveState(ChunkWriter& writer);
    void ReadSaveState(ChunkReader& reader);
    // Fog of war (location_fog_map.cpp): one alpha per cell over the map picture, 255 hidden.
    // Loads the picture and creates the layer; false (and no map) when the picture is missing or
    // smaller than 8 texels per cell.
    bool LoadFogMap(const char* pictureName);
    // (Re)creates the layer, all hidden; false without a picture.
    bool CreateFogSurface();
    void ReleaseFogMap();
    void ReleaseSecondMapTexture();
    // Reveals radius cells around the point and fades the next 4 cells.
    void Reveal(float x, float z, int radius);
    void RevealAroundHero();
    void RevealAroundObject(GameObject* object, float radius);
    // Any level object of that name; false when none has it.
    bool RevealAroundNamed(const char* name, float radius);
    // The layer as a byte array of nibbles, two cells a byte; nothing without a layer.
    void WriteFogState(ChunkWriter& writer, const char* tag);
    void ReadFogState(ChunkReader& reader);
    // Park the layer in savedState across a display-mode change (the device surface does not survive
    // it) and bring it back.
    void StashFog();
    void RestoreFog();
    // The fog of war over the terrain: a quad over each rect the ground pass drew, textured with
    // fogMapTexture2 (cell (column, row) at texel (column, row) of a layer fogScale gives the size
    // of), blended over the ground. Nothing without that texture or rects.
    void DrawFogOverlay(const std::vector<const TerrainRect*>& drawn);
    // The day clock's step (location_day_time.cpp): advances the clock by seconds with this
    // location's shares and asks the time environments for the clock's phase.
    void UpdateDayTime(float seconds, float blendSeconds);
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

    // The location file set (location_file.cpp): P.trn with its .col companion, the .area, .dyn,
    // .events and the time snapshots. Load reads into this location (cleared first; overrides other
    // than 0 replace the file's grid size; a save chunk is applied at the end); false when the .trn
    // cannot be opened. Write creates the folder and writes every file through a temporary name;
    // false when any of them failed.
    bool Load(const char* path, ChunkReader* saveState, int32_t cellsXOverride, int32_t cellsZOverride);
    bool Write(const char* path, bool rename);
    // The behaviour manager's text through a temporary file; false when it could not be written.
    bool WriteEvents(const char* path);
    bool LoadEvents(const char* path);
    // The navigation network and the path-control boxes on it (location_paths.cpp). RebuildPaths
    // rebuilds the network from the "_paths" object; RefreshPathControls has every box re-collect its
    // points (rebuild) or re-apply its lock; UnlockPathControls lifts every lock (reset also forgets it).
    void RebuildPaths();
    void RefreshPathControls(bool rebuild);
    void UnlockPathControls(bool reset);
    // Render passes, editor grid and cursor picking (location_render_passes.cpp,
    // location_editor_grid.cpp, location_picking.cpp). The pass word's low byte holds the pass bits
    // (1 opaque, 2 after the terrain's blended layers, 4 alpha-tested, 8 blended, 0x10 overlay, 0x20
    // second blended group, 0x40 environment-mapped); 0x800 marks the water-reflection pass.
    // Fills drawList with the visible level and dynamic objects of the current pass (and, in the main
    // view, attachments, effects and damage fields), nearest first, and laterPassList with those that
    // draw in later passes.
    void BuildDrawLists();
    // Draws the objects of the list that take part in the pass; mirrorOnly keeps only those flagged
    // for the water reflection. In edit mode the hovered object and its relatives are highlighted.
    void DrawObjectList(std::vector<GameObject*>& list, int passWord, bool backToFront, bool mirrorOnly);
    // The reflective layer of the list's objects with reflectionTexture; nothing without it.
    void DrawEnvironmentMapped(std::vector<GameObject*>& list);
    // Stencil shadow volumes of drawList's shadow casters (the caller darkens the marked pixels).
    void DrawShadowVolumes();
    // Shadows without stencil: each shadow caster of drawList draws its own.
    void DrawSimpleShadows();
    // Device lighting for the object: on with its lights when it uses real-time lights, off for
    // cursorObject, without a light manager and for null. Sent only when it changes.
    void SetObjectLighting(GameObject* object);
    // Sets the device lighting state when it differs from lightingOn; answers the previous state.
    bool SetLightingCached(bool on);
    // A textured plane over cells x0..x1, z0..z1 at the height; nothing above 65,535 vertices.
    void DrawCellPlane(int x0, int x1, int z0, int z1, float height, uint32_t argb, float uStart, float vStart,
                       float uEnd, float vEnd);
    // A width x depth cell grid centred where the view line meets y = height (flags bit 1: lines).
    void DrawEditorGrid(int width, int depth, float height, uint32_t argb, uint8_t flags);
    void DrawGridRect(int x0, int x1, int z0, int z1, float height, uint32_t argb, uint8_t flags);
    // The axes of the object's world matrix and of its position; nothing for null.
    void DrawSelectionAxes(GameObject* object);
    // Fills the cursor fields from the ray eye .. cursorFarPoint.
    void PickCursor();
    // The first hit of the segment on the navigation map, else on the terrain; false without either.
    bool PickTerrainOrNavigation(Vec3& out, const Vec3& start, const Vec3& end);
    // True when the segment meets a level object or the terrain; out (may be null) gets the nearer hit.
    bool SegmentHitsObjects(const Vec3& from, const Vec3& to, Vec3* out);
    // The editor keeps its selected and hovered objects as ids: the level object with the id, else the
    // dynamic object; null for 0 or an unknown id.
    GameObject* FindObjectById(int32_t id) const;
    // The object Ctrl points out in the editor, of the class it was picked as; null for none.
    GameObject* EditorHovered() const;
    // Terrain edit operations (location_edit*.cpp). Heights are the brush heights (baseHeight); each
    // edit only marks vertices and cells, which the refresh rebuilds once per frame, and widens
    // changedRegion by the cells whose ground changed.
    // BrushWeight with brushShape and brushSize.
    int BrushWeightAt(int32_t x, int32_t z, int32_t centreX, int32_t centreZ, float* weight) const;
    void SetVertexHeight(TerrainVertex* vertex, float height, bool propagate);
    // Also gives the four cells around the corner the sample on all their corners.
    void SetVertexEscarpment(TerrainCornerVertex* corner, int level, int sample, bool propagate);
    // Unforced, a sample already set changes nothing; a tile's forced texture hides the change.
    void SetVertexTexture(TerrainCornerVertex* corner, int sample, bool force);
    // The brush around brushCentre moves heights by amount x weight; then the slope limiter when on.
    void RaiseLower(float amount, bool propagate);
    // The brush moves heights toward flattenHeight by |amount| x weight, never past it.
    void Flatten(float amount, bool propagate);
    // Spreads from brushCentre in waves, pulling each neighbour to within maxStep of the vertex it is
    // reached from (maxStep x sqrt 2 on diagonals), inside slopeLimitRadius cells when that is > 0.
    void LimitSlopes(float maxStep, bool propagate);
    // The brush's corners around cursorCornerVertex take the level and sample; a corner of weight w
    // below 1 changes only on a random draw of 0.
    void EscarpmentStroke(int level, int sample, bool propagate);
    // The same draw rule for texture samples, the weight taken around brushCentre.
    void PaintTexture(int sample, bool force);
    // Lays the grid texture over the cells of the rectangle, piece by piece from its first cell,
    // turned by textureSetRotation.
    void PlaceTextureSet(const GridRect& cells, TileTexture* sheet);
    // Sets the group's models on the cells of the rectangle, turned by tileModelRotation and standing
    // on the lowest base level among them; their corners become escarpment corners of the models'
    // heights.
    void PlaceTileModel(const GridRect& cells, TileModelGroup* group, bool propagate);

    // --- Becoming current, objects, hero, deaths, notes, balance, texts (location_enter.cpp,
    // location_services.cpp, location_hero.cpp, location_actors.cpp) ---
    // Makes the location current and counts a visit; the first visit prepares its contents once.
    void Enter();
    // Makes the location current again without a visit (after a load or a change back).
    void Activate();
    // Before another location becomes current.
    void Leave();
    // Registers an object without an id with its managers and selects it.
    void AddObject(GameObject* object);
    // Deletes a registered object, or switches it off when deleteObject is false.
    void RemoveObject(GameObject* object, bool deleteObject);
    // Switches the editor's selected object off and clears the selection (the editor's delete).
    void RemoveSelectedObject();
    // True when an actor is given and no hero fade runs.
    bool IsHeroFadeIdle(GameObject* actor) const;
    // Starts the portal fade of the actor (out or in); false while one runs.
    bool StartHeroFade(GameObject* actor, bool fadeOut);
    // The hero's active skills of the hook kinds that apply to the actor, into out (room for
    // kSkillScratchSize); the count, 0 without a hero.
    int32_t ForwardToHero(Skill** out, uint32_t hookKinds, DynamicObject* actor);
    int32_t HeroItemValue(int32_t id);
    void OnCutsceneStart();
    void OnCutsceneEnd();
    // Turns the camera to the dynamic object (along the named camera path's direction when given) at
    // a distance of 160 .. 400 by zoom 0 .. 1; false when there is no such object.
    bool FocusCameraOnObject(int32_t id, const char* pathName, float zoom);
    // Keeps the camera's line of sight to the hero free: zooms in before obstacles and limits pitch.
    void UpdateCameraClearance();
    // A destructible object died; quiet deaths give the level scaling nothing.
    void OnActorDied(GameObject* object, bool quiet);
    // Active, living, switched-on actors sharing a bit with the mask (kind bit 0x20000 excluded).
    int32_t CountLivingActors(uint32_t mask) const;
    // Something notes or quests depend on changed.
    void RequestRefresh();
    void RefreshActorNotes();
    // Level, attributes, gold and skills of a new hero for the experience; the level scaling follows.
    void SetStartExperience(int32_t experience);
    // Prepares the drop pools for the location's level while balancing is on.
    void RollItemTables();
    float DifficultyFactor() const;
    // Creates the drop of the pool (0 .. 8) into the list; the number of items made.
    int32_t GenerateDrop(std::vector<Item*>* list, int32_t poolIndex, int32_t flag);
    // Appends random items of the drop class (1 .. 8) to the list; the number of items made.
    int32_t FillDropItems(DynArray<Item*>& list, int32_t dropClass, int32_t flag);
    // isKey: text is a localisation key; small: the small list.
    void ShowTimedText(const char* text, bool isKey, bool small, float duration);
    // True while a big message with that key is queued or shown (small ones do not count).
    bool IsTextShowing(const char* name) const;
    // The named path-control box takes the lock value; every box re-applies its lock.
    void SetPathControlLock(const char* name, int value);
    // The vertices (a) and faces (b) of the last frame's drawing: the terrain, the rain while it
    // runs and the drawn objects (editor overlay).
    void CountDrawnPrimitives(int32_t& a, int32_t& b);
    // Takes the named escarpment atlas from the terrain model library; the previous one goes back.
    void SetTerrainAtlas(const char* name);

    DropPool dropPools[9];  // per drop class (none, CHEST .. SUPER_BOSS)

    // The vertex at grid indices (column, row); null outside the grid.
    TerrainVertex* VertexAt(int column, int row) const {
        if (column < 0 || row < 0 || column >= verticesX || row >= verticesZ) return nullptr;
        return vertexBlocks[static_cast<size_t>(row) * static_cast<size_t>(verticesX) + static_cast<size_t>(column)];
    }

    // The frame update and the hero's mouse control (location_update.cpp, location_hero_control.cpp).
    // Advances the current location by one frame.
    void Update();
    // Turns the frame's mouse and keys into the hero's orders.
    void UpdateHeroControl();
    // Writes the map picture of the location as a TGA file (location_map_image.cpp): pixels per
    // cell (below 1: 8), flags 1 the placed models too, 2 the ground's vertex colours; cellRect (min
    // x, min z, max x, max z, clipped to the grid) or null for the whole grid. False when nothing was
    // written.
    bool RenderMapImage(const char* name, int pixelsPerCell, int flags, const int32_t* cellRect);
    // The map picture's path: the location file's with "_map.tga" for its extension; empty when the
    // location has no file or no terrain.
    std::string MapImagePath() const;
    // Asks the next frame update for the map picture at the path (pixels per cell below 1: 8), with
    // the flags' bits kMapImageObjects and kMapImageVertexColours and, when given, only the cells of
    // the rectangle (first column, first row, last column, last row). A request not yet carried out
    // is replaced.
    void RequestMapImage(const std::string& path, int pixelsPerCell, int flags, const int32_t* cellRect);
    // The terrain brush editor (location_editor*.cpp, location_containers.cpp,
    // location_brush_clipboard.cpp, location_editor_overlay.cpp). UpdateEditor is the editor's frame
    // step, after the cursor pick; nothing unless editMode is on. It reads the input once, handles
    // objects, the box selector and the tool keys, and hands the tool strokes to UpdateEditorTools.
    void UpdateEditor();
    void UpdateEditorTools(const EditorInput& input);
    // The tool strokes apart from the input that triggers them (location_editor_tool*.cpp).
    // The brush size steps by delta, wrapping within 0 .. 14.
    void StepBrushSize(int delta);
    // The shape bit moves rect -> circle -> line x -> line z -> rect (no shape bit: rect).
    void CycleBrushShape();
    // The navigation mark (zones false) or environment zone byte (zones true) of every quarter in
    // the cursor's quarter widened by brushSize; nothing without a cursorPatch.
    void PaintQuarters(bool zones, uint8_t value);
    // The grid sheet of the paint sample with that size (1 .. 10) as textureSet, turned 0.
    void ChooseTextureSheet(int size);
    // The escarpment sample's tile model group of that number as tileModel, turned 0.
    void ChooseTileModelGroup(int number);
    // The cursorPatch's tile becomes the next or previous model variant of its shape.
    void StepTileVariant(bool next);
    // Gives the tiles along the escarpment from the cursorPatch consecutive escarpmentAtlas slots,
    // stopping where the walk comes back to the cursorPatch; moreChains goes on past a full chain.
    void TextureEscarpmentStrip(bool moreChains);
    // The .brush dialogs: the chosen file loaded into or saved from the clipboard; a failure is
    // shown in a message box.
    void OpenBrushFile();
    void SaveBrushFile();
    void UpdateTextureTool(const EditorInput& input);
    void UpdateEscarpmentTool(const EditorInput& input);
    uint8_t lastToolCorner = 0xFF;  // the cursorCorner of the previous tool step
    // Opens a group or building for editing its members in isolation at the origin; CloseContainer
    // puts them back and returns the camera.
    void OpenContainer(ObjectContainer* container);
    void CloseContainer();
    // Replaces the low four shape bits, keeping the smooth bit and those above; sets or clears it.
    void SetBrushShape(int32_t bits);
    void SetBrushSmooth(bool on);
    // The cells a texture sheet or a tile model group would cover at the cursor; false without one
    // or without a cursorPatch.
    bool TextureSetRect(GridRect& out) const;
    bool TileModelRect(GridRect& out) const;
    // Outlines of the rectangle on the cell corner grid or the fine vertex grid, lifted above the
    // points; with a highlight colour the side (2 row z0, 0 row z1 + 1, 3 column x0, 1 column x1 + 1)
    // uses it.
    void DrawCellRectOutline(const GridRect& rect, uint32_t argb, float lift, uint32_t highlight, int side);
    void DrawVertexRectOutline(const GridRect& rect, uint32_t argb, float lift, uint32_t highlight, int side);
    // The brush clipboard and .brush files.
    void CopyBrushRegion();
    void PasteBrushRegion();
    bool SaveBrush(const char* path);
    bool LoadBrush(const char* path);
    // The parts of the editor step (location_editor*.cpp), callable one by one. ReadEditorInput reads
    // the frame's mouse once and keeps the latches; the object with the editor's selection (its
    // class remembered, since level and dynamic objects are numbered apart); the hover keys, the
    // grouping key and the action key over nothing; the carried level or dynamic object; the tool
    // keys with Alt; the box selector's frame and its start.
    EditorInput ReadEditorInput();
    GameObject* EditorSelection() const;
    void SelectEditorObject(GameObject* object);
    void EditorHover(const EditorInput& input);
    void EditorGroupObject(GameObject* object, bool restart);
    void EditorIdleAction();
    void EditorCarryLevelObject(LevelObject* object, const EditorInput& input);
    void EditorCarryDynamicObject(DynamicObject* object, const EditorInput& input);
    void EditorChooseTool();
    void EditorUpdateBox(const EditorInput& input);
    void EditorStartBox();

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
    uint8_t persistent = 0;  // kept only for the scripts: the session stores every location it leaves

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
    TerrainGroundStore* groundStore = nullptr;  // owned: the ground vertices kept between frames; goes with the grid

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
    Light sunLight = {};           // the directional light record handed to the light manager
    uint8_t lightRegionOnly = 0;   // ComputeLighting covers only the terrain's changed region
    float zoneBlendTime = -1.0f;   // seconds into the zone blend; negative: none running
    float zoneStartFogStart = 0.0f;
    float zoneStartFogEnd = 0.0f;
    uint32_t zoneStartFogColour = 0;
    GridRect changedRegion = {100000, -100000, 100000, -100000};  // cells the terrain edits changed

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
    DynArray<LevelObject*> shadowCasters;
    std::vector<GameObject*> drawList;
    std::vector<GameObject*> laterPassList;
    std::vector<const TerrainRect*> fogOverlayRects;  // the ground pass's rects under the fog of war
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
    // The frame stamp: the update advances it once per frame it runs (-1, just entered, becomes 1);
    // view tests, near lists and hiding groups record it, so a result of an earlier frame is stale.
    int32_t frameNumber = 1;
    float heroFadeTimer = 0.0f;
    uint8_t loading = 0;
    uint8_t showLabels = 0;
    uint8_t showHiddenObjects = 0;  // editor: objects whose queryable byte is 0 are drawn too
    // What the cursor pointed at in the last hero-control step; labels drawn later in the frame ask
    // after it, when it may have been deleted.
    WeakRef<GameObject> cursorObject;
    Flag* onVisitFlag = nullptr;
    Flag* onActiveFlag = nullptr;
    float cutsceneBlend = 0.0f;
    uint8_t aiHoldState = 0;
    int32_t visibleWaterIndex = -1;  // first column of the cells with visible water; -1 none
    int32_t visibleWaterLastColumn = 0;
    int32_t visibleWaterFirstRow = 0;
    int32_t visibleWaterLastRow = 0;
    TerrainGridMap* terrainClipboard = nullptr;  // owned: the copied brush region
    uint8_t pathsDirty = 1;
    uint8_t slopeLimitOn = 0;
    float slopeLimitStep = 30.0f;
    int16_t slopeLimitRadius = -50;
    const EnviroSetting* currentZone = nullptr;  // the hero's zone setting; null none
    uint8_t zoneRefreshPending = 0;              // set by ResetEnvironment, cleared by the zone lookup
    // The building the hero is in; its open level is shown. The building can be deleted through the
    // removal queue before the next update reads it.
    WeakRef<Building> heroBuilding;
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
    // mapImageFlags bits: draw the placed models, draw the terrain's vertex colours, only the cells
    // of mapImageRect.
    static constexpr uint8_t kMapImageObjects = 0x1, kMapImageVertexColours = 0x2, kMapImageRect = 0x4;
    uint8_t mapImageFlags = kMapImageObjects | kMapImageVertexColours;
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
    // The debug displays the editor panel switches on (location_editor_panel.cpp). The first three
    // are the terrain overlays of the same bits; the dynamic objects' tree keeps its bit 0x400.
    static constexpr uint32_t kShowGridLines = 0x1, kShowCentreLines = 0x2, kShowNormals = 0x4;
    static constexpr uint32_t kShowTerrainTree = 0x8, kShowSectors = 0x10, kShowNavigation = 0x40;
    static constexpr uint32_t kShowWalkAreas = 0x80, kShowNames = 0x100, kShowVertices = 0x200;
    static constexpr uint32_t kShowObjectTree = 0x400, kShowSkeletons = 0x800, kShowRadii = 0x1000;
    uint32_t debugDisplayFlags = 0;
    uint32_t gridColour = 0;  // 0: no editor grid
    static constexpr uint8_t kGridLines = 0x1;  // gridFlags: draw the cell lines over the grid colour
    uint8_t gridFlags = 0;
    float gridHeight = 0.0f;

    // Editor: brushes, samples and selection
    // brushShape: one shape bit and the smooth falloff bit.
    static constexpr int32_t kBrushRect = 0x1, kBrushCircle = 0x2, kBrushLineX = 0x4, kBrushLineZ = 0x8;
    static constexpr int32_t kBrushShapes = 0xF, kBrushSmooth = 0x10;
    int32_t brushShape = kBrushCircle | kBrushSmooth;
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
    // The class flag of the hovered object: the level and dynamic object managers count their ids
    // apart, so an id alone may name an object of each.
    uint32_t hoveredClass = 0;
    ObjectContainer* openContainer = nullptr;
    ObjectContainer* containerCopy = nullptr;
    Vec3 savedCameraTarget = {0.0f, 0.0f, 0.0f};
    Vec3 savedCameraDirection = {0.0f, 0.0f, 0.0f};
    WeakRef<ObjectContainer> newGroup;  // the group being assembled; one emptied meanwhile has gone
    ActorGroupList* newActorGroup = nullptr;  // the actor group list being assembled
    uint8_t editKeyFlags = 0;
    uint8_t leftLatch = 0;
    uint8_t rightLatch = 0;
    // The class flag of the selected object: the level and dynamic object managers count their ids
    // apart, so selectedObject alone may name an object of each.
    uint32_t selectedClass = 0;
    uint8_t boxRelease = 0;        // the dragged box ends with this step

    // Frame update and hero control
    int32_t spellRange = 0;              // while right is held: the prepared spell's path length
    DynArray<NavQuad*> routeQuads;       // the navigation quads of the spell route
    Vec3 routeStart = {0.0f, 0.0f, 0.0f};
    Vec3 routeEnd = {0.0f, 0.0f, 0.0f};
    LevelObject* areaObject = nullptr;   // the active box under the mouse this frame
    // The editor's cursor picks of the previous frame.
    TerrainRect* lastCursorPatch = nullptr;
    TerrainCornerVertex* lastCursorCornerVertex = nullptr;
    TerrainVertex* lastCursorVertex = nullptr;
    Vec3 lastCursorGroundPoint = {0.0f, 0.0f, 0.0f};
    Vec3 lastCursorPoint = {0.0f, 0.0f, 0.0f};
    uint8_t lastCursorHit = 0;

    // Dirty rectangles of the terrain edits
    GridRect dirtyVertexRect = {-1, -1, -1, -1};
    GridRect dirtyPatchRect = {-1, -1, -1, -1};
    GridRect dirtyPatchTileRect = {-1, -1, -1, -1};

    // While not 0 no actor of the location takes damage.
    float damagePause = 0.0f;

private:
    // Location services: the hero as an actor (looked up by id when not linked yet); what entering and
    // activating share; the work of the first visit.
    Actor* HeroActor() const;
    void BecomeCurrent();
    void PrepareFirstVisit();

    void FreeGrid();
    // Releases the texture reference and takes the named one (none for no name), loading it at once.
    void ReplaceTexture(Texture*& slot, const char* name);
};

// Brush shapes: bit 1 rect, 2 circle, 4 line along x, 8 line along z; 16 smooth falloff.
// The weight of grid point (x, z) for a brush of the radius (grid steps) centred at (centreX,
// centreZ): 1 at the centre (result 1), the falloff or 1 inside (result 2), none outside (result 0).
int BrushWeight(int32_t shape, int32_t radius, int32_t x, int32_t z, int32_t centreX, int32_t centreZ, float* weight);
// The hero control's ray-pick filters (hero: the hero as an Actor). A hostile target is a shown
// non-actor or an actor hostile to the hero; an interaction target a shown non-actor or an actor
// with a ranged attack.
bool AcceptHostileTarget(DynamicObject* object, void* hero);
bool AcceptInteractionTarget(DynamicObject* object, void* user);

// The editor's autosave interval (TrnAutoSave); each location created afterwards copies it.
extern float editorAutosaveInterval;
