#pragma once
// ".box" files: the bounds of a skeletal model, or one box per sampled frame of an animation. A
// little-endian int32 box count, a 4-byte value no reader uses, then the boxes, each six float32:
// minimum x, y, z, then maximum x, y, z.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/math/vector.h"

struct BoundingBox {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
};

enum class BoxFileResult {
    Read,     // the boxes were read (possibly none)
    Missing,  // the file cannot be opened
    Damaged,  // the file holds less than it says; nothing was read
};

// A model's bounds take only the first box, whatever the count says; an animation's take count boxes.
enum class BoxFileUse { ModelBounds, AnimationFrames };

// Parses a whole file's bytes into boxes (replacing what they held). Damaged, with a reason, when
// the bytes end inside the header or inside a box the file asks for, or the count is negative.
BoxFileResult ParseBoxBytes(std::span<const uint8_t> bytes, BoxFileUse use, std::vector<BoundingBox>* boxes,
                            std::string* reason);

// Reads the .box file at a game path. A damaged file is logged with its path and gives no boxes.
BoxFileResult ReadBoxFile(const std::string& path, BoxFileUse use, std::vector<BoundingBox>* boxes);

// The .box file that belongs to a model or animation file: the extension of its file name replaced
// by "box" (".box" added when it has none).
std::string BoxFilePath(const std::string& path);
