#pragma once
// A bounded walk over the skeletal-animation library's binary skeleton, mesh, material and
// animation files, done before the library reads them. The library trusts every count and index it
// reads: a truncated file makes it reserve memory from uninitialised counts, an unterminated name
// makes it read past its buffer, a bad child index or face index crashes the skeleton update or the
// drawing. Every buffer this check accepts is one the library reads whole and uses safely.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class CalFileKind { Skeleton, Mesh, Material, Animation };

// The file kind's name in messages: "skeleton", "mesh", "material", "animation".
const char* CalFileKindName(CalFileKind kind);

// True when bytes[0 .. size) hold a complete file of kind whose counts fit the bytes and whose
// indices stay inside their tables. Otherwise false and a reason (with the byte offset where it
// applies) in *error. Bone indices of mesh influences and animation tracks are checked later,
// against the skeleton of the model that uses them.
bool CheckCalFile(CalFileKind kind, const uint8_t* bytes, size_t size, std::string* error);

// True when every bone's chain of parents ends at a root (parent -1) and names only bones of the
// list; otherwise false and the first bone found on a loop or with a bad parent in *badBone.
bool ParentsReachRoots(const std::vector<int32_t>& parents, int32_t* badBone);

// Texture coordinate sets a mesh file may give its submeshes.
constexpr int kMaxTextureCoordinateSets = 8;
