// Groups and buildings opened for editing their members: the members stand loose at the origin,
// alone on screen, while the container waits; closing frames them into the container again.
#include "level/level_object_manager.h"
#include "level/object_container.h"
#include "level/object_group.h"
#include "world/location/location.h"

namespace {

struct Placement {
    Vec3 position;
    float shiftY;
    Vec3 angles;
    Vec3 scale;
};

Placement PlacementOf(ObjectContainer* c) {
    Placement p{c->position, c->shiftY, c->angles, {1.0f, 1.0f, 1.0f}};
    c->GetScale(p.scale);
    return p;
}

void Place(ObjectContainer* c, const Placement& p) {
    c->SetPosition(p.position);
    c->SetShiftY(p.shiftY);
    c->SetAngles(p.angles);
    c->SetScale(p.scale);
}

const Placement kAtOrigin = {{0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};

// The objects of a manager list that are still in the game (deleted ones wait for the frame step).
LevelObjectVector LiveObjects(const LevelObjectList* list) {
    LevelObjectVector out;
    if (!list) return out;
    for (LevelObject* object : *list)
        if (object->state != 3) out.push_back(object);
    return out;
}

}  // namespace

void Location::OpenContainer(ObjectContainer* c) {
    if (!c || openContainer) return;
    const Placement saved = PlacementOf(c);
    // At the origin a member leaving its link keeps its position relative to the container.
    Place(c, kAtOrigin);

    levelObjects->BeginIsolation();
    LevelObjectVector members;
    c->GetMembers(members);
    for (LevelObject* member : members) levelObjects->AddToIsolation(member->id);
    c->ClearMembers();

    LevelObjectVector lower;
    if (c->GetLowerMembers(lower)) {
        // The level below shows for orientation but cannot be picked; it stands in a group of the
        // editor's own, raised or lowered as the container places that level.
        levelObjects->BeginPickExclusion();
        for (LevelObject* member : lower) levelObjects->AddToPickExclusion(member->id);
        c->ClearLowerMembers();
        auto* copy = new ObjectGroup;
        copy->heldByOwner = 1;  // this location destroys it, never the manager
        copy->scale = {1.0f, 1.0f, 1.0f};
        copy->SetLocation(this);
        const Vec3 origin = {0.0f, 0.0f, 0.0f};
        copy->BuildFromObjects(lower, &origin);
        copy->SetPosition(c->GetLevelOffset());
        containerCopy = copy;
    }

    Place(c, saved);
    savedCameraTarget = camera.target;
    savedCameraDirection = camera.direction;
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    camera.SetTarget(&origin);
    openContainer = c;
}

void Location::CloseContainer() {
    ObjectContainer* c = openContainer;
    if (!c) return;
    openContainer = nullptr;
    if (levelObjects->isolation) {
        const Placement saved = PlacementOf(c);
        Place(c, kAtOrigin);
        const Vec3 origin = {0.0f, 0.0f, 0.0f};
        if (containerCopy) {
            containerCopy->SetPosition(origin);
            containerCopy->ClearMembers();
            delete containerCopy;
            containerCopy = nullptr;
        }
        if (levelObjects->pickExclusion) {
            c->BuildLowerFromObjects(LiveObjects(levelObjects->pickExclusion.get()), &origin);
            levelObjects->EndPickExclusion();
        }
        c->BuildFromObjects(LiveObjects(levelObjects->isolation.get()), &origin);
        c->RefreshCurrentLevel();
        Place(c, saved);
        c->OnTransformChanged();
        if (c->MemberCount() == 0) c->SetOff(true);
    }
    delete containerCopy;  // only left when the isolation was ended elsewhere
    containerCopy = nullptr;
    levelObjects->EndIsolation();
    levelObjects->listsDirty = 1;
    camera.SetDirection(savedCameraDirection);
    camera.SetTarget(&savedCameraTarget);
}
