/*
 * Looks after the texture references of a sub-mesh's material state: one for each frame texture,
 * taken in CopyFrom and given back in ReleaseTextures.
 */
#include "models/mesh/material_state.h"

#include "app/textures/texture_manager.h"

MaterialState::~MaterialState() { ReleaseTextures(); }

void MaterialState::ReleaseTextures() {
    for (int32_t i = 0; i < frameTextures.count; ++i) textureManager.ReleaseTexture(frameTextures.data[i]);
    frameTextures.Clear();
    currentTexture = nullptr;
    frame = -1;
    frameTime = 0.0f;
}

void MaterialState::CopyFrom(const MaterialState& other) {
    // Copying a state onto itself would give its textures away before taking them again.
    if (&other == this) return;
    ReleaseTextures();
    for (int32_t i = 0; i < other.frameTextures.count; ++i) {
        Texture* texture = other.frameTextures.data[i];
        // A null frame is still appended, so the positions in the list match other's and the
        // copied frame number stays right.
        if (texture) ++texture->refCount;
        frameTextures.Append(texture);
    }
    // Copied without a reference of its own; only the entries of frameTextures are counted.
    currentTexture = other.currentTexture;
    frame = other.frame;
    frameTime = other.frameTime;
    if (other.uvOffsets) {
        if (!uvOffsets) uvOffsets = std::make_unique<float[]>(2);
        uvOffsets[0] = other.uvOffsets[0];
        uvOffsets[1] = other.uvOffsets[1];
    }
    colour = other.colour;
    material = other.material;
}

// The caller owns the returned state.
MaterialState* MaterialState::Clone() const {
    auto* state = new MaterialState;
    state->CopyFrom(*this);
    return state;
}
