// Field effects from arbitrary BIN bytes: the root's children are read as a "damF" list by a small
// location's field manager (each saved kind, "WALL", "CIRC" and "thun", made as itself and any
// other type as a base field, so that each key of the saved state is read), written again, updated
// and emptied. The data root holds one effect file for "eFxs" lists and bolt files to name.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "events/fields/field_effect_manager.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzz_scene.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace fuzz_field_save {

namespace {

FieldEffect* MakeField(int32_t typeTag) {
    FieldEffect* field = CreateFieldEffect(typeTag);
    return field ? field : new FieldEffect;
}

struct Scene {
    Scene() : fuzz(MakeFuzzScene("field_save")) {
        std::filesystem::create_directories(fuzz.folder / "data" / "fx");
        std::ofstream(fuzz.folder / "data" / "fx" / "a.glow") << "(size 3)\n";
        location = std::make_unique<Location>();
        location->dynamicObjects->SetGrid(2, 2);
        location->damageFields->create = MakeField;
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
        FieldEffectManager& fields = *scene.location->damageFields;
        fields.ReadSave(&root);
        ChunkWriter writer;
        writer.BeginList("trn", 0);
        fields.WriteSave(writer, "damF");
        writer.EndList(false);
        writer.Destroy();
        fields.FlushPending();
        fields.Update(0.25f);
        fields.DestroyWrapper();
    }
    root.Free();
    return 0;
}

}  // namespace fuzz_field_save
