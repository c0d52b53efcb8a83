/*
 * Ties level objects to a container through GroupMemberLink records and keeps their transforms
 * relative to it. AddMember inserts one object into the id-sorted list and rewrites its transform,
 * while FrameObjects replaces the whole list, working out box and centre before it links anything.
 * Both use the list memberLinks points at and do nothing when it is null. Lookups by LinkSlot
 * depend on id order, so bulk linking has to be followed by a sort. Runtime id 0 marks an object
 * that was read but not registered, and the clean-up code destroys only such members along with
 * their container.
 */
#include "level/object_container.h"

#include <algorithm>
#include <cstring>

#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "foundation/math/view_tests.h"
#include "level/level_object_manager.h"
#include "world/location/location.h"

namespace {

// The keys every group or building in a location's objects takes.
constexpr auto kContainerKeys = MakeKeyTable("object container", "*.trn", "scale", "obstruct");
const KeyTableRegistration kContainerKeysRegistered(kContainerKeys);

}  // namespace

void DestroyReadObject(LevelObject* object) {
    if (auto* container = dynamic_cast<ObjectContainer*>(object)) {
        // The members are gathered into a separate list first, because each one destroyed unlinks
        // itself from the container during the loop. Nested containers are handled by the
        // recursion, and members with a nonzero id are left alive.
        LevelObjectVector members;
        container->GetAllMembers(members);
        for (LevelObject* member : members)
            if (member->id == 0) DestroyReadObject(member);  // its destructor unlinks it
    }
    delete object;
}

void RemoveEmptiedContainer(ObjectContainer* container) {
    // A registered container leaves at the next frame step. An unregistered one is destroyed only
    // when nobody holds it: the editor's copy is emptied and destroyed later by its owner.
    if (container->SetOff(true)) return;
    if (!container->heldByOwner) delete container;
}

void ObjectContainer::SetPosition(const Vec3& newPosition) {
    position = newPosition;
    // The matrix is marked stale before the notice goes out, so a handler that asks for it does
    // not get one built from the old position. The other setters keep the same order.
    InvalidateMatrix();
    OnPositionChanged(0);
}

void ObjectContainer::SetShiftY(float shift) {
    shiftY = shift;
    InvalidateMatrix();
    OnAnglesChanged(0);
    OnPositionChanged(0);
}

void ObjectContainer::SetAngles(const Vec3& newAngles) {
    angles = newAngles;
    InvalidateMatrix();
    OnAnglesChanged(0);
    // A turn also moves members that stand away from the container's origin, so the position
    // notice follows the angle notice.
    OnPositionChanged(0);
}

void ObjectContainer::SetAngleX(float angle) {
    angles.x = angle;
    InvalidateMatrix();
    OnAnglesChanged(0);
    OnPositionChanged(0);
}

void ObjectContainer::SetAngleY(float angle) {
    angles.y = angle;
    InvalidateMatrix();
    OnAnglesChanged(0);
    OnPositionChanged(0);
}

void ObjectContainer::SetAngleZ(float angle) {
    angles.z = angle;
    InvalidateMatrix();
    OnAnglesChanged(0);
    OnPositionChanged(0);
}

void ObjectContainer::SetScale(const Vec3& newScale) {
    scale = newScale;
    InvalidateMatrix();
    OnScaleChanged(0);
    OnPositionChanged(0);
}

void ObjectContainer::CopyFrom(const LevelObject& other) {
    LevelObject::CopyFrom(other);
    const auto* source = dynamic_cast<const ObjectContainer*>(&other);
    // A source of another kind leaves scale and obstruction band as they were.
    if (!source) return;
    scale = source->scale;
    obstructFlag = source->obstructFlag;
    obstructLow = source->obstructLow;
    obstructHigh = source->obstructHigh;
}

// For ids 4, 7, 7, 9 the slot of 7 is 1, of 8 is 3 and of 10 is 4, the end. A link without a
// member counts as id 0 and so sorts to the front; SortLinksById uses the same rule, and the two
// must agree.
size_t ObjectContainer::LinkSlot(const MemberLinkList& links, int32_t id) {
    auto at = std::lower_bound(links.begin(), links.end(), id, [](const GroupMemberLink* link, int32_t key) {
        return (link->member ? link->member->id : 0) < key;
    });
    return static_cast<size_t>(at - links.begin());
}

void ObjectContainer::SortLinksById() {
    if (!memberLinks) return;
    // Stable, so members that share an id, such as several unregistered ones with 0, keep their
    // order.
    std::stable_sort(memberLinks->begin(), memberLinks->end(), [](const GroupMemberLink* a, const GroupMemberLink* b) {
        return (a->member ? a->member->id : 0) < (b->member ? b->member->id : 0);
    });
}

bool ObjectContainer::AddMember(LevelObject* object) {
    if (!memberLinks || !object) return false;
    MemberLinkList& links = *memberLinks;
    // Ids need not be unique, since unregistered objects share 0, so the run of equal ids is
    // compared by pointer.
    const size_t slot = LinkSlot(links, object->id);
    for (size_t i = slot; i < links.size() && links[i]->member && links[i]->member->id == object->id; ++i)
        if (links[i]->member == object) return false;
    // Catches an object linked to this container but absent from the list in use, such as a member
    // of another level of a building.
    if (object->groupLink && object->groupLink->container == this) return false;

    Vec3 worldScale, ownAngles, ownScale;
    // Read before the attach, while a link to a former container still contributes to the object's
    // world scale.
    object->GetWorldScale(worldScale);
    GetWorldAngles(ownAngles);
    GetWorldScale(ownScale);
    Mat3 unturn = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    EulerToMatrix(&unturn, -ownAngles.x, -ownAngles.y, -ownAngles.z);

    auto* link = new GroupMemberLink;
    link->memberTag = static_cast<int8_t>(object->memberTag);
    // The attach may empty and remove another container, never this one: the slot is taken after it.
    link->Attach(object, this, nullptr);
    links.insert(links.begin() + static_cast<std::ptrdiff_t>(LinkSlot(links, object->id)), link);
    matrixValid = 0;

    // Through the setters: a placed model keeps its placement in its model instance as well.
    Vec3 objectAngles;
    object->GetAngles(objectAngles);
    // Angles are subtracted axis by axis: an object at 90 in a container turned by 30 gets 60.
    object->SetAngles({objectAngles.x - ownAngles.x, objectAngles.y - ownAngles.y, objectAngles.z - ownAngles.z});
    // A world scale of 3 in a container scaled by 2 becomes 1.5. A zero container scale leaves the
    // value undivided.
    const auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
    object->SetScale({divide(worldScale.x, ownScale.x), divide(worldScale.y, ownScale.y),
                      divide(worldScale.z, ownScale.z)});
    Vec3 relative;
    object->GetPosition(relative);
    unturn.Transform(&relative);
    object->SetPosition(relative);
    link->matrixValid = 0;
    object->InvalidateMatrix();
    // Box and sectors again from the member's new matrix: the setters' took the link's old one.
    object->OnAnglesChanged(0);
    return true;
}

void ObjectContainer::DeleteReadLinks(MemberLinkList& links) {
    MemberLinkList all;
    // The caller's list is empty before anything is destroyed, so nothing that runs during the
    // deletions can find a half-deleted link in it.
    all.swap(links);
    for (GroupMemberLink* link : all) {
        LevelObject* member = link->member;
        if (member && member->id == 0) {
            // Both directions of the tie are cut first, so the member's destructor does not reach
            // for a link that is deleted below.
            member->groupLink = nullptr;
            link->member = nullptr;
            DestroyReadObject(member);
        }
        delete link;
    }
}

void ObjectContainer::CreateLinks(const LevelObjectVector& objects) {
    if (!memberLinks) return;
    // This drops the pointers without deleting the links, so old links must be gone already;
    // FrameObjects calls ClearMembers for that.
    memberLinks->clear();
    memberLinks->reserve(objects.size());
    // The links follow the order of the objects, not their ids, so LinkSlot may not be used on the
    // list until it is sorted.
    for (LevelObject* object : objects) {
        auto* link = new GroupMemberLink;
        link->memberTag = static_cast<int8_t>(object->memberTag);
        memberLinks->push_back(link);
        link->Attach(object, this, nullptr);
    }
}

bool ObjectContainer::BoundsOfObjects(const LevelObjectVector& objects, Vec3& min, Vec3& max, uint8_t mask) {
    bool any = false;
    for (LevelObject* object : objects) {
        if (mask && !(object->buildPartBits & mask)) continue;
        Vec3 lo, hi;
        Mat34 m;
        if (!object->GetBoundingBox(lo, hi, m)) continue;
        // The last argument is true only for the first box, which starts the union afresh. Without
        // a box, min and max keep the caller's values.
        TransformBoundsTo(lo, hi, m, min, max, !any);
        any = true;
    }
    return any;
}

bool ObjectContainer::BoundsOfLinks(const MemberLinkList& links, Vec3& min, Vec3& max, uint8_t mask) {
    LevelObjectVector objects;
    for (GroupMemberLink* link : links)
        if (link->member) objects.push_back(link->member);
    return BoundsOfObjects(objects, min, max, mask);
}

void ObjectContainer::FrameObjects(const LevelObjectVector& objects, Vec3& boxMinOut, Vec3& boxMaxOut,
                                   Vec3& centreOut, const Vec3* givenCentre, uint8_t mask) {
    if (!memberLinks) return;
    // Clearing comes before the check for an empty list, so framing no objects empties the
    // container and leaves the box and centre arguments untouched.
    ClearMembers();
    if (objects.empty()) return;
    // Measured before CreateLinks, while the objects are not yet tied to this container and its
    // scale and angles.
    const bool hasBox = BoundsOfObjects(objects, boxMinOut, boxMaxOut, mask);
    scale = {1.0f, 1.0f, 1.0f};
    angles = {0.0f, 0.0f, 0.0f};
    if (givenCentre) {
        centreOut = *givenCentre;
        if (!hasBox) boxMinOut = boxMaxOut = centreOut;
    } else {
        if (!hasBox) boxMinOut = boxMaxOut = {0.0f, 0.0f, 0.0f};
        float x = boxMinOut.x + (boxMaxOut.x - boxMinOut.x) * 0.5f;
        float z = boxMinOut.z + (boxMaxOut.z - boxMinOut.z) * 0.5f;
        // The ground height is taken at the exact middle, before the snap shifts x and z. Without
        // a location the height is 0 and nothing is snapped.
        const float y = location ? location->GroundHeightAt(x, z) : 0.0f;
        if (location) location->SnapToVertexGrid(x, z);
        centreOut = {x, y, z};
    }
    const Vec3 centre = centreOut;  // centreOut may be this container's own position
    // The box becomes relative to the centre: x from 10 to 30 around a centre of 20 turns into -10
    // to 10.
    boxMinOut = {boxMinOut.x - centre.x, boxMinOut.y - centre.y, boxMinOut.z - centre.z};
    boxMaxOut = {boxMaxOut.x - centre.x, boxMaxOut.y - centre.y, boxMaxOut.z - centre.z};
    matrixValid = 0;
    CreateLinks(objects);
    SortLinksById();
}

void ObjectContainer::DropMembersToGround(bool recentre) {
    if (!location) return;
    LevelObjectVector members;
    GetAllMembers(members);
    // The members have to be released first, so that the positions read below are world positions
    // and suit the terrain lookup.
    ClearAllMembers();
    for (auto at = members.rbegin(); at != members.rend(); ++at) {
        LevelObject* member = *at;
        Vec3 p;
        member->GetPosition(p);
        p.y = location->TerrainHeightAt(p.x, p.z);
        member->SetPosition(p);
        location->AttachToNearestVertex(member);
    }
    if (recentre) {
        BuildFromObjects(members, nullptr);
    } else {
        // A copy, so that the centre stays fixed even if the rebuild writes to position.
        const Vec3 here = position;
        BuildFromObjects(members, &here);
    }
}

bool ObjectContainer::ReadContainerKey(ParconCursor& key) {
    const char* k = key.CurrentText();
    if (std::strcmp(k, kContainerKeys("scale")) == 0) {
        Vec3 s;
        s.x = key.NextFloat(true, 0.0f);
        s.y = key.NextFloat(true, 0.0f);
        s.z = key.NextFloat(true, 0.0f);
        // Goes through the setter, so the matrix is invalidated and the change notices are raised
        // for a scale that was read, too.
        SetScale(s);
        return true;
    }
    if (std::strcmp(k, kContainerKeys("obstruct")) == 0) {
        const int32_t flag = key.NextInt(true, 0);
        const int32_t low = key.NextInt(true, 0);
        const int32_t high = key.NextInt(true, 0);
        // Any nonzero flag is stored as 1, and the band's heights are narrowed to 16 bits.
        obstructFlag = flag != 0 ? 1 : 0;
        obstructLow = static_cast<int16_t>(low);
        obstructHigh = static_cast<int16_t>(high);
        return true;
    }
    // No value has been taken from the cursor for an unknown key, so the caller can still handle
    // it.
    return false;
}

// Writes the values in the order ReadContainerKey takes them, so the two must change together.
void ObjectContainer::WriteContainerKeys(FILE* file) {
    std::fprintf(file, "  (scale %s %s %s)\n", FormatFixed(scale.x, 3, false).c_str(),
                 FormatFixed(scale.y, 3, false).c_str(), FormatFixed(scale.z, 3, false).c_str());
    std::fprintf(file, "  (obstruct %d %d %d)\n", obstructFlag, obstructLow, obstructHigh);
}
