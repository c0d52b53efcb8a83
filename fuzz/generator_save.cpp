// Missile generators from arbitrary BIN bytes: the root's children are read as a "misG" list by a
// small location's generator list ("mgen" lists of both kinds), written again, updated and
// emptied.
#include <cstdint>
#include <memory>
#include <string>

#include "events/fields/missile_generator_list.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzz_scene.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace fuzz_generator_save {

namespace {

struct Scene {
    Scene() : fuzz(MakeFuzzScene("generator_save")) {
        location = std::make_unique<Location>();
        location->dynamicObjects->SetGrid(2, 2);
    }
    FuzzScene fuzz;
    std::unique_ptr<Location> location;
};

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    const std::string path = WriteFuzzInput(scene.fuzz.folder, data, size);
    if (path.empty()) return 0;
    Chunk root;
    if (BinFile::Load(&root, path.c_str())) {
        MissileGeneratorList& generators = *scene.location->missileGenerators;
        generators.ReadSave(&root);
        ChunkWriter writer;
        writer.BeginList("trn", 0);
        generators.WriteSave(writer, "misG");
        writer.EndList(false);
        writer.Destroy();
        generators.FlushPending();
        for (MissileGenerator* generator : generators.items) generator->visible = 2;  // shoot as if in view
        generators.Update(0.25f);
        generators.DestroyWrapper();
    }
    root.Free();
    return 0;
}

}  // namespace fuzz_generator_save
