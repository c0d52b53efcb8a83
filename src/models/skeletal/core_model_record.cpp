/*
 * Fills a library core model from file bytes or from objects built in code, and keeps its side
 * tables in step with it. File bytes go through CheckBytes, then through a stream over the same
 * memory into the library's loader. Loaded meshes and materials then take the same Add methods as
 * objects built elsewhere, while a loaded animation is returned in its own record and joins the
 * model only through AddAnimation. Changes to the skeleton, meshes or animations clear
 * linksChecked_, and CheckBoneLinks sets it again once every bone index fits the skeleton, so it
 * belongs after loading.
 */
#include "models/skeletal/core_model_record.h"

#include <cal3d/cal3d.h>
#include <cal3d/coretrack.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "models/skeletal/cal_file_check.h"

namespace {

// Reads without copying the buffer.
class ByteStreamBuffer : public std::streambuf {
public:
    // The stream reads the caller's memory directly, so that memory must outlive it. setg wants
    // non-const pointers, but only a read area is set and nothing is written through them. Seeking
    // is not overridden, so a loader can only read forward.
    explicit ByteStreamBuffer(std::span<const uint8_t> bytes) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }
};

void SetError(std::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SetError(std::string* error, const char* format, ...) {
    if (!error) return;
    char text[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut. It is formatted into a local buffer first, so an argument
    // may point into *error itself.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *error = text;
}

bool CheckBytes(CalFileKind kind, std::span<const uint8_t> bytes, const std::string& fileName, std::string* error) {
    // The bare reason is collected separately so that the caller's message can start with the kind
    // and the file name.
    std::string reason;
    if (CheckCalFile(kind, bytes.data(), bytes.size(), &reason)) return true;
    SetError(error, "%s \"%s\": %s", CalFileKindName(kind), fileName.c_str(), reason.c_str());
    return false;
}

// Checks the bytes, then lets the library read them through a stream over them; null with a reason
// that names the file when either refuses.
template <typename Pointer, typename Load>
Pointer ReadLibraryFile(CalFileKind kind, std::span<const uint8_t> bytes, const std::string& fileName,
                        std::string* error, Load load) {
    if (!CheckBytes(kind, bytes, fileName, error)) return Pointer();
    ByteStreamBuffer buffer(bytes);
    std::istream in(&buffer);
    Pointer object = load(in);
    // The bytes passed the check but the library still refused them, so its own last error
    // supplies the reason.
    if (!object) {
        SetError(error, "%s \"%s\": %s", CalFileKindName(kind), fileName.c_str(),
                 CalError::getLastErrorDescription().c_str());
    }
    return object;
}

// Every parent exists, no bone is its own ancestor, and every child names its bone as parent, so
// the library's walk from the roots reaches each bone once.
bool SkeletonLinksHold(CalCoreSkeleton* skeleton, std::string* reason) {
    // Applies the rules of the skeleton byte check to live objects, because a skeleton built in
    // code never passes through CheckCalFile.
    std::vector<CalCoreBone*>& bones = skeleton->getVectorCoreBone();
    const int count = static_cast<int>(bones.size());
    if (count == 0) {
        SetError(reason, "the skeleton has no bones");
        return false;
    }
    std::vector<int32_t> parents;
    for (CalCoreBone* bone : bones) parents.push_back(bone->getParentId());
    int32_t looped = 0;
    if (!ParentsReachRoots(parents, &looped)) {
        SetError(reason, "bone %d has a parent outside the skeleton or is its own ancestor", looped);
        return false;
    }
    for (int bone = 0; bone < count; ++bone) {
        for (int child : bones[static_cast<size_t>(bone)]->getListChildId()) {
            // The range tests come first, so the lookup of the child's parent is reached only with
            // a valid index.
            if (child < 0 || child >= count || bones[static_cast<size_t>(child)]->getParentId() != bone) {
                SetError(reason, "bone %d names child %d, which is not its own", bone, child);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// ---- CoreAnimationRecord

CoreAnimationRecord::CoreAnimationRecord(CalCoreAnimation* animation) : animation_(cal3d::explicitIncRef(animation)) {}

std::shared_ptr<CoreAnimationRecord> CoreAnimationRecord::Create(const std::string& fileName) {
    // The constructor is private, so std::make_shared could not call it. It takes the library
    // reference that the record holds until its destructor.
    std::shared_ptr<CoreAnimationRecord> record(new CoreAnimationRecord(new CalCoreAnimation()));
    record->fileName = fileName;
    return record;
}

CoreAnimationRecord::~CoreAnimationRecord() {
    // The library's animation does not free its tracks; they belong to it, so the last holder
    // frees them. Core models that added the animation are gone by now (they hold this record).
    if (animation_->getRefCount() == 1) {
        for (CalCoreTrack* track : animation_->getListCoreTrack()) {
            track->destroy();
            delete track;
        }
        // Emptied so that the animation keeps no pointers to the deleted tracks when the release
        // below destroys it.
        animation_->getListCoreTrack().clear();
    }
    // Has to stay last, since giving up the final reference destroys the animation. When others
    // still hold it, the tracks above are left alone for them.
    cal3d::explicitDecRef(animation_);
}

float CoreAnimationRecord::Duration() const {
    return animation_->getDuration();
}

// ---- CoreModelRecord

CoreModelRecord::CoreModelRecord(const std::string& name) : name_(name), core_(new CalCoreModel(name)) {}

CoreModelRecord::~CoreModelRecord() {
    // The library model goes first so that it no longer holds the animations when their records
    // are released.
    core_.reset();
    // Lowers only the cache's count, once per entry. The shared pointers are released afterwards,
    // when the members are destroyed.
    for (const auto& animation : animations_) animation->useCount -= 1;
}

bool CoreModelRecord::LoadCoreSkeleton(std::span<const uint8_t> bytes, const std::string& fileName,
                                       std::string* error) {
    CalCoreSkeletonPtr skeleton =
        ReadLibraryFile<CalCoreSkeletonPtr>(CalFileKind::Skeleton, bytes, fileName, error,
                                            [](std::istream& in) { return CalLoader::loadCoreSkeleton(in); });
    // Leaving here on failure keeps the earlier skeleton and its file name in place.
    if (!skeleton) return false;
    core_->setCoreSkeleton(skeleton.get());
    skeletonFileName = fileName;
    // Meshes and animations that fitted the old skeleton may name bones that the new one lacks.
    linksChecked_ = false;
    return true;
}

int CoreModelRecord::LoadCoreMesh(std::span<const uint8_t> bytes, const std::string& fileName, std::string* error) {
    CalCoreMeshPtr mesh = ReadLibraryFile<CalCoreMeshPtr>(CalFileKind::Mesh, bytes, fileName, error,
                                                          [](std::istream& in) { return CalLoader::loadCoreMesh(in); });
    // The local pointer still holds its reference during the call, so the mesh stays alive here
    // even when AddCoreMesh refuses it.
    return mesh ? AddCoreMesh(mesh.get(), fileName, error) : -1;
}

int CoreModelRecord::LoadCoreMaterial(std::span<const uint8_t> bytes, const std::string& fileName, std::string* error) {
    CalCoreMaterialPtr material =
        ReadLibraryFile<CalCoreMaterialPtr>(CalFileKind::Material, bytes, fileName, error,
                                            [](std::istream& in) { return CalLoader::loadCoreMaterial(in); });
    if (!material) return -1;
    material->setFilename(fileName);
    // The library leaves the map words of its own material files empty.
    return AddCoreMaterial(material.get(), 0);
}

std::shared_ptr<CoreAnimationRecord> CoreModelRecord::LoadCoreAnimation(std::span<const uint8_t> bytes,
                                                                        const std::string& fileName,
                                                                        std::string* error) {
    // The loader gets whatever skeleton the model has at this moment, null if none is set, so the
    // skeleton should be loaded before its animations.
    CalCoreSkeleton* skeleton = core_->getCoreSkeleton();
    CalCoreAnimationPtr animation = ReadLibraryFile<CalCoreAnimationPtr>(
        CalFileKind::Animation, bytes, fileName, error,
        [skeleton](std::istream& in) { return CalLoader::loadCoreAnimation(in, skeleton); });
    if (!animation) return nullptr;
    // The record takes its own reference before the local pointer drops its one, which keeps the
    // animation alive after the return. useCount stays 0 here; the cache sets it.
    std::shared_ptr<CoreAnimationRecord> record(new CoreAnimationRecord(animation.get()));
    record->fileName = fileName;
    return record;
}

bool CoreModelRecord::SetCoreSkeleton(CalCoreSkeleton* skeleton, const std::string& fileName, std::string* error) {
    // Takes a reference at once, so a refused skeleton is destroyed on return, while an accepted
    // one lives on through the core model's reference. The pointer must not be null.
    CalCoreSkeletonPtr hold(skeleton);
    std::string reason;
    if (!SkeletonLinksHold(skeleton, &reason)) {
        SetError(error, "skeleton \"%s\": %s", fileName.c_str(), reason.c_str());
        return false;
    }
    core_->setCoreSkeleton(skeleton);
    skeletonFileName = fileName;
    linksChecked_ = false;
    return true;
}

// Works in two passes: all submeshes are checked and copied first, and faces_ is touched only when
// the whole mesh has passed. A refused mesh thus leaves no entries behind.
bool CoreModelRecord::TakeMeshFaces(CalCoreMesh* mesh, const std::string& fileName, std::string* error) {
    // Drawing takes 16-bit indices local to the submesh, and the library's own are ints.
    constexpr int kMaxVertices = 65536;
    std::vector<std::vector<uint16_t>> copies;
    const std::vector<CalCoreSubmesh*>& submeshes = mesh->getVectorCoreSubmesh();
    for (size_t s = 0; s < submeshes.size(); ++s) {
        CalCoreSubmesh* submesh = submeshes[s];
        const int vertexCount = submesh->getVertexCount();
        // 65536 vertices are still allowed because their indices run from 0 to 65535, the largest
        // 16-bit value. Index 65536 would wrap to 0 in the cast below.
        if (vertexCount > kMaxVertices) {
            SetError(error, "mesh \"%s\": submesh %zu has %d vertices (at most %d)", fileName.c_str(), s, vertexCount,
                     kMaxVertices);
            return false;
        }
        // This reference is good only until the next emplace_back, so each submesh takes a fresh
        // one.
        std::vector<uint16_t>& copy = copies.emplace_back();
        copy.reserve(submesh->getVectorFace().size() * 3);
        for (const CalCoreSubmesh::Face& face : submesh->getVectorFace()) {
            for (CalIndex index : face.vertexId) {
                // Files have had this test in the byte check, but meshes built in code get it only
                // here.
                if (index < 0 || index >= vertexCount) {
                    SetError(error, "mesh \"%s\": a face of submesh %zu names vertex %d of %d", fileName.c_str(), s,
                             static_cast<int>(index), vertexCount);
                    return false;
                }
                copy.push_back(static_cast<uint16_t>(index));
            }
        }
    }
    // Each submesh added exactly one copy, so both lists share the index s. The key is the
    // submesh's address, which identifies it only while the mesh is alive.
    for (size_t s = 0; s < submeshes.size(); ++s) faces_[submeshes[s]] = std::move(copies[s]);
    return true;
}

int CoreModelRecord::AddCoreMesh(CalCoreMesh* mesh, const std::string& fileName, std::string* error) {
    CalCoreMeshPtr hold(mesh);
    // Comes before the mesh joins the core model, so a refusal leaves the model unchanged.
    if (!TakeMeshFaces(mesh, fileName, error)) return -1;
    mesh->setFilename(fileName);
    linksChecked_ = false;
    return core_->addCoreMesh(mesh);
}

int CoreModelRecord::AddCoreMaterial(CalCoreMaterial* material, MaterialFlags flags) {
    CalCoreMaterialPtr hold(material);
    const int id = core_->addCoreMaterial(material);
    if (id < 0) return -1;
    // The table is indexed by the library's material id: the first material with id 2 would grow
    // it to 3 entries.
    if (static_cast<size_t>(id) >= materialWords_.size()) materialWords_.resize(static_cast<size_t>(id) + 1);
    std::vector<MaterialMapWord>& words = materialWords_[static_cast<size_t>(id)];
    // Clearing first drops old flags and texture holders if the id was used before; resize alone
    // would keep them.
    words.clear();
    // The number of words is fixed at this point, so maps must be in place before the material is
    // added. linksChecked_ is left alone because materials name no bones.
    words.resize(static_cast<size_t>(material->getMapCount()));
    for (MaterialMapWord& word : words) word.flags = flags;
    return id;
}

int CoreModelRecord::AddAnimation(const std::shared_ptr<CoreAnimationRecord>& animation) {
    if (!animation) return -1;
    // The library model takes the animation itself, and the shared pointer stored below keeps its
    // record alive alongside. useCount is not raised here, although this model's destructor lowers
    // it: the cache has already counted the user.
    const int id = core_->addCoreAnimation(animation->Animation());
    if (id < 0) return -1;
    if (static_cast<size_t>(id) >= animations_.size()) animations_.resize(static_cast<size_t>(id) + 1);
    animations_[static_cast<size_t>(id)] = animation;
    linksChecked_ = false;
    return id;
}

int CoreModelRecord::MaterialCount() const {
    return core_->getCoreMaterialCount();
}

const std::vector<uint16_t>* CoreModelRecord::Faces(const CalCoreSubmesh* submesh) const {
    // Elements of an unordered_map stay where they are when it grows, so pointers handed out
    // earlier survive the adding of more meshes.
    auto found = faces_.find(submesh);
    return found == faces_.end() ? nullptr : &found->second;
}

// The pointer refers into the table and stops being valid when AddCoreMaterial fills the same
// material id again.
MaterialMapWord* CoreModelRecord::MapWord(int materialId, int mapId) {
    if (materialId < 0 || static_cast<size_t>(materialId) >= materialWords_.size()) return nullptr;
    std::vector<MaterialMapWord>& words = materialWords_[static_cast<size_t>(materialId)];
    if (mapId < 0 || static_cast<size_t>(mapId) >= words.size()) return nullptr;
    return &words[static_cast<size_t>(mapId)];
}

// Supplies the upper limit on bone indices that the file checks cannot know. Only success is
// remembered; after a failure the next call scans everything again and reports again.
bool CoreModelRecord::CheckBoneLinks(std::string* error) {
    if (linksChecked_) return true;
    CalCoreSkeleton* skeleton = core_->getCoreSkeleton();
    if (!skeleton) {
        SetError(error, "model \"%s\" has no skeleton", name_.c_str());
        return false;
    }
    const int boneCount = static_cast<int>(skeleton->getVectorCoreBone().size());
    for (int m = 0; m < core_->getCoreMeshCount(); ++m) {
        CalCoreMesh* mesh = core_->getCoreMesh(m);
        for (CalCoreSubmesh* submesh : mesh->getVectorCoreSubmesh()) {
            for (const CalCoreSubmesh::Vertex& vertex : submesh->getVectorVertex()) {
                for (const CalCoreSubmesh::Influence& influence : vertex.vectorInfluence) {
                    // With 40 bones the valid indices are 0 to 39, so a mesh made for a larger
                    // skeleton is caught at its first influence that names bone 40 or above.
                    if (influence.boneId < 0 || influence.boneId >= boneCount) {
                        SetError(error, "mesh \"%s\" names bone %d; skeleton \"%s\" has %d bones",
                                 mesh->getFilename().c_str(), influence.boneId, skeletonFileName.c_str(), boneCount);
                        return false;
                    }
                }
            }
        }
    }
    for (const auto& animation : animations_) {
        if (!animation) continue;
        for (CalCoreTrack* track : animation->Animation()->getListCoreTrack()) {
            if (track->getCoreBoneId() < 0 || track->getCoreBoneId() >= boneCount) {
                SetError(error, "animation \"%s\" has a track for bone %d; skeleton \"%s\" has %d bones",
                         animation->fileName.c_str(), track->getCoreBoneId(), skeletonFileName.c_str(), boneCount);
                return false;
            }
            // Animation files with an empty track were refused before loading; this catches tracks
            // built in code through CoreAnimationRecord::Create.
            if (track->getCoreKeyframeCount() < 1) {
                SetError(error, "animation \"%s\": the track of bone %d has no key frames", animation->fileName.c_str(),
                         track->getCoreBoneId());
                return false;
            }
        }
    }
    // Set only after every mesh and animation has passed. Tracks changed directly through the
    // library afterwards do not clear it.
    linksChecked_ = true;
    return true;
}
