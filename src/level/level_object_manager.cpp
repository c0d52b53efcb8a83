/*
 * Owns a location's level objects and finds them by id, name, view and ray. Register hands out
 * rising ids and files each object in one of two id-ordered lists, plus a name index when it has a
 * name; the binary searches depend on those orders. Detach undoes this and clears the other lists
 * that may still hold the object before its id returns to 0. CollectVisible fills the list of the
 * current render pass, which Update, picking and area drawing walk. InitSectors must build the
 * sector grid before PlaceInSectors can file objects in its leaves.
 */
#include "level/level_object_manager.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/shell/loading_screen.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "level/area.h"
#include "level/building.h"
#include "level/navigation_map.h"
#include "models/objects/level_object.h"
#include "models/placed/placed_model.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

// Compared with squared distances, so it amounts to a reach of 100000 units.
constexpr float kNoPickLimit = 1e10f;

// The passes that size, pack, stream and unpack vertex data share this test, because they have to
// visit the same objects in the same order.
bool IsTopLevel(LevelObject* object) { return object->IsSaved() && object->GetGroupLink() == nullptr; }

// Left squared because the ray tests take their distance limit in that form, which also saves a
// square root.
float SquaredLength(const Vec3& a, const Vec3& b) {
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return x * x + y * y + z * z;
}

// Index of an entry named name in the name index, -1 when none.
int32_t NameSlot(const LevelObjectList& names, const char* name) {
    int32_t low = 0, high = names.count - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int c = std::strcmp(names[mid]->GetName(), name);
        // Among equal names this can be any one of the run, so FindByName looks to both sides of
        // it.
        if (c == 0) return mid;
        if (c < 0) low = mid + 1;
        else high = mid - 1;
    }
    return -1;
}

}  // namespace

LevelObjectManager::LevelObjectManager(Location* owner) : location(owner) { root.location = owner; }

// Objects go first: DestroyList reaches through sectorCells into the leaves, which must still
// exist then.
LevelObjectManager::~LevelObjectManager() {
    DestroyAll();
    leafTable.Clear();
    root.DestroyChildren();
}

// ---- id lists ----

int32_t LevelObjectManager::IdSlot(const LevelObjectList& list, int32_t id) {
    // Works only while the list is sorted by id. Register keeps that order without sorting, since
    // it appends under a growing counter.
    int32_t low = 0, high = list.count - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        if (list[mid]->id == id) return mid;
        if (list[mid]->id < id) low = mid + 1;
        else high = mid - 1;
    }
    return -1;
}

// Scans from the end, which is quick for the newest objects with their high ids. Inserting id 5
// into 2, 4, 7 steps past the 7 and lands at index 2. An object already listed is not entered
// twice.
void LevelObjectManager::InsertById(LevelObjectList& list, LevelObject* object) {
    if (list.Contains(object)) return;
    int32_t at = list.count;
    while (at > 0 && list[at - 1]->id > object->id) --at;
    list.Insert(at, &object);
}

// Finds the first slot whose name is not smaller, so a new object goes ahead of others with the
// same name: b put into a, b, b, c lands at index 1.
void LevelObjectManager::InsertName(LevelObject* object) {
    const char* name = object->GetName();
    int32_t low = 0, high = names.count;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (std::strcmp(names[mid]->GetName(), name) < 0) low = mid + 1;
        else high = mid;
    }
    names.Insert(low, &object);
}

// An object held by another location's manager is taken out there first. That sets its id to 0,
// and only then does the id test let it be entered here. A nonzero id means the object is already
// registered, and the call ends without change.
void LevelObjectManager::Register(LevelObject* object) {
    if (object->location && object->location != location && object->location->levelObjects)
        object->location->levelObjects->Unregister(object, false);
    if (object->id != 0) return;
    // Kept so that RemoveById can take back the newest id.
    previousIdCounter = idCounter;
    object->id = ++idCounter;
    ((object->kindMask & LevelObject::kKindEditorMarker) ? markers : objects).Append(object);
    // Unnamed objects stay out of the index, because its string comparisons cannot take a null
    // name.
    if (object->GetName()) InsertName(object);
    // During isolation CollectVisible does not consult the sector tree, so a new object outside
    // this list would stay unseen. Appending keeps the id order, as the new id is the highest.
    if (isolation) isolation->Append(object);
    object->SetLocation(location);
    listsDirty = 1;
    object->OnRegistered();
}

// The hook runs even when the object turns out not to be registered here. The result is 1 when the
// object was taken out of a list and 0 otherwise; it is deleted only if destroying is set.
int LevelObjectManager::Unregister(LevelObject* object, bool destroying) {
    object->OnUnregistered(destroying);
    if (location && location->newGroup == object) location->newGroup = nullptr;
    if (object->id < 1 || object->location != location) return 0;
    return RemoveById(object->id, destroying);
}

int LevelObjectManager::RemoveById(int32_t id, bool destroying) {
    LevelObjectList* list = &objects;
    int32_t at = IdSlot(objects, id);
    if (at < 0) {
        list = &markers;
        at = IdSlot(markers, id);
    }
    if (at < 0) return 0;
    LevelObject* object = (*list)[at];
    Detach(*list, at, id);
    if (!destroying) return 1;
    // Destroying the newest object gives its number back, but just one step is remembered. With
    // ids 1 to 3, destroying 3 sets the counter to 2; destroying 2 next leaves it at 2, so the
    // following object gets 3.
    if (id == idCounter) idCounter = previousIdCounter;
    delete object;
    return 1;
}

// Takes the object out of the bookkeeping without calling its unregister hook or deleting it. The
// slot found by id must also hold this very object, or another one with the same id would be
// detached instead.
void LevelObjectManager::Forget(LevelObject* object) {
    for (LevelObjectList* list : {&objects, &markers}) {
        int32_t at = IdSlot(*list, object->id);
        if (at < 0 || (*list)[at] != object) {
            // Someone changed the id: found by address instead.
            for (at = list->count - 1; at >= 0 && (*list)[at] != object; --at) {
            }
        }
        if (at >= 0) {
            Detach(*list, at, object->id);
            return;
        }
    }
}

// Shared last step of RemoveById and Forget. The index must be valid, and the object itself stays
// alive, so deleting it is up to the caller.
void LevelObjectManager::Detach(LevelObjectList& list, int32_t at, int32_t id) {
    LevelObject* object = list[at];
    list.RemoveAt(at);
    if (location && location->navigationMap) location->navigationMap->RemoveCarrier(id);
    RemoveFromSectors(object);
    // Object and element are dropped together, since the element belongs to the path area of that
    // object.
    if (pickedAreaObject == object) {
        pickedAreaObject = nullptr;
        pickedAreaElement = nullptr;
    }
    if (object->GetName()) names.RemoveAll(object);
    // Every pass list is searched: a view test may have listed the object without marking it.
    for (LevelObjectList& pass : passLists) pass.RemoveAll(object);
    if (isolation) isolation->RemoveAll(object);
    if (pickExclusion) pickExclusion->RemoveAll(object);
    pendingRemovals.RemoveAll(object);
    listsDirty = 1;
    // Cleared last, as the steps above work for a registered object. An id of 0 is what tells
    // Register, PlaceInSectors and Update that the object is not in the lists.
    object->id = 0;
}

// Puts the removal off until Update. A second request for the same object has no effect, because
// InsertById refuses duplicates.
void LevelObjectManager::QueueRemoval(LevelObject* object) { InsertById(pendingRemovals, object); }

void LevelObjectManager::DestroyList(LevelObjectList& list) {
    // Taken from the end one at a time: a destructor may unregister other objects of the list.
    while (list.count > 0) {
        LevelObject* object = list[list.count - 1];
        list.RemoveAt(list.count - 1);
        object->DetachFromGroup();
        RemoveFromSectors(object);
        // With the id at 0, an Unregister call made during destruction returns 0 instead of
        // searching the lists.
        object->id = 0;
        delete object;
    }
    list.Clear();
}

void LevelObjectManager::DestroyAll() {
    isolation.reset();
    pickExclusion.reset();
    // The next object gets id 1 again, so loading the same objects in the same order gives them
    // the same runtime ids.
    previousIdCounter = idCounter = 0;
    // Nothing may keep a pointer to a destroyed object.
    for (LevelObjectList& pass : passLists) pass.count = 0;
    pendingRemovals.Clear();
    names.Clear();
    pickedAreaObject = nullptr;
    pickedAreaElement = nullptr;
    DestroyList(objects);
    DestroyList(markers);
}

void LevelObjectManager::Rename(LevelObject* object, const char* name) {
    // An id outside the issued range means the name index does not hold the object, so only its
    // name changes.
    if (object->id < 1 || object->id > idCounter) {
        object->SetName(name, false);
        return;
    }
    // The object must leave the index and be entered again under the new name; changing the name
    // in place would break the sort order that the binary searches need.
    if (object->GetName()) names.RemoveAll(object);
    object->SetName(name, false);
    if (object->GetName()) InsertName(object);
}

// ---- lookups ----

LevelObject* LevelObjectManager::FindById(int32_t id) const {
    int32_t at = IdSlot(objects, id);
    if (at >= 0) return objects[at];
    at = IdSlot(markers, id);
    return at >= 0 ? markers[at] : nullptr;
}

// The first object with the file id decides: if its kind does not match, the answer is null and
// the search ends. A mask of 0 accepts any kind.
LevelObject* LevelObjectManager::FindByFileId(int32_t fileId, uint32_t kindMask) const {
    // File ids follow the file's order, not the runtime ids, so the lists are searched through.
    for (const LevelObjectList* list : {&objects, &markers})
        for (LevelObject* object : *list)
            if (object->fileId == fileId) return kindMask == 0 || (object->kindMask & kindMask) ? object : nullptr;
    return nullptr;
}

LevelObject* LevelObjectManager::FindByName(const char* name, uint32_t kindMask) const {
    if (!name) return nullptr;
    const int32_t found = NameSlot(names, name);
    if (found < 0) return nullptr;
    auto matches = [&](int32_t i) { return kindMask == 0 || (names[i]->kindMask & kindMask) != 0; };
    if (matches(found)) return names[found];
    // Equal names stand side by side, so each loop can stop at the first different one. If several
    // of them match the mask, the one returned depends on where the binary search landed.
    for (int32_t i = found - 1; i >= 0 && std::strcmp(names[i]->GetName(), name) == 0; --i)
        if (matches(i)) return names[i];
    for (int32_t i = found + 1; i < names.count && std::strcmp(names[i]->GetName(), name) == 0; ++i)
        if (matches(i)) return names[i];
    return nullptr;
}

int LevelObjectManager::CollectMarkersByKind(LevelObjectList& out, uint32_t kindMask) const {
    int appended = 0;
    for (LevelObject* marker : markers) {
        if ((marker->kindMask & kindMask) == 0) continue;
        out.Append(marker);
        ++appended;
    }
    return appended;
}

// ---- the frame ----

LevelObjectList& LevelObjectManager::CurrentPassList() { return passLists[CurrentRenderPass()]; }

void LevelObjectManager::Update() {
    // Removals queued while this walk runs wait for the next frame.
    for (int32_t n = pendingRemovals.count; n > 0 && pendingRemovals.count > 0; --n) {
        LevelObject* object = pendingRemovals[0];
        // Taken off the queue before the object is unregistered and perhaps deleted. The loop also
        // tests the count again, since one removal can take further objects out of the queue.
        pendingRemovals.RemoveAt(0);
        // The kStateOff bit decides between deleting the object and merely taking it out of the
        // lists.
        Unregister(object, (object->state & GameObject::kStateOff) != 0);
    }
    if (renderDevice) renderDevice->SetWorldMatrix(nullptr);
    // Its limits are inverted, so it contains no point; it stands in when there is no hero.
    const ScreenRect noHero = {9999, 9999, -9999, -9999};
    const ScreenRect& heroRect = location && location->hero ? location->hero->screenRect : noHero;
    // Copies: an update may take objects out of the lists or delete them (a script's removal run by
    // a box); each is read only while it exists and still belongs to the location.
    auto kept = [this](const WeakRef<LevelObject>& entry) -> LevelObject* {
        LevelObject* object = entry;
        return object && object->id != 0 && object->location == location ? object : nullptr;
    };
    const LevelObjectList& pass = CurrentPassList();
    const std::vector<WeakRef<LevelObject>> drawn(pass.begin(), pass.end());
    for (const WeakRef<LevelObject>& entry : drawn) {
        LevelObject* object = kept(entry);
        if (!object) continue;
        object->Update();
        if (!kept(entry)) continue;
        object->UpdateScreenRect();
        object->CheckObstruction(heroRect);
    }
    // A second walk, so that the updates and obstruction tests of the whole pass are done before
    // any fade advances.
    for (const WeakRef<LevelObject>& entry : drawn)
        if (LevelObject* object = kept(entry)) object->UpdateFade();
    // Objects gliding toward a target move on while nobody sees them.
    const std::vector<WeakRef<LevelObject>> named(names.begin(), names.end());
    for (const WeakRef<LevelObject>& entry : named) {
        LevelObject* object = kept(entry);
        // Visible objects are skipped because the first walk has already updated them. Since this
        // walk runs over the name index, an object without a name is not moved here.
        if (!object || object->IsVisibleInPass() || !object->moveTarget) continue;
        object->Update();
        if (!kept(entry)) continue;
        object->UpdateScreenRect();
        object->CheckObstruction(heroRect);
    }
}

// Writes the given value, true as well as false; CollectVisible uses it both ways.
void LevelObjectManager::ClearVisibleMarks(const LevelObjectList& list, bool value) {
    for (LevelObject* object : list) object->SetVisibleInPass(value);
}

void LevelObjectManager::AppendVisibleFrom(const LevelObjectList& list) {
    LevelObjectList& pass = CurrentPassList();
    for (LevelObject* object : list)
        if (object->state == 0 && object->CheckVisible()) pass.Append(object);
}

void LevelObjectManager::CollectVisible(bool showAll) {
    if (renderDevice) renderDevice->SetWorldMatrix(nullptr);
    LevelObjectList& pass = CurrentPassList();
    // The old marks are cleared while the pass list still names their objects; emptying the list
    // first would leave those objects marked as visible.
    ClearVisibleMarks(pass, false);
    pass.count = 0;
    // During isolation just the isolated and pick-excluded objects can enter the pass.
    if (isolation) {
        AppendVisibleFrom(*isolation);
        if (pickExclusion) AppendVisibleFrom(*pickExclusion);
    } else {
        root.TestVisibility(pass, showAll);
    }
    // A model's view test writes its byte without the frame's stamp; stamped here, an object seen
    // for the first time reads as visible in this frame and takes one step, not a second one as an
    // unseen glider.
    ClearVisibleMarks(pass, true);
    listsDirty = 0;
}

// Also drops a pick exclusion, so BeginPickExclusion has to come after this call.
void LevelObjectManager::BeginIsolation() {
    EndIsolation();
    isolation = std::make_unique<LevelObjectList>(kListStep);
}

// Returns false when no isolation has begun or the id is unknown.
bool LevelObjectManager::AddToIsolation(int32_t id) {
    LevelObject* object = FindById(id);
    if (!isolation || !object) return false;
    InsertById(*isolation, object);
    return true;
}

void LevelObjectManager::EndIsolation() {
    isolation.reset();
    pickExclusion.reset();
}

void LevelObjectManager::BeginPickExclusion() { pickExclusion = std::make_unique<LevelObjectList>(kListStep); }

bool LevelObjectManager::AddToPickExclusion(int32_t id) {
    LevelObject* object = FindById(id);
    if (!pickExclusion || !object) return false;
    // Kept in id order because RayPick looks up exclusions with the binary search of IdSlot.
    InsertById(*pickExclusion, object);
    return true;
}

void LevelObjectManager::EndPickExclusion() { pickExclusion.reset(); }

// ---- picking ----

LevelObject* LevelObjectManager::RayPick(Vec3& hit, const Vec3& start, const Vec3& end, int* hitResult,
                                         uint8_t stateMask, uint8_t pickMask) {
    // The objects share this squared limit, which starts at 100 for a segment 10 units long. The
    // last object to answer becomes the result, so finding the nearest relies on each hit lowering
    // the limit.
    float best = SquaredLength(start, end);
    LevelObject* result = nullptr;
    for (LevelObject* object : CurrentPassList()) {
        // A mask of 0 switches its filter off, here and in the next test.
        if (stateMask != 0 && !object->TestContentFlags(static_cast<int8_t>(stateMask))) continue;
        if (pickMask != 0 && (object->disabled || (object->pickBits & pickMask) == 0)) continue;
        if (pickExclusion && IdSlot(*pickExclusion, object->id) >= 0) continue;
        const int answer = object->RayPick(hit, start, end, &best, true, stateMask);
        if (!answer) continue;
        result = object;
        // Written only on a hit, so the caller's value stays as it was when nothing is picked.
        if (hitResult) *hitResult = answer;
    }
    return result;
}

LevelObject* LevelObjectManager::FindSegmentBlocker(Vec3& hit, const Vec3& start, const Vec3& end) {
    float squaredLength = SquaredLength(start, end);
    LevelObject* result = nullptr;
    for (LevelObject* object : CurrentPassList()) {
        // Any fade above 0 takes an object out of the test, so even a slightly faded one does not
        // block the segment.
        if (object->GetFadeAmount() > 0.0f) continue;
        if (object->HitCollisionMesh(hit, start, end, &squaredLength)) result = object;
    }
    return result;
}

// Looks at pass 0 whichever pass is current, and stops at the first wall hit. It therefore tells
// whether the way is blocked, but not where or by which model.
bool LevelObjectManager::HitTestPlacedModels(const Vec3& from, const Vec3& to) {
    const LevelObjectList& pass = passLists[0];
    for (int32_t i = pass.count - 1; i >= 0; --i) {
        LevelObject* object = pass[i];
        if (!(object->kindMask & LevelObject::kKindModel) || !(object->GetCameraFlags() & LevelObject::kCameraObstacle))
            continue;
        auto* model = dynamic_cast<PlacedModel*>(object);
        Vec3 hit;
        if (model && model->HitWallPart(hit, from, to, nullptr)) return true;
    }
    return false;
}

// Keeps the area and an index in place of the raw address, so the triangle can still be found
// after the array has moved. An address outside the owner's array gives an empty pick with index
// -1.
PickedAreaTriangle& PickedAreaTriangle::operator=(AreaTriangle* triangle) {
    Area* owner = triangle ? triangle->owner : nullptr;
    const AreaTriangle* first = owner ? owner->triangles.data : nullptr;
    const bool held = first && triangle >= first && triangle < first + owner->triangles.count;
    area = held ? owner : nullptr;
    index = held ? static_cast<int32_t>(triangle - first) : -1;
    return *this;
}

PickedAreaTriangle::operator AreaTriangle*() const {
    Area* owner = area;
    // The index is checked against the present count, as the array may have shrunk since the pick.
    if (!owner || index < 0 || index >= owner->triangles.count) return nullptr;
    return &owner->triangles[index];
}

void LevelObjectManager::PickAreaObject(float maxSquaredDistance) {
    pickedAreaElement = nullptr;
    pickedAreaObject = nullptr;
    // The negated comparison sends NaN to the default limit too, along with zero and negative
    // values.
    if (!(maxSquaredDistance > 0.0f)) maxSquaredDistance = kNoPickLimit;
    if (!location) return;
    const Vec3 eye = location->camera.Eye();
    for (LevelObject* object : CurrentPassList()) {
        if (!(object->kindMask & LevelObject::kKindModel)) continue;
        auto* model = dynamic_cast<PlacedModel*>(object);
        if (!model || !model->pathArea) continue;
        // The same limit variable goes to each model in turn and the last triangle returned is
        // kept, so the nearest wins only if TraceSegment lowers the limit on a hit.
        if (AreaTriangle* triangle =
                model->pathArea->TraceSegment(eye, location->cursorFarPoint, &pickedAreaPoint, &maxSquaredDistance)) {
            pickedAreaElement = triangle;
            pickedAreaObject = object;
        }
    }
}

// ---- whole-level forwarding ----

int LevelObjectManager::VertexDataSize() {
    int size = 0;
    for (LevelObject* object : objects)
        if (IsTopLevel(object)) size += object->GetVertexColoursSize();
    return size;
}

// position is a running offset shared by the objects, so their blocks follow one another in list
// order and UnpackVertexData must walk the same order. The buffer needs room for what
// VertexDataSize reports.
void LevelObjectManager::PackVertexData(uint8_t* buffer, int& position) {
    for (LevelObject* object : objects)
        if (IsTopLevel(object)) object->StoreVertexColours(buffer, position);
}

void LevelObjectManager::StreamVertexData(Stream* stream) {
    for (LevelObject* object : objects)
        if (IsTopLevel(object)) object->ReadVertexColours(stream);
}

void LevelObjectManager::UnpackVertexData(const uint8_t* buffer, int& position, int size) {
    for (LevelObject* object : objects)
        if (IsTopLevel(object)) object->LocateVertexColours(buffer, position, size);
}

// Does not ask for IsTopLevel, so models that belong to a group are served as well.
void LevelObjectManager::SetModelVertexValues(const uint8_t* values) {
    for (LevelObject* object : objects)
        if (object->kindMask & LevelObject::kKindModel) object->ApplyVertexColours(values, nullptr, nullptr);
}

void LevelObjectManager::ApplyVertexColoursToVisible(const uint8_t* values, void (*callback)(int, int, void*),
                                                     void* context) {
    for (LevelObject* object : CurrentPassList()) object->ApplyVertexColours(values, callback, context);
}

void LevelObjectManager::ComputeLights(bool visibleOnly, ProgressBar* bar, float progressEnd) {
    LevelObjectList& list = visibleOnly ? passLists[0] : objects;
    // Leaving here also keeps the step below from dividing by a count of zero.
    if (list.count == 0) return;
    const float step = bar ? (progressEnd - bar->progress) / static_cast<float>(list.count) : 0.0f;
    for (int32_t i = 0; i < list.count; ++i) {
        list[i]->ComputeLighting();
        if (!bar) continue;
        bar->progress += step;
        DrawProgressBar(*bar, nullptr);
    }
}

void LevelObjectManager::DrawVisibleAreas() {
    for (LevelObject* object : CurrentPassList())
        if (object->kindMask & LevelObject::kKindModel)
            if (auto* model = dynamic_cast<PlacedModel*>(object)) model->DrawPathArea();
}

void LevelObjectManager::NotifyDayTimeChanged() {
    for (LevelObject* object : objects) object->OnDayTimeChanged();
    for (LevelObject* object : markers) object->OnDayTimeChanged();
}

void LevelObjectManager::SaveObjectStates(ChunkWriter& writer) {
    for (const LevelObjectList* list : {&objects, &markers})
        for (LevelObject* object : *list) {
            if (!object->HasSaveState()) continue;
            // Each state gets a list of its own, which lets LoadObjectStates pass over one whose
            // object is gone.
            writer.BeginList("obj", 0);
            object->SaveState(writer);
            writer.EndList();
        }
}

void LevelObjectManager::LoadObjectStates(Chunk* chunk) {
    if (!chunk) return;
    for (uint32_t i = 0; i < chunk->Count(); ++i) {
        Chunk* child = chunk->Child(i);
        if (!child || child->type != 'L') continue;
        ChunkReader reader(child);
        if (reader.AtEnd()) continue;
        // The state was written under the runtime id, which the same level file gives again.
        LevelObject* object = FindById(reader.GetInt(0, false));
        if (!object) continue;
        // Moves past the id just read, so LoadState starts at the object's own data.
        reader.Next();
        object->LoadState(reader);
    }
}

// ---- sectors ----

void LevelObjectManager::InitSectors(int newCellsX, int newCellsZ) {
    // The old leaves are released first. Objects are not filed in the new ones here; each needs a
    // call of PlaceInSectors for that.
    DestroySectors();
    cellsX = newCellsX > 0 ? newCellsX : 0;
    cellsZ = newCellsZ > 0 ? newCellsZ : 0;
    root.location = location;
    // The grid is centred on the origin: 4 cells reach from -2 to +2 cell sizes.
    const float halfX = static_cast<float>(cellsX) * SectorNode::kCellSize / 2.0f;
    const float halfZ = static_cast<float>(cellsZ) * SectorNode::kCellSize / 2.0f;
    root.Subdivide(cellsX, cellsZ, -halfX, -halfZ, halfX, halfZ, &leafTable, 0, 0, 0);
}

void LevelObjectManager::DestroySectors() {
    // The leaves go away: no object may keep pointing at them.
    for (const LevelObjectList* list : {&objects, &markers})
        for (LevelObject* object : *list) object->sectorCells.Clear();
    root.DestroyChildren();
    root.boxMin = root.boxMax = {0.0f, 0.0f, 0.0f};
    root.orientedBox.FromCorners(root.boxMin, root.boxMax);
    leafTable.Clear();
    cellsX = cellsZ = 0;
}

int LevelObjectManager::CellIndexAt(float x, float z, int& column, int& row) const {
    // Truncated toward zero: a point less than one cell below a low edge still gives the edge cell,
    // so an object just outside that edge is listed (drawn, picked and saved) in the edge leaf.
    auto cell = [](float offset) {
        // Half a cell below the edge gives -0.5, which truncates to 0; one and a half cells give
        // -1, which is outside.
        const double c = std::trunc(static_cast<double>(offset) / SectorNode::kCellSize);
        // The negated comparison catches NaN as well. Both limits keep the value within the range
        // that converts to int without undefined behaviour.
        if (!(c > -1e9)) return -1000000000;
        if (c > 1e9) return 1000000000;
        return static_cast<int>(c);
    };
    column = cell(x - root.boxMin.x);
    row = cell(z - root.boxMin.z);
    // column and row are set even when the result is -1; PlaceInSectors ignores the result and
    // clamps the two itself.
    if (column < 0 || column >= cellsX || row < 0 || row >= cellsZ) return -1;
    return row * cellsX + column;
}

void LevelObjectManager::PlaceInSectors(LevelObject* object) {
    // Starting from no cells lets the call be repeated after each move without leaving stale or
    // double entries.
    RemoveFromSectors(object);
    // Only registered objects: the manager must be able to take them out again.
    if (object->id == 0 || object->location != location || leafTable.count == 0) return;
    int column0, row0, column1, row1;
    CellIndexAt(object->boxMin.x, object->boxMin.z, column0, row0);
    CellIndexAt(object->boxMax.x, object->boxMax.z, column1, row1);
    if (column0 < 0) column0 = 0;
    if (row0 < 0) row0 = 0;
    if (column1 >= cellsX) column1 = cellsX - 1;
    if (row1 >= cellsZ) row1 = cellsZ - 1;
    // A box wholly outside the grid leaves the start beyond the end, so nothing is filed: with 4
    // columns, a box over columns 5 to 6 is clamped to 5 to 3.
    for (int row = row0; row <= row1; ++row)
        for (int column = column0; column <= column1; ++column) {
            SectorLeaf* leaf = leafTable[row * cellsX + column];
            leaf->Add(object);
            object->sectorCells.Append(leaf);
        }
}

void LevelObjectManager::RemoveFromSectors(LevelObject* object) {
    // The leaves drop the object while sectorCells still lists them; clearing it first would leave
    // them pointing at the object.
    for (SectorLeaf* leaf : object->sectorCells) leaf->Remove(object);
    object->sectorCells.Clear();
}
