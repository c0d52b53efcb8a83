#pragma once
// What attaches a model of a model definition to its parent model and, for mesh models, its vertex
// animations. It is read from the definition's unnamed (bracketed) lists: each list inside one is a
// key.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MeshAnimation;
class ParconCursor;
struct ParconList;

class ModelRig {
public:
    // kindBits
    enum : uint8_t { kMesh = 1, kSkeletal = 2 };

    explicit ModelRig(uint8_t kindBits_) : kindBits(kindBits_) {}
    virtual ~ModelRig() = default;
    ModelRig(const ModelRig&) = delete;
    ModelRig& operator=(const ModelRig&) = delete;

    // One key list, the cursor on its name: (paChuck NAME) the parent's bone this model hangs on,
    // (invChuck N) mirror the attachment when N is not 0. False for a key the rig does not know.
    virtual bool ReadKey(ParconCursor& cursor);
    // Every list item of an unnamed list goes to ReadKey; words are skipped.
    void ReadList(ParconList* list);

    uint8_t kindBits;
    std::string parentBone;  // empty: none
    bool mirror = false;
};

class MeshModelRig : public ModelRig {
public:
    MeshModelRig();
    ~MeshModelRig() override;

    // (anim NAME ...) declares a vertex animation; an animation that cannot be played is dropped.
    // A second animation of a name goes in front of the first.
    bool ReadKey(ParconCursor& cursor) override;
    // The declared animation of that name (letter case ignored), or null.
    MeshAnimation* FindAnimation(const char* name) const;
    // A new playing copy of the declared animation of that name, or null when there is none.
    std::unique_ptr<MeshAnimation> CreateAnimation(const char* name) const;

    std::vector<std::unique_ptr<MeshAnimation>> animations;  // sorted by name, letter case ignored
};

class SkeletalModelRig : public ModelRig {
public:
    SkeletalModelRig() : ModelRig(kSkeletal) {}

    // (aChuck NAME): the bone of this model that is placed on the parent's bone.
    bool ReadKey(ParconCursor& cursor) override;

    std::string ownBone;  // empty: none
};
