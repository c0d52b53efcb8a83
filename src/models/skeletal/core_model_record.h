#pragma once
// The skeletal-animation library's core model (skeleton, meshes, materials, animations shared by
// every instance of one skeletal model) together with what the library keeps no field for: the
// skeleton's id and file name, 16-bit copies of the submesh faces for drawing, and a typed word per
// material map. Library objects added here belong to the record.
//
// Library files are read from a whole-file buffer, checked first (cal_file_check.h) and then handed
// to the library's stream loaders; a failure answers false, -1 or null with a reason that names the
// file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/mesh/material_flags.h"

class CalCoreAnimation;
class CalCoreMaterial;
class CalCoreMesh;
class CalCoreModel;
class CalCoreSkeleton;
class CalCoreSubmesh;

// One core animation with the values that the animation cache keeps with it. Shared: the cache
// holds one pointer and every core model that adds it another.
class CoreAnimationRecord {
public:
    // An empty animation for a reader that builds it (tracks, key frames, duration) in code.
    static std::shared_ptr<CoreAnimationRecord> Create(const std::string& fileName);
    ~CoreAnimationRecord();
    CoreAnimationRecord(const CoreAnimationRecord&) = delete;
    CoreAnimationRecord& operator=(const CoreAnimationRecord&) = delete;

    CalCoreAnimation* Animation() const { return animation_; }
    float Duration() const;

    std::string fileName;
    // The cache's count of users: it sets 2 when it loads the animation and adds 1 per further
    // request; every core model that added the animation takes 1 away when it is destroyed.
    int32_t useCount = 0;

private:
    friend class CoreModelRecord;  // wraps the animations it loads
    explicit CoreAnimationRecord(CalCoreAnimation* animation);
    CalCoreAnimation* animation_;  // one library reference, taken in the constructor
};

// The user word of one material map: its MaterialFlags and, once the skeletal model has bound the
// map's texture, the holder of that texture (whose key is the flags).
struct MaterialMapWord {
    MaterialFlags flags = kMaterialFlagsDefault;
    std::unique_ptr<TextureRef> texture;
};

class CoreModelRecord {
public:
    explicit CoreModelRecord(const std::string& name);
    ~CoreModelRecord();
    CoreModelRecord(const CoreModelRecord&) = delete;
    CoreModelRecord& operator=(const CoreModelRecord&) = delete;

    CalCoreModel* Core() const { return core_.get(); }
    const std::string& Name() const { return name_; }

    // Library file formats, from the bytes of a whole file; fileName names it in the record and in
    // errors. The skeleton replaces any earlier one, so it is set before any model is made.
    bool LoadCoreSkeleton(std::span<const uint8_t> bytes, const std::string& fileName, std::string* error);
    // The new mesh or material id, or -1.
    int LoadCoreMesh(std::span<const uint8_t> bytes, const std::string& fileName, std::string* error);
    int LoadCoreMaterial(std::span<const uint8_t> bytes, const std::string& fileName, std::string* error);
    // A new animation, not yet added to this model (see AddAnimation), or null.
    std::shared_ptr<CoreAnimationRecord> LoadCoreAnimation(std::span<const uint8_t> bytes, const std::string& fileName,
                                                           std::string* error);

    // Objects that a text reader built. Each is taken over, also when it is refused (then it is
    // destroyed).
    bool SetCoreSkeleton(CalCoreSkeleton* skeleton, const std::string& fileName, std::string* error);
    int AddCoreMesh(CalCoreMesh* mesh, const std::string& fileName, std::string* error);
    // Every map of the material gets flags as its word.
    int AddCoreMaterial(CalCoreMaterial* material, MaterialFlags flags);
    // The animation id in this core model, or -1 for no animation.
    int AddAnimation(const std::shared_ptr<CoreAnimationRecord>& animation);

    int MaterialCount() const;
    int AnimationCount() const { return static_cast<int>(animations_.size()); }

    // The 16-bit face list of a submesh of one of this model's meshes (three indices per face, local
    // to the submesh); null for a submesh it does not know. Lives as long as the record.
    const std::vector<uint16_t>* Faces(const CalCoreSubmesh* submesh) const;
    // The word of map mapId of core material materialId; null outside the tables.
    MaterialMapWord* MapWord(int materialId, int mapId);

    // True when there is a skeleton and the influences of every mesh and the tracks of every
    // animation name its bones. A model is made only from a core model that passes; the answer is
    // kept until something is added.
    bool CheckBoneLinks(std::string* error);

    // The skeleton's values that the library has no field for.
    int32_t skeletonId = -1;
    std::string skeletonFileName;

private:
    bool TakeMeshFaces(CalCoreMesh* mesh, const std::string& fileName, std::string* error);

    std::string name_;
    std::unique_ptr<CalCoreModel> core_;
    std::vector<std::shared_ptr<CoreAnimationRecord>> animations_;
    std::vector<std::vector<MaterialMapWord>> materialWords_;
    std::unordered_map<const CalCoreSubmesh*, std::vector<uint16_t>> faces_;
    bool linksChecked_ = false;
};
