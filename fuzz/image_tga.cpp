// The TGA reader on arbitrary bytes.
#include "foundation/images/image_files.h"
#include "image_fuzz.h"

namespace fuzz_image_tga {

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzImageReader(data, size, ReadTga);
    return 0;
}

}  // namespace fuzz_image_tga
