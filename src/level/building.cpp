/*
 * Keeps a building as a stack of levels, lowest first, where each level owns the links to the
 * objects placed on it. The inherited container code works on whichever list memberLinks points
 * at, while currentLevel chooses the level that edits go to. Level matrices are cached and derive
 * from the building's placement, so a change of placement or level height has to be followed by
 * InvalidateMatrix. Joints to other buildings are read as names and turned into pointers once the
 * object list is loaded. The functions at the end go the other way, from a ground triangle to the
 * building and level it belongs to.
 */
#include "level/building.h"

#include <algorithm>
#include <cstring>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "level/area.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "level/object_group.h"
#include "models/placed/animated_model.h"
#include "models/mesh/mesh_instance.h"
#include "models/placed/placed_model.h"
#include "models/mesh/sub_mesh.h"
#include "world/location/location.h"

namespace {
std::string Fixed3(float value) { return FormatFixed(value, 3, false); }

// Takes the pointer by reference and clears it, so a second call on the same holder releases
// nothing twice.
void ReleaseFloorTexture(Texture*& texture) {
    if (texture) textureManager.ReleaseTexture(texture);
    texture = nullptr;
}

// The keys of a building in a location's objects and of each of its storeys.
constexpr auto kBuildingKeys = MakeKeyTable("building", "*.trn", "levels", "level", "shiftY", "bb", "objects",
    "floorTxr", "openLevel", "buildJoints");
const KeyTableRegistration kBuildingKeysRegistered(kBuildingKeys);

}  // namespace

// --- levels ---

BuildingLevel::~BuildingLevel() {
    // Partners hold plain pointers to this level, so they have to drop them before it goes.
    ClearJoints();
    ReleaseFloorTexture(floorTexture);
    MemberLinkList all;
    // The list is emptied first, so code reached from SetOff finds a level without links rather
    // than one half taken apart.
    all.swap(links);
    for (GroupMemberLink* link : all) {
        if (LevelObject* member = link->member) {
            // Both ends are cut before SetOff(true), so the member and the link cannot reach each
            // other while they are being disposed of.
            member->groupLink = nullptr;
            link->member = nullptr;
            member->SetOff(true);
        }
        delete link;
    }
}

// Unlike the destructor, this calls no SetOff on the members; it disposes of the links alone.
void BuildingLevel::DeleteLinks() {
    MemberLinkList all;
    all.swap(links);
    for (GroupMemberLink* link : all) delete link;
}

// Rebuilt on demand after Invalidate. The level's shiftY passes through the building's matrix,
// while the building's own shiftY is added straight to y. Unturned and at scale 1, a building at y
// 10 with shiftY 1 puts a level of shiftY 3 at 10 + 1 + 3 = 14.
const Mat34& BuildingLevel::GetMatrix() {
    if (!matrixValid) {
        const Vec3& s = building->scale;
        matrix.rot = {{s.x, 0, 0, 0, s.y, 0, 0, 0, s.z}};
        EulerToMatrix(&matrix.rot, building->angles.x, building->angles.y, building->angles.z);
        Vec3 up;
        matrix.TransformDirection(&up, {0.0f, shiftY, 0.0f});
        matrix.pos = {building->position.x + up.x, building->position.y + building->shiftY + up.y,
                      building->position.z + up.z};
        matrixValid = 1;
    }
    return matrix;
}

void BuildingLevel::Invalidate() {
    matrixValid = 0;
    for (GroupMemberLink* link : links) link->Invalidate();
}

// Keeps joints mutual: if this level is in the partner's list, the partner is in this one's. Each
// side is checked by itself, so joining twice, as happens when both buildings name the joint, adds
// nothing.
void BuildingLevel::Join(BuildingLevel* other) {
    if (!other || other == this) return;
    if (std::find(joined.begin(), joined.end(), other) == joined.end()) joined.push_back(other);
    if (std::find(other->joined.begin(), other->joined.end(), this) == other->joined.end())
        other->joined.push_back(this);
}

void BuildingLevel::ClearJoints() {
    for (BuildingLevel* partner : joined) {
        auto& theirs = partner->joined;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    }
    joined.clear();
}

// The level number counts from 1, as RenumberLevels assigns it, unlike the index kept in a pending
// joint.
bool BuildingLevel::IsJoinedTo(const Building* other, int levelNumber) const {
    for (const BuildingLevel* partner : joined)
        if (partner->building == other && partner->number == levelNumber) return true;
    return false;
}

// Covers this level's own models. The level below may hold models that show this floor from
// beneath, and the caller has to update those through ApplyFloorTexture with upper set.
void BuildingLevel::SetFloorTexture(const char* name, int width, int depth) {
    ReleaseFloorTexture(floorTexture);
    if (name && *name) {
        floorTexture = textureManager.GetTexture(0, name);
        // The size is needed at once, so the load is forced here. A texture that still has no
        // width is given back and the level is left without one.
        LoadPendingTextures();
        if (floorTexture->width <= 0) ReleaseFloorTexture(floorTexture);
    }
    // One missing size replaces both: a request for 0 by 64 takes the texture's own width and
    // height.
    if (floorTexture && (width == 0 || depth == 0)) {
        width = floorTexture->width;
        depth = floorTexture->height;
    }
    tileWidth = static_cast<int16_t>(width);
    tileDepth = static_cast<int16_t>(depth);
    ApplyFloorTexture(floorTexture, false, width, depth);
}

// With upper set, it picks the members tagged as carrying the floor of the level above; otherwise
// it picks the rest. Callers therefore pass the upper level's texture in the first case and this
// level's own in the second.
void BuildingLevel::ApplyFloorTexture(Texture* texture, bool upper, int width, int depth) {
    for (GroupMemberLink* link : links) {
        if (!link->member || ((link->memberTag & GroupMemberLink::kFloorsLevelAbove) != 0) != upper) continue;
        ApplyFloorTextureToModel(link->member, texture, width, depth);
    }
}

// The index counts from 0 and is kept in one byte.
void BuildingLevel::AddPendingJoint(const char* buildingName, int levelIndex) {
    pendingJoints.push_back({buildingName ? buildingName : "", static_cast<uint8_t>(levelIndex)});
}

// The pending list is taken out first, so a joint is tried once. It is dropped if no building of
// that name is found, if the index is past that building's levels, or if there is no location to
// search.
void BuildingLevel::ResolveJoints() {
    std::vector<PendingJoint> pending;
    pending.swap(pendingJoints);
    Location* where = building->location;
    if (!where || !where->levelObjects) return;
    for (const PendingJoint& joint : pending) {
        auto* other = dynamic_cast<Building*>(
            where->levelObjects->FindByName(joint.buildingName.c_str(), LevelObject::kKindBuild));
        if (!other || joint.levelIndex >= other->levels.size()) continue;
        Join(other->levels[joint.levelIndex]);
    }
}

// Acts on placed models whose first mesh has a "floor" part using the white texture, and leaves
// other members alone. A null texture takes the layer off both the mesh part and the model.
void ApplyFloorTextureToModel(LevelObject* member, Texture* texture, int width, int depth) {
    if (!(member->kindMask & LevelObject::kKindModel)) return;
    auto* model = dynamic_cast<PlacedModel*>(member);
    if (!model || !model->instance || !model->instance->First()) return;
    SubMesh* floor = model->instance->First()->FindByName("floor", "txr\\white");
    if (!floor) return;
    if (!texture) {
        floor->layerTexture = nullptr;
        model->SetFloorLayer(nullptr);
        return;
    }
    // A zero size falls back to the texture's own, and 0.4 scales it: a width of 100 gives 40
    // across. If either result is zero the coordinates are left as they are, but the layer is
    // still set.
    const float across = static_cast<float>(width ? width : texture->width) * 0.4f;
    const float along = static_cast<float>(depth ? depth : texture->height) * 0.4f;
    if (across != 0.0f && along != 0.0f) floor->ProjectTextureCoords(*member->GetLocalMatrix(), across, along);
    model->SetFloorLayer(texture);
    floor->layerTexture = texture;
}

// --- the building ---

Building::Building() {
    kindMask |= kKindBuild;
    editRotateAxes &= kRotateY;  // turned about the vertical axis only
}

Building::~Building() { ClearAllMembers(); }

// currentLevel and memberLinks point into the levels, so they are cleared before the levels are
// deleted.
void Building::DestroyLevels() {
    std::vector<BuildingLevel*> all;
    all.swap(levels);
    currentLevel = nullptr;
    memberLinks = nullptr;
    for (BuildingLevel* level : all) delete level;
}

// Members hear of the move first; then OnTransformChanged goes through them again, so a member
// receives both calls.
void Building::OnPositionChanged(int a) {
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->OnPositionChanged(a);
    OnTransformChanged();
}

void Building::OnAnglesChanged(int a) {
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->OnAnglesChanged(a);
    OnTransformChanged();
}

void Building::OnScaleChanged(int a) {
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->OnScaleChanged(a);
    OnTransformChanged();
}

bool Building::OnTransformChanged() {
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->OnTransformChanged();
    return true;
}

GameObject* Building::Clone() {
    auto* copy = new Building;
    copy->CopyFrom(*this);
    return copy;
}

void Building::CopyFrom(const LevelObject& other) {
    ObjectContainer::CopyFrom(other);
    // Copying from itself is skipped, because CopyLevels clears this building's levels before it
    // reads the source's.
    if (const auto* source = dynamic_cast<const Building*>(&other); source && source != this) CopyLevels(*source);
}

// Copies floors, boxes, heights and cloned links. Joints are not carried over, so the copy starts
// joined to nothing.
void Building::CopyLevels(const Building& source) {
    ClearAllMembers();
    for (const BuildingLevel* from : source.levels) {
        auto* level = new BuildingLevel(this);
        if (from->floorTexture) {
            level->floorTexture = from->floorTexture;
            // The texture is shared, and every level releases its own in the destructor, so the
            // copy has to be counted as one more holder.
            ++level->floorTexture->refCount;
        }
        level->tileWidth = from->tileWidth;
        level->tileDepth = from->tileDepth;
        level->shiftY = from->shiftY;
        level->boxMin = from->boxMin;
        level->boxMax = from->boxMax;
        for (const GroupMemberLink* link : from->links) {
            GroupMemberLink* copy = link->Clone();
            if (!copy) continue;
            // A cloned link has to be pointed at this building and at the new level in place of
            // the source's.
            copy->container = this;
            copy->frameProvider = level;
            level->links.push_back(copy);
        }
        levels.push_back(level);
        // The level is already in the list, so the one below it is at size() - 2, and its links
        // were copied in the previous round.
        if (level->floorTexture) {
            level->ApplyFloorTexture(level->floorTexture, false, level->tileWidth, level->tileDepth);
            if (levels.size() > 1)
                levels[levels.size() - 2]->ApplyFloorTexture(level->floorTexture, true, level->tileWidth,
                                                             level->tileDepth);
        }
    }
    RenumberLevels();
}

// Without destroy, members are switched off but stay linked. With destroy, each link is emptied
// before its member is switched off, and the links are deleted after the loop, which is still
// iterating over them. The levels themselves remain.
bool Building::SetOff(bool destroy) {
    if (!LevelObject::SetOff(destroy)) return false;
    for (BuildingLevel* level : levels) {
        for (auto at = level->links.rbegin(); at != level->links.rend(); ++at) {
            GroupMemberLink* link = *at;
            LevelObject* member = link->member;
            if (destroy) {
                link->container = nullptr;
                link->frameProvider = nullptr;
                link->member = nullptr;
                if (member) member->groupLink = nullptr;
            }
            if (member) member->SetOff(destroy);
        }
        if (destroy) level->DeleteLinks();
    }
    return true;
}

// The buffer needs room for 6 bytes: five letters and the terminating zero.
const char* Building::GetTypeName(char* buffer) { return std::strcpy(buffer, "BUILD"); }

void Building::SetLocation(Location* newLocation) {
    LevelObject::SetLocation(newLocation);
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->SetLocation(newLocation);
}

void Building::ComputeLighting() {
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->ComputeLighting();
}

// Members are entered in the location's object manager one by one, beside the building itself.
void Building::OnRegistered() {
    if (!location || !location->levelObjects) return;
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) location->levelObjects->Register(link->member);
}

// When not destroying, the links are kept, so a later OnRegistered can enter the same members
// again.
void Building::OnUnregistered(bool destroying) {
    if (!location || !location->levelObjects) return;
    for (BuildingLevel* level : levels) {
        for (GroupMemberLink* link : level->links) {
            LevelObject* member = link->member;
            if (!member) continue;
            if (destroying) {
                // Cut first: the manager deletes the member, and the link must not touch it after.
                member->groupLink = nullptr;
                link->member = nullptr;
            }
            location->levelObjects->Unregister(member, destroying);
        }
    }
}

// The loop calls no SetOff: it cuts both ends of each link, so deleting the links and levels
// afterwards does not reach the members.
void Building::DetachFromGroup() {
    LevelObject::DetachFromGroup();
    for (BuildingLevel* level : levels) {
        level->joined.clear();
        for (GroupMemberLink* link : level->links) {
            if (link->member) link->member->groupLink = nullptr;
            link->member = nullptr;
        }
        level->DeleteLinks();
    }
    DestroyLevels();
}

void Building::InvalidateMatrix() {
    matrixValid = 0;
    for (BuildingLevel* level : levels) level->Invalidate();
}

void Building::OnPlaced() {
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->OnPlaced();
    RenumberLevels();
}

// A joint may name a building that comes later in the list, so names are looked up here and not
// while the keys are read.
void Building::OnListLoaded() {
    for (BuildingLevel* level : levels) level->ResolveJoints();
}

// Members take their colours from the stream in turn, with no name to match them by. The order of
// levels and links must therefore be the one WriteVertexColours went through.
bool Building::ReadVertexColours(Stream* stream) {
    if (!stream) return false;
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->ReadVertexColours(stream);
    return true;
}

void Building::WriteVertexColours(FILE* file) {
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (IsWrittenMember(link)) link->member->WriteVertexColours(file);
}

// The position is passed by reference from member to member. LocateVertexColours makes the same
// walk, so the two must keep the same order and the same test for empty links.
void Building::StoreVertexColours(uint8_t* buffer, int& position) {
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->StoreVertexColours(buffer, position);
}

void Building::LocateVertexColours(const uint8_t* buffer, int& position, int end) {
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) link->member->LocateVertexColours(buffer, position, end);
}

// Counts the same members that StoreVertexColours visits; a member added to one walk has to be
// added to the other.
int Building::GetVertexColoursSize() {
    int size = 0;
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) size += link->member->GetVertexColoursSize();
    return size;
}

// --- levels and members ---

BuildingLevel* Building::GetCurrentLevel() {
    if (!currentLevel && !levels.empty()) currentLevel = levels.front();
    return currentLevel;
}

// Null or a level of another building is not found and gives null, so callers can pass the result
// of GetCurrentLevel unchecked.
BuildingLevel* Building::LevelBelow(const BuildingLevel* level) const {
    auto at = std::find(levels.begin(), levels.end(), level);
    return at == levels.end() || at == levels.begin() ? nullptr : *(at - 1);
}

BuildingLevel* Building::LevelAbove(const BuildingLevel* level) const {
    auto at = std::find(levels.begin(), levels.end(), level);
    return at == levels.end() || at + 1 == levels.end() ? nullptr : *(at + 1);
}

// Numbers count from 1, which leaves 0 free to mean that no level is open. They follow from list
// order and go stale when levels are added until this runs again.
void Building::RenumberLevels() {
    for (size_t i = 0; i < levels.size(); ++i) levels[i]->number = static_cast<uint8_t>(i + 1);
}

// Tries the current level before searching the rest. A link that has lost its member is reported
// as belonging to no level.
BuildingLevel* Building::FindLevelOfMember(GroupMemberLink* link) {
    if (!link || !link->member) return nullptr;
    const auto holds = [link](const BuildingLevel* level) {
        return std::find(level->links.begin(), level->links.end(), link) != level->links.end();
    };
    if (BuildingLevel* current = GetCurrentLevel(); current && holds(current)) return current;
    for (BuildingLevel* level : levels)
        if (holds(level)) return level;
    return nullptr;
}

BuildingLevel* Building::SelectLevelOfMember(GroupMemberLink* link) {
    BuildingLevel* level = FindLevelOfMember(link);
    if (!level) return nullptr;
    currentLevel = level;
    level->selectionKey = link;
    return level;
}

void Building::ClearMembers() {
    // The current level, the one the editor selected: never the level memberLinks last pointed at,
    // which after a load is the top one.
    if (BuildingLevel* level = GetCurrentLevel()) level->DeleteLinks();
}

void Building::ClearLowerMembers() {
    if (BuildingLevel* below = LevelBelow(GetCurrentLevel())) below->DeleteLinks();
}

// The links go first, so the level destructors find none left and call no SetOff on the members.
void Building::ClearAllMembers() {
    for (BuildingLevel* level : levels) level->DeleteLinks();
    DestroyLevels();
}

// Fills one level from a set of objects, measuring its box on the way. The level's previous links
// are deleted first.
void Building::BuildLevel(BuildingLevel* level, const LevelObjectVector& objects, const Vec3* centre) {
    memberLinks = &level->links;
    level->DeleteLinks();
    Vec3 scratch;
    // FrameObjects empties the list it fills through ClearMembers, which empties the current level:
    // the level framed is current meanwhile, so that framing the level below leaves the current one.
    BuildingLevel* const current = currentLevel;
    currentLevel = level;
    FrameObjects(objects, level->boxMin, level->boxMax, scratch, centre, 1);
    currentLevel = current;
    // Set once the links exist; the matrices are then invalidated, so what was computed before the
    // links knew their level is not kept.
    for (GroupMemberLink* link : level->links) link->frameProvider = level;
    InvalidateMatrix();
    for (GroupMemberLink* link : level->links)
        if (link->member) link->member->OnTransformChanged();
}

void Building::BuildFromObjects(const LevelObjectVector& objects, const Vec3* centre) {
    if (BuildingLevel* level = GetCurrentLevel()) BuildLevel(level, objects, centre);
}

void Building::BuildLowerFromObjects(const LevelObjectVector& objects, const Vec3* centre) {
    if (BuildingLevel* below = LevelBelow(GetCurrentLevel())) BuildLevel(below, objects, centre);
}

// Stacks the levels by the height of their boxes above the building's position. At position 0,
// boxes from -1 to 3 and from 0 to 4 put the second level at 3 and a third at 7, as the part below
// the position is not counted. A higher level whose box has no height above the position adds
// nothing.
void Building::ComputeLevelHeights() {
    if (levels.empty()) return;
    BuildingLevel* lowest = levels.front();
    lowest->shiftY = 0.0f;
    float height = lowest->boxMax.y - std::max(position.y, lowest->boxMin.y);
    for (size_t i = 1; i < levels.size(); ++i) {
        BuildingLevel* level = levels[i];
        level->shiftY = height;
        const float own = level->boxMax.y - std::max(position.y, level->boxMin.y);
        if (own > 0.0f) height += own;
    }
    InvalidateMatrix();
}

// Measures with the building at the origin and the level unshifted, so the box does not depend on
// where the building stands. The heights are computed before the position is restored, because
// they compare the boxes with position.y. Matrices are invalidated on both sides of the measuring,
// or one of the two placements would use stale ones.
void Building::MeasureLevel(BuildingLevel* level) {
    const Vec3 saved = position;
    position = {0.0f, 0.0f, 0.0f};
    level->shiftY = 0.0f;
    InvalidateMatrix();
    BoundsOfLinks(level->links, level->boxMin, level->boxMax, 1);
    ComputeLevelHeights();
    position = saved;
    InvalidateMatrix();
    OnTransformChanged();
}

bool Building::RemoveMember(GroupMemberLink* link) {
    if (!link || !link->member) return false;
    BuildingLevel* level = FindLevelOfMember(link);
    if (!level) return false;
    // The level that loses the member becomes the current one.
    currentLevel = level;
    level->links.erase(std::find(level->links.begin(), level->links.end(), link));
    // The link is about to be deleted, so the level must not keep it as its selection.
    if (level->selectionKey == link) level->selectionKey = nullptr;
    delete link;
    // A smaller box can lower the levels above, so heights are worked out again.
    MeasureLevel(level);
    return true;
}

bool Building::GetMembers(LevelObjectVector& out) {
    BuildingLevel* level = GetCurrentLevel();
    if (!level) return false;
    for (GroupMemberLink* link : level->links) {
        if (!link->member) continue;
        // Copies the link's tag onto the member, so that it travels with the object list.
        // GetAllMembers and GetLowerMembers leave the member's tag alone.
        link->member->memberTag = link->memberTag;
        out.push_back(link->member);
    }
    return true;
}

bool Building::GetAllMembers(LevelObjectVector& out) {
    if (levels.empty()) return false;
    for (BuildingLevel* level : levels)
        for (GroupMemberLink* link : level->links)
            if (link->member) out.push_back(link->member);
    return true;
}

bool Building::GetLowerMembers(LevelObjectVector& out) {
    BuildingLevel* below = LevelBelow(GetCurrentLevel());
    if (!below) return false;
    for (GroupMemberLink* link : below->links)
        if (link->member) out.push_back(link->member);
    return true;
}

// Counts links, including those without a member, so it can exceed what GetAllMembers returns.
int Building::MemberCount() {
    int count = 0;
    for (BuildingLevel* level : levels) count += static_cast<int>(level->links.size());
    return count;
}

// A floor shows in two places: on its own level and on the tagged members of the level below. So
// this level takes its own texture and that of the level above, and passes its own down. It does
// nothing until a current level has been set.
void Building::RefreshCurrentLevel() {
    BuildingLevel* level = currentLevel;
    if (!level) return;
    level->ApplyFloorTexture(level->floorTexture, false, level->tileWidth, level->tileDepth);
    if (BuildingLevel* above = LevelAbove(level))
        level->ApplyFloorTexture(above->floorTexture, true, above->tileWidth, above->tileDepth);
    else
        level->ApplyFloorTexture(nullptr, true, 0, 0);
    if (BuildingLevel* below = LevelBelow(level))
        below->ApplyFloorTexture(level->floorTexture, true, level->tileWidth, level->tileDepth);
    MeasureLevel(level);
}

// The step from the current level down to the one below, before the building's scale. With heights
// 3 and 0 and a vertical scale of 2 it is -1.5. The lowest level and a zero scale give no offset.
Vec3 Building::GetLevelOffset() {
    BuildingLevel* level = GetCurrentLevel();
    BuildingLevel* below = LevelBelow(level);
    if (!below || scale.y == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {0.0f, (below->shiftY - level->shiftY) / scale.y, 0.0f};
}

// Opens level n, counted from 1, along with the levels joined to it in other buildings. The level
// open before and its partners are closed first, so 0 or a number out of range just closes.
void Building::OpenLevel(int n) {
    const int count = static_cast<int>(levels.size());
    // The stored number may be from a time when there were more levels, so it is checked against
    // the present count before being used as an index.
    if (openLevel != 0 && openLevel <= count && openLevel > 0)
        for (BuildingLevel* partner : levels[static_cast<size_t>(openLevel - 1)]->joined)
            partner->building->openLevel = 0;
    openLevel = 0;
    if (n <= 0 || n > count) return;
    BuildingLevel* level = levels[static_cast<size_t>(n - 1)];
    for (BuildingLevel* partner : level->joined) partner->building->openLevel = static_cast<int8_t>(partner->number);
    // Set after the partners, so a joint to another level of this same building cannot override
    // the choice.
    openLevel = static_cast<int8_t>(level->number);
}

// --- text form ---

void Building::WriteText(FILE* file, int colourFile) {
    LevelObject::WriteText(file, colourFile);
    WriteContainerKeys(file);
    if (levels.empty()) return;
    std::fputs("  (levels\n", file);
    for (BuildingLevel* level : levels) {
        // A level without links leaves no entry, so reading the text back does not recreate it.
        if (level->links.empty()) continue;
        std::fputs("   (level\n", file);
        std::fprintf(file, "    (shiftY %s)\n", Fixed3(level->shiftY).c_str());
        std::fprintf(file, "    (bb %s %s %s %s %s %s)\n", Fixed3(level->boxMin.x).c_str(),
                     Fixed3(level->boxMin.y).c_str(), Fixed3(level->boxMin.z).c_str(), Fixed3(level->boxMax.x).c_str(),
                     Fixed3(level->boxMax.y).c_str(), Fixed3(level->boxMax.z).c_str());
        std::fputs("    (objects\n", file);
        WriteMemberEntries(level->links, file, colourFile, 5);
        std::fputs("    )\n", file);
        // Has to stay after the objects: ReadLevel applies the texture as soon as it meets this
        // key, to the links the level has by then.
        if (level->floorTexture)
            std::fprintf(file, "    (floorTxr \"%s\" %d %d)\n", ParconEscapeQuoted(level->floorTexture->name).c_str(),
                         level->tileWidth, level->tileDepth);
        if (level->openFlag) std::fputs("    (openLevel 1)\n", file);
        if (!level->joined.empty()) {
            std::fputs("    (buildJoints\n", file);
            // The level goes out counted from 0, number 2 as 1, because ResolveJoints uses it as
            // an index.
            for (BuildingLevel* partner : level->joined) {
                const char* name = partner->building->GetName();
                // Quoted: a name with a space or a parenthesis must read back as one word.
                if (name) std::fprintf(file, "     \"%s\" %d\n", ParconEscapeQuoted(name).c_str(), partner->number - 1);
            }
            std::fputs("    )\n", file);
        }
        std::fputs("   )\n", file);
    }
    std::fputs("  )\n", file);
}

// Container keys are tried first, then the levels, and the rest goes to the base class. Entries in
// the levels list that are not level lists are passed over.
bool Building::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (!k) return false;
    if (ReadContainerKey(key)) return true;
    if (std::strcmp(k, kBuildingKeys("levels")) != 0) return LevelObject::ReadKey(key, colours);
    while (key.Next()) {
        ParconList* list = key.CurrentList();
        if (!list || !list->Name() || std::strcmp(list->Name(), kBuildingKeys("level")) != 0) continue;
        // Added before it is read, because ReadLevel works on the last level in the list.
        levels.push_back(new BuildingLevel(this));
        ParconCursor level(list);
        ReadLevel(level, colours);
    }
    return true;
}

void Building::ReadLevel(ParconCursor& cursor, Stream* colours) {
    BuildingLevel* level = levels.back();
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list || !list->Name()) continue;
        ParconCursor key(list);
        const char* k = list->Name();
        if (std::strcmp(k, kBuildingKeys("shiftY")) == 0) {
            level->shiftY = key.NextFloat(true, 0.0f);
        } else if (std::strcmp(k, kBuildingKeys("bb")) == 0) {
            Vec3 lo, hi;
            // One statement for each number keeps the reading in the order WriteText uses: the low
            // corner's x, y and z, then the high corner's.
            lo.x = key.NextFloat(true, 0.0f);
            lo.y = key.NextFloat(true, 0.0f);
            lo.z = key.NextFloat(true, 0.0f);
            hi.x = key.NextFloat(true, 0.0f);
            hi.y = key.NextFloat(true, 0.0f);
            hi.z = key.NextFloat(true, 0.0f);
            level->boxMin = lo;
            level->boxMax = hi;
        } else if (std::strcmp(k, kBuildingKeys("objects")) == 0) {
            LevelObjectVector read = ReadMemberEntries(key, colours, location);
            if (read.empty()) continue;
            // The links are created with the building at the origin, unturned and at scale 1, and
            // the real placement is put back afterwards. A key read before this one may already
            // have set that placement.
            const Vec3 savedPosition = position, savedAngles = angles, savedScale = scale;
            const float savedShift = shiftY;
            position = angles = {0.0f, 0.0f, 0.0f};
            shiftY = 0.0f;
            scale = {1.0f, 1.0f, 1.0f};
            DeleteReadLinks(level->links);
            // CreateLinks adds to the list memberLinks points at, which would otherwise still be
            // another level's.
            memberLinks = &level->links;
            CreateLinks(read);
            for (GroupMemberLink* link : level->links) link->frameProvider = level;
            position = savedPosition;
            angles = savedAngles;
            scale = savedScale;
            shiftY = savedShift;
            // Matrices computed under the temporary placement are dropped before the members are
            // told of the real one.
            InvalidateMatrix();
            for (LevelObject* object : read) object->OnPositionChanged(0);
        } else if (std::strcmp(k, kBuildingKeys("floorTxr")) == 0) {
            const std::string name = key.NextString(true, "");
            // Sizes absent from the text come out as 0, which makes SetFloorTexture use the
            // texture's own.
            const int width = key.NextInt(false, 0);
            const int depth = key.NextInt(false, 0);
            level->SetFloorTexture(name.c_str(), width, depth);
            // Levels are read from the lowest up, so the level below already has its members and
            // can take this floor on the tagged ones.
            if (levels.size() > 1)
                levels[levels.size() - 2]->ApplyFloorTexture(level->floorTexture, true, level->tileWidth,
                                                             level->tileDepth);
        } else if (std::strcmp(k, kBuildingKeys("openLevel")) == 0) {
            level->openFlag = key.NextInt(true, 0) != 0 ? 1 : 0;
        } else if (std::strcmp(k, kBuildingKeys("buildJoints")) == 0) {
            // The count includes the key word: five items hold (5 - 1) / 2 = 2 pairs, and an odd
            // item left at the end is ignored.
            const int pairs = (list->Count() - 1) / 2;
            for (int i = 0; i < pairs; ++i) {
                const std::string other = key.NextString(true, "");
                level->AddPendingJoint(other.c_str(), key.NextInt(true, 0));
            }
        }
    }
}

// A triangle with a quad answers by the quad alone: the owner is not asked, even when the quad has
// no carrier.
LevelObject* GroundObjectOf(const AreaTriangle* triangle) {
    if (!triangle) return nullptr;
    if (triangle->quad) return triangle->quad->carrier;
    return triangle->owner ? triangle->owner->carrier : nullptr;
}

// Goes from the triangle to its ground model, and from there to the building, level and link. A
// triangle whose ground is not a placed model, or whose model is in no building, gives the default
// place.
BuildingPlace BuildingPlaceOf(const AreaTriangle* triangle) {
    BuildingPlace place;
    LevelObject* ground = GroundObjectOf(triangle);
    auto* model = dynamic_cast<PlacedModel*>(ground);
    if (!model) return place;
    int level = 0, open = 0, tag = 0;
    ObjectContainer* container = model->GetBuildingLevel(&level, &open, &tag);
    if (!container) return place;
    // The cast is unchecked and relies on GetBuildingLevel returning no container other than a
    // Building.
    place.building = static_cast<Building*>(container);
    GroupMemberLink* link = model->GetGroupLink();
    place.levelData = link ? link->frameProvider : nullptr;
    place.level = level;
    place.open = open != 0;
    // Keeps the low byte of the tag: 0x1203 gives 0x03.
    place.stairs = static_cast<uint32_t>(tag) & 0xFFu;
    return place;
}
