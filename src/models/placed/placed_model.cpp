/*
 * Turns a model or definition file name into a drawable AnimatedModel, with a tree of sub-models
 * hung on it, and keeps that tree in step. Load leads to MakeInstance directly or through
 * SetModelDefinition, which builds sub-models recursively; CopyModelFrom clones an existing tree
 * instead. The unshifted placement lives in the object and is pushed into the instance, the
 * obstruction replacement and the children by each setter. A definition is shared by use count, so
 * whoever stores one must hold a use, and instances are released before the definition they point
 * into.
 */
#include "models/placed/placed_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/files/file_names.h"
#include "foundation/system/keyboard.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "level/area.h"
#include "level/level_object_manager.h"
#include "level/building.h"
#include "models/placed/animated_model.h"
#include "models/mesh/material_state.h"
#include "models/mesh/mesh_animation.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_instance.h"
#include "models/mesh/sub_mesh.h"
#include "models/definitions/model_definition.h"
#include "models/definitions/model_definition_cache.h"
#include "models/definitions/model_definition_file.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "sound/sound3d.h"
#include "world/location/location.h"

namespace {

const Mat34* ObjectMatrix(void* object) { return WorldMatrixOf(static_cast<LevelObject*>(object)); }

// The text after the last '.' of a lower-cased name; false without a '.'.
bool LowerExtension(const char* name, std::string& lowered, std::string& extension) {
    // The name "Trees\Oak.MDL" gives lowered "trees\oak.mdl" and extension "mdl". Without a dot,
    // lowered is still filled but extension keeps its old value.
    lowered = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t dot = lowered.rfind('.');
    if (dot == std::string::npos) return false;
    extension = lowered.substr(dot + 1);
    return true;
}

}  // namespace

PlacedModel::PlacedModel() {
    kindMask |= kKindModel;
    coversView = 0;
    pickBits |= kPickPlacedModel;
}

// The instance goes before the definition because its definition pointer and the material sets of
// its pieces refer to data the definition owns.
PlacedModel::~PlacedModel() {
    // The floor piece goes with the instance: only the reference is given back.
    if (floorLayer && textureReleaseFunction) textureReleaseFunction(floorLayer);
    floorLayer = nullptr;
    ReleaseInstance();
    ReleaseDefinition();
}

void PlacedModel::SetFloorLayer(Texture* texture) {
    // The floor piece never draws a texture this object no longer holds.
    if (!texture && instance && instance->First())
        if (SubMesh* floor = instance->First()->FindByName("floor", "txr\\white")) floor->layerTexture = nullptr;
    // The new reference is taken before the old one is given back. When the same texture is set
    // again at a count of 1, it goes to 2 and back to 1 and never reaches zero in between.
    if (texture) ++texture->refCount;
    if (floorLayer && textureReleaseFunction) textureReleaseFunction(floorLayer);
    floorLayer = texture;
}

// Takes the object back to having no model, and is safe to repeat because each pointer and the
// child list end up empty. The loaders call it before they build, so nothing of the former model
// survives into the new one.
void PlacedModel::ReleaseInstance() {
    instance.reset();
    replacement.reset();
    pathArea.reset();
    pathsPart = nullptr;
    // Children belong to the instance they hang on: a registered child goes back to its manager, one
    // never registered has no other owner.
    for (int32_t i = 0; i < children.count; ++i) {
        PlacedModel* child = children[i];
        // The link is cut first so that the child's teardown cannot climb back into a parent that
        // is half released.
        child->parent = nullptr;
        if (child->id != 0 && child->location && child->location->levelObjects) {
            child->location->levelObjects->Unregister(child, true);
        } else if (child->id == 0) {
            // The child's destructor runs this same release, so deeper levels of the tree go with
            // it.
            delete child;
        }
    }
    children.Clear();
}

// Gives back the one use this object holds and forgets the pointer, so a second call cannot give
// it back twice.
void PlacedModel::ReleaseDefinition() {
    if (definition) ModelDefinitionCache::ReleaseDefinition(definition);
    definition = nullptr;
}

// Null comes only from the skeletal branch, when there is no manager or it cannot make the
// instance; callers must check for it. The result is bound to this object through its matrix
// source, so it must not outlive the object.
std::unique_ptr<AnimatedModel> PlacedModel::MakeInstance(const std::string& path, bool skeletal) {
    auto model = std::make_unique<AnimatedModel>();
    if (skeletal) {
        if (!skeletalModelManager) return nullptr;
        std::unique_ptr<SkeletalModelInstance> made = skeletalModelManager->CreateInstance(path);
        if (!made) return nullptr;
        model->SetSkeletal(std::move(made));
    } else {
        auto mesh = std::make_unique<MeshModelInstance>();
        mesh->LoadModel(path.c_str());
        model->SetMesh(std::move(mesh));
    }
    // Comes after the branches because it works on the chain that SetSkeletal or SetMesh has just
    // filled.
    model->MakeWorldCopyChain();
    model->SetMatrixSource(ObjectMatrix, this);
    return model;
}

void PlacedModel::RefreshContentFlags(bool reapply) {
    if (instance) contentFlags = static_cast<int16_t>(instance->RefreshContentFlags(reapply));
}

// Length -1 plays for ever on both kinds of model. The random start keeps several copies of one
// model from moving in step.
void PlacedModel::PlayIdle() {
    if (instance) instance->PlayAnimation(definition ? definition->rig.get() : nullptr, "idle", -1, 1.0f, true, 0, nullptr);
}

// loadProblem is set before each step that can fail, so an early return leaves the matching reason
// behind; success sets it to null. A null name, a missing extension or an unknown one returns
// before anything is released, so the object keeps its former model. Later failures leave it
// without one.
bool PlacedModel::Load(const char* fileName, int32_t index) {
    loadProblem = "names no file";
    if (!fileName) return false;
    std::string name, extension;
    loadProblem = "has no extension";
    if (!LowerExtension(fileName, name, extension)) return false;
    if (extension == "model") {
        ModelDefinitionFile* file = nullptr;
        ModelDefinition* picked = ModelDefinitionCache::GetAndPick(name.c_str(), index, &file);
        if (!picked) {
            // A missing file or one without definitions: no instance, so the reader drops the object.
            loadProblem = file ? "holds no model definition" : "cannot be read as a model definition file";
            // The file was fetched but gave no definition, so no object holds a use of it; it is
            // released here unless others still use it.
            if (file && file->useCount <= 0) ModelDefinitionCache::Release(file);
            ReleaseInstance();
            ReleaseDefinition();
            return false;
        }
        loadProblem = "defines a model that cannot be made";
        const bool made = SetModelDefinition(picked);
        if (made) loadProblem = nullptr;
        return made;
    }
    const bool mesh = extension == "mdl" || extension == "x";
    const bool skeletal = extension == "anim" || extension == "cal";
    loadProblem = "has an extension that names no kind of model (mdl, x, anim, cal or model)";
    if (!mesh && !skeletal) return false;
    ReleaseInstance();
    ReleaseDefinition();
    loadProblem = "cannot be made into a model";
    instance = MakeInstance(name, skeletal);
    if (!instance) return false;
    loadProblem = nullptr;
    RefreshContentFlags(true);
    if (skeletal) instance->PlayAnimation(nullptr, "idle", -1, 1.0f, false, 0, nullptr);
    // A model loaded directly has no definition to give a scale range, so it takes a fixed scale
    // of 50 on each axis.
    instance->SetScale({50, 50, 50});
    return true;
}

// Takes over one use of newDefinition from the caller: success keeps it until ReleaseDefinition,
// failure gives it back here. Null just empties the object. The old definition is released first,
// so the caller's use must already be counted.
bool PlacedModel::SetModelDefinition(ModelDefinition* newDefinition) {
    ReleaseInstance();
    ReleaseDefinition();
    if (!newDefinition) return false;
    if (newDefinition->modelKind != kModelKindMesh && newDefinition->modelKind != kModelKindSkeletal) {
        ModelDefinitionCache::ReleaseDefinition(newDefinition);
        return false;
    }
    instance = MakeInstance(newDefinition->modelPath, newDefinition->modelKind == kModelKindSkeletal);
    if (!instance) {
        ModelDefinitionCache::ReleaseDefinition(newDefinition);
        return false;
    }
    // Sets the definition member, which SetupObstruction below reads, so it has to come first.
    BindDefinition(newDefinition);
    Vec3 scale;
    // A sub-model takes its parent's scale instead of drawing its own, so the parts fit together.
    // With a range of 60 to 120 and a draw of 80, the whole tree gets 80.
    if (parent) {
        parent->GetScale(scale);
    } else {
        const float s = RandomWhole(newDefinition->scaleMin, newDefinition->scaleMax);
        scale = {s, s, s};
    }
    instance->SetScale(scale);
    buildPartBits = newDefinition->buildKind;
    // Runs after the scale is set because the replacement copies it from the instance.
    SetupObstruction();
    for (const std::unique_ptr<ModelDefinition>& sub : newDefinition->subModels) {
        auto* child = new PlacedModel;
        // Parent and location must be set before the child's SetModelDefinition, which reads the
        // parent for scale and attachment and hands the location on to its own sub-models.
        child->parent = this;
        child->location = location;
        // The child takes over one use and later gives it back, so the count is raised for it
        // here. A file at 1 use with two such sub-models ends at 3.
        if (sub->file) ++sub->file->useCount;
        // The result is not looked at: a sub-model that cannot be made stays in the list without
        // an instance, which is why the other methods test instance before using it.
        child->SetModelDefinition(sub.get());
        children.Append(child);
    }
    // A sub-model hangs itself on its parent here. The parent's instance already exists, since
    // children are created only after it.
    instance->AttachTo(newDefinition->rig.get(), parent ? parent->instance.get() : nullptr);
    const ModelRig* rig = newDefinition->rig.get();
    animationFlags = 0;
    if (instance->HasAnimation(rig, "idle")) animationFlags |= kHasIdle;
    if (instance->HasAnimation(rig, "shake")) animationFlags |= kHasShake;
    if (animationFlags & kHasIdle) PlayIdle();
    return true;
}

void PlacedModel::BindDefinition(ModelDefinition* newDefinition) {
    definition = newDefinition;
    // Material sets are matched to pieces by position in the chain, so the order of the chain must
    // agree with the numbering in the definition.
    int32_t i = 0;
    for (SubMesh* piece = instance->First(); piece; piece = piece->next, ++i)
        piece->materialSet = newDefinition->GetMaterialSet(i);
    instance->definition = newDefinition;
    RefreshContentFlags(true);
    pickBits |= newDefinition->collideFlags;
    if (newDefinition->rotateToCamera) editRotateAxes = 0;
    // A time mask already chosen for this object wins; only zero takes the definition's default.
    if (timeMask == 0) timeMask = newDefinition->timeMask;
    BuildPathArea();
}

// Prepares the second model that stands in for the main one when the definition names an
// obstruction model. It needs the definition and the instance in place. Any missing part ends it
// early, leaving replacement null, which the setters accept.
void PlacedModel::SetupObstruction() {
    if (!definition || definition->obstructFlags == 0) return;
    replacement.reset();
    obstructFlags = definition->obstructFlags;
    if (!(obstructFlags & kObstructModel) || !instance) return;
    const char* path = definition->ObstructModelPath();
    if (!path) return;
    replacement = MakeInstance(path, definition->modelKind == kModelKindSkeletal);
    if (!replacement) return;
    replacement->SetScale(instance->GetScale());
    // The instance's position already contains shiftY, so it is copied as it is; adding the shift
    // again would raise the replacement twice.
    replacement->SetPosition(instance->GetPosition());
    Vec3 a;
    GetAngles(a);
    replacement->SetAngles(a);
}

// Must not be called with the object itself, as the release comes before other is read; CopyFrom
// guards against that. The definition is shared by raising its use count, while the instance and
// the children are cloned.
void PlacedModel::CopyModelFrom(const PlacedModel& other) {
    ReleaseInstance();
    ReleaseDefinition();
    obstructFlags = 0;
    if (other.definition) {
        definition = other.definition;
        if (definition->file) ++definition->file->useCount;
    }
    if (other.instance) {
        instance = other.instance->Clone();
        // The clone has to follow this object's matrix, not that of the object it was cloned from.
        instance->SetMatrixSource(ObjectMatrix, this);
        instance->definition = other.instance->definition;
        contentFlags = instance->contentUnion;
    }
    SetupObstruction();
    for (int32_t i = 0; i < other.children.count; ++i) {
        PlacedModel& source = *other.children[i];
        // A clone, so that a sub-model with an idle animation plays it as its source does.
        auto* child = static_cast<PlacedModel*>(source.Clone());
        // The parent is set only after cloning. The attachment is then made anew, because the
        // bones to hang on must be those of this object's instance.
        child->parent = this;
        child->SetLocation(location);
        if (child->instance && instance)
            child->instance->AttachTo(source.definition ? source.definition->rig.get() : nullptr, instance.get());
        children.Append(child);
    }
    // The setters also pass their values to children, so they run after the loop. The shift comes
    // first because SetPosition adds it.
    SetShiftY(other.shiftY);
    SetPosition(other.position);
    SetAngles(other.angles);
    // The path area lies in world space, as SetAngleY turns it about the world position, so it is
    // built once shift, position and angles are final.
    BuildPathArea();
}

void PlacedModel::CopyFrom(const LevelObject& other) {
    LevelObject::CopyFrom(other);
    // The self test protects CopyModelFrom, which would otherwise destroy the model it is about to
    // read. Objects of other kinds get only the base copy.
    if (&other == this || !(other.kindMask & kKindModel)) return;
    if (const auto* model = dynamic_cast<const PlacedModel*>(&other)) CopyModelFrom(*model);
}

GameObject* PlacedModel::Clone() {
    auto* clone = new PlacedModel;
    // A sub-model keeps the definition its parent's entry names: a fresh pick would make it a random
    // definition of its file, a top-level model with sub-models of its own hung on the parent.
    if (definition && definition->file && definition->file->definitions.size() > 1 && !parent) {
        // Picks afresh, so a clone from a file with three definitions can look like any of them.
        // Only the placement is carried over; the scale is drawn from the picked definition.
        clone->SetModelDefinition(definition->file->Pick(-1));
        clone->SetShiftY(shiftY);
        clone->SetPosition(position);
        clone->SetAngles(angles);
    } else {
        clone->CopyFrom(*this);
    }
    // The copying branch does not work out these flags, so they are carried over before the idle
    // test below.
    clone->animationFlags = animationFlags;
    if (clone->definition && (animationFlags & kHasIdle)) clone->PlayIdle();
    return clone;
}

const char* PlacedModel::GetModelFile(int32_t* index) const {
    if (!instance) return nullptr;
    if (definition && definition->file) {
        // The index passes through a signed byte, so 255 comes out as -1 and 200 as -56. A model
        // without a definition file reports -1.
        if (index) *index = static_cast<int8_t>(definition->index);
        return definition->file->name.c_str();
    }
    if (index) *index = -1;
    return instance->ModelName();
}

uint8_t PlacedModel::GetGroundType() const { return definition ? definition->groundType : 0; }

// --- Transforms ---

void PlacedModel::SetPosition(const Vec3& newPosition) {
    position = newPosition;
    // The shift goes only into the models, and position stays as given. With y 10 and shiftY 2 the
    // instance stands at 12. Children receive the unshifted position because they add their own
    // shift; passing 12 would put them at 14.
    const Vec3 placed = {position.x, position.y + shiftY, position.z};
    if (instance) instance->SetPosition(placed);
    if (replacement) replacement->SetPosition(placed);
    ForEachChild([&](PlacedModel& child) { child.SetPosition(newPosition); });
    OnPositionChanged(0);
}

void PlacedModel::SetShiftY(float shift) {
    // The area moves by the difference only, so this must run before shiftY is overwritten: going
    // from 2 to 5 lifts it by 3.
    if (pathArea) pathArea->Translate({0, shift - shiftY, 0});
    shiftY = shift;
    const Vec3 placed = {position.x, position.y + shiftY, position.z};
    if (instance) instance->SetPosition(placed);
    if (replacement) replacement->SetPosition(placed);
    ForEachChild([&](PlacedModel& child) { child.SetShiftY(shift); });
    OnPositionChanged(0);
}

void PlacedModel::SetScale(const Vec3& newScale) {
    if (instance) instance->SetScale(newScale);
    if (replacement) replacement->SetScale(newScale);
    ForEachChild([&](PlacedModel& child) { child.SetScale(newScale); });
    OnScaleChanged(0);
}

// The scale is not stored in the object; the instance holds it, and 1 on each axis is the answer
// without one.
Vec3& PlacedModel::GetScale(Vec3& out) {
    out = instance ? instance->GetScale() : Vec3{1, 1, 1};
    return out;
}

void PlacedModel::SetAngles(const Vec3& newAngles) {
    angles = newAngles;
    if (instance) instance->SetAngles(newAngles);
    if (replacement) replacement->SetAngles(newAngles);
    ForEachChild([&](PlacedModel& child) { child.SetAngles(newAngles); });
    OnAnglesChanged(0);
}

void PlacedModel::SetAngleX(float angle) {
    angles.x = angle;
    if (instance) instance->SetAngleX(angle);
    if (replacement) replacement->SetAngleX(angle);
    ForEachChild([&](PlacedModel& child) { child.SetAngleX(angle); });
    OnAnglesChanged(0);
}

void PlacedModel::SetAngleY(float angle) {
    if (pathArea) {
        Vec3 centre;
        GetWorldPosition(centre);
        // Turns the area by old minus new angle, so it needs angles.y before the assignment below.
        // From 0.5 to 0.8 the turn is -0.3.
        pathArea->Rotate(centre, angles.y - angle);
    }
    angles.y = angle;
    if (instance) instance->SetAngleY(angle);
    if (replacement) replacement->SetAngleY(angle);
    ForEachChild([&](PlacedModel& child) { child.SetAngleY(angle); });
    OnAnglesChanged(0);
}

void PlacedModel::SetAngleZ(float angle) {
    angles.z = angle;
    if (instance) instance->SetAngleZ(angle);
    if (replacement) replacement->SetAngleZ(angle);
    ForEachChild([&](PlacedModel& child) { child.SetAngleZ(angle); });
    OnAnglesChanged(0);
}

// Never answers null. It uses GetWorldMatrix and not GetMatrix, because GetMatrix would ask the
// matrix source, which is this same object. While Alt is held, an obstruction replacement supplies
// the matrix instead.
const Mat34* PlacedModel::GetLocalMatrix() {
    if (!instance) return &identityMatrix;
    if (replacement && (obstructFlags & kObstructModel) && keyboard.IsDown(KeyAlt)) return &replacement->GetWorldMatrix();
    return &instance->GetWorldMatrix();
}

void PlacedModel::InvalidateMatrix() {
    if (instance) instance->InvalidateWorldMatrix();
    // A child may hang on a bone of this model, so its cached world matrix is stale as soon as
    // this one is.
    ForEachChild([](PlacedModel& child) { child.InvalidateMatrix(); });
}

// Children are told first; their answers are dropped and only this object's own result is
// returned.
bool PlacedModel::OnTransformChanged() {
    ForEachChild([](PlacedModel& child) { child.OnTransformChanged(); });
    return LevelObject::OnTransformChanged();
}

bool PlacedModel::GetBoundingBox(Vec3& min, Vec3& max, Mat34& matrix) {
    if (!instance) return false;
    instance->GetBounds(&min, &max, &matrix);
    return true;
}

// --- Relations and groups ---

GameObject* PlacedModel::GetTopObject() { return parent ? parent->GetTopObject() : LevelObject::GetTopObject(); }

// The nearest link wins: its own, else the first one found going up through the parents.
GroupMemberLink* PlacedModel::GetGroupLink() {
    if (groupLink) return groupLink;
    return parent ? parent->GetGroupLink() : nullptr;
}

int PlacedModel::GetRelation(GameObject* other) { return RelationFrom(other, nullptr); }

// Searches the whole tree from this object, skipping asker so the walk never turns back. The
// answer names only the first step taken, plus the group bit. For a sibling, the parent finds it
// as same and child, and this object then reports same and parent.
int PlacedModel::RelationFrom(GameObject* other, const PlacedModel* asker) {
    if (!other) return 0;
    if (other == this) return kRelationSame;
    if (parent && parent != asker) {
        if (const int r = parent->RelationFrom(other, this))
            return kRelationSame | kRelationParent | (r & kRelationGroup);
    }
    for (int32_t i = 0; i < children.count; ++i) {
        if (children[i] == asker) continue;
        if (const int r = children[i]->RelationFrom(other, this))
            return kRelationSame | kRelationChild | (r & kRelationGroup);
    }
    // Its own membership: a sub-model is in its top model's group only through the parent chain.
    if (IsInSameGroup(other->GetGroupLink())) return kRelationSame | kRelationGroup;
    return 0;
}

bool PlacedModel::SetOff(bool off) { return SetOffFrom(nullptr, off); }

// Spreads the state to the whole tree from whichever member was called. Skipping caller stops
// parent and child from calling each other for ever, and the base call at the end keeps the walk
// from starting again.
bool PlacedModel::SetOffFrom(PlacedModel* caller, bool off) {
    if (parent && parent != caller) parent->SetOffFrom(this, off);
    for (int32_t i = 0; i < children.count; ++i)
        if (children[i] != caller) children[i]->SetOffFrom(this, off);
    return LevelObject::SetOff(off);
}

void PlacedModel::SetLocation(Location* newLocation) {
    location = newLocation;
    ForEachChild([&](PlacedModel& child) { child.SetLocation(newLocation); });
}

// Sub-models are registered as objects in their own right, in the same manager as this one, so the
// location must be set beforehand.
void PlacedModel::OnRegistered() {
    if (!location || !location->levelObjects) return;
    ForEachChild([&](PlacedModel& child) { location->levelObjects->Register(&child); });
}

void PlacedModel::OnUnregistered(bool destroying) {
    if (!location || !location->levelObjects) return;
    for (int32_t i = 0; i < children.count; ++i) {
        PlacedModel* child = children[i];
        // Cut before the child is destroyed so it cannot reach this object. Without destroying,
        // the links and the list stay, and a later OnRegistered can register the same children
        // again.
        if (destroying) child->parent = nullptr;
        location->levelObjects->Unregister(child, destroying);
    }
    // Destroyed children are gone; the list must not name them any more.
    if (destroying) children.Clear();
}

void PlacedModel::DetachFromGroup() {
    children.Clear();
    LevelObject::DetachFromGroup();
}

uint8_t PlacedModel::GetDefaultTimeMask() { return definition ? definition->timeMask : 0; }

// Adds to the totals instead of setting them, so a caller can sum over many objects. Sub-models
// are not included.
void PlacedModel::AddGeometryCounts(int& vertices, int& faces) {
    if (!instance) return;
    vertices += instance->totalVertexCount;
    faces += instance->CountTriangles();
}

bool PlacedModel::CastsShadow() { return definition ? definition->shadow : true; }

const char* PlacedModel::GetTypeName(char* buffer) {
    // Six bytes are the five letters and the closing zero, so the buffer must hold at least that.
    std::memcpy(buffer, "MODEL", 6);
    return buffer;
}

// --- Editor ---

const char* PlacedModel::DebugText(int line, char* buffer, GameObject* /*context*/) {
    // The cast selects the SubMesh overload; a bare nullptr would fit both overloads and not
    // compile.
    return DebugText(line, buffer, static_cast<const SubMesh*>(nullptr));
}

const char* PlacedModel::DebugText(int line, char* buffer, const SubMesh* subMesh) {
    constexpr size_t kSize = kDebugTextSize;
    switch (line) {
        case 0:
            std::snprintf(buffer, kSize, "id: %d", id);
            return buffer;
        case 1:
            buffer[0] = '\0';
            if (!instance) return buffer;
            if (definition && definition->file) {
                // The place is found by comparing pointers, and stays -1 for a definition that is
                // not in the file's own list.
                int place = -1;
                const auto& list = definition->file->definitions;
                for (size_t i = 0; i < list.size(); ++i)
                    if (list[i].get() == definition) place = static_cast<int>(i);
                std::snprintf(buffer, kSize, "\"%s\" %d", definition->file->name.c_str(), place);
            } else if (const char* name = instance->ModelName()) {
                std::snprintf(buffer, kSize, "%s", name);
            }
            return buffer;
        case 2:
            // Only a mesh model plays a mesh animation: a skeletal model's line stays empty.
            buffer[0] = '\0';
            if (instance && instance->animation) {
                const MeshAnimation& playing = *instance->animation;
                const std::string current =
                    playing.currentFrame ? FileNameOfPath(playing.currentFrame->fileName, false) : std::string();
                const std::string next =
                    playing.nextFrame ? FileNameOfPath(playing.nextFrame->fileName, false) : std::string();
                std::snprintf(buffer, kSize, "Anim: \"%s\"  [%s  ->  %s]", playing.name.c_str(), current.c_str(),
                              next.c_str());
            }
            return buffer;
        case 3: {
            buffer[0] = '\0';
            if (!subMesh || !instance || !instance->First()) return buffer;
            const int32_t place = instance->First()->IndexOf(subMesh);
            // A piece that belongs to another model has no place in this chain, so the line stays
            // empty.
            if (place < 0) return buffer;
            const char* own = subMesh->material.name ? subMesh->material.name : "";
            const char* texture = subMesh->material.texture ? subMesh->material.texture->name.c_str() : "";
            const char* material = subMesh->materialState && subMesh->materialState->material
                                       ? subMesh->materialState->material->name.c_str()
                                       : "";
            std::snprintf(buffer, kSize, "SubMesh: %d   \"%s\"   \"%s\"   \"%s\"", place, own, texture, material);
            return buffer;
        }
        default:
            return nullptr;
    }
}

// The definition file comes before the model file, in the same order of preference as
// GetModelFile, but without the folder.
const char* PlacedModel::GetResourceName() {
    if (definition && definition->file) return SkipFolder(definition->file->name.c_str());
    if (instance) {
        if (const char* name = instance->ModelName()) return SkipFolder(name);
    }
    return nullptr;
}

// --- Saved state ---

void PlacedModel::SaveState(ChunkWriter& writer) {
    LevelObject::SaveState(writer);
    if (!request) return;
    writer.BeginList("anim", 0);
    writer.AddString("name", request->name.c_str());
    // LoadStateElement reads these three by position as length, speed and time, so the order must
    // be the same in both.
    writer.AddFloats(3, "lst", request->length, request->speed, request->time);
    if (request->endEvent != 0) writer.AddInt("ev", request->endEvent);
    writer.EndList();
}

// Tags other than "anim" go to the base class. An "anim" element that cannot be used, for lack of
// an instance or because it is no list, still counts as handled.
bool PlacedModel::LoadStateElement(ChunkReader& reader) {
    if (reader.tag != MakeTag("anim")) return LevelObject::LoadStateElement(reader);
    Chunk* list = reader.Current();
    if (!instance || !list || list->type != 'L') return true;
    std::string name;
    // Length, speed and time for a state without "lst". Each value is also the fallback passed
    // when its own float is read.
    float values[3] = {0, 1, 0};
    int32_t endEvent = 0;
    for (ChunkReader inner(list); !inner.AtEnd(); inner.Next()) {
        if (inner.tag == MakeTag("name")) {
            if (const char* text = inner.GetString(nullptr, false)) name = text;
        } else if (inner.tag == MakeTag("lst")) {
            for (float& v : values) v = inner.GetFloat(v, true);
        } else if (inner.tag == MakeTag("ev")) {
            endEvent = inner.GetInt(0, false);
        }
    }
    // Stops the current animation first, so the saved one does not continue from it.
    instance->StopAnimation();
    PlayAnimation(name.c_str(), values[0], values[1], 0, 0, true);
    // Must directly follow the start, because a mesh model moves on by the given time. With 2.5
    // saved, a model already 1 second in would land at 3.5.
    instance->SetAnimationTime(values[2]);
    // SaveState writes from the request, so the restored time and end event are put back there for
    // the next save.
    request->time = values[2];
    request->endEvent = endEvent;
    return true;
}

// Plays the sound of an animation event at the object's position, and returns true only when it
// got as far as playing one. An object not visible in either of its first two passes stays silent.
bool PlacedModel::Listener::OnAnimationEvent(int32_t type, AnimationEventData* payload) {
    if (type != kEventSound) return false;
    if (!owner.visibleInPass[0] && !owner.visibleInPass[1]) return false;
    // Gives null for a null payload and for one of another type, and both are turned away below.
    const auto* sound = dynamic_cast<const SoundEventData*>(payload);
    if (!sound) return false;
    const char* name = sound->ChooseName();
    if (!name) return false;
    Vec3 at;
    owner.GetPosition(at);
    // A radius of 0 means none was given, and 500 is used instead.
    const float radius = sound->radius != 0 ? static_cast<float>(sound->radius) : 500.0f;
    sound3D.Play(name, false, &at, radius, sound->volume, true, sound->priority, nullptr);
    return true;
}
