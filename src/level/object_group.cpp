/*
 * Keeps a set of level objects together as one group by passing placement, lighting, registration
 * and colour calls on to the members through an owned list of links. Each link joins the group to
 * one member, which points back through groupLink, so code that cuts a member loose clears both
 * ends. The group's own transform lives in a cached local matrix, rebuilt on demand once
 * matrixValid is 0. Reading creates the members first and links them afterwards; writing text and
 * colours walks the same list with the same filter, so the order of the links matters.
 */
#include "level/object_group.h"

#include <algorithm>
#include <cstring>

#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "level/level_object_factory.h"
#include "level/level_object_manager.h"
#include "world/location/location.h"

namespace {

// The key of a group in a location's objects, beside those of every container.
constexpr auto kGroupKeys = MakeKeyTable("object group", "*.trn", "objects");
// Being constexpr, the table is complete before this object's constructor runs during static
// initialisation.
const KeyTableRegistration kGroupKeysRegistered(kGroupKeys);

}  // namespace

bool IsWrittenMember(const GroupMemberLink* link) {
    return link->member && link->member->IsSaved() && link->member->sectorCells.count > 0;
}

// Writes one "obj" block per written member, in link order. A saved member that lies on no sector
// cell is logged instead of written, while an unsaved one is passed over silently.
void WriteMemberEntries(const MemberLinkList& links, FILE* file, int colourFile, int indent) {
    char kind[64];
    for (GroupMemberLink* link : links) {
        if (!IsWrittenMember(link)) {
            if (link->member && link->member->IsSaved()) LogUnwrittenObject(link->member);
            continue;
        }
        const char* word = link->member->GetTypeName(kind);
        // "%*s" with an empty string prints just the indent. With indent 3, a nested group tagged
        // 7 gives three spaces and then "(obj GROUP 7".
        std::fprintf(file, "%*s(obj %s %d\n", indent, "", word ? word : "", link->memberTag);
        link->member->WriteText(file, colourFile);
        std::fprintf(file, "%*s)\n", indent, "");
    }
}

LevelObjectVector ReadMemberEntries(ParconCursor& key, Stream* colours, Location* where) {
    LevelObjectVector read;
    // Holds the entry being read until it is either destroyed or moved into the result, so that
    // the handler below knows about the one object the vector does not have yet.
    LevelObject* object = nullptr;
    // Any entry may fail, its type word as well as its keys: nothing read so far has an owner yet.
    try {
        while (key.Next()) {
            ParconList* list = key.CurrentList();
            if (!list || !list->Name() || std::strcmp(list->Name(), "obj") != 0) continue;
            ParconCursor entry(list);
            object = CreateListedLevelObject(entry);
            if (!object) continue;
            if (entry.IsNextString()) object->memberTag = entry.NextInt(true, 0);
            // The location comes before the text because a nested group passes its own location on
            // to the entries it reads in ReadKey.
            object->SetLocation(where);
            object->ReadText(entry, colours);
            if (object->ShouldDiscard()) DestroyReadObject(object);
            else read.push_back(object);
            // From here the object is in the vector or gone. Left set, it would be destroyed a
            // second time if a later entry threw.
            object = nullptr;
        }
    } catch (...) {
        if (object) DestroyReadObject(object);
        for (LevelObject* done : read) DestroyReadObject(done);
        throw;
    }
    return read;
}

ObjectGroup::~ObjectGroup() { DeleteLinks(); }

// The swap empties the group's list before the first link is deleted, so nothing reached from a
// link's destructor can find a half-deleted list here.
void ObjectGroup::DeleteLinks() {
    MemberLinkList all;
    all.swap(links);
    for (GroupMemberLink* link : all) delete link;
}

// Members hear of the change twice: first as a position change, then through OnTransformChanged.
// The scale and angle versions follow the same pattern.
void ObjectGroup::OnPositionChanged(int a) {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->OnPositionChanged(a);
    OnTransformChanged();
}

void ObjectGroup::OnScaleChanged(int a) {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->OnScaleChanged(a);
    OnTransformChanged();
}

void ObjectGroup::OnAnglesChanged(int a) {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->OnAnglesChanged(a);
    OnTransformChanged();
}

bool ObjectGroup::OnTransformChanged() {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->OnTransformChanged();
    return true;
}

GameObject* ObjectGroup::Clone() {
    auto* copy = new ObjectGroup;
    copy->CopyFrom(*this);
    return copy;
}

void ObjectGroup::CopyFrom(const LevelObject& other) {
    ObjectContainer::CopyFrom(other);
    const auto* source = dynamic_cast<const ObjectGroup*>(&other);
    // Another kind of object supplies only the container part. Copying a group onto itself must
    // stop here, as DeleteLinks would empty the very list about to be read.
    if (!source || source == this) return;
    DeleteLinks();
    memberLinks = &links;
    for (GroupMemberLink* from : source->links) {
        GroupMemberLink* link = from->Clone();
        if (!link) continue;
        // The cloned link has to name this group as its container, not the source group.
        link->container = this;
        links.push_back(link);
    }
    // The transform may have changed with the copy, so the next GetLocalMatrix has to rebuild.
    matrixValid = 0;
}

bool ObjectGroup::SetOff(bool destroy) {
    if (!LevelObject::SetOff(destroy)) return false;
    // Members are told in the reverse of link order.
    for (auto at = links.rbegin(); at != links.rend(); ++at) {
        GroupMemberLink* link = *at;
        LevelObject* member = link->member;
        if (destroy) {
            // Both ends are cleared before the member is switched off, so its removal cannot come
            // back through groupLink and change the list during this walk.
            link->container = nullptr;
            if (member) member->groupLink = nullptr;
            link->member = nullptr;
        }
        if (member) member->SetOff(destroy);
    }
    if (destroy) DeleteLinks();
    return true;
}

// The buffer needs room for at least 6 characters, counting the terminator.
const char* ObjectGroup::GetTypeName(char* buffer) { return std::strcpy(buffer, "GROUP"); }

void ObjectGroup::SetLocation(Location* newLocation) {
    LevelObject::SetLocation(newLocation);
    for (GroupMemberLink* link : links)
        if (link->member) link->member->SetLocation(newLocation);
}

// The members' walkable areas are in world space: they move by what the group moved.
void ObjectGroup::OnMovedBy(const Vec3& displacement) {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->OnMovedBy(displacement);
}

void ObjectGroup::ComputeLighting() {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->ComputeLighting();
}

void ObjectGroup::OnPlaced() {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->OnPlaced();
}

void ObjectGroup::OnMoveStarted() {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->OnMoveStarted();
}

void ObjectGroup::OnMoveStopped() {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->OnMoveStopped();
}

// Registers the members with the location's manager in link order. Without a location or a manager
// nothing happens.
void ObjectGroup::OnRegistered() {
    if (!location || !location->levelObjects) return;
    for (GroupMemberLink* link : links)
        if (link->member) location->levelObjects->Register(link->member);
}

void ObjectGroup::OnUnregistered(bool destroying) {
    if (location && location->levelObjects) {
        for (GroupMemberLink* link : links) {
            LevelObject* member = link->member;
            if (!member) continue;
            if (destroying) {
                // Cut first: the manager deletes the member, and the link must not touch it after.
                member->groupLink = nullptr;
                link->member = nullptr;
            }
            // When not destroying, the links stay whole, so a later OnRegistered can enter the
            // same members again.
            location->levelObjects->Unregister(member, destroying);
        }
    }
    if (destroying) DeleteLinks();
}

// Members are nulled in the links before DeleteLinks runs; a link that still had its member would
// give it a new transform on deletion.
void ObjectGroup::DetachFromGroup() {
    LevelObject::DetachFromGroup();
    for (GroupMemberLink* link : links) {
        if (link->member) link->member->groupLink = nullptr;
        link->member = nullptr;
    }
    DeleteLinks();
}

// Rebuilds the matrix only while matrixValid is 0, so code that writes position, angles, scale or
// shiftY directly must clear that flag. The shift is added to the height alone: position.y 10 with
// shiftY 2 places the group at 12.
const Mat34* ObjectGroup::GetLocalMatrix() {
    if (!matrixValid) {
        localMatrix.rot = {{scale.x, 0, 0, 0, scale.y, 0, 0, 0, scale.z}};
        EulerToMatrix(&localMatrix.rot, angles.x, angles.y, angles.z);
        localMatrix.pos = {position.x, position.y + shiftY, position.z};
        matrixValid = 1;
    }
    return &localMatrix;
}

// Reaches the links as well as the group's own matrix, unlike merely setting matrixValid to 0.
void ObjectGroup::InvalidateMatrix() {
    matrixValid = 0;
    for (GroupMemberLink* link : links) link->Invalidate();
}

void ObjectGroup::WriteText(FILE* file, int colourFile) {
    LevelObject::WriteText(file, colourFile);
    WriteContainerKeys(file);
    if (links.empty()) return;
    std::fputs("  (objects\n", file);
    WriteMemberEntries(links, file, colourFile, 3);
    std::fputs("  )\n", file);
}

bool ObjectGroup::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (!k) return false;
    // Container keys are tried first, then "objects"; whatever remains goes to the base class.
    if (ReadContainerKey(key)) return true;
    if (std::strcmp(k, kGroupKeys("objects")) != 0) return LevelObject::ReadKey(key, colours);
    memberLinks = &links;
    LevelObjectVector read = ReadMemberEntries(key, colours, location);
    // An "objects" key that yields nothing leaves the present links alone.
    if (read.empty()) return true;
    const Vec3 savedPosition = position, savedAngles = angles, savedScale = scale;
    const float savedShift = shiftY;
    // The links are made while the group stands at the origin, unrotated and at scale 1, so the
    // transforms read count as relative to it. A member read at x = 5 in an unrotated, unscaled
    // group at x = 100 thus belongs at 105.
    position = angles = {0.0f, 0.0f, 0.0f};
    shiftY = 0.0f;
    scale = {1.0f, 1.0f, 1.0f};
    matrixValid = 0;
    DeleteReadLinks(links);
    CreateLinks(read);
    position = savedPosition;
    angles = savedAngles;
    scale = savedScale;
    shiftY = savedShift;
    // The real transform is back, so anything cached under the temporary one must go before the
    // members are told to update.
    InvalidateMatrix();
    for (LevelObject* object : read) object->OnPositionChanged(0);
    return true;
}

// Reads in link order from one shared stream. Only a null stream gives false; the members' own
// results are not looked at.
bool ObjectGroup::ReadVertexColours(Stream* stream) {
    if (!stream) return false;
    for (GroupMemberLink* link : links)
        if (link->member) link->member->ReadVertexColours(stream);
    return true;
}

void ObjectGroup::WriteVertexColours(FILE* file) {
    for (GroupMemberLink* link : links)
        if (IsWrittenMember(link)) link->member->WriteVertexColours(file);
}

// The offset is passed by reference from member to member, so each block starts where the last one
// ended. LocateVertexColours must walk the links in the same order to find the blocks again.
void ObjectGroup::StoreVertexColours(uint8_t* buffer, int& position) {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->StoreVertexColours(buffer, position);
}

void ObjectGroup::LocateVertexColours(const uint8_t* buffer, int& position, int end) {
    for (GroupMemberLink* link : links)
        if (link->member) link->member->LocateVertexColours(buffer, position, end);
}

// Members of 12 and 20 bytes give 32.
int ObjectGroup::GetVertexColoursSize() {
    int size = 0;
    for (GroupMemberLink* link : links)
        if (link->member) size += link->member->GetVertexColoursSize();
    return size;
}

void ObjectGroup::ClearMembers() { DeleteLinks(); }

void ObjectGroup::BuildFromObjects(const LevelObjectVector& objects, const Vec3* centre) {
    memberLinks = &links;
    // With no objects the group ends up as an empty box at its own position.
    boxMin = boxMax = position;
    if (objects.empty()) return;
    if (objects.size() > 1 || centre) {
        FrameObjects(objects, boxMin, boxMax, position, centre, 0);
        return;
    }
    LevelObject* only = objects[0];
    Vec3 worldAngles, worldPosition;
    // World angles and position are taken before the object's angles are zeroed. The box is then
    // framed around the unrotated object, and turning the group at the end turns the member back:
    // a world angle of 0.5 becomes 0 on the object and 0.5 on the group.
    only->GetWorldAngles(worldAngles);
    only->GetWorldPosition(worldPosition);
    only->SetAngles({0.0f, 0.0f, 0.0f});
    FrameObjects(objects, boxMin, boxMax, position, &worldPosition, 0);
    SetAngles(worldAngles);
}

bool ObjectGroup::AddMember(LevelObject* object) {
    memberLinks = &links;
    return ObjectContainer::AddMember(object);
}

// Looks for the link by its member's id first and falls back to a plain search. A null link or one
// from another list gives false and is not deleted.
bool ObjectGroup::RemoveMember(GroupMemberLink* link) {
    if (!link) return false;
    auto at = links.end();
    if (link->member) {
        const size_t slot = LinkSlot(links, link->member->id);
        // Several links may share an id, so the run of equal ids is walked until the exact link
        // turns up or the id changes.
        for (size_t i = slot; i < links.size(); ++i) {
            if (links[i] == link) {
                at = links.begin() + static_cast<std::ptrdiff_t>(i);
                break;
            }
            if (!links[i]->member || links[i]->member->id != link->member->id) break;
        }
    }
    // Links of a list that was never sorted (members of a read group keep their file order).
    if (at == links.end()) at = std::find(links.begin(), links.end(), link);
    if (at == links.end()) return false;
    // The link leaves the list before it is deleted, so the list never holds a dangling pointer.
    links.erase(at);
    delete link;
    matrixValid = 0;
    return true;
}

// Appends to out without clearing it and refreshes each member's memberTag from its link. Links
// without a member are skipped, so fewer objects than MemberCount may be added.
bool ObjectGroup::GetMembers(LevelObjectVector& out) {
    for (GroupMemberLink* link : links) {
        if (!link->member) continue;
        link->member->memberTag = link->memberTag;
        out.push_back(link->member);
    }
    return true;
}
