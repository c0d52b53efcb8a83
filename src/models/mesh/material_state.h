#pragma once
// The per-object run-time state of a sub-mesh's material: the texture shown now, the frames of a
// texture animation with their timing, texture scroll offsets and a replacement colour. The material
// it was made from stays shared in the model definition; the state belongs to one sub-mesh.

#include <cstdint>
#include <memory>

#include "foundation/containers/dyn_array.h"

class ModelMaterial;
struct Texture;

class MaterialState {
public:
    MaterialState() = default;
    // Gives back every frame texture.
    ~MaterialState();
    MaterialState(const MaterialState&) = delete;
    MaterialState& operator=(const MaterialState&) = delete;

    // Gives every frame texture back to the texture manager and forgets the frames: no current
    // texture, frame -1, frame time 0.
    void ReleaseTextures();
    // Takes other's frames (one more reference each), current texture, frame and time, colour and
    // material. Its scroll offsets are copied into this state's pair, made when missing; when other
    // has none, this state's pair is left as it is.
    void CopyFrom(const MaterialState& other);
    // A new state made with CopyFrom.
    MaterialState* Clone() const;

    Texture* currentTexture = nullptr;  // replaces the sub-mesh's texture when drawing
    DynArray<Texture*> frameTextures;   // one reference each
    int32_t frame = -1;                 // -1: no texture animation
    float frameTime = 0.0f;
    std::unique_ptr<float[]> uvOffsets;  // u, v added to the texture coordinates when drawing
    uint32_t colour = 0;                 // ARGB replacing every vertex colour; 0 none
    ModelMaterial* material = nullptr;   // not owned: gives the flags and the name
};
