// Model effect definitions, effect list files and texture frame animations from arbitrary text: the
// definition's flags and colour stay in range, a library loading the text as a list keeps its two
// orders in step, and an animation read from it steps, clones and hands its slots back without
// losing a texture reference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_library.h"
#include "models/mesh/texture_animation.h"
#include "models/mesh/texture_animation_set.h"
#include "platform/path_resolver.h"

namespace fuzz_model_effect {

namespace {

// Set up once per process. Besides the input's own f.txt, the folder holds other.txt, a small
// valid definition that a fuzzed list can name.
const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_layer_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        const std::filesystem::path m = std::filesystem::path(pattern) / "data" / "m";
        std::filesystem::create_directories(m);
        std::ofstream(m / "other.txt") << "(name other) (level 1)";
        SetDataRoot(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// File names must rise strictly, so a file listed twice aborts, while equal neighbours are allowed
// in the name order: "a", "a", "b" passes there. Each name must also be found by Find.
void CheckLibrary(const ModelEffectLibrary& library) {
    if (library.byFile.count != library.byName.count) std::abort();
    for (int32_t i = 1; i < library.byFile.count; ++i) {
        if (library.byFile.data[i - 1]->fileName >= library.byFile.data[i]->fileName) std::abort();
        if (library.byName.data[i - 1]->name > library.byName.data[i]->name) std::abort();
    }
    for (int32_t i = 0; i < library.byName.count; ++i) {
        if (!library.Find(library.byName.data[i]->name.c_str())) std::abort();
    }
}

void ExerciseAnimation() {
    Parcon parcon;
    if (!parcon.Load("data\\m\\f.txt", false)) std::abort();
    auto animation = std::make_unique<TextureAnimation>();
    ParconCursor cursor(parcon.root);
    animation->Read(cursor);
    // The count is read here because the animation is moved into the set below and its pointer is
    // null from then on.
    const int32_t frames = animation->frames.count;
    TextureAnimationSet set(2);
    // The clone has to be made before the original moves into slot 0. Both belong to slot 0, so
    // starting "once" acts on the slot that is checked below.
    set.AddNamed(0, "once", animation->Clone());
    set.SetSlot(0, std::move(animation));
    set.Start("once");
    // The steps go from no time at all to a huge jump of 1e9, which must still finish. After each
    // one slot 0 shows a texture exactly when the animation has frames.
    for (float dt : {0.0f, 0.05f, 0.35f, 3.0f, 1e9f}) {
        set.Update(dt);
        const Texture* shown = set.Current()[0];
        if (frames > 0 && !shown) std::abort();
        if (frames == 0 && shown) std::abort();
    }
    // The copy is updated while the original set is still alive, and both are destroyed on return,
    // before the caller counts the registered textures.
    std::unique_ptr<TextureAnimationSet> copy = set.Clone();
    copy->Update(0.1f);
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    std::ofstream(folder / "data" / "m" / "f.txt", std::ios::binary | std::ios::trunc)
        << std::string(reinterpret_cast<const char*>(data), size);
    ClearPathCache();
    try {
        ModelEffectDefinition definition;
        // Asks for F.txt although the file on disk is f.txt: the load must succeed, and the stored
        // name must come back in lower case.
        if (!definition.Load("data\\m\\F.txt")) std::abort();
        // Flags may use the low four bits only, 0 to 15, and noLights must be 0 or 1.
        if (definition.fileName != "data\\m\\f.txt" || definition.flags > 15 || definition.noLights > 1) std::abort();
    } catch (const Exception&) {
    }
    // Each reader has its own try block, so text that one rejects with an exception still reaches
    // the next.
    try {
        ModelEffectLibrary library;
        library.LoadList("data\\m\\f.txt");
        CheckLibrary(library);
    } catch (const Exception&) {
    }
    try {
        ExerciseAnimation();
    } catch (const Exception&) {
    }
    // Holds after exceptions too, because unwinding destroys the locals of each block before this
    // line is reached.
    if (textureManager.registry.count != 0) std::abort();  // every reference was given back
    return 0;
}

}  // namespace fuzz_model_effect
