/*
 * Creates, copies, names, moves and destroys the base object of the game world, and keeps its
 * cached matrix and grid cell in step with its position. Setters store a value and mark what
 * became stale; GetWorldMatrix rebuilds the matrix on demand, while Update does the
 * bounding-cylinder and grid-cell work after the frame's movement. The definition path, definition
 * name and instance name feed displayName, which has to be resolved again after one of them
 * changes. Clone relies on CopyFrom, which takes over look and prototype but leaves the new object
 * its own ids.
 */
#include "characters/objects/dynamic_object.h"

#include <cstring>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/companions/demon.h"
#include "characters/objects/destructible_object.h"
#include "characters/objects/flight_path.h"
#include "characters/companions/ground_missile.h"
#include "characters/companions/helper.h"
#include "characters/companions/hero.h"
#include "foundation/files/file_names.h"
#include "foundation/logging/missing_lookup.h"
#include "foundation/text/localisation.h"
#include "fx/core/fx_attachment.h"
#include "gui/widgets/gui_memo.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "level/dynamic_object_tree.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

int32_t DynamicObject::lastUniqueId = 0;

namespace {
// Stands in for the model's matrix when there is no model: GetWorldMatrix adds the position to it,
// GetBoundingBox hands it out unchanged.
const Mat34 kIdentityPlacement = {{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}}, {0.0f, 0.0f, 0.0f}};
}  // namespace

DynamicObject::DynamicObject() {
    classFlags |= kDynamicObjectClass;
    editPlaceFlags = 2;
    contentFlags = kOpaqueContent;
    mirror = 0;
    castsShadow = 1;
    // Counting starts from 0, so the first object gets 1; after 0x7FFFFFFF the next id is 1 again,
    // which avoids a signed overflow.
    lastUniqueId = lastUniqueId >= kLastUniqueId ? 1 : lastUniqueId + 1;
    uniqueId = savedUniqueId = lastUniqueId;
}

DynamicObject::~DynamicObject() {
    // A cell keeps its objects in creation order and reads them when it sorts: none may outlive its place there.
    if (gridCellLink) gridCellLink->RemoveObject(this);
    gridCellLink = nullptr;
    PrototypeCache::Release(prototype);
    RemoveWalker();
    // Effects hang on nodes and bones of the model, so they go before the model is deleted. In a
    // destructor the virtual StopAllFx resolves to this class's version, because the subclass part
    // is already gone.
    calledFx.clear();
    StopAllFx();
    StopAllSounds();
    delete model;
    model = nullptr;
    delete flight;
    flight = nullptr;
}

// Moving is cheap and may happen several times a frame: the grid cell is corrected once, in Update
// or earlier through UpdateCellIfMoved. Code that writes position directly has to clear
// worldMatrixValid and set the dirty bits itself.
void DynamicObject::SetPosition(const Vec3& p) {
    position = p;
    worldMatrixValid = 0;
    dirtyFlags |= kDirtyModelMatrix | kDirtyGridCell;
}

void DynamicObject::SetShiftY(float shift) {
    shiftY = shift;
    worldMatrixValid = 0;
    dirtyFlags |= kDirtyModelMatrix | kDirtyGridCell;
}

void DynamicObject::SetScale(const Vec3& s) {
    scale = s;
    worldMatrixValid = 0;
}

// Flight, vertical shift and turning run first, so the deferred work at the end sees this frame's
// final placement.
void DynamicObject::Update() {
    StepFlight();
    if (shiftYRate != 0.0f) {
        const float step = shiftYRate * static_cast<float>(frameTime);
        float next = shiftY + (shiftYTarget > shiftY ? step : -step);
        // Stops exactly on the target instead of stepping past it. With a target of 10 and a rate
        // of 5, a frame of 0.5 seconds moves 2.5; from 9 that would give 11.5, so next becomes 10
        // and the rate 0 ends the change. If shiftY already equals the target, the step goes down
        // and the second test ends it.
        if ((shiftYTarget >= shiftY && next >= shiftYTarget) || (shiftYTarget <= shiftY && next <= shiftYTarget)) {
            next = shiftYTarget;
            shiftYRate = 0.0f;
        }
        SetShiftY(next);
    }
    if (yawSpeed != 0.0f) SetYaw(yaw + yawSpeed * static_cast<float>(frameTime));
    // While state is not 0 the bits stay set, and the work is caught up in the first Update after
    // it returns to 0.
    if (dirtyFlags != 0 && state == 0) {
        if (dirtyFlags & kDirtyModelMatrix) {
            if (model) {
                model->boundRadius = radius2;
                model->UpdateBoundingCylinder(*GetWorldMatrix());
            }
            dirtyFlags &= static_cast<uint8_t>(~kDirtyModelMatrix);
        }
        // Without a location the bit also stays set, so the cell is put right once the object has
        // one.
        if ((dirtyFlags & kDirtyGridCell) && location && location->dynamicObjects) {
            location->dynamicObjects->UpdateCell(this);
            dirtyFlags &= static_cast<uint8_t>(~kDirtyGridCell);
        }
    }
}

void DynamicObject::SetShiftYOver(float target, float seconds) {
    // The rate is stored without a sign, as Update takes the direction from the target. Going from
    // 2 to 8 in 3 seconds gives a rate of 2. A second call replaces a running change and measures
    // from the shift reached so far.
    const float difference = target > shiftY ? target - shiftY : shiftY - target;
    if (seconds > 0.0f && difference > 0.1f) {
        shiftYRate = difference / seconds;
        shiftYTarget = target;
        return;
    }
    // No time, or a difference of at most 0.1, jumps straight to the target; clearing the rate
    // also cancels a change still running.
    shiftYRate = 0.0f;
    shiftYTarget = 0.0f;
    SetShiftY(target);
}

// Clears only the grid bit; the model's bounding cylinder still waits for Update.
void DynamicObject::UpdateCellIfMoved() {
    if (!(dirtyFlags & kDirtyGridCell) || !location || !location->dynamicObjects) return;
    location->dynamicObjects->UpdateCell(this);
    dirtyFlags &= static_cast<uint8_t>(~kDirtyGridCell);
}

// A subclass has to override this, or its clone would be a plain DynamicObject without the
// subclass's fields.
GameObject* DynamicObject::Clone() {
    auto* copy = new DynamicObject;
    copy->CopyFrom(*this);
    return copy;
}

// The ids, the instance's own name, the run-time name, the shift, the walker and a running flight
// are not copied.
void DynamicObject::CopyFrom(const DynamicObject& other) {
    kindMask = other.kindMask;  // a prototype's clone keeps the side its definition gave
    // The path comes before the base name, because SetBaseName resolves displayName and may fall
    // back to definitionName, which the path sets.
    SetDefinitionPath(other.definitionPath);
    fileTag = other.fileTag;
    SetBaseName(other.baseName.c_str());
    position = other.position;
    direction = other.direction;
    upVector = other.upVector;
    yaw = other.yaw;
    scale = other.scale;
    timeMask = other.timeMask;
    mirror = other.mirror;
    castsShadow = other.castsShadow;
    radius = other.radius;
    radius2 = other.radius2;
    radius3 = other.radius3;
    noShadowStates = other.noShadowStates;
    actionState = other.actionState;
    worldMatrixValid = 0;
    // The clone's ownership passes to this object, and its owner is set before SetFxOwner runs. If
    // the other has no model, this object keeps the one it has.
    if (other.model) {
        delete model;
        model = other.model->Clone().release();
        model->owner = this;
        model->SetFxOwner();
    }
    CopyOwnedFx(other);
    // The call list is copied against the new model's instance, so the model must have been
    // replaced by now.
    FxAttachment::CopyList(calledFx, other.calledFx, model ? model->instance : nullptr);
    permanentFx = other.permanentFx;
    layerCalls = other.layerCalls;
    // Each object using a prototype is counted once in prototypeUsers. Copying from an object with
    // the same prototype must leave the count alone; otherwise the old one is released and the new
    // one counted.
    if (prototype != other.prototype) {
        PrototypeCache::Release(prototype);
        prototype = other.prototype;
        if (prototype) ++prototype->prototypeUsers;
    }
}

// The pointer leads to the member itself, so its contents change when the matrix is rebuilt after
// a later move. Without a model, direction and scale have no effect.
const Mat34* DynamicObject::GetWorldMatrix() {
    if (worldMatrixValid) return &worldMatrix;
    if (model) {
        // The model is scaled uniformly by the first scale component.
        const float uniform[3] = {scale.x, scale.x, scale.x};
        model->BuildMatrix(worldMatrix, position, direction, upVector, uniform);
    } else {
        worldMatrix = kIdentityPlacement;
        worldMatrix.pos = position;
    }
    // The shift is added to the finished matrix and never to position, so walking and distances
    // stay on the foot point.
    worldMatrix.pos.y += shiftY;
    worldMatrixValid = 1;
    return &worldMatrix;
}

bool DynamicObject::CheckVisible() {
    bool visible = false;
    // An object made invisible shows only while the location is edited; one switched off in the
    // level data ("off") is still drawn, the queries pass it by.
    if (!queryable && !(location && location->editMode)) {
        visible = false;
    } else if (RenderDevice* device = renderDevice) {
        if (model && model->instance) {
            device->SetWorldMatrix(*GetWorldMatrix());
            visible = device->IsBoxVisible(model->instance->boxMin, model->instance->boxMax, 0) != 0;
        } else {
            device->SetWorldMatrix(nullptr);
            visible = device->IsBoxVisible(position, position, 0) != 0;
        }
    } else {
        // Without a device (tools, tests) an object counts as seen wherever it stands.
        visible = true;
    }
    SetVisibleInPass(visible);
    return visible;
}

bool DynamicObject::GetBoundingBox(Vec3& min, Vec3& max, Mat34& matrix) {
    if (model && model->instance) {
        min = model->instance->boxMin;
        max = model->instance->boxMax;
        matrix = *GetWorldMatrix();
    } else {
        // The point is already in world coordinates, hence the identity matrix; using
        // GetWorldMatrix here would add the position twice.
        min = max = position;
        matrix = kIdentityPlacement;
    }
    return true;
}

bool DynamicObject::IsTransparent() { return alpha < 255 || (contentFlags & kBlendedContent) != 0; }

bool DynamicObject::UsesRealTimeLights() { return model && !frozenLook && model->useLights; }

bool DynamicObject::SetOff(bool off) {
    GameObject::SetOff(off);
    if (!location || id < 1 || !location->dynamicObjects) return false;
    location->dynamicObjects->ScheduleRemoval(this);
    return true;
}

bool DynamicObject::TestContentFlags(int8_t bits) {
    // Going through uint8_t keeps bit 7 from being sign-extended into the upper bits of the int.
    // The frozen look is tested first and answers only to bit 1, whatever the alpha. An object
    // with alpha 128 and no frozen look answers only to bit 8, so asking for 1 gives false and for
    // 9 gives true.
    const int asked = static_cast<uint8_t>(bits);
    if (frozenLook) return (asked & 1) != 0;
    if (alpha == 255) return (asked & (contentFlags & 0xFF)) != 0;
    return (asked & 8) != 0;
}

void DynamicObject::AddGeometryCounts(int& vertices, int& faces) {
    if (model) model->CountGeometry(vertices, faces);
}

void DynamicObject::MoveBy(const Vec3& displacement) {
    SetPosition(Vec3{position.x + displacement.x, position.y + displacement.y, position.z + displacement.z});
}

void DynamicObject::RotateAbout(const Vec3& centre, float angle) {
    // Starting from a copy keeps the height, since only x and z are written, and leaves position
    // unchanged while it is being read.
    Vec3 turned = position;
    RotatePointAbout(position.x, position.z, angle, centre.x, centre.z, &turned.x, &turned.z);
    SetPosition(turned);
    // The angle comes in radians while yaw is in degrees: 1.5708 adds about 90.
    SetYaw(yaw + angle * 57.29578f);
}

// The heading is not wrapped to 0 .. 360, so a steadily turning object's yaw keeps growing or
// falling.
void DynamicObject::SetYaw(float degrees) {
    yaw = degrees;
    DirectionFromYawDeg(&direction, degrees);
    worldMatrixValid = 0;
}

float DynamicObject::GetHeight() { return model ? model->boundHeight : 0.0f; }

void DynamicObject::SnapToWalker() {
    if (walker) SetPosition(walker->point);
}

float DynamicObject::GetRadius() { return walker ? walker->radius : 0.0f; }

void DynamicObject::SetRadius(float value) {
    radius = value;
    if (walker) walker->radius = value;
}

// --- Names ---

void DynamicObject::SetDefinitionPath(const std::string& path) {
    definitionPath = LowerCaseAscii(path);
    fileName = SkipFolder(definitionPath.c_str());
    extensionDot = fileName.rfind('.');
    // With no dot, extensionDot is npos and the whole file name is taken. For "Axe.b.txt" the dot
    // is at 5, the definition name is "axe.b" and the tag holds "axe.".
    definitionName = fileName.substr(0, extensionDot);
    char tag[4] = {0, 0, 0, 0};
    std::memcpy(tag, fileName.data(), fileName.size() < 4 ? fileName.size() : 4);
    std::memcpy(&fileTag, tag, 4);
}

void DynamicObject::ResolveDisplayName() {
    displayName = nullptr;
    nameMark = 0;
    // A name that is set but has no text does not end the search; the next one is tried, so the
    // instance's name wins only if it is localised.
    for (const std::string* name : {&ownName, &baseName, &definitionName}) {
        if (name->empty()) continue;
        const std::string key = "obj." + *name;
        // Tried name by name: the miss is reported where a name is wanted and none shows.
        const char* text = localStrings.Peek(key.c_str());
        if (!text) continue;
        // A marked name: at sign, the mark letter, one separator, then the name.
        if (text[0] == '@' && text[1] != 0) {
            nameMark = text[1];
            // "@f Axe" gives the mark 'f' and the name "Axe". For a bare "@f" the pointer stops at
            // the terminator, giving an empty name instead of reading past the end.
            displayName = text[2] != 0 ? text + 3 : text + 2;
        } else {
            displayName = text;
        }
        return;
    }
}

// SetDefinitionPath does not resolve the name itself, so an object named only by its file gets its
// displayName here.
void DynamicObject::OnDefinitionLoaded() { ResolveDisplayName(); }

void DynamicObject::SetOwnName(const char* name) {
    ownName = name ? name : "";
    ResolveDisplayName();
}

void DynamicObject::SetBaseName(const char* name) {
    baseName = name ? name : "";
    ResolveDisplayName();
}

const char* DynamicObject::GetLabel() { return !nameOverride.empty() ? nameOverride.c_str() : displayName; }

void DynamicObject::ReportNoDisplayName() const {
    if (displayName) return;
    // The definition's name is the key that names every object made from it.
    const std::string& named = !definitionName.empty() ? definitionName : !baseName.empty() ? baseName : ownName;
    if (named.empty()) return;
    ReportMissing("text", "obj." + named, (!ownName.empty() ? ownName : named).c_str());
}

const char* DynamicObject::GetName() { return GetLabel(); }

void DynamicObject::SetName(const char* name) {
    nameOverride.clear();
    if (name && *name && !(displayName && std::strcmp(name, displayName) == 0)) nameOverride = name;
    // A caller that sets a generated name has to raise this flag after SetName, not before.
    nameOverrideGenerated = 0;
}

const char* DynamicObject::RawName() const {
    if (!ownName.empty()) return ownName.c_str();
    if (!baseName.empty()) return baseName.c_str();
    if (!definitionName.empty()) return definitionName.c_str();
    return nullptr;
}

std::string DynamicObject::CopyRawName() const {
    const char* name = RawName();
    return name ? name : "";
}

void DynamicObject::DescribeAllProperties(GUIMemo* memo, uint32_t flags) {
    // Visits 13 bits in rising order: flags of 5 describes property 1, then 4. Bits above 4096 are
    // ignored.
    for (uint32_t bit = 1; bit <= 4096; bit <<= 1)
        if (flags & bit) DescribeProperties(memo, bit);
}

void DynamicObject::DescribeProperties(GUIMemo* memo, uint32_t property) {
    if (!memo || property != 1) return;
    // The name line in the memo's own colour (colour 0 keeps the line before's, the font's at first).
    if (const char* name = GetName()) memo->AddText(name, 0, true, true, nullptr, 0.0f);
    else ReportNoDisplayName();
}

void RegisterCharacterKinds() {
    DynamicObjectManager::RegisterKind("DYNAMIC", [] { return new DynamicObject; });
    // The word equals the one DestructibleObject::GetTypeName returns; change both together.
    DynamicObjectManager::RegisterKind("TODESTROY", []() -> DynamicObject* { return new DestructibleObject; });
    DynamicObjectManager::RegisterKind("ACTOR", []() -> DynamicObject* { return new Actor; });
    DynamicObjectManager::RegisterKind("HERO", []() -> DynamicObject* { return new Hero; });
    DynamicObjectManager::RegisterKind("GROUNDMISSILE", []() -> DynamicObject* { return new GroundMissile; });
    DynamicObjectManager::RegisterKind("HELPER", []() -> DynamicObject* { return new Helper; });
    DynamicObjectManager::RegisterKind("DEMON", []() -> DynamicObject* { return new Demon; });
}
