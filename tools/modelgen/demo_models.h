#pragma once
// The demo content's models, each made from code so the files need not be kept in the repository.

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
// (worm_skeleton.raw, worm_mesh.raw with the texture worm_skin.tga, worm_idle.raw); worm.mdl, which
// puts them together, is kept in the repository.
std::string MakeWormSkeleton();
std::string MakeWormMesh();
std::string MakeWormIdle();
// worm.box: the bounds of the worm in every pose of its idle sway; worm_idle.box: one box per frame
// of the sway.
std::string MakeWormBox();
std::string MakeWormIdleBoxes();
