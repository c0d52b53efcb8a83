#include "level/level_services_placeholder.h"

#include <algorithm>

#include "foundation/basic_draw.h"
#include "world/location.h"

void LevelObjectManager::Register(LevelObject* object) {
    if (object->location && object->location != location && object->location->levelObjects)
        object->location->levelObjects->Unregister(object, false);
    if (object->id != 0) return;
    previousIdCounter = idCounter;
    object->id = ++idCounter;
    object->SetLocation(location);
    object->OnRegistered();
}

int LevelObjectManager::Unregister(LevelObject* object, bool destroying) {
    object->OnUnregistered(destroying);
    if (object->id < 1 || object->id > idCounter || object->location != location) return 0;
    auto pending = std::find(pendingRemovals.begin(), pendingRemovals.end(), object);
    if (pending != pendingRemovals.end()) pendingRemovals.erase(pending);
    if (!destroying) {
        object->id = 0;
        return 1;
    }
    if (object->id == idCounter) idCounter = previousIdCounter;
    delete object;
    return 1;
}

void LevelObjectManager::QueueRemoval(LevelObject* object) {
    if (std::find(pendingRemovals.begin(), pendingRemovals.end(), object) != pendingRemovals.end()) return;
    auto at = std::lower_bound(pendingRemovals.begin(), pendingRemovals.end(), object,
                               [](const LevelObject* a, const LevelObject* b) { return a->id < b->id; });
    pendingRemovals.insert(at, object);
}

void LevelObjectManager::Rename(LevelObject* object, const char* name) { object->SetName(name, false); }

const Mat34& GroupMemberLink::GetWorldMatrix() {
    if (!matrixValid) {
        const Mat34* parent = container ? container->GetLocalMatrix() : &identityMatrix;
        const Mat34* own = member ? member->GetLocalMatrix() : &identityMatrix;
        Mat34Multiply(&worldMatrix, *parent, *own);
        matrixValid = 1;
    }
    return worldMatrix;
}

void GroupMemberLink::Invalidate() {
    matrixValid = 0;
    if (member) member->InvalidateMatrix();
}

ObjectContainer::~ObjectContainer() {
    for (GroupMemberLink* link : memberLinks) {
        if (link->member) link->member->groupLink = nullptr;
        delete link;
    }
}

void ObjectContainer::SetScale(const Vec3& newScale) {
    scale = newScale;
    OnScaleChanged(0);
}

bool ObjectContainer::AddMember(LevelObject* object) {
    for (GroupMemberLink* link : memberLinks)
        if (link->member == object) return false;
    auto* link = new GroupMemberLink;
    link->member = object;
    link->container = this;
    object->groupLink = link;
    memberLinks.push_back(link);
    return true;
}

bool ObjectContainer::RemoveMember(GroupMemberLink* link) {
    auto at = std::find(memberLinks.begin(), memberLinks.end(), link);
    if (!link || at == memberLinks.end()) return false;
    if (link->member && link->member->groupLink == link) link->member->groupLink = nullptr;
    memberLinks.erase(at);
    delete link;
    return true;
}
