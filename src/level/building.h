#pragma once
// A building (kind word "BUILD"): a container whose members stand in levels stacked one above the
// other. Each level has its own member links, box, height in the stack, an optional floor texture
// laid on its members' floor meshes, and joints to levels of other buildings that open with it.
// The editor works on one level at a time (the current one) and the one below it.

#include <cstdint>
#include <string>
#include <vector>

#include "level/object_container.h"

class Building;
class LevelObject;
struct AreaTriangle;
struct Texture;

// A joint read from the level file, resolved by name once the whole object list is read.
struct PendingJoint {
    std::string buildingName;
    uint8_t levelIndex = 0;  // 0 = lowest
};

class BuildingLevel {
public:
    explicit BuildingLevel(Building* owner) : building(owner) {}
    // Clears the joints both ways, drops the texture and asks every member still linked to leave.
    virtual ~BuildingLevel();
    BuildingLevel(const BuildingLevel&) = delete;
    BuildingLevel& operator=(const BuildingLevel&) = delete;

    // The building's scale and angles, its position and shift, raised by shiftY along the turned up
    // axis: the frame of the level's members.
    virtual const Mat34& GetMatrix();
    void Invalidate();
    void Join(BuildingLevel* other);
    void ClearJoints();
    bool IsJoinedTo(const Building* other, int levelNumber) const;
    // Takes the named texture (loaded at once; none when it does not load) with tile sizes (0 0:
    // the texture's own), then lays it on the members' floors.
    void SetFloorTexture(const char* name, int width, int depth);
    // Lays the texture (or takes it off) on the floors of the members tagged for the floor above
    // (upper) or of the others.
    void ApplyFloorTexture(Texture* texture, bool upper, int width, int depth);
    void AddPendingJoint(const char* buildingName, int levelIndex);
    // Joins the pending joints with the named buildings of the location; unknown names and levels
    // are dropped.
    void ResolveJoints();

    uint8_t number = 0;  // place in the building's list plus one (1 = lowest)
    MemberLinkList links;  // owned; each link's frame provider is this level
    Building* building;
    float shiftY = 0.0f;  // the floor's height above the building's origin
    Mat34 matrix = {};
    uint8_t matrixValid = 0;
    Vec3 boxMin = {0.0f, 0.0f, 0.0f}, boxMax = {0.0f, 0.0f, 0.0f};  // relative to the building
    Texture* floorTexture = nullptr;  // one reference held
    int16_t tileWidth = 0, tileDepth = 0;
    uint8_t openFlag = 0;  // read from the file; given out with the level number
    GroupMemberLink* selectionKey = nullptr;  // the link by which the editor last selected the level
    std::vector<BuildingLevel*> joined;  // levels of other buildings; both sides list each other
    std::vector<PendingJoint> pendingJoints;

private:
    // Deletes the links; members still linked get their world transforms.
    void DeleteLinks();
    friend class Building;
};

class Building : public ObjectContainer {
public:
    Building();
    ~Building() override;

    void Render(int, int, int, int) override {}
    void Update() override {}
    void OnPositionChanged(int a) override;
    void OnAnglesChanged(int a) override;
    void OnScaleChanged(int a) override;
    bool OnTransformChanged() override;
    GameObject* Clone() override;
    void CopyFrom(const LevelObject& other) override;
    bool SetOff(bool destroy) override;
    const char* GetTypeName(char* buffer) override;
    void SetLocation(Location* newLocation) override;
    void ComputeLighting() override;
    void OnRegistered() override;
    void OnUnregistered(bool destroying) override;
    // Unlinks every member without moving it and drops the levels, without telling the joined
    // buildings: for the moment every object is destroyed together.
    void DetachFromGroup() override;
    void InvalidateMatrix() override;
    void WriteText(FILE* file, int colourFile) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    void OnPlaced() override;
    void OnListLoaded() override;
    bool ReadVertexColours(Stream* stream) override;
    void WriteVertexColours(FILE* file) override;
    void StoreVertexColours(uint8_t* buffer, int& position) override;
    void LocateVertexColours(const uint8_t* buffer, int& position, int end) override;
    int GetVertexColoursSize() override;

    void ClearMembers() override;
    void ClearLowerMembers() override;
    void ClearAllMembers() override;
    void BuildFromObjects(const LevelObjectVector& objects, const Vec3* centre) override;
    void BuildLowerFromObjects(const LevelObjectVector& objects, const Vec3* centre) override;
    bool RemoveMember(GroupMemberLink* link) override;
    bool GetMembers(LevelObjectVector& out) override;
    bool GetAllMembers(LevelObjectVector& out) override;
    bool GetLowerMembers(LevelObjectVector& out) override;
    void SelectLevelOf(GroupMemberLink* link) override { SelectLevelOfMember(link); }
    int MemberCount() override;
    void RefreshCurrentLevel() override;
    Vec3 GetLevelOffset() override;

    // Closes the open level and the levels joined to it, then opens level n (1 .. level count) and
    // the levels joined to it; any other n only closes.
    void OpenLevel(int n);
    // The current level; the lowest becomes current when none is. Null without levels.
    BuildingLevel* GetCurrentLevel();
    void SetCurrentLevel(BuildingLevel* level) { currentLevel = level; }
    // The level holding the link's member (the current level searched first); it becomes current and
    // remembers the link.
    BuildingLevel* SelectLevelOfMember(GroupMemberLink* link);
    BuildingLevel* FindLevelOfMember(GroupMemberLink* link);
    BuildingLevel* LevelBelow(const BuildingLevel* level) const;
    BuildingLevel* LevelAbove(const BuildingLevel* level) const;
    void RenumberLevels();
    // The levels of the source, with clones of its members, its boxes, heights and floor textures.
    void CopyLevels(const Building& source);
    // Stacks the levels by their boxes (with the building at the origin, set by the callers).
    void ComputeLevelHeights();

    std::vector<BuildingLevel*> levels;  // owned, from the lowest up
    BuildingLevel* currentLevel = nullptr;
    int8_t openLevel = 0;  // 0: none open, every level shows

private:
    // Frames the objects as the level's members, tagging each link with the level.
    void BuildLevel(BuildingLevel* level, const LevelObjectVector& objects, const Vec3* centre);
    // The level's box from its links and the levels stacked again, the building at the origin meanwhile.
    void MeasureLevel(BuildingLevel* level);
    void DestroyLevels();
    void ReadLevel(ParconCursor& key, Stream* colours);
};

// Lays the texture on the floor mesh of a placed model (a mesh named "floor", else an unnamed one
// textured "txr\white"), tiled every width x 0.4 by depth x 0.4 units in the model's frame; null
// takes it off.
void ApplyFloorTextureToModel(LevelObject* member, Texture* texture, int width, int depth);

// Where an object stands with respect to buildings: outside (no building), or on a member of a level
// of one. The level is the member's level; the link's tag comes as stair bits (bit value 1: the member
// carries the floor of the level above, 2: stairs).
struct BuildingPlace {
    Building* building = nullptr;
    BuildingLevel* levelData = nullptr;  // its joints to other buildings
    int32_t level = 0;
    bool open = false;
    uint32_t stairs = 0;  // kStair* bits
};
constexpr uint32_t kStairFloorAbove = 0x1, kStairStairs = 0x2, kStairBits = kStairFloorAbove | kStairStairs;

// The level object that carries the triangle: the placed model under a quad of the navigation map, or
// the placed model whose own walkable area the triangle belongs to; null on plain ground.
LevelObject* GroundObjectOf(const AreaTriangle* triangle);
// The building data of the walkable area at the triangle: the place of the member that carries it;
// outside when no member of a building does.
BuildingPlace BuildingPlaceOf(const AreaTriangle* triangle);
