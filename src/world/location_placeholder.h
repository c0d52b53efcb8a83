#pragma once
// Stand-in for the location until locations land: the least the view margins, the camera, the
// display-mode code, the frame step and the scene objects need.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/camera.h"
#include "gui/timed_text_queue.h"

class BehaviourManager;
class Dialogue;
class Building;
class DynamicObjectManager;
class EffectList;
class GameObject;
class LevelObject;
class LevelObjectManager;
class LightManager;
class LocationSounds;
class NavigationMap;
class Actor;
class ObjectContainer;

// A point of the terrain grid (25 units apart) with the level objects fixed to it, sorted by runtime
// id.
class TerrainVertex {
public:
    // Inserts the object at its place by runtime id unless it is there already.
    void AttachObject(LevelObject* object);
    // Removes the object when present.
    void DetachObject(LevelObject* object);

    std::vector<LevelObject*> objects;  // not owned
};

// A colour of the location's light settings: floats and the packed ARGB form.
struct LocationColour {
    float r, g, b, a;
    uint32_t packed;
};

class Location {
public:
    Location();
    virtual ~Location();
    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    // After a margin change: flags the view as changed and takes over whether the 3D view is shown.
    void RefreshView();
    // A dialogue or text the player was shown is finished (once). Stand-in: notes come with the
    // location's note list.
    void FinishNote(Dialogue* /*note*/) {}
    // The cut-scene bar factor the GUI draws, 0 (none) .. 1; the editor's free camera comes later.
    float LetterboxAmount() const { return cutsceneBlend; }
    // Called on the current location after a display-mode change with reload.
    virtual void OnDisplayModeChanged() {}
    // Draws the location (pass flags: 0 normal, 0x800 water reflection).
    virtual void Render(int /*passFlags*/) {}
    // The drawing after the background's margin bars.
    virtual void RenderOverlay() {}
    // The location's water index is not negative.
    virtual bool HasWater() const { return false; }
    // Marks the weather sounds and the environment for refresh.
    virtual void ResetEnvironment() {}
    // Makes the actor the hero (null: none). Stand-in until hero control lands: stores its id.
    void SetHero(Actor* actor);
    // Sets sunAngle (degrees) and the unit direction in which the sunlight travels: (s, -1, s)
    // normalised with s = sqrt(0.5 / tan(angle)^2), so the light falls at that elevation.
    void SetSunAngle(float degrees);
    // Fixes the object to the terrain vertex nearest its world position; without a terrain grid
    // there is none.
    void AttachToNearestVertex(LevelObject* object);
    // The terrain height at a ground position. Stand-in until the terrain lands: flat ground at 0,
    // or what terrainHeightAnswer says.
    float TerrainHeightAt(float x, float z) const { return terrainHeightAnswer ? terrainHeightAnswer(x, z) : 0.0f; }
    // Replaces the list of objects that can shade a vertex with those over the x-z rectangle
    // (min, max); the stand-in keeps no list.
    void CollectShadowCasters(const float /*min*/[2], const float /*max*/[2]) {}
    // The stored-lighting colour of a vertex (location: the Location). Stand-in until the lighting
    // lands: the location's light colour.
    static uint32_t VertexLightColour(const Vec3& position, const Vec3& normal, void* location);
    // Draws the current texture and states as a decal on the terrain: the width x depth rectangle
    // around centre, cut at every terrain vertex line (25 units apart) inside it, each point at the
    // greater of the terrain height and floor, plus lift; with a tolerance, only when its highest and
    // lowest points differ by no more. Stand-in until the terrain lands: over TerrainHeightAt.
    void DrawGroundDecal(const Vec3& centre, float lift, float width, float depth, uint32_t colour, float floor,
                         const float* tolerance) const;

    uint8_t viewActive = 1;  // the 3D view is shown
    float cutsceneBlend = 0;
    uint8_t renderEnabled = 1;
    float waterHeight = 0;  // height of the water plane the reflection pass mirrors at

    uint8_t editMode = 0;                  // the designers' editor is active here
    int32_t editorTool = 0;                // editor sub-mode bits; 0x80: camera paths play and steer
    GameObject* hero = nullptr;            // not owned; null: the camera flies freely
    int32_t heroId = 0;                    // the hero's object id, looked up every frame; 0 none
    Building* heroBuilding = nullptr;      // the building the hero is in; its open level is shown
    BehaviourManager* behaviours = nullptr;  // not owned by this stand-in
    uint8_t viewChanged = 1;               // raised whenever the view or its margins change
    Camera camera;

    uint8_t dayTime = 0;  // current time of day: SUNRISE 1, DAY 2, SUNSET 4, NIGHT 8; 0 none
    float sunAngle = 40.0f;
    Vec3 sunDirection = {0.0f, -1.0f, 0.0f};
    float shadowFactor = 0.4f;
    uint8_t lightingShadows = 0;
    LightManager* lightManager = nullptr;
    int32_t frameStamp = 0;         // advanced once per rendered frame; stamps per-pass visibility
    uint8_t showHiddenObjects = 0;  // editor: objects whose queryable byte is 0 are drawn too
    int32_t lightColourStamp = 0;   // changes whenever the light-colour factors change
    LocationColour lightColour = {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu};  // the sunlight's colour factors
    uint8_t localLighting = 0;      // set by LevelObject::ComputeLightingLocal
    LocationColour ambientColour = {0.58f, 0.6f, 0.68f, 1.0f, 0xFF9499ADu};

    LevelObjectManager* levelObjects = nullptr;      // owned
    DynamicObjectManager* dynamicObjects = nullptr;  // none until dynamic objects land
    EffectList* effects = nullptr;                   // owned: the running effect instances
    NavigationMap* navigationMap = nullptr;          // owned; always present
    LocationSounds* sounds = nullptr;                // none until locations make theirs
    std::unique_ptr<TimedTextQueue> bigText = std::make_unique<TimedTextQueue>();  // the timed messages
    std::function<float(float x, float z)> terrainHeightAnswer;  // tests only, until the terrain lands
    ObjectContainer* newGroup = nullptr;  // editor: the group being assembled
    Vec3 cursorFarPoint = {0.0f, 0.0f, 0.0f};  // far end of the mouse ray
};
