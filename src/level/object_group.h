#pragma once
// The plain group of level objects (kind word "GROUP") that the editor makes from a selection: one
// link list kept sorted by the members' runtime ids and a local matrix of scale, angles and
// position that places every member.

#include "level/object_container.h"

class ObjectGroup : public ObjectContainer {
public:
    ObjectGroup() = default;
    // Deletes the links; members still linked get their world transforms.
    ~ObjectGroup() override;

    void Render(int, int, int, int) override {}
    void OnPositionChanged(int a) override;
    void OnScaleChanged(int a) override;
    void OnAnglesChanged(int a) override;
    // Every member's; the group itself gets no box and no sectors.
    bool OnTransformChanged() override;
    GameObject* Clone() override;
    // The container's copy, then one new link per source link holding a clone of its member.
    void CopyFrom(const LevelObject& other) override;
    // The removal request, handed on to every member; with destroy the links are cut first so the
    // members leave separately. False (and nothing done) for a group that is not registered.
    bool SetOff(bool destroy) override;
    const char* GetTypeName(char* buffer) override;
    void SetLocation(Location* newLocation) override;
    void OnMovedBy(const Vec3& displacement) override;
    void ComputeLighting() override;
    void OnPlaced() override;
    void OnMoveStarted() override;
    void OnMoveStopped() override;
    void OnRegistered() override;
    void OnUnregistered(bool destroying) override;
    // Unlinks every member without moving it: for the moment every object is destroyed together.
    void DetachFromGroup() override;
    const Mat34* GetLocalMatrix() override;
    void InvalidateMatrix() override;
    // "scale", "obstruct", then "objects" with the written members.
    void WriteText(FILE* file, int colourFile) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    // The members' colour blocks in link order (the written members only, in step with the text).
    bool ReadVertexColours(Stream* stream) override;
    void WriteVertexColours(FILE* file) override;
    void StoreVertexColours(uint8_t* buffer, int& position) override;
    void LocateVertexColours(const uint8_t* buffer, int& position, int end) override;
    int GetVertexColoursSize() override;

    void ClearMembers() override;
    void ClearAllMembers() override { ClearMembers(); }
    // One object keeps its world place and angles (the group takes them); several are centred at
    // ground height under the middle of their box.
    void BuildFromObjects(const LevelObjectVector& objects, const Vec3* centre) override;
    bool AddMember(LevelObject* object) override;
    bool RemoveMember(GroupMemberLink* link) override;
    bool GetMembers(LevelObjectVector& out) override;
    bool GetAllMembers(LevelObjectVector& out) override { return GetMembers(out); }
    int MemberCount() override { return static_cast<int>(links.size()); }

    Mat34 localMatrix = {};
    MemberLinkList links;  // owned

private:
    void DeleteLinks();
};

// Whether a container writes this member into the level file: a standalone object lying on the
// sector grid. Its colour block is written with it, so text and colours stay in step.
bool IsWrittenMember(const GroupMemberLink* link);
// Reads the "obj" entries of a container's "objects" key: the objects that are not empty, in file
// order, each with the container's location and its memberTag from the entry.
LevelObjectVector ReadMemberEntries(ParconCursor& key, Stream* colours, Location* where);
// Writes the members of the links as "obj" entries at the given indent (3 or 5 spaces).
void WriteMemberEntries(const MemberLinkList& links, FILE* file, int colourFile, int indent);
