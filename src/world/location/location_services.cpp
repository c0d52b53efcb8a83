// Objects, notes, drops, timed texts and the small queries of the current location.

#include <strings.h>

#include "characters/actor/actor.h"
#include "characters/ai/level_scaling.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/quest_log.h"
#include "events/dialogue/note_list.h"
#include "events/path_control_box.h"
#include "game/session/game_session.h"
#include "gui/text/timed_text_queue.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"

namespace {

constexpr int32_t kDropPools = 9;

}  // namespace

bool IsCurrentLocationName(const char* name) {
    const Location* location = gameSession.currentLocation;
    const char* current = location ? location->filePath : nullptr;
    return name && current && strcasecmp(name, current) == 0;
}

void Location::AddObject(GameObject* object) {
    if (!object) return;
    if (object->id < 1) {
        if (object->classFlags & kLevelObjectClass) levelObjects->Register(static_cast<LevelObject*>(object));
        if (object->classFlags & kDynamicObjectClass) dynamicObjects->Add(static_cast<DynamicObject*>(object), false);
    }
    // The selection keeps the object's kind with its id, which another manager may count too.
    SelectEditorObject(object);
    levelObjects->listsDirty = 1;
}

void Location::RemoveObject(GameObject* object, bool deleteObject) {
    if (!object || object->id <= 0) return;
    if (object->classFlags & kLevelObjectClass) {
        auto* levelObject = static_cast<LevelObject*>(object);
        levelObject->LeaveTerrainCell();
        if (deleteObject) levelObjects->Unregister(levelObject, true);
        else levelObject->SetOff(true);
    } else if (object->classFlags & kDynamicObjectClass) {
        if (deleteObject) dynamicObjects->Remove(static_cast<DynamicObject*>(object), true);
        else object->SetOff(true);
    }
    levelObjects->listsDirty = 1;
}

void Location::RemoveSelectedObject() {
    // The selection's own object, not whichever object another manager numbers the same.
    RemoveObject(EditorSelection(), false);
    SelectEditorObject(nullptr);
}

void Location::RequestRefresh() {
    notes->dirty = 1;
    questCheckPending = 1;
}

void Location::RefreshActorNotes() {
    notes->Clear();
    // Notes may add objects, and remove them: one removed before its turn reads null.
    const std::vector<WeakRef<DynamicObject>> objects(dynamicObjects->objects.begin(), dynamicObjects->objects.end());
    for (size_t i = objects.size(); i-- > 0;)
        if (Actor* actor = AsActor(objects[i].Get())) actor->RefreshNotes(false);
}

void Location::FinishNote(Dialogue* note) {
    if (!note || note->state == 2) return;
    note->state = 2;
    notes->RemoveFinished();
    questLog.StartQuestFromNote(note);
}

void Location::RollItemTables() {
    if (!balance) return;
    ItemGenerator::PrepareLocationPools(dropPools, ItemGenerator::DropClassTable(), kDropPools, DifficultyFactor());
}

float Location::DifficultyFactor() const { return levelScaling.LevelOf(experienceBasis); }

int32_t Location::GenerateDrop(std::vector<Item*>* list, int32_t poolIndex, int32_t flag) {
    if (poolIndex < 0 || poolIndex >= kDropPools) return 0;
    return ItemGenerator::GenerateDrop(list, &dropPools[poolIndex], flag, -1);
}

int32_t Location::FillDropItems(DynArray<Item*>& list, int32_t dropClass, int32_t flag) {
    std::vector<Item*> made;
    const int32_t count = GenerateDrop(&made, dropClass, flag);
    for (Item* item : made) list.Append(item);
    return count;
}

void Location::ShowTimedText(const char* text, bool isKey, bool small, float duration) {
    if (bigText && text) bigText->Add(text, isKey, small, duration);
}

bool Location::IsTextShowing(const char* name) const {
    // The big messages only: a small one (a save's note) never holds an event.
    return bigText && name && bigText->Contains(name, false);
}

void Location::SetPathControlLock(const char* name, int value) {
    if (!name || !levelObjects) return;
    auto* box = dynamic_cast<PathControlBox*>(levelObjects->FindByName(name, PathControlBox::kKindBit));
    if (!box) return;
    // The lock in force changes; the designed one stays as the location file has it.
    box->currentLock = value != 0 ? 1 : 0;
    RefreshPathControls(false);
}

void Location::CountDrawnPrimitives(int32_t& a, int32_t& b) {
    a = b = 0;
    terrainRoot.CountGeometry(a, b);
    if (weather.IsActive()) {
        int vertices = 0, triangles = 0;
        weather.AddStatistics(vertices, triangles);
        a += vertices;
        b += triangles;
    }
    for (GameObject* object : drawList) {
        int vertices = 0, faces = 0;
        object->AddGeometryCounts(vertices, faces);
        a += vertices;
        b += faces;
    }
}

float Location::LetterboxAmount() const {
    // In the editor the bars show while a camera path plays in path mode.
    if (editMode) return (editorTool & 0x80) && camera.playingPath ? 1.0f : 0.0f;
    return cutsceneBlend;
}

void Location::SetTerrainAtlas(const char* name) {
    TerrainModelLibrary* library = terrainModelLibrary ? terrainModelLibrary : &::terrainModelLibrary;
    TileAtlas* next = name && *name ? library->AcquireAtlas(name) : nullptr;
    if (escarpmentAtlas) library->ReleaseAtlas(escarpmentAtlas);
    escarpmentAtlas = next;
}
