// Drawing a model tree: models and their effect layers by pass, the reflection layer, skeletons,
// shadows and geometry counts. No world matrix is kept: each traversal applies the attach rule on
// the way down.

#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/submesh_cache.h"
#include "world/location/lighting_cache.h"

namespace {

// Render compares the pass for equality and does not test bits: 63 draws models and effect layers,
// 1 models alone, 8 layers alone. A combined value such as 9 draws neither, though the walk still
// visits the children.
constexpr int kPassAll = 63;
constexpr int kPassModels = 1;
constexpr int kPassLayers = 8;

}  // namespace

// The nearest effect on the path from the root governs a node: effect, effectAlpha and hideModel
// travel down together, and a node with its own currentEffect replaces all three for itself and
// its subtree.
void ModelNode::Render(const Mat34& parentWorld, int pass, uint32_t colourOverride, float alpha,
                       ModelEffectInstance* inheritedEffect, float effectAlpha, bool hideModel, bool lighting) {
    Mat34 world = parentWorld;
    ApplyAttachRule(world);

    ModelEffectInstance* effect = inheritedEffect;
    if (currentEffect) {
        effect = currentEffect;
        effectAlpha = GetEffectAlpha();
        hideModel = IsModelHidden();
    } else if (effect && effect->definition && (effect->definition->flags & ModelEffectDefinition::kParentOnly)) {
        // Dropping the effect here also drops it for everything below, since the children receive
        // the cleared values. The alpha and the hide flag belong to that effect, so they are reset
        // with it.
        effect = nullptr;
        effectAlpha = 1.0f;
        hideModel = false;
    }

    const bool drawModel = pass == kPassAll || pass == kPassModels;
    const bool drawLayer = pass == kPassAll || pass == kPassLayers;
    if (instance && drawModel) {
        if (hideModel) {
            // The layer still follows the pose.
            instance->RefreshVertices();
        } else if (textureAnimations) {
            instance->Render(world, pass, textureAnimations->Current());
        } else {
            instance->Render(world, pass);
        }
    }
    // The model is drawn before its layer when the pass is 63. The plain alpha reaches only the
    // layer, multiplied in: an effectAlpha of 0.5 with an alpha of 0.5 draws it at 0.25.
    if (instance && drawLayer && effect) {
        const bool unlit = lighting && effect->definition && effect->definition->noLights;
        // SetLightingCached hands back the former state, which is restored after the layer so that
        // later draws keep their lighting. The true in the other branch is only a filler that is
        // not read.
        const bool previous = unlit ? SetLightingCached(false) : true;
        effect->Render(*instance, world, effectAlpha * alpha);
        if (unlit) SetLightingCached(previous);
    }

    for (ModelNode* child : children)
        child->Render(world, pass, colourOverride, alpha, effect, effectAlpha, hideModel, lighting);
}

// When HasReflections answers false the whole subtree is skipped, before any matrix is built. A
// node with a zero reflectMask draws nothing itself but still passes its matrix on to its
// children.
void ModelNode::RenderReflections(const Mat34& parentWorld, const Mat3& basis, uint8_t alpha, float du, float dv,
                                  float scale) {
    if (!HasReflections()) return;
    Mat34 world = parentWorld;
    ApplyAttachRule(world);
    if (reflectMask != 0 && instance) instance->RenderReflection(world, basis, alpha, reflectMask, du, dv, scale);
    for (ModelNode* child : children) child->RenderReflections(world, basis, alpha, du, dv, scale);
}

void ModelNode::DrawSkeletons(const Mat34& parentWorld) {
    Mat34 world = parentWorld;
    ApplyAttachRule(world);
    if (instance) instance->DrawSkeleton(world);
    for (ModelNode* child : children) child->DrawSkeletons(world);
}

void ModelNode::UpdateShadowVolumes(const Mat34& parentWorld, const Vec3& light, float groundHeight) {
    Mat34 world = parentWorld;
    ApplyAttachRule(world);
    if (instance && instance->edgeMesh) instance->UpdateShadowVolume(world, light, groundHeight);
    for (ModelNode* child : children) child->UpdateShadowVolumes(world, light, groundHeight);
}

// No matrix or light is passed here; they go in through UpdateShadowVolumes, so that walk has to
// come first. Both test edgeMesh per node, and a node without one still lets its children draw.
void ModelNode::RenderShadowVolumes(int frontFaces, int argument) {
    if (instance && instance->edgeMesh) instance->RenderShadowVolume();
    for (ModelNode* child : children) child->RenderShadowVolumes(frontFaces, argument);
}

void ModelNode::UpdateProjectedShadows(const Mat34& parentWorld, const Vec3& light, float shadowHeight, int extra) {
    Mat34 world = parentWorld;
    ApplyAttachRule(world);
    if (instance && instance->edgeMesh) instance->UpdateProjectedShadow(world, light, shadowHeight);
    for (ModelNode* child : children) child->UpdateProjectedShadows(world, light, shadowHeight, extra);
}

void ModelNode::RenderProjectedShadows(uint32_t colour) {
    if (instance && instance->edgeMesh) instance->RenderProjectedShadow(colour);
    for (ModelNode* child : children) child->RenderProjectedShadows(colour);
}

// Adds to the caller's totals without clearing them, so they must be initialised before the first
// call and can be carried across several trees.
void ModelNode::CountGeometry(int& vertices, int& faces) const {
    if (instance) {
        for (const std::vector<SubmeshCache>& mesh : instance->vertexCache) {
            for (const SubmeshCache& cache : mesh) {
                vertices += cache.vertexCount;
                faces += cache.faceCount;
            }
        }
    }
    for (const ModelNode* child : children) child->CountGeometry(vertices, faces);
}
