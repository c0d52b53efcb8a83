/*
 * Hands out instances of shared skeletal models and keeps two sorted caches, one of models and one
 * of animations. The first request for a model loads its definition, sets up material threads,
 * binds textures and flips texture coordinates; later requests reuse that work. Use counts decide
 * lifetimes: a model goes with its last instance, while unused animations wait for the next Update
 * after purgePending is set. Instances keep a plain pointer to the manager and call it when
 * destroyed, so they must go before it does.
 */
#include "models/skeletal/skeletal_model_manager.h"

#include <cal3d/corematerial.h>
#include <cal3d/coremesh.h>
#include <cal3d/coremodel.h>
#include <cal3d/coresubmesh.h>

#include <algorithm>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/files/pak_stream.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/path_resolver.h"

SkeletalModelManager* skeletalModelManager = nullptr;

namespace {

// Defines the order of the models vector. Searches and insertions must both use it, or existing
// entries would be missed and loaded twice.
int CompareModelName(const std::string& name, const std::unique_ptr<SkeletalModel>& model) {
    return name.compare(model->name);
}

int CompareAnimationName(const std::string& path, const std::shared_ptr<CoreAnimationRecord>& animation) {
    return path.compare(animation->fileName);
}

// Exactly "raw" after the last point: the program's own animation text file.
bool HasRawExtension(const std::string& path) {
    // Case counts and only the last point matters: "run.raw" matches, "run.RAW" and "run.raw.bak"
    // do not.
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && path.compare(dot + 1, std::string::npos, "raw") == 0;
}

}  // namespace

SkeletalModelManager::SkeletalModelManager() = default;

SkeletalModelManager::~SkeletalModelManager() {
    // Last to first; the models first, as they hold uses of the cached animations.
    while (!models.empty()) models.pop_back();
    while (!animations.empty()) animations.pop_back();
    FreeFrameMeshScratch();
}

std::unique_ptr<SkeletalModelInstance> SkeletalModelManager::CreateInstance(const std::string& path,
                                                                           std::string* error) {
    // Paths that differ only in ASCII letter case share one model.
    const std::string key = LowerCaseAscii(path);
    int32_t at = 0;
    SkeletalModel* model = nullptr;
    const bool first =
        !BinarySearch(models.data(), static_cast<int32_t>(models.size()), key, CompareModelName, &at);
    if (!first) {
        model = models[static_cast<size_t>(at)].get();
    } else {
        // Held outside the vector until its definition has loaded, so a failed load leaves no
        // half-made entry for later requests to find.
        auto loaded = std::make_unique<SkeletalModel>(key);
        std::string reason;
        if (!LoadDefinition(key, *loaded, &reason)) {
            Report(reason, error);
            // The animations it took are no longer used by it.
            purgePending = true;
            return nullptr;
        }
        model = loaded.get();
        // The miss left the insertion place in at, which keeps the vector sorted. Only the owning
        // pointers move, so the plain pointers held by instances stay valid.
        models.insert(models.begin() + at, std::move(loaded));
        DropMissingEffects(*model);
    }
    auto instance = std::make_unique<SkeletalModelInstance>();
    // Counted together with setting skeletalModel and manager, so that from here on destroying the
    // instance, on any return path, gives back exactly this one use.
    model->useCount += 1;
    instance->skeletalModel = model;
    instance->manager = this;
    // Gives the instance bounds before any animation is played; UpdateBox changes them only when
    // there is a current animation.
    if (model->hasBox) {
        instance->boxMin = model->box.min;
        instance->boxMax = model->box.max;
    }
    CoreModelRecord& core = *model->core;
    if (first) {
        // Material set 0 of every thread is the material of the same number.
        for (int material = 0; material < core.MaterialCount(); ++material) {
            core.Core()->createCoreMaterialThread(material);
            core.Core()->setCoreMaterialId(material, 0, material);
        }
    }
    std::string reason;
    if (!instance->model.Create(core, &reason)) {
        Report(reason, error);
        // Dropping the instance gives its use back, so a model loaded just now goes with it.
        return nullptr;
    }
    // Must come before BuildVertexCache, which copies the texture pointers into the submesh
    // records.
    if (first) BindTextures(*model);
    for (int mesh = 0; mesh < core.Core()->getCoreMeshCount(); ++mesh) instance->model.AttachMesh(mesh);
    instance->model.SetMaterialSet(0);
    // Done once per model because the coordinates are shared: a second pass would turn 0.25, now
    // 0.75, back into 0.25. It also has to precede the first vertex read below.
    if (first) FlipTextureV(core);
    instance->CheckBones();
    instance->BuildVertexCache();
    instance->Update(0);
    instance->RefreshVertices();
    LoadPendingTextures();
    return instance;
}

void SkeletalModelManager::BindTextures(SkeletalModel& model) {
    CoreModelRecord& core = *model.core;
    const size_t slash = model.name.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : model.name.substr(0, slash);
    for (int id = 0; id < core.MaterialCount(); ++id) {
        CalCoreMaterial* material = core.Core()->getCoreMaterial(id);
        const MaterialMapWord* first = core.MapWord(id, 0);
        if (!material || !first) continue;
        // The flags of map 0 become the state key of every map of the material; a material without
        // a map 0 is skipped.
        const MaterialFlags flags = first->flags;
        for (int map = 0; map < material->getMapCount(); ++map) {
            MaterialMapWord* word = core.MapWord(id, map);
            if (!word) continue;
            // The extension is cut off before the lookup: for a model in folder "data\cat", a map
            // called "fur.tga" is requested as "data\cat\fur".
            std::string name = material->getMapFilename(map);
            const size_t dot = name.rfind('.');
            if (dot != std::string::npos) name.erase(dot);
            // A bare name lies beside the model; one with a folder is taken as it stands. The texture
            // manager reads the file later through the file system, which keeps it inside the data roots.
            const std::string texture = name.find('\\') != std::string::npos ? name : folder + "\\" + name;
            auto holder = std::make_unique<TextureRef>();
            holder->texture = textureManager.GetTexture(0, texture.c_str());
            holder->holdsRef = 1;
            holder->stateKey = flags;
            if (word->texture) word->texture->Release();
            word->texture = std::move(holder);
        }
    }
}

void SkeletalModelManager::FlipTextureV(CoreModelRecord& core) {
    for (int mesh = 0; mesh < core.Core()->getCoreMeshCount(); ++mesh) {
        for (CalCoreSubmesh* submesh : core.Core()->getCoreMesh(mesh)->getVectorCoreSubmesh()) {
            std::vector<std::vector<CalCoreSubmesh::TextureCoordinate>>& sets =
                submesh->getVectorVectorTextureCoordinate();
            if (sets.empty()) continue;
            for (CalCoreSubmesh::TextureCoordinate& uv : sets[0]) {
                uv.v = 1 - uv.v;
                // Brings a flipped value above 1 down by one: -0.5 becomes 1.5 and then 0.5. A v
                // of 0 becomes exactly 1 and stays there, as the test is strict.
                if (uv.v > 1) uv.v -= 1;
            }
        }
    }
}

void SkeletalModelManager::ReleaseModel(SkeletalModel* model) {
    model->useCount -= 1;
    if (model->useCount > 0) return;
    int32_t at = 0;
    // The pointer comparison ensures that only this very model is erased, not another entry under
    // the same name. After the erase, model no longer exists and must not be touched.
    if (BinarySearch(models.data(), static_cast<int32_t>(models.size()), model->name, CompareModelName, &at) &&
        models[static_cast<size_t>(at)].get() == model) {
        models.erase(models.begin() + at);
    }
    purgePending = true;
}

// Purging here and not on release means an animation can be taken up again by GetAnimation in the
// meantime without being read anew.
void SkeletalModelManager::Update() {
    if (!purgePending) return;
    PurgeAnimations();
    purgePending = false;
}

void SkeletalModelManager::Report(const std::string& reason, std::string* error) {
    // The reason goes in as an argument, not as the format, so a percent sign in a file name does
    // no harm.
    debugLog->Warning(nullptr, 0, "%s", reason.c_str());
    if (error) *error = reason;
}

bool TryReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    PakStream stream;
    bytes->clear();
    if (stream.Open(path.c_str(), 'r') != 0) return false;
    const int32_t size = stream.Size();
    if (size < 0) return false;
    bytes->resize(static_cast<size_t>(size));
    if (size > 0) stream.Read(bytes->data(), size);
    // On failure bytes may already have its full size, so callers have to go by the result. An
    // empty file succeeds with no bytes.
    return stream.status == 0;
}

std::vector<uint8_t> ReadLibraryFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!TryReadFileBytes(path, &bytes)) FatalError("Cal3d file: %s load error.", path.c_str());
    return bytes;
}

// The two kinds fail differently: a raw file that cannot be read gives null with the reason in
// error, while a library file ends in FatalError and leaves error unset.
std::shared_ptr<CoreAnimationRecord> SkeletalModelManager::GetAnimation(const std::string& path,
                                                                        CoreModelRecord& core, std::string* error) {
    int32_t at = 0;
    if (BinarySearch(animations.data(), static_cast<int32_t>(animations.size()), path, CompareAnimationName, &at)) {
        const std::shared_ptr<CoreAnimationRecord>& cached = animations[static_cast<size_t>(at)];
        cached->useCount += 1;
        return cached;
    }
    std::shared_ptr<CoreAnimationRecord> animation;
    if (HasRawExtension(path)) {
        animation = ReadAnimationFile(path, error);
        if (!animation) return nullptr;
    } else {
        const std::vector<uint8_t> bytes = ReadLibraryFileBytes(path);
        std::string reason;
        animation = core.LoadCoreAnimation(bytes, path, &reason);
        if (!animation) {
            // The fatal text has no room for why; the log keeps it.
            debugLog->Warning(path.c_str(), 0, "%s", reason.c_str());
            FatalError("Cal3d parser skeleton: %s load error.", path.c_str());
        }
    }
    // One use stands for the cache and one for the caller. With a second user the count is 3; when
    // both have given theirs back it is 1, and the purge drops the entry.
    animation->useCount = 2;
    animation->fileName = path;
    animations.insert(animations.begin() + at, animation);
    return animation;
}

void SkeletalModelManager::PurgeAnimations() {
    // The remaining entries keep their order, so the vector stays sorted for the binary search.
    std::erase_if(animations, [](const std::shared_ptr<CoreAnimationRecord>& animation) {
        return animation->useCount < 2;
    });
}
