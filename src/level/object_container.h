#pragma once
// The base of the level objects that hold other level objects (groups and buildings). Its members
// are ordinary registered objects, each tied to it by a GroupMemberLink; moving, turning, scaling or
// removing the container carries them along. A container draws nothing, has no box of its own and
// is never listed in a sector.

#include <cstdint>
#include <vector>

#include "level/group_member_link.h"
#include "models/objects/level_object.h"

using LevelObjectVector = std::vector<LevelObject*>;
using MemberLinkList = std::vector<GroupMemberLink*>;

class ObjectContainer : public LevelObject {
public:
    ObjectContainer() { kindMask |= kKindContainer; }

    void SetPosition(const Vec3& newPosition) override;
    void SetShiftY(float shift) override;
    void SetAngles(const Vec3& newAngles) override;
    void SetAngleX(float angle) override;
    void SetAngleY(float angle) override;
    void SetAngleZ(float angle) override;
    void SetScale(const Vec3& newScale) override;
    Vec3& GetScale(Vec3& out) override {
        out = scale;
        return out;
    }
    void Animate() override {}
    void AnimateOffScreen() override {}
    bool CheckVisible() override { return false; }
    bool GetBoundingBox(Vec3&, Vec3&, Mat34&) override { return false; }
    // The level object's copy, then scale and obstruction band of a container source.
    void CopyFrom(const LevelObject& other) override;
    void InvalidateMatrix() override { matrixValid = 0; }
    bool ShouldDiscard() override { return MemberCount() == 0; }

    virtual void ClearMembers() {}
    virtual void ClearLowerMembers() {}
    virtual void ClearAllMembers() {}
    virtual void BuildFromObjects(const LevelObjectVector& /*objects*/, const Vec3* /*centre*/) {}
    virtual void BuildLowerFromObjects(const LevelObjectVector& /*objects*/, const Vec3* /*centre*/) {}
    // Links the object into the list memberLinks points at, keeping its place in the world. False
    // without a list in use or for an object already a member.
    virtual bool AddMember(LevelObject* object);
    // Deletes the link (the member gets its world transform); false for a link not held here.
    virtual bool RemoveMember(GroupMemberLink* /*link*/) { return false; }
    // The members in link order, each member's memberTag set from its link.
    virtual bool GetMembers(LevelObjectVector& /*out*/) { return false; }
    virtual bool GetAllMembers(LevelObjectVector& /*out*/) { return false; }
    virtual bool GetLowerMembers(LevelObjectVector& /*out*/) { return false; }
    virtual void SelectLevelOf(GroupMemberLink* /*link*/) {}
    virtual int MemberCount() { return 0; }
    virtual void RefreshCurrentLevel() {}
    virtual Vec3 GetLevelOffset() { return {0.0f, 0.0f, 0.0f}; }

    // One new link per object in list order into memberLinks (emptied first), attached without a
    // frame and tagged with the object's memberTag.
    void CreateLinks(const LevelObjectVector& objects);
    // The union of the world boxes of the objects whose buildPartBits share a bit with the mask
    // (every object for 0); false when none has a box.
    static bool BoundsOfObjects(const LevelObjectVector& objects, Vec3& min, Vec3& max, uint8_t mask);
    static bool BoundsOfLinks(const MemberLinkList& links, Vec3& min, Vec3& max, uint8_t mask);
    // Makes the objects the members of the list in use: their box, relative to the centre (given, or
    // the middle of the box at ground height snapped to the vertex grid), scale 1 and no rotation.
    void FrameObjects(const LevelObjectVector& objects, Vec3& boxMinOut, Vec3& boxMaxOut, Vec3& centreOut,
                      const Vec3* givenCentre, uint8_t mask);
    // Sets every member on the terrain under it and frames the members again, centred anew or
    // around the current position.
    void DropMembersToGround(bool recentre);

    Vec3 scale = {0.0f, 0.0f, 0.0f};
    uint8_t matrixValid = 0;
    MemberLinkList* memberLinks = nullptr;  // the list in use: a group's own, a building's current level's
    uint8_t obstructFlag = 0;   // members that hide the hero hide together, faded over the band below
    int16_t obstructLow = 0;    // the band's heights above the container's world position
    int16_t obstructHigh = 100;
    int32_t obstructStamp = 0;  // the location's frame stamp when a member last hid the hero
    // Set by whoever keeps an unregistered container (the editor's copy): when its last member is
    // attached elsewhere it is left to that owner instead of being destroyed.
    uint8_t heldByOwner = 0;

protected:
    // The keys "scale" and "obstruct" of groups and buildings; false for any other key.
    bool ReadContainerKey(ParconCursor& key);
    void WriteContainerKeys(FILE* file);
    // Deletes the links and the members nobody registered: a key read twice must not orphan the
    // members it read first.
    static void DeleteReadLinks(MemberLinkList& links);
    // The links of the list in use sorted by the members' runtime ids.
    void SortLinksById();
    // The place of a member with that runtime id in a sorted link list, or where it would go.
    static size_t LinkSlot(const MemberLinkList& links, int32_t id);
};

// Destroys an object that was read but never registered, with the unregistered members it read.
void DestroyReadObject(LevelObject* object);
// Asks an emptied container to leave its location, or destroys it when nobody holds it.
void RemoveEmptiedContainer(ObjectContainer* container);
