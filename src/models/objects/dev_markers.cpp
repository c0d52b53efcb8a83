/*
 * Implements editor markers that differ mainly in where their model comes from. DevInvisModel
 * reads a model name, a scale and a path-cutting flag from its entry and writes them back, and the
 * flag decides whether its triangles answer path queries. The DevMarker kinds get their type word
 * and model path from their constructors instead, and load that model when reading begins. Cloning
 * goes through one shared template that builds a fresh object of the same class and then calls
 * CopyFrom.
 */
#include "models/objects/dev_markers.h"

#include <cstring>
#include <memory>

#include "foundation/formats/parcon.h"
#include "models/definitions/editor_text_keys.h"
#include "models/mesh/mesh_model.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the editor's markers.
constexpr auto kDevMarkerKeys = MakeKeyTable("location marker", "levels/*",
    "model",
    "scale",
    "cutPaths");
const KeyTableRegistration kDevMarkerKeysRegistered(kDevMarkerKeys);

}  // namespace

namespace {
// T must be the object's concrete class, since the copy is built as a T; the caller owns the
// result.
template <class T>
GameObject* CloneOf(T& object) {
    auto copy = std::make_unique<T>();
    copy->CopyFrom(object);
    return copy.release();
}
}  // namespace

DevInvisModel::DevInvisModel() {
    kindMask |= kKindEditorMarker | kKindDevInvisModel;
    editRotateAxes = kRotateX | kRotateY | kRotateZ;
}

GameObject* DevInvisModel::Clone() { return CloneOf(*this); }

// The buffer must hold at least 16 bytes, the terminator included.
const char* DevInvisModel::GetTypeName(char* buffer) { return std::strcpy(buffer, "DEV_INVIS_MODEL"); }

void DevInvisModel::CopyFrom(const LevelObject& other) {
    ModelObject::CopyFrom(other);
    const auto* source = dynamic_cast<const DevInvisModel*>(&other);
    // A source of another class still gives its model part through the base call, and cutPaths
    // then keeps its present value.
    if (source && (kindMask & kKindDevInvisModel)) cutPaths = source->cutPaths;
}

void DevInvisModel::WriteText(FILE* file, int arg) {
    // An object read without a model has no name to write; reading it back gives the same object.
    if (model) std::fprintf(file, "  (model \"%s\")\n", ParconEscapeQuoted(model->fileName).c_str());
    WriteScaleKey(file, scale);
    if (cutPaths) std::fputs("  (cutPaths 1)\n", file);
    LevelObject::WriteText(file, arg);
}

bool DevInvisModel::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (k && std::strcmp(k, kDevMarkerKeys("model")) == 0) {
        LoadModel(key.NextString(true, nullptr));
        return true;
    }
    if (k && std::strcmp(k, kDevMarkerKeys("scale")) == 0) {
        SetScale(ReadScaleKey(key));
        return true;
    }
    if (k && std::strcmp(k, kDevMarkerKeys("cutPaths")) == 0) {
        // Any non-zero number is stored as 1, so an entry with cutPaths 5 is written back as
        // cutPaths 1. A 0 is not written at all, which matches the field's default.
        cutPaths = key.NextInt(true, 0) != 0 ? 1 : 0;
        return true;
    }
    return LevelObject::ReadKey(key, colours);
}

// Without the flag or a model this reports no hit and leaves hit and squaredDistance untouched, so
// callers must check the result before reading them.
bool DevInvisModel::HitCutPaths(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance) {
    if (!cutPaths || !model) return false;
    return model->RayPick(GetWorldMatrix(), from, to, hit, squaredDistance);
}

// Both texts are kept as pointers and not copied, so they must outlive the marker; the kinds below
// pass string literals. These markers can be turned only about the y axis.
DevMarker::DevMarker(const char* kindWord, const char* modelPath, uint32_t kindBit)
    : typeName(kindWord), defaultModel(modelPath) {
    kindMask |= kKindEditorMarker | kindBit;
    editRotateAxes = kRotateY;
}

const char* DevMarker::GetTypeName(char* buffer) { return std::strcpy(buffer, typeName); }

DevWater::DevWater() : DevMarker("DEV_WATER", "data\\models\\dev\\water\\water.mdl", kKindDevWater) {}

// The fresh DevWater gets its type word, model path and kind bit from its own constructor, so
// CopyFrom need not carry the two texts over.
GameObject* DevWater::Clone() { return CloneOf(*this); }

DevPoint::DevPoint() : DevMarker("DEV_POINT", "data\\models\\dev\\point\\point.mdl", kKindDevPoint) {}

GameObject* DevPoint::Clone() { return CloneOf(*this); }
