/*
 * Builds, empties and destroys the contents of a level, and holds the small setters for its view,
 * editor samples, music, textures and flags. The constructor allocates the managers the location
 * owns; Clear empties them but keeps them allocated, so the same location can be filled again. The
 * destructor runs Clear first and deletes the managers afterwards. Setters with an audible effect
 * store their value at any time but reach the sound side only once the location has been entered.
 */
#include "world/location/location.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/view/background.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "characters/objects/dynamic_object.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/missile_generator_list.h"
#include "events/fields/wall_emitters.h"
#include "events/dialogue/note_list.h"
#include "foundation/formats/chunk.h"
#include "foundation/math/fast_math.h"
#include "fx/core/effect_list.h"
#include "models/objects/game_object.h"
#include "gui/text/timed_text_queue.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/building.h"
#include "level/navigation_map.h"
#include "sound/sound3d.h"
#include "sound/sound_manager.h"
#include "world/sky/sky_dome.h"
#include "world/terrain/terrain_grid_map.h"
#include "world/terrain/terrain_ground_store.h"
#include "world/terrain/terrain_model_library.h"
#include "world/sky/time_environment_table.h"

namespace {

// A heap copy freed with std::free; null for null or empty text.
char* CopyText(const char* text) {
    if (!text || !*text) return nullptr;
    // The count includes the terminating zero, so "abc" takes 4 bytes.
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    std::memcpy(copy, text, length);
    return copy;
}

// Takes the pointer by reference and nulls it, so freeing the same member again does nothing.
void FreeText(char*& text) {
    std::free(text);
    text = nullptr;
}

void ReleaseTextureRef(Texture*& texture) {
    if (texture) textureManager.ReleaseTexture(texture);
    texture = nullptr;
}

// T must be a complete class here for its destructor to run, which is why the headers of the owned
// classes are included above.
template <typename T>
void DeleteOwned(T*& object) {
    delete object;
    object = nullptr;
}

}  // namespace

void GridRect::Extend(int32_t x, int32_t z) {
    // The first point replaces the -1 markers; std::min would otherwise keep -1 as the lower
    // bound. From empty, (5, 3) gives x 5..5, z 3..3, and then (2, 7) gives x 2..5, z 3..7.
    if (IsEmpty()) {
        minX = maxX = x;
        minZ = maxZ = z;
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minZ = std::min(minZ, z);
    maxZ = std::max(maxZ, z);
}

float editorAutosaveInterval = 0.0f;

Location::Location() {
    autosaveTimer = editorAutosaveInterval;
    camera.owner = this;
    selectionBox.owner = this;
    weather.SetRain(500.0f, 270.0f, 30.0f, 0x22777B88u);
    weather.Stop();

    levelObjects = new LevelObjectManager(this);
    dynamicObjects = new DynamicObjectManager(this);
    navigationMap = new NavigationMap;
    timeEnvironments = new TimeEnvironmentTable(this);
    behaviours = new BehaviourManager;
    // This constructor takes no location, so the back link is set by hand.
    behaviours->location = this;
    effects = new EffectList(this);
    damageFields = new FieldEffectManager(this);
    skyDome = new SkyDome;
    skyDome->Build();
    electricFields = new WallSparkList(this);
    thunderFields = new WallMissileList(this);
    missileGenerators = new MissileGeneratorList(this);
    notes = new NoteList;
    notes->Init();
    bigText = new TimedTextQueue;
    // Derives sunDirection from the default angle, replacing the straight-down initial value. At
    // 40 degrees the header's formula gives about (0.54, -0.64, 0.54).
    SetSunAngle(sunAngle);
}

Location::~Location() {
    // Clearing calls out (the objects' removals, the listener): nothing reads the location meanwhile.
    // An editor's file dialog opened for it then closes unanswered at its next pass.
    DropReferences();
    // Must come before the deletes below, because Clear calls the managers without null checks.
    Clear();
    // The listener must not keep a list that goes with this location.
    sound3D.DetachLocationSounds(&sounds);
    // The managers go in the order they were made, not in reverse, so the destructor of a later
    // one must not rely on an earlier one: effects, for example, outlives both object managers.
    DeleteOwned(levelObjects);
    DeleteOwned(dynamicObjects);
    DeleteOwned(navigationMap);
    DeleteOwned(timeEnvironments);
    DeleteOwned(behaviours);
    DeleteOwned(effects);
    DeleteOwned(damageFields);
    DeleteOwned(skyDome);
    DeleteOwned(electricFields);
    DeleteOwned(thunderFields);
    DeleteOwned(missileGenerators);
    DeleteOwned(notes);
    delete terrainClipboard;
    terrainClipboard = nullptr;
    DeleteOwned(bigText);
}

void Location::FreeGrid() {
    terrainRoot.ReleaseChildren();
    terrainRoot.built = 0;
    for (TerrainVertex* vertex : vertexBlocks) delete vertex;
    vertexBlocks.clear();
    // These are objects already deleted through vertexBlocks, so only the list is emptied.
    cornerVertices.clear();
    for (TerrainRect* rect : rects) delete rect;
    rects.clear();
    // With zero counts RectAt and VertexAt answer null for every index instead of reading the
    // emptied vectors.
    cellsX = cellsZ = cornersX = cornersZ = verticesX = verticesZ = 0;
    quadtreeDepth = 0;
    dirtyVertexRect.Clear();
    delete groundStore;
    groundStore = nullptr;
}

void Location::Clear() {
    FreeGrid();
    // The picks point at rects and vertices that FreeGrid has just deleted.
    cursorPatch = nullptr;
    cursorCornerVertex = nullptr;
    cursorVertex = nullptr;
    brushCentre = nullptr;
    lastCursorPatch = nullptr;  // the frame update's previous picks and per-frame hovers
    lastCursorCornerVertex = nullptr;
    lastCursorVertex = nullptr;
    areaObject = nullptr;
    cursorObject = nullptr;
    textureSet = nullptr;
    tileModel = nullptr;
    newGroup = nullptr;  // the groups being assembled go with the objects
    newActorGroup = nullptr;
    selectedClass = 0;
    FreeText(filePath);
    FreeText(nameKey);
    FreeText(baseName);
    selectionBox.Reset();  // it points at objects that are about to go
    openContainer = nullptr;
    delete containerCopy;  // unregistered: the manager does not destroy it
    containerCopy = nullptr;
    levelObjects->DestroyAll();
    dynamicObjects->Clear();
    navigationMap->Clear();
    timeEnvironments->Clear();
    behaviours->Clear();
    // Fields hold links into the walk network just cleared.
    damageFields->Destroy();
    missileGenerators->Destroy();
    electricFields->Destroy();
    thunderFields->Destroy();
    // The atlas goes back to the location's own library when one is set, else to the global one;
    // the :: is needed because the member hides the global name.
    if (escarpmentAtlas) (terrainModelLibrary ? terrainModelLibrary : &::terrainModelLibrary)->ReleaseAtlas(escarpmentAtlas);
    escarpmentAtlas = nullptr;
    ReleaseTextureRef(skyTexture);
    ReleaseTextureRef(reflectionTexture);
    FreeText(musicName);
    FreeText(musicOverride);
    notes->Destroy();
    heroFadeTimer = 0.0f;
    ReleaseFogMap();
    ReleaseSecondMapTexture();
    if (savedState) savedState->Free();  // a chunk frees its children only through Free
    DeleteOwned(savedState);
    bigText->Clear(false);
}

void Location::SetVillage(bool on) {
    const int32_t value = on ? villageTag : 0;
    if (value == village) return;
    village = value;
    // Counts down without an unsigned wrap: 3 objects are visited as 2, 1, 0 and an empty list not
    // at all. An object erased during its own call would shift only entries already visited.
    for (size_t i = dynamicObjects->objects.size(); i-- > 0;) dynamicObjects->objects[i]->OnVillageChanged();
}

void Location::RefreshView() {
    // Raised here because SetViewActive returns early when the shown state stays the same.
    viewChanged = 1;
    SetViewActive(background.viewVisible != 0);
}

void Location::SetViewActive(bool active) {
    if ((viewActive != 0) == active) return;
    viewActive = active ? 1 : 0;
    // A button held across the switch must not count as held afterwards; it needs a new click to
    // set its latch.
    leftLatch = rightLatch = 0;
    Vec3 listener;
    camera.FocusPoint(listener);
    sound3D.AttachLocationSounds(active ? &sounds : nullptr, listener, camera.direction);
    // A location not yet entered, or one without active weather, has no weather sounds to switch.
    if (entered && weather.IsActive()) {
        if (active) weather.RestartSounds(0);
        else weather.StopSounds(0);
    }
}

void Location::SetEditMode(bool on) {
    if ((editMode != 0) == on) return;
    editMode = on ? 1 : 0;
    leftLatch = rightLatch = 0;
    // Without a hero the camera flies freely and keeps its angles.
    if (!on && hero) camera.ResetAngles();
}

// Splits the sample number into decimal digits: 37 is stored as 7 units and 3 tens. The tens must
// fit a byte, so n may run from 0 to 2559.
void Location::SetPaintSample(int n) {
    paintSampleUnits = static_cast<uint8_t>(n % 10);
    paintSampleTens = static_cast<uint8_t>(n / 10);
}

void Location::SetEscarpmentSample(int n) {
    escarpmentSampleUnits = static_cast<uint8_t>(n % 10);
    escarpmentSampleTens = static_cast<uint8_t>(n / 10);
}

void Location::SetDayTime(uint8_t mask) {
    dayTime = mask;
    // Comes after the store, so objects that read dayTime during the call see the new mask.
    levelObjects->NotifyDayTimeChanged();
}

void Location::SetMusic(const char* name) {
    // Freed before the copy is made, so name must not point into musicName itself.
    FreeText(musicName);
    musicName = CopyText(name);
    if (entered && soundManager) soundManager->PlayLocationMusic(musicName, -1, 0, -500);
}

void Location::PlayMusicOverride(const char* name) {
    FreeText(musicOverride);
    musicOverride = CopyText(name);
    // A cleared override is not passed on, whereas SetMusic hands over even a null name.
    if (entered && soundManager && musicOverride) soundManager->PlayLocationMusic(musicOverride, 1, 0, -500);
}

void Location::SetMusicVolume(float volume) {
    // NaN is caught first because std::clamp would return it unchanged; 1.7 becomes 1 and -0.2
    // becomes 0.
    musicVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void Location::ReplaceTexture(Texture*& slot, const char* name) {
    // Released before the name is checked, so a null or empty name still removes the old texture.
    ReleaseTextureRef(slot);
    if (!name || !*name) return;
    slot = textureManager.GetTexture(0, name);
    LoadPendingTextures();
}

void Location::SetSkyTexture(const char* name) { ReplaceTexture(skyTexture, name); }

void Location::SetReflectionTexture(const char* name) { ReplaceTexture(reflectionTexture, name); }

// The old link is simply overwritten; unlike the texture slots, no reference is given back.
void Location::SetOnVisitFlag(const char* name) { onVisitFlag = name && *name ? globalFlags.Find(name, true) : nullptr; }

void Location::SetOnActiveFlag(const char* name) { onActiveFlag = name && *name ? globalFlags.Find(name, true) : nullptr; }

