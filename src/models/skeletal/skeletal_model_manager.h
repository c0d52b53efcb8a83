#pragma once
// The owner of what skeletal models share: the program's skeleton, mesh and animation text
// readers, the skin influences that the skeleton reader leaves for the mesh reader, and the cache of
// core animations that every model using one animation file shares.
//
// Created at start-up (skeletalModelManager), updated once per frame, destroyed at shutdown.

#include <cal3d/coremesh.h>
#include <cal3d/coreskeleton.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CoreAnimationRecord;
class CoreModelRecord;
class SkeletalModel;
class SkeletalModelInstance;
struct ParconList;

// One skin influence of a skeleton text file.
struct InfluenceRecord {
    int32_t objectId;  // the mesh text file's submesh "id"
    int32_t vertexId;  // the vertex's "OryginalId"
    int32_t boneId;    // bone in the core skeleton: the file's number plus its chain's first bone
    float weight;      // as written; the mesh reader divides it among the vertex's influences
    float extra;       // read and kept, never used
};

// A skeleton text file's skeleton with the id the library has no field for.
struct TextSkeleton {
    CalCoreSkeletonPtr skeleton;
    int32_t skeletonId = -1;
};

class SkeletalModelManager {
public:
    SkeletalModelManager();
    ~SkeletalModelManager();
    SkeletalModelManager(const SkeletalModelManager&) = delete;
    SkeletalModelManager& operator=(const SkeletalModelManager&) = delete;

    // The per-frame step: after a model was unloaded, frees the animations no model uses any more.
    void Update();

    // A new instance of the .mdl model at path (any letter case), ready to draw and animate: bones
    // checked, vertex cache built, posed once. The model is read on the first request and shared by
    // the later ones; that request also drops the effect events whose effect file cannot be had,
    // binds the materials' textures and turns the texture coordinates' v upside down. Null, with a
    // reason naming the file in *error and the log, when the definition answers false or the
    // library cannot make the instance's model; a model loaded for that request is not kept. The
    // fatal errors of the readers pass through.
    std::unique_ptr<SkeletalModelInstance> CreateInstance(const std::string& path, std::string* error = nullptr);
    // An instance's model given back: the last one unloads the model and marks the purge.
    void ReleaseModel(SkeletalModel* model);

    // Reads the .mdl file at the lower-cased path into the new model: the .box bounds, skeleton,
    // meshes with their materials, material files, animations with their events, groups, and the
    // placement values. False, with a reason naming the file in *error, when a text skeleton or
    // mesh or an animation cannot be had. A missing .mdl, a library file that cannot be opened or
    // parsed and a missing required value raise fatal errors.
    bool LoadDefinition(const std::string& path, SkeletalModel& model, std::string* error = nullptr);
    // Deletes every "fx" event whose effect the effect library cannot give; the others resolve.
    void DropMissingEffects(SkeletalModel& model);

    // A skeleton text file as a core skeleton whose file name is path (state calculated), with its
    // influences appended to influences; so a model's skeleton is read before its meshes. Null
    // skeleton, with the influences withdrawn and a reason naming the file in *error, when a chain's
    // bones do not match its count or a name or chain does not fit. A missing file or a keyword
    // without its values raises Parcon's fatal error.
    TextSkeleton ReadSkeletonFile(const std::string& path, std::string* error = nullptr);

    // A mesh text file as a core mesh, one submesh per "SubMesh" list; each "TextureName" adds a
    // material to core. Vertices take their influences from influences, which is emptied when the
    // reading succeeds. Null with a reason in *error for counts the file cannot fill or a name that
    // does not fit; the influences then stay. Parcon's fatal errors as above.
    CalCoreMeshPtr ReadMeshFile(const std::string& path, CoreModelRecord& core, std::string* error = nullptr);

    // The cached animation of path (byte-wise, so callers lower-case it), one more use counted; or
    // the file read now and cached with use count 2: a path whose extension is exactly "raw" by
    // ReadAnimationFile, any other by the library's loader with core's skeleton. Null, caching
    // nothing, when the text reader fails (the reason in *error). A library file that cannot be
    // opened or read raises the fatal errors "Cal3d file: %s load error." and
    // "Cal3d parser skeleton: %s load error.". The caller adds the result to core (AddAnimation), whose
    // destruction gives the use back.
    std::shared_ptr<CoreAnimationRecord> GetAnimation(const std::string& path, CoreModelRecord& core,
                                                      std::string* error = nullptr);

    // Drops every cached animation with fewer than 2 uses (no model holds it), keeping the order.
    void PurgeAnimations();

    // An animation text file as a new core animation named path, one track per bone of each
    // animated block. Null, with a reason naming the file, when a block's frames or bones do not
    // match its counts. Parcon's fatal errors as above.
    std::shared_ptr<CoreAnimationRecord> ReadAnimationFile(const std::string& path, std::string* error = nullptr);

    // Every loaded model, sorted by name, byte-wise.
    std::vector<std::unique_ptr<SkeletalModel>> models;
    // Skin influences of the last skeleton text file, in file order, until a mesh text file takes them.
    std::vector<InfluenceRecord> influences;
    // Cached core animations sorted by file name, byte-wise.
    std::vector<std::shared_ptr<CoreAnimationRecord>> animations;
    // Set at construction and whenever a model is unloaded; the next Update purges and clears it.
    bool purgePending = true;

private:
    // Every map of every material gets a holder of its texture, named by the map's file name without
    // its extension: as it stands when it has a folder, else beside the model. Its key is the
    // MaterialFlags of the material's map 0.
    void BindTextures(SkeletalModel& model);
    // The library's texture rows run the other way: v of the first coordinate set becomes 1 - v.
    void FlipTextureV(CoreModelRecord& core);
    void Report(const std::string& reason, std::string* error);
    bool ReadSkeleton(ParconList* list, const std::string& folder, SkeletalModel& model, std::string* error);
    bool ReadMesh(ParconList* list, const std::string& folder, SkeletalModel& model, std::string* error);
    bool ReadAnimation(ParconList* list, const std::string& folder, SkeletalModel& model, std::string* error);
};

extern SkeletalModelManager* skeletalModelManager;

// The whole file at a game path, for the library's loaders; a file that cannot be opened or read
// raises the fatal error "Cal3d file: %s load error." with the path.
std::vector<uint8_t> ReadLibraryFileBytes(const std::string& path);
// The same, answering false for a file that cannot be opened or read.
bool TryReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes);
