// The TGA reader on arbitrary bytes.
#include "foundation/images/image_files.h"
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImageReader(data, size, ReadTga);
    return 0;
}
