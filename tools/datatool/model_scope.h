#pragma once
// The skeletal model manager for one datatool run, as the game makes it at start-up, so that a
// definition loads its models (and fails on a missing one) as the game does; the effect library's
// prototypes give their models back before it goes. Made inside the render scope, so the models
// release their textures before the scope frees them.

#include <memory>

#include "fx/core/effect_library.h"
#include "models/skeletal/skeletal_model_manager.h"

class ModelScope {
public:
    ModelScope() {
        if (skeletalModelManager) return;
        owned = std::make_unique<SkeletalModelManager>();
        skeletalModelManager = owned.get();
    }
    ~ModelScope() {
        effectLibrary.Clear();
        if (owned) skeletalModelManager = nullptr;
    }
    ModelScope(const ModelScope&) = delete;
    ModelScope& operator=(const ModelScope&) = delete;

private:
    std::unique_ptr<SkeletalModelManager> owned;
};
