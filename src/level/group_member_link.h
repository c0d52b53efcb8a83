#pragma once
// Ties one member object to its container (a group or a building) and caches the member's world
// matrix. Deleting a link gives the member, when it still has one, its world transform.

#include <cstdint>

#include "foundation/math/matrix.h"

class BuildingLevel;
class LevelObject;
class ObjectContainer;

struct GroupMemberLink {
    GroupMemberLink() = default;
    // Detaches the member.
    ~GroupMemberLink();
    GroupMemberLink(const GroupMemberLink&) = delete;
    GroupMemberLink& operator=(const GroupMemberLink&) = delete;

    // Makes the object a member of the container: it leaves its terrain vertex and its previous
    // container (an emptied container is removed, see ObjectContainer::heldByOwner) and its
    // position becomes relative to the container's world position. Rotation and scale are left to
    // the caller.
    void Attach(LevelObject* object, ObjectContainer* owner, BuildingLevel* frame);
    // The member gets its world position (unless the container stands at the origin without
    // shift), world angles and world scale, and leaves the link.
    void Detach();
    // Parent frame (the level's when there is one, else the container's) x the member's local
    // matrix, computed once until Invalidate.
    const Mat34& GetWorldMatrix();
    void Invalidate();
    // A link with the same tag, container and frame holding a clone of the member (already linked
    // to the new link); null when the member cannot be cloned.
    GroupMemberLink* Clone() const;
    // Links the object as it stands, without moving it (readers and copies of relative members).
    void Bind(LevelObject* object, ObjectContainer* owner, BuildingLevel* frame);

    LevelObject* member = nullptr;
    ObjectContainer* container = nullptr;
    BuildingLevel* frameProvider = nullptr;  // a building member's level, else none
    static constexpr int8_t kFloorsLevelAbove = 0x1;  // memberTag, in a building
    int8_t memberTag = 0;
    Mat34 worldMatrix = {};
    uint8_t matrixValid = 0;
};
