#pragma once
// Tiny skeletal models in the library's own file formats, built in code and written with the
// library's saver (no committed binaries): a chain of bones along x, a mesh with one vertex pair
// per bone, a material, and an animation that turns every bone but the last about z.

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "models/skeletal/core_model_record.h"
#include "support/temp_folder.h"

namespace skeletal_fixture {

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Saves through a file in a folder of its own, since the saver writes only files.
template <typename Save>
std::vector<uint8_t> SavedBytes(const char* extension, Save save) {
    const TempFolder folder("veltor_skeletal");
    const std::string path = (folder / (std::string("saved") + extension)).string();
    if (!save(path)) return {};
    return ReadFileBytes(path);
}

inline CalQuaternion AboutZ(float radians) {
    return CalQuaternion(0, 0, std::sin(radians / 2), std::cos(radians / 2));
}

// Bone i sits one unit along x from its parent and is named names[i] (bone_i beyond the names); its
// rest rotation is (0, 0, 0, w[i]), the identity beyond the values.
inline CalCoreSkeleton* MakeChainSkeleton(int boneCount, const std::vector<std::string>& names = {},
                                          const std::vector<float>& w = {}) {
    CalCoreSkeleton* skeleton = new CalCoreSkeleton();
    for (int i = 0; i < boneCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        CalCoreBone* bone = new CalCoreBone(at < names.size() ? names[at] : "bone_" + std::to_string(i));
        bone->setCoreSkeleton(skeleton);
        bone->setParentId(i - 1);
        bone->setTranslation(CalVector(i == 0 ? 0.0f : 1.0f, 0, 0));
        bone->setRotation(CalQuaternion(0, 0, 0, at < w.size() ? w[at] : 1.0f));
        bone->setTranslationBoneSpace(CalVector(-static_cast<float>(i), 0, 0));
        bone->setRotationBoneSpace(CalQuaternion(0, 0, 0, 1));
        const int id = skeleton->addCoreBone(bone);
        skeleton->mapCoreBoneName(id, bone->getName());
        if (i > 0) skeleton->getCoreBone(i - 1)->addChildId(id);
    }
    skeleton->calculateState();
    return skeleton;
}

// Two vertices per bone (at the bone and one unit above it), each moved by its bone alone; one
// quad per pair of bones. setCount texture coordinate sets.
inline CalCoreMesh* MakeChainMesh(int boneCount, int setCount = 1) {
    CalCoreMesh* mesh = new CalCoreMesh();
    CalCoreSubmesh* submesh = new CalCoreSubmesh();
    const int vertexCount = boneCount * 2;
    const int faceCount = (boneCount - 1) * 2;
    submesh->reserve(vertexCount, setCount, faceCount, 0);
    submesh->setLodCount(0);
    submesh->setCoreMaterialThreadId(0);
    for (int v = 0; v < vertexCount; ++v) {
        CalCoreSubmesh::Vertex vertex;
        vertex.position = CalVector(static_cast<float>(v / 2), static_cast<float>(v % 2), 0);
        vertex.normal = CalVector(0, 0, 1);
        vertex.collapseId = -1;
        vertex.faceCollapseCount = 0;
        vertex.vectorInfluence.push_back({v / 2, 1.0f});
        submesh->setVertex(v, vertex);
        for (int set = 0; set < setCount; ++set) {
            submesh->setTextureCoordinate(
                v, set, {0.25f * static_cast<float>(v / 2) + static_cast<float>(set), static_cast<float>(v % 2)});
        }
    }
    for (int b = 0; b + 1 < boneCount; ++b) {
        const int v = b * 2;
        CalCoreSubmesh::Face lower, upper;
        lower.vertexId[0] = v;
        lower.vertexId[1] = v + 2;
        lower.vertexId[2] = v + 1;
        upper.vertexId[0] = v + 1;
        upper.vertexId[1] = v + 2;
        upper.vertexId[2] = v + 3;
        submesh->setFace(b * 2, lower);
        submesh->setFace(b * 2 + 1, upper);
    }
    mesh->addCoreSubmesh(submesh);
    return mesh;
}

// Every bone but the last turns about z from 0 to quarterTurns quarter turns at mid-time and back;
// bone 1's translation also rises to y = 1 at mid-time.
inline std::shared_ptr<CoreAnimationRecord> MakeBendAnimation(int boneCount, float duration, float quarterTurns = 1,
                                                              const std::string& name = "bend.caf") {
    std::shared_ptr<CoreAnimationRecord> record = CoreAnimationRecord::Create(name);
    CalCoreAnimation* animation = record->Animation();
    animation->setDuration(duration);
    for (int bone = 0; bone + 1 < boneCount; ++bone) {
        CalCoreTrack* track = new CalCoreTrack();
        track->create();
        track->setCoreBoneId(bone);
        const float times[] = {0, duration / 2, duration};
        const float angles[] = {0, quarterTurns * 1.5707964f, 0};
        for (int k = 0; k < 3; ++k) {
            CalCoreKeyframe* key = new CalCoreKeyframe();
            key->create();
            key->setTime(times[k]);
            key->setTranslation(CalVector(bone == 0 ? 0.0f : 1.0f, bone == 1 && k == 1 ? 1.0f : 0.0f, 0));
            key->setRotation(AboutZ(angles[k]));
            track->addCoreKeyframe(key);
        }
        animation->addCoreTrack(track);
    }
    return record;
}

inline std::vector<uint8_t> SkeletonBytes(int boneCount, const std::vector<std::string>& names = {},
                                          const std::vector<float>& w = {}) {
    CalCoreSkeletonPtr skeleton(MakeChainSkeleton(boneCount, names, w));
    return SavedBytes(".csf",
                      [&](const std::string& path) { return CalSaver::saveCoreSkeleton(path, skeleton.get()); });
}

inline std::vector<uint8_t> MeshBytes(int boneCount, int setCount = 1) {
    CalCoreMeshPtr mesh(MakeChainMesh(boneCount, setCount));
    return SavedBytes(".cmf", [&](const std::string& path) { return CalSaver::saveCoreMesh(path, mesh.get()); });
}

// A mesh of count submeshes, each a chain over three bones.
inline std::vector<uint8_t> SubmeshesBytes(int count) {
    CalCoreMeshPtr mesh(new CalCoreMesh());
    for (int i = 0; i < count; ++i) {
        CalCoreMeshPtr chain(MakeChainMesh(3));
        mesh->addCoreSubmesh(chain->getVectorCoreSubmesh().front());
        chain->getVectorCoreSubmesh().clear();  // the submesh moved
    }
    return SavedBytes(".cmf", [&](const std::string& path) { return CalSaver::saveCoreMesh(path, mesh.get()); });
}

// A mesh of one submesh per entry, each a chain over that many bones (so 2 x bones vertices) with
// material thread i, which the manager maps to the mesh's i-th material.
inline std::vector<uint8_t> ChainsBytes(const std::vector<int>& boneCounts) {
    CalCoreMeshPtr mesh(new CalCoreMesh());
    for (size_t i = 0; i < boneCounts.size(); ++i) {
        CalCoreMeshPtr chain(MakeChainMesh(boneCounts[i]));
        CalCoreSubmesh* submesh = chain->getVectorCoreSubmesh().front();
        submesh->setCoreMaterialThreadId(static_cast<int>(i));
        mesh->addCoreSubmesh(submesh);
        chain->getVectorCoreSubmesh().clear();  // the submesh moved
    }
    return SavedBytes(".cmf", [&](const std::string& path) { return CalSaver::saveCoreMesh(path, mesh.get()); });
}

inline std::vector<uint8_t> AnimationBytes(int boneCount, float duration) {
    std::shared_ptr<CoreAnimationRecord> record = MakeBendAnimation(boneCount, duration);
    return SavedBytes(".caf",
                      [&](const std::string& path) { return CalSaver::saveCoreAnimation(path, record->Animation()); });
}

inline std::vector<uint8_t> MaterialBytes(const std::vector<std::string>& maps) {
    CalCoreMaterialPtr material(new CalCoreMaterial());
    material->reserve(static_cast<int>(maps.size()));
    for (size_t i = 0; i < maps.size(); ++i) material->setMap(static_cast<int>(i), {maps[i], nullptr});
    return SavedBytes(".crf",
                      [&](const std::string& path) { return CalSaver::saveCoreMaterial(path, material.get()); });
}

}  // namespace skeletal_fixture
