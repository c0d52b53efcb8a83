// The RDS reader on arbitrary bytes, whole and with mip levels skipped.
#include "foundation/images/image_files.h"
#include "image_fuzz.h"

namespace fuzz_image_rds {

int TestOneInput(const uint8_t* data, size_t size) {
    for (int skip : {0, 2})
        FuzzImageReader(data, size, [skip](Stream& s, ImageDesc& d, void* b) { return ReadRds(s, d, b, skip); });
    return 0;
}

}  // namespace fuzz_image_rds
