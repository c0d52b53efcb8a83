// The skeletal model definition file (.mdl): which skeleton, meshes, materials and animations make
// the model up, the materials of library meshes, animation events and groups, and the placement
// values. Every file it names lies in the .mdl file's folder and is opened through the file
// system, which keeps paths inside the data roots.
#include <cal3d/cal3d.h>

#include <cstring>

#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/files/file_names.h"
#include "foundation/formats/parcon.h"
#include "models/mesh/material_flags.h"
#include "models/skeletal/animation_group.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/path_resolver.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a skeletal model's definition.
constexpr auto kSkeletalDefinitionKeys = MakeKeyTable("skeletal model", "*.mdl *.anim",
    "blendFunc",
    "speed",
    "pr",
    "skeleton",
    "mesh",
    "material",
    "animation",
    "animationGroup",
    "rotate90",
    "scale",
    "pivot");
const KeyTableRegistration kSkeletalDefinitionKeysRegistered(kSkeletalDefinitionKeys);

}  // namespace

namespace {

// The program's own text files carry ".raw" somewhere in their name, in any letter case.
bool IsTextFileName(const char* name) { return LowerCaseAscii(name).find(".raw") != std::string::npos; }

[[noreturn]] void LibraryFileRefused(const char* format, const std::string& path, const std::string& reason) {
    // The fatal text has no room for why; the log keeps it.
    debugLog->Warning(path.c_str(), 0, "%s", reason.c_str());
    FatalError(format, path.c_str());
}

// A material list of a library mesh: the texture name (after a label or an unnamed list's empty
// name), then option words.
void ReadMaterialList(ParconList* list, CoreModelRecord& core) {
    ParconCursor c(list);
    const char* texture = c.NextString(true, "");
    MaterialFlags flags = kMaterialFlagsDefault;
    while (c.Next()) {
        const char* word = c.CurrentText();
        if (!word) continue;
        if (IsKey(word, kSkeletalDefinitionKeys("blendFunc"))) {
            const char* source = c.NextString(true, "");
            const char* destination = c.NextString(true, "");
            // A factor name outside the table changes nothing (it cannot fit the word's fields).
            ApplyMaterialOption(flags, word, source, destination);
        } else {
            ApplyMaterialOption(flags, word);
        }
    }
    CalCoreMaterialPtr material(new CalCoreMaterial());
    const CalCoreMaterial::Color grey = {128, 128, 128, 255};
    material->setAmbientColor(grey);
    material->setDiffuseColor(grey);
    material->reserve(1);
    material->setMap(0, {texture, nullptr});
    core.AddCoreMaterial(material.get(), flags);
}

int SubmeshTotal(const CoreModelRecord& core) {
    int total = 0;
    for (int mesh = 0; mesh < core.Core()->getCoreMeshCount(); ++mesh) {
        total += core.Core()->getCoreMesh(mesh)->getCoreSubmeshCount();
    }
    return total;
}

// A material file of the library's format; one that cannot be opened is passed over.
void ReadMaterialFile(ParconList* list, const std::string& folder, CoreModelRecord& core) {
    ParconCursor c(list);
    const std::string path = folder + c.NextString(true, "");
    std::vector<uint8_t> bytes;
    if (!TryReadFileBytes(path, &bytes)) return;
    std::string reason;
    if (core.LoadCoreMaterial(bytes, path, &reason) < 0) debugLog->Warning(path.c_str(), 0, "%s", reason.c_str());
}

}  // namespace

bool SkeletalModelManager::ReadSkeleton(ParconList* list, const std::string& folder, SkeletalModel& model,
                                        std::string* error) {
    ParconCursor c(list);
    const char* name = c.NextString(true, "");
    const std::string path = LowerCaseAscii(folder + name);
    if (IsTextFileName(name)) {
        TextSkeleton skeleton = ReadSkeletonFile(path, error);
        if (!skeleton.skeleton || !model.core->SetCoreSkeleton(skeleton.skeleton.get(), path, error)) return false;
        model.core->skeletonId = skeleton.skeletonId;
        return true;
    }
    const std::vector<uint8_t> bytes = ReadLibraryFileBytes(path);
    std::string reason;
    if (!model.core->LoadCoreSkeleton(bytes, path, &reason)) {
        LibraryFileRefused("Cal3d parser skeleton: %s load error.", path, reason);
    }
    return true;
}

bool SkeletalModelManager::ReadMesh(ParconList* list, const std::string& folder, SkeletalModel& model,
                                    std::string* error) {
    ParconCursor c(list);
    const char* name = c.NextString(true, "");
    const std::string path = LowerCaseAscii(folder + name);
    CoreModelRecord& core = *model.core;
    if (IsTextFileName(name)) {
        // The text file carries its own materials; the rest of the list is not read.
        CalCoreMeshPtr mesh = ReadMeshFile(path, core, error);
        return mesh && core.AddCoreMesh(mesh.get(), path, error) >= 0;
    }
    const std::vector<uint8_t> bytes = ReadLibraryFileBytes(path);
    std::string reason;
    if (core.LoadCoreMesh(bytes, path, &reason) < 0) LibraryFileRefused("Cal3d parser mesh: %s load error.", path, reason);
    // One material per submesh loaded so far; lists beyond that are left over.
    const int total = SubmeshTotal(core);
    while (core.MaterialCount() < total && c.Next()) {
        if (ParconList* material = c.CurrentList()) ReadMaterialList(material, core);
    }
    return true;
}

bool SkeletalModelManager::ReadAnimation(ParconList* list, const std::string& folder, SkeletalModel& model,
                                         std::string* error) {
    ParconCursor c(list);
    const std::string path = LowerCaseAscii(folder + c.NextString(true, ""));
    std::shared_ptr<CoreAnimationRecord> core = GetAnimation(path, *model.core, error);
    if (!core) return false;
    auto animation = std::make_unique<ModelAnimation>();
    animation->coreAnimation = core;
    animation->animationId = model.core->AddAnimation(core);
    if (animation->animationId < 0) {
        core->useCount -= 1;  // the core model did not take it
        if (error) *error = path + ": the animation cannot be added to model " + model.name;
        return false;
    }

    // A word is the name; a list gives the name and then the aliases.
    c.NextString(true, nullptr);
    if (ParconList* names = c.CurrentList()) {
        ParconCursor n(names);
        animation->name = n.NextString(true, "");
        while (n.Next()) {
            if (const char* alias = n.CurrentText()) animation->aliases.emplace_back(alias);
        }
    } else {
        animation->name = c.CurrentText();
    }
    animation->filePath = path;
    ModelAnimation& added = *model.animations.emplace_back(std::move(animation));

    while (c.Next()) {
        ParconList* item = c.CurrentList();
        if (!item) continue;
        if (IsKey(item->Name(), kSkeletalDefinitionKeys("speed"))) {
            added.speed = ParconCursor(item).NextFloat(true, 1.0f);
        } else if (IsKey(item->Name(), kSkeletalDefinitionKeys("pr"))) {
            added.pickWeight = ParconCursor(item).NextInt(true, 100);
        } else {
            ReadAnimationEvent(item, added);
        }
    }
    model.index.Add(&added, added.pickWeight);
    ReadBoxFile(BoxFilePath(path), BoxFileUse::AnimationFrames, &added.boxes);
    return true;
}

bool SkeletalModelManager::LoadDefinition(const std::string& path, SkeletalModel& model, std::string* error) {
    // A skeleton read by an earlier, failed definition must not skin this model's meshes.
    influences.clear();
    Parcon parcon;
    parcon.Load(path.c_str(), true);
    const std::string folder = GetFolder(path, true);

    std::vector<BoundingBox> boxes;
    model.hasBox = ReadBoxFile(BoxFilePath(path), BoxFileUse::ModelBounds, &boxes) == BoxFileResult::Read;
    if (model.hasBox) model.box = boxes.front();

    ParconCursor root(parcon.root);
    while (root.Next()) {
        ParconList* list = root.CurrentList();
        if (!list) continue;
        const char* keyword = list->Name();
        if (IsKey(keyword, kSkeletalDefinitionKeys("skeleton"))) {
            if (!ReadSkeleton(list, folder, model, error)) return false;
        } else if (IsKey(keyword, kSkeletalDefinitionKeys("mesh"))) {
            if (!ReadMesh(list, folder, model, error)) return false;
        } else if (IsKey(keyword, kSkeletalDefinitionKeys("material"))) {
            ReadMaterialFile(list, folder, *model.core);
        } else if (IsKey(keyword, kSkeletalDefinitionKeys("animation"))) {
            if (!ReadAnimation(list, folder, model, error)) return false;
        } else if (IsKey(keyword, kSkeletalDefinitionKeys("animationGroup"))) {
            model.groups.push_back(ReadAnimationGroup(list, model));
        } else if (IsKey(keyword, kSkeletalDefinitionKeys("rotate90"))) {
            model.rotate90 = ParconCursor(list).NextInt(true, 0) != 0;
        } else if (IsKey(keyword, kSkeletalDefinitionKeys("scale"))) {
            model.scale = ParconCursor(list).NextFloat(true, 1.0f);
        } else if (IsKey(keyword, kSkeletalDefinitionKeys("pivot"))) {
            ParconCursor c(list);
            model.pivot.x = c.NextFloat(true, 0);
            model.pivot.y = c.NextFloat(true, 0);
            model.pivot.z = c.NextFloat(true, 0);
        }
    }
    return true;
}

void SkeletalModelManager::DropMissingEffects(SkeletalModel& model) {
    for (auto animation = model.animations.rbegin(); animation != model.animations.rend(); ++animation) {
        std::vector<AnimationEvent>& events = (*animation)->events;
        for (size_t i = events.size(); i-- > 0;) {
            if (events[i].type != kEventFx) continue;
            auto* effect = static_cast<EffectEventData*>(events[i].payload.get());
            if (!effect->Resolve()) events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
