// Model definition files from arbitrary text, over a data folder that holds two key frames and their
// texture: every definition and sub-model with consistent links, every material set's states made,
// stepped through and updated, and every vertex animation copied, played, posed and its events
// drained (which must end).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "mdl2_writer.h"
#include "models/mesh/material_state.h"
#include "models/mesh/mesh_animation.h"
#include "models/mesh/mesh_instance.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "models/definitions/model_definition_file.h"
#include "platform/path_resolver.h"

namespace fuzz_model_definition {

namespace {

// A triangle whose x runs from x0 to x0 + 1.
Mdl2MeshDesc Triangle(float x0) {
    Mdl2MeshDesc mesh;
    // This is the name of Folder's k.tga without its extension, so both key frames share that one
    // texture.
    mesh.texture = "k";
    mesh.positions = {x0, 0, 0, x0 + 1, 0, 0, x0, 0, 1};
    mesh.uvSets = {{0, 0, 1, 0, 0, 1}};
    mesh.indices = {0, 1, 2};
    return mesh;
}

// The static's initializer does all the work on the first call only, and later calls just return
// the path. mkdtemp overwrites the XXXXXX in place, so the pattern has to be a mutable string and
// holds the real folder name afterwards.
const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        InitMathTables();
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_modeldef_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        const std::filesystem::path m = std::filesystem::path(pattern) / "data" / "m";
        std::filesystem::create_directories(m);
        // k0.mdl spans x 0 to 1 and k1.mdl spans 1 to 2: equal vertex counts, with positions
        // shifted by one unit between the two frames.
        for (int i = 0; i < 2; ++i)
            std::ofstream(m / ("k" + std::to_string(i) + ".mdl"), std::ios::binary) << WriteMdl2({Triangle(static_cast<float>(i))});
        std::ofstream(m / "k.tga", std::ios::binary) << WriteTga32(1, 1, {0xFFFFFFFFu});
        SetDataRoot(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A null state is accepted. Otherwise the frame index must lie below the texture count before and
// after the updates, so a state with no textures aborts too, since 0 >= 0.
void CheckState(MaterialState* state, const ModelMaterial* material) {
    if (!state) return;
    if (state->material != material || state->frame >= state->frameTextures.count) std::abort();
    for (int i = 0; i < 3; ++i) material->Update(*state);
    if (state->frame >= state->frameTextures.count) std::abort();
}

// Looking a set up by its submesh index must give this very set, so two sets of one definition
// that share an index would abort here.
void ExerciseSet(const ModelDefinition& d, const SubMeshMaterials& set) {
    if (d.GetMaterialSet(set.subMeshIndex) != &set) std::abort();
    if (set.defaultMaterial && set.Find(set.defaultMaterial->name.c_str()) != set.defaultMaterial) std::abort();
    for (const auto& material : set.materials) {
        if (material->set != &set || material->name.empty()) std::abort();
        // The returned owner is a temporary that lives to the end of the full expression, so the
        // raw pointer stays valid throughout CheckState.
        CheckState(set.CreateInstance(material->name.c_str()).get(), material.get());
        set.CreateNextInstance(material.get());
        set.CreatePreviousInstance(material.get());
    }
    set.CreateInstance(nullptr);
}

void ExerciseAnimations(const MeshModelRig& rig, MeshInstance& instance) {
    for (const auto& declared : rig.animations) {
        // Writing the test as !(x > 0) makes a NaN frame time abort as well as zero or a negative
        // one.
        if (declared->frames.size() < 2 || !(declared->frameTime > 0)) std::abort();
        std::unique_ptr<MeshAnimation> copy = rig.CreateAnimation(declared->name.c_str());
        if (!copy) std::abort();
        copy->StartFrom(declared.get(), 2, 1.0f, false);
        // Four steps of 0.3 advance the copy by 1.2 in all, and a pose is applied only on steps
        // where Advance reports true.
        for (int i = 0; i < 4; ++i) {
            if (copy->Advance(0.3f)) copy->ApplyPose(instance);
            // The cursor starts from 0 again after each step, and the empty loop ends only when no
            // due event is left, so events that never drain show up as a hang.
            int32_t cursor = 0;
            while (copy->NextDueEvent(cursor)) {
            }
        }
    }
}

// Recurses through the sub-models with the same mesh instance, so each pose is applied over
// whatever the previous animation left in it. A sub-model's parent and file links are checked
// before descending into it.
void Exercise(const ModelDefinition& d, MeshInstance& instance) {
    for (const auto& set : d.materialSets) ExerciseSet(d, *set);
    if (const auto* rig = dynamic_cast<const MeshModelRig*>(d.rig.get())) ExerciseAnimations(*rig, instance);
    // The kind and the rig must agree both ways: no rig exactly when the kind is none.
    if ((d.modelKind == kModelKindNone) != !d.rig) std::abort();
    for (const auto& sub : d.subModels) {
        if (sub->parent != &d || sub->file != d.file) std::abort();
        Exercise(*sub, instance);
    }
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    // The temporary stream closes at the end of this statement, so the text is fully on disk
    // before Load opens it.
    std::ofstream(folder / "data" / "m" / "f.model", std::ios::binary | std::ios::trunc)
        << std::string(reinterpret_cast<const char*>(data), size);
    ClearPathCache();
    frameTime = 0.05;
    {
        ModelDefinitionFile file;
        try {
            // Bad text is expected to throw; a plain false return aborts, since the file was
            // written just above.
            if (!file.Load("data\\m\\f.model")) std::abort();
        } catch (const Exception&) {
            return 0;
        }
        MeshModel* model = meshModelCache.Get("data\\m\\k0.mdl");
        std::unique_ptr<MeshInstance> instance(model->CreateMeshInstance());
        // Gives back the reference taken by Get while the instance stays in use, so that the cache
        // can be empty once the block ends.
        meshModelCache.Release(model);
        for (const auto& d : file.definitions) {
            if (d->file != &file) std::abort();
            Exercise(*d, *instance);
        }
        if (!file.definitions.empty() && !file.Pick(-1)) std::abort();
    }
    // Needs the inner block closed first: the definitions and the instance are destroyed there.
    // Input rejected with an exception returns earlier and skips this check.
    if (!meshModelCache.models.empty()) std::abort();  // every key frame was given back
    return 0;
}

}  // namespace fuzz_model_definition
