#pragma once
// Stand-ins for the level services that shutdown and the models call until the level subsystem
// lands.

#include <cstdint>
#include <vector>

#include "models/level_object.h"


class ObjectContainer;
class BuildingLevel;

// Ties a member to its container and caches the member's world matrix.
struct GroupMemberLink {
    // Container matrix x member's local matrix, computed once until Invalidate.
    const Mat34& GetWorldMatrix();
    void Invalidate();

    LevelObject* member = nullptr;
    ObjectContainer* container = nullptr;
    BuildingLevel* frameProvider = nullptr;  // a building member's level, else none
    int8_t memberTag = 0;
    Mat34 worldMatrix = {};
    uint8_t matrixValid = 0;
};

// Stand-in for the object container (groups, buildings) until object groups land: a list of member
// links and the container's scale. Members keep their local placement when they join or leave.
class ObjectContainer : public LevelObject {
public:
    ObjectContainer() { kindMask |= 1; }
    ~ObjectContainer() override;

    void SetScale(const Vec3& newScale) override;
    Vec3& GetScale(Vec3& out) override {
        out = scale;
        return out;
    }
    void Render(int, int, int, int) override {}
    void Animate() override {}
    bool CheckVisible() override { return false; }

    // Links the object as a member; false when it is one already.
    virtual bool AddMember(LevelObject* object);
    // Deletes the link and clears the member's group link; false for a link not held here.
    virtual bool RemoveMember(GroupMemberLink* link);
    virtual int MemberCount() { return static_cast<int>(memberLinks.size()); }

    Vec3 scale = {0.0f, 0.0f, 0.0f};
    std::vector<GroupMemberLink*> memberLinks;  // owned
    uint8_t obstructFlag = 0;   // members that hide the hero hide together, faded over the band below
    int16_t obstructLow = 0;    // the band's heights above the container's world position
    int16_t obstructHigh = 100;
    int32_t obstructStamp = 0;  // the location's frame stamp when a member last hid the hero
};

class Building;

// Stand-in for a storey of a building until buildings land: its number only.
class BuildingLevel {
public:
    uint8_t number = 0;  // place in the building's list plus one (1 = lowest)
    Building* building = nullptr;
    uint8_t openFlag = 0;  // read from the file; given out with the level number
};

// Stand-in for the building until buildings land: a container with the number of its open level.
class Building : public ObjectContainer {
public:
    Building() { kindMask |= 0x800; }

    int8_t openLevel = 0;  // 0: none open, every level shows
};
