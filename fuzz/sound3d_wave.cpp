// WAV files as positional sound loads them: read through the virtual file system, checked, decoded
// by the toolkit and handed to OpenAL (its null device), then voiced, moved and freed. Without a
// device nothing is decoded, so the target opens the null one itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/math/fast_math.h"
#include "platform/path_resolver.h"
#include "sound/location_sounds.h"
#include "sound/sound3d.h"
#include "sound/sound3d_source.h"

namespace fuzz_sound3d_wave {

namespace {

LocationSounds sounds;
std::filesystem::path folder;

}  // namespace

int Initialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_sound3d_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    std::filesystem::create_directories(folder / "data" / "sounds");
    SetDataRoot(pattern);
    std::atexit([] {
        sound3D.DetachLocationSounds();
        sounds.DeleteSources();
        sounds.DeleteCache();
        sound3D.Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    setenv("ALSOFT_DRIVERS", "null", 1);
    InitMathTables();
    sound3D.Init();
    if (!sound3D.initialised) std::abort();
    sound3D.AttachLocationSounds(&sounds, Vec3{0, 0, 0}, Vec3{0, 0, -1});
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    std::ofstream(folder / "data" / "sounds" / "f.wav", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    ClearPathCache();

    // The first byte: loop, cache use, and how far away the sound is.
    const bool loop = data[0] & 1;
    const bool useCache = data[0] & 2;
    const Vec3 at{static_cast<float>(data[0] >> 2) * 10.0f, 0, 0};
    const int32_t id = sound3D.Play("data\\sounds\\f.wav", loop, &at, 500.0f, 1.0f, useCache, 0, nullptr);
    if (id) {
        Sound3DSource* source = sounds.FindSource(id);
        if (!source || !source->hasBuffer || source->name.empty()) std::abort();
        sound3D.Update();
        sound3D.SetSourcePosition(id, Vec3{1, 2, 3});
        sound3D.Update();
    }
    sound3D.StopAll();
    sounds.DeleteCache();
    return 0;
}

}  // namespace fuzz_sound3d_wave
