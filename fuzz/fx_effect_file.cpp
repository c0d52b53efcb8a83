// Effect files through the kind factory and the readers of the keys: the first byte chooses the
// extension, the rest is the file. A loaded effect is written, cloned, started, moved, updated and
// stopped, and its saved record read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "app/draw/light_manager.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "fuzz_scene.h"
#include "fx/core/create_effect.h"
#include "fx/core/effect.h"
#include "fx/core/effect_list.h"
#include "models/objects/game_object.h"
#include "platform/path_resolver.h"
#include "support/stub_game_object.h"
#include "world/location/location.h"

namespace fuzz_fx_effect_file {

namespace {
// An effect instance's place as the owner: it takes the "dyn" keys.
class FuzzHost : public StubObject<> {
public:
    FuzzHost() { classFlags = kEffectInstanceClass; }
    bool ReadInstance(ParconCursor* key) override {
        key->NextFloat(false, 0.0f);
        return true;
    }
};

const std::filesystem::path& Folder() {
    // With a Null device, so that the kinds that draw meshes draw them.
    static FuzzScene scene = [] {
        FuzzScene s = MakeDrawingFuzzScene("fx");
        std::filesystem::create_directories(s.folder / "data" / "fx");
        return s;
    }();
    return scene.folder;
}

void Exercise(Effect& effect, Location& location) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&bytes, &size);
    if (!file) std::abort();
    effect.WriteKeys(file);
    std::fclose(file);
    std::free(bytes);

    std::unique_ptr<Effect> copy = effect.Clone();
    copy->owner = effect.owner;  // generators spawn and lights are placed only for an owner
    copy->SetPosition(Vec3{1, 2, 3});
    copy->Start();
    // Moves and updates: emission, ageing, phases and growth run on what the file gave.
    copy->SetPosition(Vec3{40, 2, 3});
    copy->SetPosition(Vec3{40, 35, -3});
    frameTime = 0.1;
    for (int i = 0; i < 3; ++i) copy->Update();
    copy->Render(0xFF, 0);
    copy->Stop();
    copy->Start();
    int vertices = 0, triangles = 0;
    copy->CountGeometry(vertices, triangles);
    copy->SetModifier(3, 1.5f);

    ChunkWriter writer;
    writer.BeginList("fx", 0);
    copy->WriteState(writer);
    writer.EndList();
    effect.ReadState(writer.openLists[0]);
    writer.Destroy();
    location.camera.shakeStrength = 0.0f;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    // Names are only ever appended: each seed's first byte is its kind's index here.
    static const char* const kNames[] = {"f.glow",  "f.fx",    "f.part", "f.Glow", "f.rect",
                                         "f.trail", "f.light", "f.flash", "f.cont", "f.gen",
                                         "f.swave", "f.tube", "f.shot", "f.shot2", "f.cross",
                                         "f.rgen",  "f.bunch"};
    const char* name = kNames[size > 0 ? data[0] % std::size(kNames) : 0];
    std::string text = size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    std::ofstream(folder / "data" / "fx" / name, std::ios::binary | std::ios::trunc) << text;
    ClearPathCache();
    const std::string path = std::string("data\\fx\\") + name;

    static Location location;
    static LightManager lights;
    location.lightManager = &lights;
    FuzzHost host;
    host.location = &location;
    std::unique_ptr<Effect> effect = CreateEffect(path.c_str());
    if (!effect) return 0;
    effect->owner = &host;
    try {
        if (effect->LoadFile(path.c_str())) Exercise(*effect, location);
    } catch (const Exception&) {
    }
    effect.reset();
    location.effects->Clear();  // hit effects land in the location
    return 0;
}

}  // namespace fuzz_fx_effect_file
