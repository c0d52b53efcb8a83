// A saved game's tree from arbitrary BIN bytes, applied by the session as a load would: a tiny
// location is visited first, so that its stored state, the visited list and the location changed
// to are all read from the input; the load's check of the objects' files reads it before.
// Afterwards the session builds and writes a tree again.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "fuzz_data_root.h"
#include "game/saves/saved_object_files.h"
#include "game/session/game_session.h"
#include "world/location/location.h"

namespace fuzz_save_apply {

namespace {

struct Scene {
    Scene() : folder(MakeFuzzDataRoot("veltor_fuzz_save")) {
        std::filesystem::create_directories(folder / "data" / "levels");
        std::ofstream(folder / "data" / "levels" / "a.trn") << "(size 2 2)\n";
        std::ofstream(folder / "data" / "levels" / "b.trn") << "(size 2 2)\n";
        setenv("VELTOR_DATA_DIR", (folder / "user").c_str(), 1);
        gameSession.SetSaveDir("saves");
    }
    std::filesystem::path folder;
};

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    const std::string path = (scene.folder / "input.bin").string();
    PutFuzzFile(path, data, size);
    if (!gameSession.LoadLocation("data\\levels\\a.trn", 1)) std::abort();
    auto* tree = new Chunk();
    if (BinFile::Load(tree, path.c_str())) {
        // The load's check of the objects' files first; the tree is applied whatever it finds.
        SavedObjectFileProblem(*tree, gameSession.LocationsKeptBy(tree));
        gameSession.FreeSaveTree();
        gameSession.saveTree = tree;
        gameSession.ApplySaveTree();
        gameSession.BuildSaveTree(1);
    } else {
        tree->Free();
        delete tree;
    }
    gameSession.ReleaseLocations();
    gameSession.FreeSaveTree();
    return 0;
}

}  // namespace fuzz_save_apply
