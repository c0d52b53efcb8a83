#pragma once
// A generated two-part tile model and the tile libraries that name it, written by the tests into a
// data folder. The model sits on the unit cell (x and z from -0.5 to 0.5, y up):
//   part 0 "ground": the whole cell at y = 0, two triangles, u from uLow (x = -0.5) to uHigh
//          (x = 0.5), v from 0 (z = -0.5) to 1;
//   part 1 "cap":    the middle quarter (x and z from -0.25 to 0.25) at y = 0.2, u and v 0..1.
// Corner vertices come first in each part, in the order (-x -z), (+x -z), (+x +z), (-x +z), so
// with rotation 0 vertex i of the ground lands on corner Pi of the cell.

#include <string>
#include <vector>

#include "app/texture_test_util.h"
#include "support/data_folder.h"
#include "mdl2_writer.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace mdl2_fixture {

constexpr char kFolder[] = "data\\Terrain_Mdl\\";
constexpr char kLibraryPath[] = "data\\Terrain_Mdl\\tiles.mdls";
constexpr char kTexturePath[] = "data\\Terrain_Txr\\tiles.txrs";

// The tile library: type 1 holds
//   "tile_0-0-0-0_0.mdl"  no options: both parts keep the model texture;
//   "tile_0-0-1-1_0.mdl"  part 1 shows the cell's terrain texture, alternate "tile_alt_3" for terrain
//                         type 3;
//   "tile_0-0-1-1_1.mdl"  part 1 shows a random whole texture of terrain type 2.
// Every entry is the same generated model file.
constexpr char kLibrary[] =
    "(type 1\n"
    "  (mdl tile_0-0-0-0_0.mdl)\n"
    "  (mdl tile_0-0-1-1_0.mdl 1 [] tile_alt_3)\n"
    "  (mdl tile_0-0-1-1_1.mdl [[1 2]]))\n";
constexpr const char* kModelNames[] = {"tile_0-0-0-0_0.mdl", "tile_0-0-1-1_0.mdl", "tile_0-0-1-1_1.mdl"};

// The texture library: whole plain textures of types 2 and 3 (two variants of type 2) and a 4 x 4
// grid of type 3.
constexpr char kTextures[] =
    "(type 2 (txr grass_1-1-1-1_0) (txr grass_1-1-1-1_1))\n"
    "(type 3 (txr sand_1-1-1-1_0) (txrs sandgrid_0 [4 4]))\n";
constexpr const char* kTextureNames[] = {"grass_1-1-1-1_0", "grass_1-1-1-1_1", "sand_1-1-1-1_0", "sandgrid_0"};

// A quad of four corners in the file's frame (x, -z, y), normals up, u and v per corner.
inline Mdl2MeshDesc Quad(const char* texture, float half, float y, const float (&u)[4], const float (&v)[4]) {
    Mdl2MeshDesc mesh;
    mesh.texture = texture;
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    mesh.uvSets.resize(1);
    for (int i = 0; i < 4; ++i) {
        mesh.positions.insert(mesh.positions.end(), {corners[i][0], -corners[i][1], y});
        mesh.normals.insert(mesh.normals.end(), {0, 0, 1});
        // The reader keeps u and stores 1 - v, so v is written flipped.
        mesh.uvSets[0].insert(mesh.uvSets[0].end(), {u[i], 1.0f - v[i]});
    }
    mesh.indices = {0, 2, 1, 0, 3, 2};
    return mesh;
}

// The model file's bytes.
inline std::string TileModelBytes(float uLow = 0.25f, float uHigh = 0.75f) {
    const Mdl2MeshDesc ground = Quad("tile_ground", 0.5f, 0.0f, {uLow, uHigh, uHigh, uLow}, {0, 0, 1, 1});
    const Mdl2MeshDesc cap = Quad("tile_cap", 0.25f, 0.2f, {0, 1, 1, 0}, {0, 0, 1, 1});
    return WriteMdl2({ground, cap});
}

// Writes the model under every library name, its two textures, the alternate, the library file and
// the texture library with its pictures. Load the libraries from kLibraryPath and kTexturePath.
inline void WriteTileLibraries(const DataFolder& data, float uLow = 0.25f, float uHigh = 0.75f) {
    const std::string model = TileModelBytes(uLow, uHigh);
    for (const char* name : kModelNames) data.Write(std::string(kFolder) + name, model);
    for (const char* name : {"tile_ground", "tile_cap", "tile_alt_3"})
        data.Write(std::string(kFolder) + name + ".tga", TgaFile(4, 4));
    data.Write(kLibraryPath, kLibrary);
    data.Write(kTexturePath, kTextures);
    for (const char* name : kTextureNames) data.Write(std::string("data\\Terrain_Txr\\") + name + ".tga", TgaFile(4, 4));
}

// The fixture's tile model of that name in the first model type, or null.
inline TileModel* FindModel(TerrainModelLibrary& models, const char* name) {
    for (auto& model : models.FindType(1)->models)
        if (model->name == name) return model.get();
    return nullptr;
}

// The loaded terrain texture of that type and name, or null.
inline TileTexture* FindTexture(int32_t type, const char* name) {
    TileTextureType* t = terrainTextureLibrary.FindType(type);
    t->EnsureLoaded();
    for (auto& entry : t->entries)
        if (entry->name == name) return entry.get();
    return nullptr;
}

}  // namespace mdl2_fixture
