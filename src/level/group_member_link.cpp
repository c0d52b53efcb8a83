/*
 * Keeps both ends of a membership in step: the link points at its object, and the object points
 * back through groupLink. Attach first undoes older ties, then binds and shifts the position into
 * the container's frame. Detach reads the world transform through that tie before cutting it, then
 * writes it back as the object's own. In between, GetWorldMatrix serves a cached product that
 * Invalidate discards.
 */
#include "level/group_member_link.h"

#include "foundation/draw/basic_draw.h"
#include "level/building.h"
#include "level/object_container.h"
#include "models/objects/level_object.h"

GroupMemberLink::~GroupMemberLink() { Detach(); }

// Overwrites the three pointers without releasing an earlier member, so a link in use needs Detach
// first, as in Attach.
void GroupMemberLink::Bind(LevelObject* object, ObjectContainer* owner, BuildingLevel* frame) {
    member = object;
    container = owner;
    frameProvider = frame;
    if (object) object->groupLink = this;
    matrixValid = 0;
}

void GroupMemberLink::Attach(LevelObject* object, ObjectContainer* owner, BuildingLevel* frame) {
    if (member) Detach();
    object->LeaveTerrainCell();
    // The object may still hang on another link. If that link's container does not take it out,
    // both pointers are cut by hand, so a later Detach of the old link cannot touch this object.
    if (GroupMemberLink* old = object->groupLink) {
        ObjectContainer* previous = old->container;
        if (!previous || !previous->RemoveMember(old)) {
            old->member = nullptr;
            object->groupLink = nullptr;
        }
        // Re-attaching to the same container can empty it for a moment, so the owner is exempt
        // from removal.
        if (previous && previous != owner && previous->MemberCount() == 0) RemoveEmptiedContainer(previous);
    }
    Bind(object, owner, frame);
    // With the container at x = 10 and the object at x = 12, the stored x becomes 2.
    Vec3 origin, place;
    owner->GetWorldPosition(origin);
    object->GetPosition(place);
    // Through the setter: a placed model keeps its placement in its model instance as well.
    object->SetPosition({place.x - origin.x, place.y - origin.y, place.z - origin.z});
    matrixValid = 0;
}

void GroupMemberLink::Detach() {
    LevelObject* object = member;
    if (object && object->groupLink == this) {
        Vec3 place, angles, size;
        float shift = 0.0f;
        const bool atOrigin = !container || (container->position.x == 0.0f && container->position.y == 0.0f &&
                                             container->position.z == 0.0f && container->shiftY == 0.0f);
        if (atOrigin) {
            object->GetPosition(place);
            shift = object->GetShiftY();
        } else {
            object->GetWorldPosition(place);
        }
        object->GetWorldAngles(angles);
        object->GetWorldScale(size);
        // The world values had to be read while groupLink was set; the setters below then act on
        // an object without a parent.
        object->groupLink = nullptr;
        object->SetPosition(place);
        object->SetShiftY(shift);
        object->SetAngles(angles);
        object->SetScale(size);
    }
    member = nullptr;
    container = nullptr;
    frameProvider = nullptr;
}

const Mat34& GroupMemberLink::GetWorldMatrix() {
    if (!matrixValid) {
        const Mat34* parent = frameProvider ? &frameProvider->GetMatrix()
                              : container   ? container->GetLocalMatrix()
                                            : &identityMatrix;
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

GroupMemberLink* GroupMemberLink::Clone() const {
    if (!member) return nullptr;
    auto* copy = dynamic_cast<LevelObject*>(member->Clone());
    if (!copy) return nullptr;
    auto* link = new GroupMemberLink;
    link->Bind(copy, container, frameProvider);
    link->memberTag = memberTag;
    return link;
}
