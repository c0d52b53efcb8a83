// .box files from arbitrary bytes, as a model's bounds and as an animation's frames: what is read
// fits the bytes, and a file whose count the bytes cannot hold gives nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "models/skeletal/box_file.h"
#include "skeletal_fuzz.h"

namespace fuzz_box_file {

int TestOneInput(const uint8_t* data, size_t size) {
    std::vector<BoundingBox> boxes;
    std::string reason;
    const BoxFileResult frames = ParseBoxBytes({data, size}, BoxFileUse::AnimationFrames, &boxes, &reason);
    if (frames == BoxFileResult::Read ? 8 + boxes.size() * 24 > size : !boxes.empty()) std::abort();
    const BoxFileResult bounds = ParseBoxBytes({data, size}, BoxFileUse::ModelBounds, &boxes, &reason);
    if (bounds == BoxFileResult::Read ? boxes.size() != 1 || size < 32 : !boxes.empty()) std::abort();

    // The same through the file system.
    const std::string path = WriteFuzzDataFile("a.box", data, size);
    std::vector<BoundingBox> read;
    if (ReadBoxFile(path, BoxFileUse::AnimationFrames, &read) != frames) std::abort();
    return 0;
}

}  // namespace fuzz_box_file
