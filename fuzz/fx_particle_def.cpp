// Particle definition files through the loader and the particle system: the input is the file.
// The loaded chain is shared through the manager, copied, started, stepped by both updates with
// gravity, a floor and bounce, moved, drawn on a Null device, and given back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/draw/basic_draw.h"
#include "foundation/math/random.h"
#include "fuzz_scene.h"
#include "fx/particles/particle_manager.h"
#include "fx/particles/particle_system.h"
#include "platform/path_resolver.h"

namespace fuzz_fx_particle_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = [] {
        FuzzScene s = MakeDrawingFuzzScene("particles");
        std::filesystem::create_directories(s.folder / "data" / "fx");
        return s;
    }();
    return scene;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    std::ofstream(s.folder / "data" / "fx" / "f.par", std::ios::binary | std::ios::trunc)
        << std::string(reinterpret_cast<const char*>(data), size);
    ClearPathCache();
    CrtSeed(static_cast<uint32_t>(size));

    std::unique_ptr<ParticleSystem> shared = particleManager.Get("data\\fx\\f.par");
    if (!shared) return 0;
    std::unique_ptr<ParticleSystem> copy = shared->Clone();
    const Mat3 turned = {{0, 2, 0, -2, 0, 0, 0, 0, 2}};
    copy->SetGravity(50.0f);
    copy->SetFloor(-1.0f, 0.5f, 0.9f);
    copy->SetBounce(size % 2 ? 0.5f : 0.0f);
    shared->SetFloor(0.0f, 0.25f, 0.5f);
    if (copy->Start(1) && shared->Start(-1)) {
        for (int i = 0; i < 12; ++i) {
            copy->UpdateOriented(Vec3{1, 2, 3}, turned, 0.1f);
            shared->Update(Vec3{0, 0, 0}, Vec3{0, static_cast<float>(i % 3), 0}, Vec3{0, 1, 0}, 0.05f);
            if (i == 6) {
                copy->Enable(false);
                shared->Translate(Vec3{1, 1, 1});
            }
        }
        copy->Render(0, 100, 2.0f);
        shared->Render(0xFF00FF00u, 255, 1.0f);
    }
    particleManager.Release(copy->managerEntry);
    particleManager.Release(shared->managerEntry);
    return 0;
}

}  // namespace fuzz_fx_particle_def
