/*
 * Builds a model definition from its parsed list. The path comes first, because its extension
 * decides which rig is made; the remaining lists are then taken in file order, nameless ones going
 * to the rig and named ones to the key reader. A nested model copies the settings gathered so far
 * into a new child and is read recursively, and a sub-mesh set starts from the flags gathered so
 * far, so the order of keys in the file matters. Material sets are kept sorted for binary search.
 */
#include "models/definitions/model_definition.h"

#include <cstring>

#include "foundation/containers/binary_search.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "items/ground_materials.h"
#include "models/objects/level_object.h"
#include "platform/path_resolver.h"
#include "world/sky/time_of_day.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a model definition and the words of its build kind, camera collision, obstruction and collision.
constexpr auto kModelDefinitionKeys = MakeKeyTable("model", "*.model",
    "WALL",
    "FLOOR",
    "STAIR",
    "OUTER",
    "size",
    "auto",
    "subMesh",
    "model",
    "onObstructView",
    "shadowTolerance",
    "color",
    "realTimeLights",
    "shadow",
    "build",
    "rotToCam",
    "time",
    "camCollide",
    "UP",
    "AHEAD",
    "collide",
    "CAM",
    "MISSILE",
    "paths",
    "groundType",
    "area",
    "CAM_COLLIDE",
    "RECT_COLLIDE",
    "TWOSIDED",
    "FAST",
    "AT_ONCE",
    "GROUP_HIDE",
    "ALPHA",
    "MODEL");
const KeyTableRegistration kModelDefinitionKeysRegistered(kModelDefinitionKeys);

}  // namespace

namespace {

// Only peeks at the next item, so a loop started afterwards still sees it.
bool HasItem(const ParconCursor& c) { return c.IsNextString() || c.IsNextList(); }

// Knows lower-case extensions only, so the caller lower-cases the path first. The last dot
// decides: "a.b/c" yields "b/c", which matches nothing and gives kModelKindNone.
uint8_t KindOfPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return kModelKindNone;
    const std::string extension = path.substr(dot + 1);
    if (extension == "mdl" || extension == "x") return kModelKindMesh;
    if (extension == "anim" || extension == "cal") return kModelKindSkeletal;
    return kModelKindNone;
}

uint8_t BuildKindFromName(const char* word) {
    static const struct {
        const char* word;
        uint8_t kind;
    } kKinds[] = {{kModelDefinitionKeys("WALL"), kBuildWall},
                  {kModelDefinitionKeys("FLOOR"), kBuildFloor},
                  {kModelDefinitionKeys("STAIR"), kBuildStair},
                  {kModelDefinitionKeys("OUTER"), kBuildOuter}};
    for (const auto& k : kKinds)
        if (IsKey(word, k.word)) return k.kind;
    return 0;
}

int CompareSubMesh(int32_t index, const std::unique_ptr<SubMeshMaterials>& set) {
    return index < set->subMeshIndex ? -1 : index > set->subMeshIndex ? 1 : 0;
}

}  // namespace

ModelDefinition::~ModelDefinition() = default;

void ModelDefinition::Read(ParconCursor& cursor) { Read(cursor, 0); }

// The rig has to exist before the loop, since nameless lists are handed to it; with an unknown
// extension there is no rig and those lists are skipped.
void ModelDefinition::Read(ParconCursor& cursor, int depth) {
    std::string buffer;
    modelPath = LowerCaseAscii(cursor.NextPath(&buffer, true, ""));
    modelKind = KindOfPath(modelPath);
    if (modelKind == kModelKindMesh)
        rig = std::make_unique<MeshModelRig>();
    else if (modelKind == kModelKindSkeletal)
        rig = std::make_unique<SkeletalModelRig>();
    else
        rig.reset();
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        const char* key = list->Name();
        if (!key) {
            if (rig) rig->ReadList(list);
            continue;
        }
        ReadingPlace::Scope scope(DefinitionReadingPlace(), list);
        ReadKey(key, list, depth);
    }
}

void ModelDefinition::ReadKey(const char* key, ParconList* list, int depth) {
    ParconCursor c(list);
    if (IsKey(key, kModelDefinitionKeys("size"))) {
        if (!c.Next()) return;
        if (IsKey(c.CurrentText(), kModelDefinitionKeys("auto"))) {
            // The auto factors multiply 50: "auto 0.5 1.5" gives 25 to 75, "auto 2" gives 100 for
            // both ends, and "auto" alone leaves 50. Without auto the numbers are taken as they
            // are.
            scaleMin = scaleMax = 50.0f;
            if (!c.Next()) return;
            const float low = ParconAtof(c.CurrentText());
            const float high = c.Next() ? ParconAtof(c.CurrentText()) : low;
            scaleMin = 50.0f * low;
            scaleMax = 50.0f * high;
        } else {
            scaleMin = ParconAtof(c.CurrentText());
            scaleMax = c.Next() ? ParconAtof(c.CurrentText()) : scaleMin;
        }
    } else if (IsKey(key, kModelDefinitionKeys("subMesh"))) {
        auto set = std::make_unique<SubMeshMaterials>();
        // The set starts from the flags read so far; a flag key further down the list does not
        // reach it.
        set->overrideFlags = overrideFlags;
        set->Read(c);
        AddMaterialSet(std::move(set));
    } else if (IsKey(key, kModelDefinitionKeys("model"))) {
        // The top definition has depth 0, so a child at depth 32 is still read and one at 33 is
        // left out, which bounds the recursion.
        if (depth + 1 > kMaxSubModelDepth) {
            ReportAt(list, "sub-models nested deeper than %d; this one is left out", kMaxSubModelDepth);
            return;
        }
        auto sub = std::make_unique<ModelDefinition>();
        // Copied before reading, so the child's own keys override what it takes over. Keys that
        // follow this child in the parent's list do not reach it.
        sub->CopyFrom(*this);
        sub->index = static_cast<uint8_t>(subModels.size());
        sub->Read(c, depth + 1);
        subModels.push_back(std::move(sub));
    } else if (IsKey(key, kModelDefinitionKeys("onObstructView"))) {
        ReadObstruct(c);
    } else if (IsKey(key, kModelDefinitionKeys("shadowTolerance"))) {
        shadowTolerance = c.NextFloat(true, 0);
    } else if (IsKey(key, kModelDefinitionKeys("color"))) {
        colour = ReadColourKey(list);
    } else if (IsKey(key, kModelDefinitionKeys("realTimeLights"))) {
        realTimeLights = c.NextInt(true, 0) != 0;
    } else if (IsKey(key, kModelDefinitionKeys("shadow"))) {
        shadow = c.NextInt(true, 0) != 0;
    } else if (IsKey(key, kModelDefinitionKeys("build"))) {
        buildKind = BuildKindFromName(c.NextString(true, ""));
    } else if (IsKey(key, kModelDefinitionKeys("rotToCam"))) {
        rotateToCamera = c.Next() ? c.AsInt(0) != 0 : true;
    } else if (IsKey(key, kModelDefinitionKeys("time"))) {
        // Cleared first, so the named times replace a mask taken over from the parent; several
        // names add up.
        timeMask = 0;
        while (c.Next()) timeMask |= static_cast<uint8_t>(TimeOfDayFromName(c.CurrentText()));
    } else if (IsKey(key, kModelDefinitionKeys("camCollide"))) {
        collideFlags |= kCollideCam;
        // A bare key means the camera is blocked. Otherwise words and numbers add up, and
        // "camCollide 0" ends with mode 0, which takes the collide bit off again below.
        camCollideMode = HasItem(c) ? 0 : LevelObject::kCameraBlocks;
        while (c.Next()) {
            if (IsKey(c.CurrentText(), kModelDefinitionKeys("UP"))) camCollideMode |= LevelObject::kCameraObstacle;
            else if (IsKey(c.CurrentText(), kModelDefinitionKeys("AHEAD"))) camCollideMode |= LevelObject::kCameraBlocks;
            else if (c.IsInteger())
                camCollideMode |= static_cast<uint8_t>(c.AsInt(0));
        }
        if (camCollideMode == 0) collideFlags &= static_cast<uint8_t>(~kCollideCam);
    } else if (IsKey(key, kModelDefinitionKeys("collide"))) {
        // Starts over, so this key also drops the camera bit of an earlier camCollide, while a
        // later camCollide adds its bit to the words given here.
        collideFlags = 0;
        while (c.Next()) {
            if (IsKey(c.CurrentText(), kModelDefinitionKeys("CAM"))) collideFlags |= kCollideCam;
            if (IsKey(c.CurrentText(), kModelDefinitionKeys("MISSILE"))) collideFlags |= kCollideMissile;
        }
    } else if (IsKey(key, kModelDefinitionKeys("paths"))) {
        while (c.Next()) {
            // Only sub-meshes 0..7 fit the mask; a shift by any other count would be undefined.
            const int32_t n = c.AsInt(0);
            if (n >= 0 && n < 8) collisionMask |= static_cast<uint8_t>(1u << n);
        }
    } else if (IsKey(key, kModelDefinitionKeys("groundType"))) {
        groundType = static_cast<uint8_t>(GroundMaterialFromName(c.NextString(true, "")));
    } else if (IsKey(key, kModelDefinitionKeys("area"))) {
        areaSubMesh = static_cast<int8_t>(c.NextInt(true, 0));
    } else {
        // The result is dropped, so a key unknown here too is skipped without a message. The false
        // keeps invisible from being accepted for a whole definition.
        ReadOverrideFlagKey(key, list, &overrideFlags, false);
    }
}

void ModelDefinition::ReadObstruct(ParconCursor& c) {
    // Every onObstructView key starts afresh, so a later one replaces an earlier one as a whole
    // instead of mixing with it.
    ClearObstruct();
    if (c.NextList()) {
        static const struct {
            const char* word;
            uint16_t flag;
        } kFlags[] = {{kModelDefinitionKeys("CAM_COLLIDE"), kObstructCamCollide},
                      {kModelDefinitionKeys("RECT_COLLIDE"), kObstructRectCollide},
                      {kModelDefinitionKeys("TWOSIDED"), kObstructTwoSided},
                      {kModelDefinitionKeys("FAST"), kObstructFast},
                      {kModelDefinitionKeys("AT_ONCE"), kObstructAtOnce},
                      {kModelDefinitionKeys("GROUP_HIDE"), kObstructGroupHide}};
        ParconCursor flags(c.CurrentList());
        while (flags.Next())
            for (const auto& f : kFlags)
                if (IsKey(flags.CurrentText(), f.word)) obstructFlags |= f.flag;
    }
    if (!c.Next()) return;
    if (IsKey(c.CurrentText(), kModelDefinitionKeys("ALPHA"))) {
        obstructFlags |= kObstructAlpha;
        const int32_t low = c.NextInt(false, 0);
        const int32_t high = c.NextInt(false, 0);
        // Each height keeps 16 bits: 10 and 200 pack to 0x00C8000A. The mask stops a negative low
        // height from spilling into the high half; an absent height counts as 0.
        obstructValue = (static_cast<uint32_t>(low) & 0xFFFF) | static_cast<uint32_t>(high) << 16;
    } else if (IsKey(c.CurrentText(), kModelDefinitionKeys("MODEL"))) {
        obstructFlags |= kObstructModel;
        obstructValue = std::string(c.NextString(true, ""));
    }
}

// Links the child to its parent without owning it; the parent owns the child through subModels.
// Collision flags and mask, obstruct settings, camera rotation, material sets and the rig are not
// taken over and keep the child's own values.
void ModelDefinition::CopyFrom(const ModelDefinition& p) {
    parent = const_cast<ModelDefinition*>(&p);
    overrideFlags = p.overrideFlags;
    file = p.file;
    scaleMin = p.scaleMin;
    scaleMax = p.scaleMax;
    shadowTolerance = p.shadowTolerance;
    colour = p.colour;
    realTimeLights = p.realTimeLights;
    shadow = p.shadow;
    buildKind = p.buildKind;
    timeMask = p.timeMask;
    camCollideMode = p.camCollideMode;
    groundType = p.groundType;
    areaSubMesh = p.areaSubMesh;
}

void ModelDefinition::ClearObstruct() {
    obstructFlags = 0;
    // The unsigned zero selects the number side of the variant, so a path held before is dropped.
    obstructValue = 0u;
}

// The pointer leads into the definition's own string and lasts only until the obstruct settings
// change or the definition is destroyed.
const char* ModelDefinition::ObstructModelPath() const {
    const std::string* path = std::get_if<std::string>(&obstructValue);
    return path && (obstructFlags & kObstructModel) && !(obstructFlags & kObstructAlpha) ? path->c_str() : nullptr;
}

uint32_t ModelDefinition::ObstructAlphaValue() const {
    const uint32_t* value = std::get_if<uint32_t>(&obstructValue);
    return value ? *value : 0;
}

// On a miss the search leaves the place where the number belongs: with sets 1 and 4 present, set 2
// goes in at index 1. Replacing a set destroys the old one, so pointers to it from GetMaterialSet
// become invalid.
void ModelDefinition::AddMaterialSet(std::unique_ptr<SubMeshMaterials> set) {
    int32_t index;
    if (BinarySearch(materialSets.data(), static_cast<int32_t>(materialSets.size()), set->subMeshIndex,
                     CompareSubMesh, &index))
        materialSets[static_cast<size_t>(index)] = std::move(set);
    else
        materialSets.insert(materialSets.begin() + index, std::move(set));
}

SubMeshMaterials* ModelDefinition::GetMaterialSet(int32_t subMeshIndex) const {
    int32_t index;
    if (!BinarySearch(materialSets.data(), static_cast<int32_t>(materialSets.size()), subMeshIndex, CompareSubMesh,
                      &index))
        return nullptr;
    return materialSets[static_cast<size_t>(index)].get();
}
