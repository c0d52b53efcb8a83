// The BMP reader on arbitrary bytes.
#include "foundation/images/image_files.h"
#include "image_fuzz.h"

namespace fuzz_image_bmp {

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzImageReader(data, size, ReadBmp);
    return 0;
}

}  // namespace fuzz_image_bmp
