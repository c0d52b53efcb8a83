#pragma once
// The looks a model definition gives the sub-meshes of its model: per sub-mesh number a set of named
// materials with default render overrides. A material names a texture or a numbered texture
// sequence, a colour, override flags and a texture scroll speed. Sets, materials and their texture
// objects stay shared in the definition; what changes per object (the texture shown, the animation
// frame and time, scroll offsets) lives in the MaterialState that a material makes for a sub-mesh.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/definitions/definition_keys.h"

class MaterialState;
class ParconCursor;
class SubMeshMaterials;

// A material's texture: one named texture (txr).
class MaterialTexture {
public:
    virtual ~MaterialTexture() = default;
    // The items after the key: the texture path (required).
    virtual void Read(ParconCursor& cursor);
    // The state's textures become this texture alone, frame 0.
    virtual void Create(MaterialState& state) const;
    // Once per frame; a single texture does not change.
    virtual void Update(MaterialState& state) const { (void)state; }

    std::string path;
};

// A numbered texture sequence (txrAnim): path is a pattern formatted with each frame number from
// first to last, and each frame is shown for its own time.
class MaterialTextureAnim : public MaterialTexture {
public:
    // A sequence takes at most this many textures; a longer one is refused with a message: a
    // damaged range would claim gigabytes for its frame times and load a texture for every number.
    static constexpr int64_t kMaxFrames = 4096;

    // PATTERN (required) [FIRST LAST (required after FIRST) [TIMES]], TIMES a list of frame times
    // (the last one repeating) or one time for every frame.
    void Read(ParconCursor& cursor) override;
    // One texture per frame; the state animates only when there are two or more.
    void Create(MaterialState& state) const override;
    // Adds the game's frame time and moves on by the frames it covers; a frame of time 0 (or less)
    // moves on by exactly one frame per update.
    void Update(MaterialState& state) const override;
    // The texture name of frame i (counted from 0): the pattern with first + i, at most 255 characters.
    std::string FrameName(int32_t i) const;
    int32_t FrameCount() const { return static_cast<int32_t>(frameTimes.size()); }

    int32_t first = 0;
    int32_t last = 0;
    std::vector<float> frameTimes;  // one per frame; empty when first..last names none
};

class ModelMaterial {
public:
    // (mat NAME [DEFAULT] KEY...): the cursor stands on the list's name. The name is the first item
    // when it is a word (a material without one keeps an empty name); a non-zero whole number after
    // it makes this material its set's default.
    void Read(ParconCursor& cursor);
    // Sets the state up to show this material: its textures from frame 0, scroll offsets at (0, 0)
    // when it scrolls, its colour.
    void Apply(MaterialState& state) const;
    // Once per frame: scrolls the texture and runs its animation.
    void Update(MaterialState& state) const;

    uint32_t overrideFlags = 0;
    std::string name;
    std::unique_ptr<MaterialTexture> texture;
    uint32_t colour = 0;  // given to every state; 0 none
    std::optional<std::array<float, 2>> uvSpeed;  // texture units per second
    SubMeshMaterials* set = nullptr;  // the owning set
};

class SubMeshMaterials {
public:
    virtual ~SubMeshMaterials() = default;

    // (subMesh N KEY...): the cursor stands on the list's name; N is required.
    void Read(ParconCursor& cursor);
    // Puts the material in its place by name; one of the same name is destroyed and replaced, and the
    // replacement takes over as the default when the old one was it.
    void Insert(std::unique_ptr<ModelMaterial> material);
    // The material named name; null when there is none.
    ModelMaterial* Find(const char* name) const;
    // A new state made from the material named name, or from the default for a null name; null
    // when there is no such material.
    std::unique_ptr<MaterialState> CreateInstance(const char* name) const;
    // A new state of the material after (before) the given one, wrapping round; a material that is
    // not in the set gives the first (last). Null for an empty set.
    std::unique_ptr<MaterialState> CreateNextInstance(const ModelMaterial* material) const;
    std::unique_ptr<MaterialState> CreatePreviousInstance(const ModelMaterial* material) const;

    uint32_t overrideFlags = 0;  // starts as the definition's flags when the subMesh key is read
    int32_t subMeshIndex = 0;
    std::vector<std::unique_ptr<ModelMaterial>> materials;  // sorted by name in byte order
    ModelMaterial* defaultMaterial = nullptr;
    uint32_t colour = 0;  // not 0: replaces the definition's colour in this sub-mesh's stored lighting

private:
    std::unique_ptr<MaterialState> StateOf(const ModelMaterial* material) const;
    int32_t IndexOf(const ModelMaterial* material) const;
};
