/*
 * Registers the dynamic objects of a location under growing ids, sorts them into a grid of square
 * cells and drives their frame. The registry stays sorted by id so that lookups can use binary
 * search, while UpdateCell keeps an object in one leaf at a time for the area and segment queries.
 * CollectVisible rebuilds the pass lists and, in pass 0, the near list; Update first empties the
 * removal and deletion queues, then walks copies of those lists. Actor groups, sorted by id and
 * led by the member with the most points, are handled here too.
 */
#include "level/dynamic_object_manager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "items/item.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

// Where the object belongs in a list sorted by id.
std::vector<DynamicObject*>::iterator IdPlace(std::vector<DynamicObject*>& list, int32_t id) {
    return std::lower_bound(list.begin(), list.end(), id,
                            [](const DynamicObject* o, int32_t key) { return o->id < key; });
}

bool ByActorId(const Actor* a, const Actor* b) { return a->id < b->id; }

bool Erase(std::vector<DynamicObject*>& list, DynamicObject* object) {
    auto at = std::find(list.begin(), list.end(), object);
    if (at == list.end()) return false;
    list.erase(at);
    return true;
}

// The list must be sorted by address with std::less, or the binary search misses entries. A null
// list excludes nothing.
bool InSortedByAddress(const std::vector<DynamicObject*>* list, DynamicObject* object) {
    return list && std::binary_search(list->begin(), list->end(), object, std::less<DynamicObject*>());
}

// Cell coordinate of an offset from the grid origin, truncated toward zero; far-off and undefined
// positions fall outside any grid instead of overflowing the conversion.
int CellOf(float offset) {
    // Truncation also puts offsets up to one cell below the origin into cell 0: minus half a cell
    // gives -0.5, which becomes 0, while minus one and a half cells gives -1 and lies outside.
    const double cells = static_cast<double>(offset) / DynamicObjectManager::kCellSize;
    // Written as a negated comparison so that NaN, for which every comparison is false, takes this
    // branch too.
    if (!(cells > -1000000.0)) return -1000000;
    if (cells > 1000000.0) return 1000000;
    return static_cast<int>(cells);
}

// Busy states that keep an object from being picked when the caller asks.
constexpr uint32_t kBusyStates = 0x11300C0;
// Action states in which events make an actor stand idle.
constexpr uint32_t kIdleStates = 0x28F8738;

}  // namespace

// --- groups ---

void ActorGroupList::Insert(Actor* actor) {
    // The place is found by id, so an actor's id must not change while it is a member; otherwise
    // the order breaks and the duplicate test below can miss it.
    auto at = std::lower_bound(members.begin(), members.end(), actor, ByActorId);
    if (at != members.end() && *at == actor) return;
    members.insert(at, actor);
}

// True means the list is now empty, which RemoveMember takes as the order to delete it. The
// actor's own groupList pointer is not touched here.
bool ActorGroupList::Remove(Actor* actor) {
    auto at = std::lower_bound(members.begin(), members.end(), actor, ByActorId);
    // An actor whose id has changed since it was inserted, for instance to 0 by leaving its
    // location, is no longer where its id points, so the whole list is searched.
    if (at == members.end() || *at != actor) at = std::find(members.begin(), members.end(), actor);
    if (at != members.end()) members.erase(at);
    if (leader == actor) {
        leader = nullptr;
        ChooseLeader();
    }
    return members.empty();
}

// May delete the list, so the caller must not use the pointer afterwards. The actor's link is
// cleared before the removal, and only if it still points to this list.
void ActorGroupList::RemoveMember(ActorGroupList* list, Actor* actor) {
    if (!list) return;
    if (actor && actor->groupList == list) actor->groupList = nullptr;
    if (list->Remove(actor)) {
        // The remaining links (none, unless a caller left one behind) must not outlive the list.
        for (Actor* member : list->members)
            if (member->groupList == list) member->groupList = nullptr;
        delete list;
    }
}

// Picks the member with the most points, and the lowest id among equals, because the walk goes
// from high ids to low and accepts ties. With ids 3, 7, 9 and points 5, 8, 8, actor 9 is taken
// first, 7 replaces it on the tie and 3 falls short. An empty list gets no leader.
void ActorGroupList::ChooseLeader() {
    Actor* choice = nullptr;
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (!choice || (*it)->points >= choice->points) choice = *it;
    leader = choice;
}

// Builds a new group from the actors, skipping null entries and repeats, and returns null instead
// of an empty group. It works on its own copy, so the caller's array may change while the actors
// leave their former groups.
ActorGroupList* ActorGroupList::FromArray(const std::vector<Actor*>& actors) {
    std::vector<Actor*> sorted;
    for (Actor* actor : actors)
        if (actor) sorted.push_back(actor);
    if (sorted.empty()) return nullptr;
    // Sorting serves two ends: it brings repeats together for unique, and it gives the id order
    // that Insert and Remove search by.
    std::sort(sorted.begin(), sorted.end(), ByActorId);
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    auto* list = new ActorGroupList;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        (*it)->SetGroupList(nullptr);
        (*it)->groupList = list;
    }
    list->members = std::move(sorted);
    list->ChooseLeader();
    return list;
}

// --- registration ---

std::vector<WeakRef<DynamicObject>> DynamicObjectManager::KeptCopy(const std::vector<DynamicObject*>& list) {
    return std::vector<WeakRef<DynamicObject>>(list.begin(), list.end());
}

DynamicObjectManager::DynamicObjectManager(Location* owner) : location(owner) { root.location = owner; }

DynamicObjectManager::~DynamicObjectManager() {
    // Clear has to come first: it empties the leaves, whereas ClearGrid writes to the objects
    // still listed in them and would touch deleted ones.
    Clear();
    ClearGrid();
}

// Moves the object here from another location if need be, without destroying it, and gives it the
// next id. An object that still has an id after that step is already registered, and the call does
// nothing.
void DynamicObjectManager::Add(DynamicObject* object, bool updateCell) {
    if (!object) return;
    if (object->location && object->location != location && object->location->dynamicObjects)
        object->location->dynamicObjects->Remove(object, false);
    if (object->id != 0) return;
    // Remembered so that destroying the newest object gives its id back. With the counter at 41
    // the object gets 42; if it is destroyed before another is added, the counter returns to 41
    // and the next object is 42 again.
    previousIdCounter = idCounter;
    object->id = ++idCounter;
    // Appending keeps the registry sorted, since the new id is higher than those already in it.
    objects.push_back(object);
    object->state = 0;
    object->SetLocation(location);
    object->OnAddedToLocation();
    if (updateCell) UpdateCell(object);
}

// A kindMask of 0 accepts any kind; otherwise one shared bit is enough. Id 0 marks an unregistered
// object and finds nothing, as ids start at 1.
DynamicObject* DynamicObjectManager::FindById(int32_t id, uint32_t kindMask) const {
    auto at = std::lower_bound(objects.begin(), objects.end(), id,
                               [](const DynamicObject* o, int32_t key) { return o->id < key; });
    if (at == objects.end() || (*at)->id != id) return nullptr;
    if (kindMask && !((*at)->kindMask & kindMask)) return nullptr;
    return *at;
}

// Relies on the visibility flags to know which lists to search, so they must still be set when
// this runs; RemoveById clears them only afterwards.
void DynamicObjectManager::RemoveFromPassLists(DynamicObject* object) {
    for (int pass = 0; pass < 2; ++pass)
        if (object->visibleInPass[pass]) Erase(passLists[pass], object);
}

// Takes the object out of the registry, its cell and the working lists, then deletes it or leaves
// it unregistered. False means the id is unknown here. After a true result with destroy set, the
// object pointer may be dangling.
bool DynamicObjectManager::RemoveById(int32_t id, bool destroy) {
    auto at = IdPlace(objects, id);
    if (at == objects.end() || (*at)->id != id) return false;
    DynamicObject* object = *at;
    // The hero is released before the object's removal step, so that the location no longer names
    // it as hero while that step runs.
    if (location && id == location->heroId) {
        location->heroId = 0;
        location->hero = nullptr;
        if (Actor* actor = AsActor(object)) actor->RestoreAiControl();
    }
    if (object->visibleInPass[0] || object->visibleInPass[1]) RemoveFromPassLists(object);
    object->OnRemovedFromLocation();
    object->visibleInPass[0] = object->visibleInPass[1] = 0;
    object->savedVisibility = 0;
    // The place is searched again because an object registered or removed during the calls above
    // would make the earlier iterator invalid.
    objects.erase(IdPlace(objects, id));
    UnlinkFromLeaf(object);
    // No list may keep an object that is gone: the near list is walked by the frame step, and a
    // queued removal or deletion would free it twice.
    Erase(nearList, object);
    Erase(pendingRemoval, object);
    if (location && location->hero == object) location->hero = nullptr;
    // An object kept by its owner is only unregistered, even when destruction is asked for;
    // deleting it is the owner's business.
    if (destroy && !object->keptByOwner) {
        Erase(pendingDelete, object);
        // Read before the delete, since the id is gone with the object.
        const bool newest = object->id == idCounter;
        delete object;
        if (newest) idCounter = previousIdCounter;
        return true;
    }
    // The survivor gets id 0 and no location, which is what Add needs to register it again. An
    // entry in the deletion queue is left standing, so a deletion queued earlier still happens.
    object->location = nullptr;
    object->state = 0;
    object->id = 0;
    return true;
}

// Comparing the pointer as well as the id matters: ids are counted per manager, so an object of
// another location may carry an id that belongs to a different object here.
bool DynamicObjectManager::Remove(DynamicObject* object, bool destroy) {
    if (!object || FindById(object->id) != object) return false;
    return RemoveById(object->id, destroy);
}

// Takes the object out of its cell and the pass lists at once but leaves it registered until
// RunQueues, so FindById still finds it and CancelRemoval can bring it back. Scheduling it twice
// has no further effect.
void DynamicObjectManager::ScheduleRemoval(DynamicObject* object) {
    UnlinkFromLeaf(object);
    auto at = IdPlace(pendingRemoval, object->id);
    if (!(at != pendingRemoval.end() && *at == object)) pendingRemoval.insert(at, object);
    RemoveFromPassLists(object);
}

bool DynamicObjectManager::CancelRemoval(DynamicObject* object) {
    auto at = IdPlace(pendingRemoval, object->id);
    if (at == pendingRemoval.end() || *at != object) return false;
    // The object returns to its cell at once, but not to the pass lists; those are filled again by
    // CollectVisible.
    pendingRemoval.erase(at);
    object->state = 0;
    UpdateCell(object);
    return true;
}

void DynamicObjectManager::QueueDelete(DynamicObject* object) {
    // In creation order, so that deletions run in the same order in every run.
    auto at = std::lower_bound(pendingDelete.begin(), pendingDelete.end(), object, GameObject::MadeBefore);
    if (at != pendingDelete.end() && *at == object) return;
    pendingDelete.insert(at, object);
}

// Unregisters without deleting, and also withdraws a queued deletion, so from here on the object's
// lifetime is up to the caller. False means that the object is null or not registered here.
bool DynamicObjectManager::Detach(DynamicObject* object) {
    if (!object) return false;
    auto at = IdPlace(objects, object->id);
    if (at == objects.end() || *at != object) return false;
    objects.erase(at);
    // A detached object is out of the world: queries must not find it in its old cell, and no list
    // here may remove or delete it later.
    UnlinkFromLeaf(object);
    Erase(nearList, object);
    Erase(pendingRemoval, object);
    Erase(pendingDelete, object);
    RemoveFromPassLists(object);
    // The hero leaves the location's hero as by a removal, but its player's control stays: giving its
    // AI back would hide its windows, running scripts inside a caller that may be deleting it.
    if (location && (location->hero == object || (object->id != 0 && location->heroId == object->id))) {
        location->hero = nullptr;
        location->heroId = 0;
    }
    // Its removal step does not run, but what it holds of the location goes: its place on the walk
    // area, which may go before the object does, and its effects' lights. Placed again, it takes a
    // new place and resumes its effects.
    object->RemoveWalker();
    object->ReleaseFx(nullptr);
    object->location = nullptr;
    object->state = 0;
    object->id = 0;
    return true;
}

// Empties the manager in a fixed order: effects stop, kept objects leave, the other registered
// ones are deleted, then the queued ones that were not registered. The grid itself stays, with
// empty leaves.
void DynamicObjectManager::Clear() {
    const std::vector<DynamicObject*> registered = objects;
    for (DynamicObject* object : KeptCopy(registered))
        if (object) object->StopAllFx();
    // What an owner keeps only leaves, first: deleting the others may delete the owner, which then
    // deletes its object itself.
    for (DynamicObject* object : registered) {
        if (!object->keptByOwner) continue;
        Erase(pendingDelete, object);
        objects.erase(IdPlace(objects, object->id));
        // The link is dropped without taking the object out of its leaf, because the leaves are
        // emptied together at the end.
        object->gridCellLink = nullptr;
        object->location = nullptr;
        object->state = 0;
        object->id = 0;
    }
    if (location && location->hero &&
        std::find(objects.begin(), objects.end(), location->hero) != objects.end())
        location->hero = nullptr;
    for (DynamicObject* object : objects) {
        Erase(pendingDelete, object);  // never twice
        object->gridCellLink = nullptr;
        delete object;
    }
    // Registered objects were struck from this queue above, so what remains was already
    // unregistered. Such an object may still sit in a cell and has to leave it before it is
    // deleted.
    for (DynamicObject* object : pendingDelete) {
        if (object->gridCellLink) object->gridCellLink->RemoveObject(object);
        if (!object->keptByOwner) delete object;
    }
    objects.clear();
    pendingDelete.clear();
    passLists[0].clear();
    passLists[1].clear();
    nearList.clear();
    pendingRemoval.clear();
    // The cells would otherwise keep the deleted objects.
    for (DynamicQuadLeaf* leaf : leafTable)
        if (leaf && !leaf->objects.empty()) {
            leaf->objects.clear();
            leaf->SetDirty();
        }
    idCounter = previousIdCounter = 0;
}

// --- cells ---

int DynamicObjectManager::PointToCell(float x, float z, int* column, int* row) const {
    const int c = CellOf(x - root.boxMin.x);
    const int r = CellOf(z - root.boxMin.z);
    if (column) *column = c;
    if (row) *row = r;
    if (c < 0 || c >= cellsX || r < 0 || r >= cellsZ) return -1;
    return r * cellsX + c;
}

void DynamicObjectManager::UpdateCell(DynamicObject* object) {
    const int index = PointToCell(object->position.x, object->position.z, nullptr, nullptr);
    // Outside the grid the object keeps its last cell and link instead of losing them.
    if (index < 0 || static_cast<size_t>(index) >= leafTable.size()) return;
    DynamicQuadLeaf* leaf = leafTable[static_cast<size_t>(index)];
    // Staying in the same cell costs nothing, so this can be called after every move.
    if (!leaf || leaf == object->gridCellLink) return;
    if (object->gridCellLink) object->gridCellLink->RemoveObject(object);
    leaf->AddObject(object);
    object->gridCellLink = leaf;
}

void DynamicObjectManager::UnlinkFromLeaf(DynamicObject* object) {
    if (object->gridCellLink) object->gridCellLink->RemoveObject(object);
    object->gridCellLink = nullptr;
}

// Replaces the grid with one centred on the world origin: 4 columns reach from -2 to +2 cell
// sizes, and x = 0 falls into column 2. Sizes out of range leave no grid at all. Registered
// objects lose their cell here and get a new one from UpdateCell.
void DynamicObjectManager::SetGrid(int columns, int rows) {
    ClearGrid();
    // The upper limit keeps cell indexes within an int: 32767 * 32767 is 1073676289.
    if (columns <= 0 || rows <= 0 || columns > 32767 || rows > 32767) return;
    cellsX = columns;
    cellsZ = rows;
    const float halfX = static_cast<float>(columns) * kCellSize * 0.5f;
    const float halfZ = static_cast<float>(rows) * kCellSize * 0.5f;
    root.location = location;
    root.Build(columns, rows, -halfX, -halfZ, halfX, halfZ, kNodeMargin, &leafTable, 0, 0, 0);
}

void DynamicObjectManager::ClearGrid() {
    // Linked objects would otherwise point at freed leaves.
    for (DynamicQuadLeaf* leaf : leafTable)
        if (leaf)
            for (DynamicObject* object : leaf->objects) object->gridCellLink = nullptr;
    // Only now may the leaves go, as the loop above still reads them through the table.
    root.DeleteChildren();
    root.boxMin = root.boxMax = {0.0f, 0.0f, 0.0f};
    root.bounds.FromCorners(root.boxMin, root.boxMax);
    leafTable.clear();
    cellsX = cellsZ = 0;
}

// Turns two opposite corners, given in any order, into an inclusive range of first column, first
// row, last column, last row, clipped to the grid. In a grid of 10 by 10, corner cells (-2, 3) and
// (4, 12) give 0, 3, 4, 9. False means that the box misses the grid or there is none.
bool DynamicObjectManager::CellRange(float x0, float z0, float x1, float z1, int range[4]) const {
    int c0, r0, c1, r1;
    PointToCell(std::min(x0, x1), std::min(z0, z1), &c0, &r0);
    PointToCell(std::max(x0, x1), std::max(z0, z1), &c1, &r1);
    if (c1 < 0 || r1 < 0 || c0 >= cellsX || r0 >= cellsZ || leafTable.empty()) return false;
    range[0] = std::max(c0, 0);
    range[1] = std::max(r0, 0);
    range[2] = std::min(c1, cellsX - 1);
    range[3] = std::min(r1, cellsZ - 1);
    return true;
}

// --- visibility and the frame ---

void DynamicObjectManager::CollectVisible() {
    const int pass = CurrentRenderPass() & 1;
    if (pass == 0) {
        // Counted as unsigned so that the stamp wraps around instead of overflowing a signed
        // integer.
        collectStamp = static_cast<int32_t>(static_cast<uint32_t>(collectStamp) + 1u);
        // The range starts inverted, with the first cell past the last; a last column still at -1
        // after the walk means that no cell was reached, and the near list stays empty.
        visibleCellRange[0] = cellsX;
        visibleCellRange[1] = cellsZ;
        visibleCellRange[2] = visibleCellRange[3] = -1;
    }
    if (renderDevice) renderDevice->SetWorldMatrix(identityMatrix);
    // The old list must be hidden before it is cleared, or objects that drop out of view would
    // keep their visible flag.
    HidePassList(passLists[pass], false);
    passLists[pass].clear();
    root.CollectVisible(passLists[pass]);
    if (pass == 1) return;
    nearList.clear();
    if (visibleCellRange[2] < 0) return;
    int margin = 1;
    if (location && !location->editMode && location->cutsceneBlend != 0.0f) ++margin;
    // Widens the visible cells by the margin within the grid: columns 3 to 5 with a margin of 1
    // become 2 to 6. The margin is 2 while a cutscene blend is active outside edit mode.
    const int c0 = std::max(visibleCellRange[0] - margin, 0), c1 = std::min(visibleCellRange[2] + margin, cellsX - 1);
    const int r0 = std::max(visibleCellRange[1] - margin, 0), r1 = std::min(visibleCellRange[3] + margin, cellsZ - 1);
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column) {
            DynamicQuadLeaf* leaf = Leaf(column, row);
            if (!leaf) continue;
            const bool seen = leaf->stamp == collectStamp;
            for (DynamicObject* object : leaf->objects) {
                // In a cell stamped by this collection, objects visible in pass 0 are skipped
                // because the pass list already has them. In an unstamped cell the state decides
                // instead, and only objects with state 0 are taken.
                if (seen ? object->visibleInPass[0] != 0 : object->state != 0) continue;
                nearList.push_back(object);
                object->nearFrame = location ? location->frameNumber : 0;
            }
        }
}

void DynamicObjectManager::HidePassList(std::vector<DynamicObject*>& list, bool value) {
    for (DynamicObject* object : list) {
        // Packs both flags into one value, pass 0 in the low byte and pass 1 in the high byte: 1
        // and 1 give 1 + 256 = 257.
        object->savedVisibility = static_cast<uint16_t>(object->visibleInPass[0] | object->visibleInPass[1] << 8);
        object->SetVisibleInPass(value);
    }
}

// Carries out the queued removals, then the queued deletions. Each queue is copied and emptied
// first, so whatever a call adds to the queue being run waits for the next run.
void DynamicObjectManager::RunQueues() {
    // A removal or deletion may delete others of the batch (a summoner its demon): each entry is
    // read only while its object exists.
    const std::vector<WeakRef<DynamicObject>> removals = KeptCopy(pendingRemoval);
    pendingRemoval.clear();
    // Remove checks again that the object is registered here, since an earlier entry may have
    // taken it out. The off state decides between destroying it and merely unregistering it.
    for (DynamicObject* object : removals)
        if (object) Remove(object, (object->state & GameObject::kStateOff) != 0);
    // Copied only after the removals have run, so deletions they queued are done in this run and
    // objects they destroyed are no longer listed.
    const std::vector<WeakRef<DynamicObject>> deletions = KeptCopy(pendingDelete);
    pendingDelete.clear();
    for (DynamicObject* object : deletions) {
        if (!object) continue;
        // A queued object that is still registered leaves the registry first.
        if (object->id && FindById(object->id) == object) {
            RemoveById(object->id, true);
            continue;
        }
        if (object->keptByOwner) continue;
        if (object->gridCellLink) object->gridCellLink->RemoveObject(object);
        delete object;
    }
}

// The queues run first so that objects due to go are not updated once more. The location is tested
// before each call because an earlier call may have removed the object or moved it elsewhere;
// objects added meanwhile wait for the next frame.
void DynamicObjectManager::Update() {
    RunQueues();
    // Copies: objects added or removed by these calls must not disturb the walks, and one deleted
    // by them (a hologram with its dying owner) reads null.
    const std::vector<WeakRef<DynamicObject>> all = KeptCopy(objects), drawn = KeptCopy(passLists[0]),
                                              near = KeptCopy(nearList);
    for (DynamicObject* object : all)
        if (object && object->location == location) object->Update();
    for (DynamicObject* object : drawn)
        if (object && object->location == location) object->Animate();
    for (DynamicObject* object : near)
        if (object && object->location == location) object->AnimateOffScreen();
}

// The queues are still emptied during a pause, but only objects drawn in pass 0 get a call, and
// their normal Update does not run.
void DynamicObjectManager::UpdatePaused() {
    RunQueues();
    const std::vector<WeakRef<DynamicObject>> drawn = KeptCopy(passLists[0]);
    for (DynamicObject* object : drawn)
        if (object && object->location == location) object->UpdatePaused();
}

void DynamicObjectManager::DrawOverlays() {
    for (DynamicObject* object : passLists[0])
        if (object->showOverlay) object->RenderOverlay();
}

// Returns the first item in pass list order whose label contains the point, so where labels
// overlap the list order decides.
DynamicObject* DynamicObjectManager::PickAtScreen(int x, int y) {
    for (DynamicObject* object : passLists[0]) {
        if (!(object->kindMask & DynamicObject::kKindItem)) continue;
        auto* item = dynamic_cast<Item*>(object);
        if (item && item->LabelContains(x, y)) return object;
    }
    return nullptr;
}

int DynamicObjectManager::CountByKind(uint32_t kindMask) const {
    if (!kindMask) return static_cast<int>(objects.size());
    int count = 0;
    for (const DynamicObject* object : objects)
        if (object->kindMask & kindMask) ++count;
    return count;
}

void DynamicObjectManager::NotifyEntered() {
    const std::vector<WeakRef<DynamicObject>> all = KeptCopy(objects);
    for (DynamicObject* object : all)
        if (object) object->OnLocationEntered();
}

void DynamicObjectManager::RefreshPositions() {
    const std::vector<WeakRef<DynamicObject>> all = KeptCopy(objects);
    for (DynamicObject* object : all)
        if (object) object->SnapToWalker();
}

void DynamicObjectManager::IdleActors() {
    const std::vector<WeakRef<DynamicObject>> all = KeptCopy(objects);
    // Walks from the highest id to the lowest, skipping the dead and actors whose action state is
    // not one of the idle states.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Actor* actor = *it ? AsActor(*it) : nullptr;
        if (!actor || actor->IsDead() || !(actor->actionState & kIdleStates)) continue;
        actor->PlayIdle(0.2f, true);
        actor->ClearOrders();
    }
}

// --- queries ---

int DynamicObjectManager::FindInRadius(const Vec3& point, float radius, float heightBand, uint32_t kindMask,
                                       uint32_t stateMask, std::vector<DynamicObject*>* out, DynamicObject* excluded,
                                       DynamicObject** nearest, bool subtractRadius, Filter filter, void* user) {
    if (nearest) *nearest = nullptr;
    int range[4];
    if (!CellRange(point.x - radius, point.z - radius, point.x + radius, point.z + radius, range)) return 0;
    int accepted = 0;
    for (int row = range[1]; row <= range[3]; ++row)
        for (int column = range[0]; column <= range[2]; ++column) {
            DynamicQuadLeaf* leaf = Leaf(column, row);
            if (!leaf) continue;
            for (DynamicObject* object : leaf->objects) {
                if (!object->queryable || object->disabled || object == excluded) continue;
                if (kindMask && !(object->kindMask & kindMask)) continue;
                if (stateMask && !(object->actionState & stateMask)) continue;
                if (filter && !filter(object, user)) continue;
                if (std::fabs(point.y - object->position.y) > heightBand) continue;
                const float dx = point.x - object->position.x, dz = point.z - object->position.z;
                float d = FastSqrt(dx * dx + dz * dz);
                if (subtractRadius) d -= object->GetRadius();
                // Negated so that a distance that is not a number is rejected.
                if (!(d <= radius)) continue;
                ++accepted;
                if (out) {
                    object->queryDistance = d;
                    out->push_back(object);
                } else if (nearest) {
                    // Later objects must be at least as near: the last of equal distances wins.
                    *nearest = object;
                    // Without an output list the radius shrinks to each accepted object, so the
                    // result counts successive improvements rather than objects in range. With
                    // radius 10 and distances 8, 9, 5, the 9 is refused, the object at 5 is
                    // nearest and the count is 2.
                    radius = d;
                }
            }
        }
    // With a list, the nearest is chosen at the end from the stored distances, and here the first
    // of equal distances wins. Entries the caller already had in the list take part, so it should
    // start empty.
    if (out && nearest)
        for (DynamicObject* object : *out)
            if (!*nearest || object->queryDistance < (*nearest)->queryDistance) *nearest = object;
    return accepted;
}

bool DynamicObjectManager::IsWithinRadius(DynamicObject* object, const Vec3& point, float radius, float heightBand,
                                          bool subtractRadius) {
    if (std::fabs(point.y - object->position.y) > heightBand) return false;
    const float dx = point.x - object->position.x, dz = point.z - object->position.z;
    return FastSqrt(dx * dx + dz * dz) - (subtractRadius ? object->GetRadius() : 0.0f) <= radius;
}

// Finds the object hit by the segment among the cells its line crosses. Unlike in FindInRadius, a
// kindMask of 0 matches nothing, and a purely vertical segment also returns null.
DynamicObject* DynamicObjectManager::SegmentQuery(Vec3& hit, const Vec3& start, const Vec3& end, float* distance,
                                                  uint32_t kindMask, const std::vector<DynamicObject*>* excluded) {
    int range[4];
    if (!CellRange(start.x, start.z, end.x, end.z, range)) return nullptr;
    float ownBest = 1000000000.0f;
    // The caller's distance is handed on as it stands, so it must be set before the call; only the
    // local fallback starts at a large value.
    float* best = distance ? distance : &ownBest;
    const float dx = end.x - start.x, dz = end.z - start.z;
    if (!kindMask || (dx == 0.0f && dz == 0.0f)) return nullptr;
    constexpr float kTolerance = 0.01f;
    DynamicObject* result = nullptr;
    for (int row = range[1]; row <= range[3]; ++row)
        for (int column = range[0]; column <= range[2]; ++column) {
            DynamicQuadLeaf* leaf = Leaf(column, row);
            if (!leaf || leaf->objects.empty()) continue;
            const float x0 = root.boxMin.x + static_cast<float>(column) * kCellSize, x1 = x0 + kCellSize;
            const float z0 = root.boxMin.z + static_cast<float>(row) * kCellSize, z1 = z0 + kCellSize;
            bool passes;
            // Testing the two edges across the line's main axis is enough, since a line at least
            // this steep cannot cross a square from one x side to the other without meeting a z
            // edge. Dividing by the larger component also rules out zero. From (0, 0) with dx 2
            // and dz 4, edges at z 2 and 4 are crossed at x 1 and 2.
            if (std::fabs(dx) <= std::fabs(dz)) {
                // The line's x where it crosses the square's two z edges.
                const float a = start.x + dx * (z0 - start.z) / dz, b = start.x + dx * (z1 - start.z) / dz;
                passes = (a > x0 - kTolerance && a < x1 + kTolerance) || (b > x0 - kTolerance && b < x1 + kTolerance);
            } else {
                const float a = start.z + dz * (x0 - start.x) / dx, b = start.z + dz * (x1 - start.x) / dx;
                passes = (a > z0 - kTolerance && a < z1 + kTolerance) || (b > z0 - kTolerance && b < z1 + kTolerance);
            }
            if (!passes) continue;
            for (auto it = leaf->objects.rbegin(); it != leaf->objects.rend(); ++it) {
                DynamicObject* object = *it;
                if (object->disabled || !(object->kindMask & kindMask) || object->IsDead()) continue;
                if (InSortedByAddress(excluded, object)) continue;
                // Any hit replaces the result, so this depends on the object's RayPick answering
                // only for hits nearer than best and lowering best when it does.
                if (object->RayPick(hit, start, end, best, false, 0)) result = object;
            }
        }
    return result;
}

// Collects up to maxCount objects closer to the segment than the radius; out must have room for
// that many. They come in cell order, not by distance, and once the array is full the rest are
// left out. A kindMask of 0 matches nothing.
int DynamicObjectManager::SegmentNear(DynamicObject** out, int maxCount, const Vec3& start, const Vec3& end,
                                      float radius, uint32_t kindMask, const std::vector<DynamicObject*>* excluded) {
    int range[4];
    if (maxCount <= 0 ||
        !CellRange(std::min(start.x, end.x) - radius, std::min(start.z, end.z) - radius,
                   std::max(start.x, end.x) + radius, std::max(start.z, end.z) + radius, range))
        return 0;
    // A segment is stored as its start and the vector to its end, not as two points.
    const Segment segment{start, {end.x - start.x, end.y - start.y, end.z - start.z}};
    int written = 0;
    for (int row = range[1]; row <= range[3]; ++row)
        for (int column = range[0]; column <= range[2]; ++column) {
            DynamicQuadLeaf* leaf = Leaf(column, row);
            if (!leaf) continue;
            for (auto it = leaf->objects.rbegin(); it != leaf->objects.rend(); ++it) {
                DynamicObject* object = *it;
                if (!object->queryable || object->disabled || !(object->kindMask & kindMask) || object->IsDead())
                    continue;
                if (InSortedByAddress(excluded, object)) continue;
                if (!(object->SegmentDistance(segment) < radius)) continue;
                out[written++] = object;
                if (written >= maxCount) return written;
            }
        }
    return written;
}

// Tests only the list of the current pass, so an object that was not collected for drawing cannot
// be picked. hitResult is written only on a hit and otherwise keeps the caller's value.
DynamicObject* DynamicObjectManager::RayPick(Vec3& hit, const Vec3& start, const Vec3& end, int* hitResult,
                                             uint32_t kindMask, DynamicObject* excluded, bool skipBusy, Filter filter,
                                             void* user) {
    float best = 1000000000.0f;
    DynamicObject* result = nullptr;
    const std::vector<DynamicObject*>& list = passLists[CurrentRenderPass() & 1];
    for (DynamicObject* object : list) {
        if (!object->queryable) continue;
        // A mask of 0 skips the disabled test along with the kind test, so disabled objects can
        // then be picked.
        if (kindMask && (object->disabled || !(object->kindMask & kindMask))) continue;
        if (object == excluded) continue;
        if (skipBusy && (object->actionState & kBusyStates)) continue;
        if (filter && !filter(object, user)) continue;
        // The pointer picks with the objects' pick radius (radius3), the one kept for picking on request.
        const int answer = object->RayPick(hit, start, end, &best, true, 0);
        if (!answer) continue;
        result = object;
        if (hitResult) *hitResult = answer;
    }
    return result;
}

// Appends to out without clearing it and returns how many objects this call added. Height is
// tested against the position alone, while in x and z the box grows by the object's radius.
int DynamicObjectManager::BoxQuery(const Vec3& boxMin, const Vec3& boxMax, std::vector<DynamicObject*>& out,
                                   uint32_t kindMask, uint32_t stateMask) {
    int range[4];
    if (!CellRange(boxMin.x, boxMin.z, boxMax.x, boxMax.z, range)) return 0;
    int count = 0;
    for (int row = range[1]; row <= range[3]; ++row)
        for (int column = range[0]; column <= range[2]; ++column) {
            DynamicQuadLeaf* leaf = Leaf(column, row);
            if (!leaf) continue;
            for (DynamicObject* object : leaf->objects) {
                if (!object->queryable || object->disabled) continue;
                if (kindMask && !(object->kindMask & kindMask)) continue;
                if (stateMask && !(object->actionState & stateMask)) continue;
                const Vec3& p = object->position;
                if (p.y < boxMin.y || p.y > boxMax.y) continue;
                const float r = object->GetRadius();
                // The widened limits are cut to whole numbers toward zero. For a box from 10 to 20
                // and radius 0.5 they become 9 and 20, so x = 9.2 is accepted and x = 20.3 is not.
                if (p.x < std::trunc(boxMin.x - r) || p.x > std::trunc(boxMax.x + r)) continue;
                if (p.z < std::trunc(boxMin.z - r) || p.z > std::trunc(boxMax.z + r)) continue;
                out.push_back(object);
                ++count;
            }
        }
    return count;
}
