// Model trees from arbitrary "model" lists over a fixed set of model files: a tree that loads holds
// together (children sorted and linked to their parent, a texture animation slot per submesh, each
// layer listed once), updates, plays and times its animations, copies itself, and lets go of every
// model and texture when it goes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../tests/models/skeletal_fixture.h"
#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_layer_list.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "skeletal_fuzz.h"

namespace fuzz_model_tree {

namespace {

// The model files the lists may name, written again before every input since a "shadow" list may
// export its edges over any of them.
void WriteNamedFiles() {
    using namespace skeletal_fixture;
    static const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = [] {
        auto text = [](const char* bytes) { return std::vector<uint8_t>(bytes, bytes + std::strlen(bytes)); };
        return std::vector<std::pair<const char*, std::vector<uint8_t>>>{
            {"body.csf", SkeletonBytes(3)},
            {"skin.cmf", MeshBytes(3)},
            {"wave.caf", AnimationBytes(3, 1.5f)},
            {"m.mdl", text("(skeleton body.csf) (mesh skin.cmf) (animation wave.caf [wave] (txrAnim 0.2 blink))")},
            {"c.mdl", text("(skeleton body.csf) (mesh skin.cmf)")},
        };
    }();
    for (const auto& [name, bytes] : files) WriteFuzzDataFile(name, bytes.data(), bytes.size());
}

// A layer the lists may name.
void AddGlowLayer() {
    auto* glow = new ModelEffectDefinition;
    glow->name = "glow";
    glow->fileName = "glow.txt";
    modelEffectLibrary.byName.Append(glow);
    modelEffectLibrary.byFile.Append(glow);
}

void CheckNode(const ModelNode& node) {
    for (int32_t i = 0; i < node.children.count; ++i) {
        const ModelNode* child = node.children[i];
        if (child->parent != &node || !child->parentBone || !child->attachBone || !child->instance) std::abort();
        if (i > 0 && !(node.children[i - 1] < child)) std::abort();
        CheckNode(*child);
    }
    if (node.textureAnimations && node.textureAnimations->SlotCount() != node.instance->CountSubmeshes()) std::abort();
    if (node.layers) {
        const auto& definitions = node.layers->definitions;
        for (int32_t i = 1; i < definitions.count; ++i)
            if (!(definitions[i - 1]->name < definitions[i]->name)) std::abort();
    }
}

void Exercise(ModelNode& tree) {
    CheckNode(tree);
    tree.PlayAnimation("wave", 0, -1, 1, 0, 0, -1, -1, 3);
    tree.Update(0.4f, nullptr);
    tree.SetAnimationTime(1.2f, 2);
    tree.UpdateMixer(0.1f, nullptr);
    tree.SetModelColor(0x80FFFFFFu);
    int vertices = 0, faces = 0;
    tree.CountGeometry(vertices, faces);
    std::unique_ptr<ModelNode> copy = tree.Clone();
    CheckNode(*copy);
    copy->DestroyAttachedFx();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (InitMathTables(), AddGlowLayer(), true);
    (void)ready;
    WriteNamedFiles();
    static SkeletalModelManager manager;
    skeletalModelManager = &manager;
    const std::string path = WriteFuzzDataFile("tree.txt", data, size);
    try {
        Parcon parcon;
        if (parcon.Load(path.c_str(), false)) {
            ParconCursor cursor(parcon.root);
            if (cursor.NextList()) {
                ParconCursor list(cursor.CurrentList());
                auto tree = std::make_unique<ModelNode>();
                if (tree->Load(list)) Exercise(*tree);
                tree->DestroyAttachedFx();
            }
        }
    } catch (const Exception&) {
    }
    if (!manager.models.empty()) std::abort();  // every instance gave its model back
    manager.PurgeAnimations();
    return 0;
}

}  // namespace fuzz_model_tree
