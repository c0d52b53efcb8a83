#pragma once
// The demo content's models, each made from code so the files need not be kept in the repository.

#include <cstdint>
#include <string>
#include <vector>

struct DemoModel {
    const char* path;  // under the data folder, with '/' separators
    std::string (*make)();
};

// Every model modelgen writes; add an entry here (and the file to CMakeLists.txt) for a new one.
const std::vector<DemoModel>& DemoModels();

// models/demo/rock.x: a lumpy stone with a mossy top, in the text form of .x files.
std::string MakeDemoRock();

// models/demo/worm/: a three-bone worm in the program's skeleton, mesh and animation text files
// (worm_skeleton.raw, worm_mesh.raw with the texture worm_skin.tga, worm_idle.raw, worm_wave.raw);
// worm.mdl, which puts them together, is kept in the repository.
std::string MakeWormSkeleton();
std::string MakeWormMesh();
std::string MakeWormIdle();
std::string MakeWormWave();
std::string MakeWormSkin();
// worm.box: the bounds of the worm in every pose of its animations; worm_idle.box, worm_wave.box:
// one box per frame of each.
std::string MakeWormBox();
std::string MakeWormIdleBoxes();
std::string MakeWormWaveBoxes();
// The static demo models and their textures and material files (demo_static_models.cpp).
const std::vector<DemoModel>& StaticDemoModels();
// models/demo/crate.mdl: a one-unit wooden crate with a blended label; crate.mat and the crate_*.tga
// textures beside it.
std::string MakeDemoCrate();
std::string MakeDemoCrateMaterials();
std::string MakeCrateSideTexture();
std::string MakeCrateLidTexture();
std::string MakeCrateLabelTexture();
// The crate's texel colours, which the pixel tests look for.
constexpr uint32_t kCratePlank = 0xFF9A6434u;
constexpr uint32_t kCrateSeam = 0xFF4A2E16u;
constexpr uint32_t kCrateLid = 0xFFC8A070u;
