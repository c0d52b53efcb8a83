// locationgen ROOT: builds the demo location in memory with the engine's own classes and writes it
// with the location writer under ROOT (the folder holding data/): data/levels/demo/demo.trn with its
// .col, .area and time snapshots, the fog-of-war map picture demo_map.tga and the loading screen
// picture demo.tga, the night rain's sound rain.wav, the hollow spring's spring.wav, and the dynamic-object list demo.dyn with the torch;
// beside it the second location data/levels/demo/ridge.trn with its companions.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "characters/objects/dynamic_object.h"
#include "demo_location.h"
#include "events/event_object_kinds.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "mdl2_writer.h"
#include "platform/path_resolver.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "ridge_location.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

// Textures need a device to get their sizes: a Null one, as for the data tools.
class NullDevice {
public:
    NullDevice() : device(std::make_unique<NullBackend>(Config())) {
        if (device.Init()) device.SetVideoMode(nullptr, device.drivers, -1, 1);
        renderDevice = &device;
        textureManager.device = &device;
    }
    ~NullDevice() {
        textureManager.Clear();
        renderDevice = nullptr;
        textureManager.device = nullptr;
    }
    NullDevice(const NullDevice&) = delete;
    NullDevice& operator=(const NullDevice&) = delete;

private:
    static NullBackendConfig Config() {
        NullBackendConfig config = DefaultNullBackendConfig();
        config.trace = false;
        return config;
    }
    RenderDevice device;
};

bool WritePicture(const std::filesystem::path& path, int width, int height, const std::vector<uint32_t>& texels) {
    const std::string bytes = WriteTga32(width, height, texels);
    return ReplaceFile(path.string(), [&](Stream& stream) {
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        return stream.status == 0;
    });
}

// The ridge names its models' materials by their sub-meshes' own material names, as the editor's
// ModelsSaveMatNames does, so that its weathered sign keeps its paint whatever order the sign's
// meshes come in.
bool WriteWithMaterialNames(Location& location, const char* path) {
    gameSession.saveMaterialNames = 1;
    const bool written = location.Write(path, true);
    gameSession.saveMaterialNames = 0;
    return written;
}

int Generate(const std::filesystem::path& root) {
    SetDataRoot(root.string());
    // Placing, turning and lighting the objects and the ground, and the camera's eye and direction,
    // read the sine and root tables.
    InitMathTables();
    // Tile and texture variants are drawn by weight: the same seed gives the same files every build.
    CrtSeed(1);
    // The demo's dynamic objects are made by their kind words.
    RegisterCharacterKinds();
    RegisterEventObjectKinds();
    NullDevice device;
    TerrainTextureLibrary textures;
    TerrainModelLibrary models;
    if (!textures.Load("data\\Terrain_Txr\\default.txrs")) {
        std::fprintf(stderr, "locationgen: data\\Terrain_Txr\\default.txrs cannot be read\n");
        return 1;
    }
    models.Load("data\\Terrain_Mdl\\default.mdls");
    int result = 0;
    {
        Location location;
        location.terrainTextureLibrary = &textures;
        location.terrainModelLibrary = &models;
        std::string error;
        if (!BuildDemoLocation(location, error)) {
            std::fprintf(stderr, "locationgen: %s: %s\n", kDemoLocationPath, error.c_str());
            return 1;
        }
        const std::filesystem::path folder = root / "data" / "levels" / "demo";
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        if (!location.Write(kDemoLocationPath, true)) {
            std::fprintf(stderr, "locationgen: %s cannot be written\n", kDemoLocationPath);
            result = 1;
        }
        int width = 0, height = 0;
        std::vector<uint32_t> map = DemoMapPicture(location, width, height);
        if (!WritePicture(folder / "demo_map.tga", width, height, map)) {
            std::fprintf(stderr, "locationgen: %s cannot be written\n", (folder / "demo_map.tga").string().c_str());
            result = 1;
        }
        std::vector<uint32_t> loading = DemoLoadingPicture(width, height);
        if (!WritePicture(folder / "demo.tga", width, height, loading)) {
            std::fprintf(stderr, "locationgen: %s cannot be written\n", (folder / "demo.tga").string().c_str());
            result = 1;
        }
        const std::string rain = DemoRainLoopWav();
        const bool rainWritten = ReplaceFile((folder / "rain.wav").string(), [&](Stream& stream) {
            stream.Write(rain.data(), static_cast<int32_t>(rain.size()));
            return stream.status == 0;
        });
        if (!rainWritten) {
            std::fprintf(stderr, "locationgen: %s cannot be written\n", (folder / "rain.wav").string().c_str());
            result = 1;
        }
        const std::string spring = DemoSpringLoopWav();
        if (!ReplaceFile((folder / "spring.wav").string(), [&](Stream& stream) {
                stream.Write(spring.data(), static_cast<int32_t>(spring.size()));
                return stream.status == 0;
            })) {
            std::fprintf(stderr, "locationgen: %s cannot be written\n", (folder / "spring.wav").string().c_str());
            result = 1;
        }
        // Last: it takes the people out of the valley just written.
        MakeMenuVista(location);
        if (!location.Write(kMenuVistaPath, true) || !WritePicture(folder / "vista_map.tga", width, height, map) ||
            !WritePicture(folder / "vista.tga", width, height, loading)) {
            std::fprintf(stderr, "locationgen: %s cannot be written\n", kMenuVistaPath);
            result = 1;
        }
        location.Clear();
    }
    {
        Location ridge;
        ridge.terrainTextureLibrary = &textures;
        ridge.terrainModelLibrary = &models;
        std::string error;
        if (!BuildRidgeLocation(ridge, error)) {
            std::fprintf(stderr, "locationgen: %s: %s\n", kRidgeLocationPath, error.c_str());
            result = 1;
        } else if (!WriteWithMaterialNames(ridge, kRidgeLocationPath)) {
            std::fprintf(stderr, "locationgen: %s cannot be written\n", kRidgeLocationPath);
            result = 1;
        } else {
            // The ridge's own map under the fog of war and its own loading screen, which the game
            // asks for by the location's name as it does the valley's.
            const std::filesystem::path folder = root / "data" / "levels" / "demo";
            int width = 0, height = 0;
            std::vector<uint32_t> map = DemoMapPicture(ridge, width, height);
            if (!WritePicture(folder / "ridge_map.tga", width, height, map)) {
                std::fprintf(stderr, "locationgen: %s cannot be written\n", (folder / "ridge_map.tga").string().c_str());
                result = 1;
            }
            std::vector<uint32_t> loading = DemoLoadingPicture(width, height);
            if (!WritePicture(folder / "ridge.tga", width, height, loading)) {
                std::fprintf(stderr, "locationgen: %s cannot be written\n", (folder / "ridge.tga").string().c_str());
                result = 1;
            }
        }
        ridge.Clear();
    }
    textures.Clear();
    models.Clear();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: locationgen ROOT\n");
        return 64;
    }
    try {
        return Generate(argv[1]);
    } catch (const Exception& e) {
        std::fprintf(stderr, "locationgen: %s\n", e.text);
    }
    return 1;
}
