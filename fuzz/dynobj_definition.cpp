// Dynamic-object definitions from arbitrary text over the demo club and a few effect and layer files:
// whatever the keys give, the object holds together (its model owned by it, the called effects all
// named and sorted, the permanent ones never saved), copies itself sharing what clones share, and
// answers calls by name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "characters/objects/dynamic_object.h"
#include "demo_models.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "fuzz_data_root.h"
#include "fx/core/effect_library.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/path_resolver.h"

namespace fuzz_dynobj_definition {

namespace {

void PutText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    PutFuzzFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The demo club as the game ships it, an effect and a model-effect layer the definitions may name.
std::filesystem::path MakeRoot() {
    const std::filesystem::path root = MakeFuzzDataRoot("veltor_fuzz_dynobj");
    const std::filesystem::path data = root / "data";
    for (const DemoModel& model : ClubDemoModels()) PutText(data / model.path, model.make());
    PutText(data / "models/demo/club/club.mdl",
            "(skeleton club_skeleton.raw)\n(mesh club_mesh.raw)\n(rotate90 0)\n(scale 1)\n(pivot 0 0 0)\n");
    PutText(data / "fx/a.glow", "(size 5)\n");
    PutText(data / "layers/warm.txt", "(dist 0.5)\n");
    ClearPathCache();
    return root;
}

void Check(DynamicObject& object) {
    if (object.model && object.model->owner != &object) std::abort();
    for (size_t i = 0; i < object.calledFx.size(); ++i) {
        if (object.calledFx[i]->name.empty()) std::abort();
        if (i > 0 && object.calledFx[i - 1]->name > object.calledFx[i]->name) std::abort();
    }
    if (object.permanentFx)
        for (const auto& fx : *object.permanentFx)
            if (!(fx->stateFlags & kFxDontSave)) std::abort();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = MakeRoot();
    static SkeletalModelManager manager;
    skeletalModelManager = &manager;
    PutFuzzFile(root / "data" / "thing.dynamic", data, size);
    ClearPathCache();
    try {
        Parcon parcon;
        if (parcon.Load("data\\thing.dynamic", false) && parcon.root) {
            DynamicObject object;
            ParconCursor cursor(parcon.root);
            try {
                object.ReadDefinitionNodes(cursor);
            } catch (const Exception&) {
            }
            Check(object);
            GameObject* copy = object.Clone();
            auto* clone = static_cast<DynamicObject*>(copy);
            Check(*clone);
            if (clone->permanentFx != object.permanentFx || clone->layerCalls != object.layerCalls) std::abort();
            for (const auto& fx : object.calledFx) clone->CallByName(fx->name.c_str());
            clone->CallLayer("warm", 0.5f);
            delete copy;
        }
    } catch (const Exception&) {
    }
    if (!manager.models.empty()) std::abort();  // every model was given back
    manager.PurgeAnimations();
    return 0;
}

}  // namespace fuzz_dynobj_definition
