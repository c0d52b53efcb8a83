#pragma once
// Shared body of the image reader fuzz targets: the two-call protocol on arbitrary bytes must agree
// with itself, restore the stream after the size query, and describe only bytes inside the buffer
// (every row of level 0 is converted, so the sanitizers see any row outside it).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/pixel_convert.h"

// decodeMayFail: the reader only learns that the data is corrupt while decoding (JPEG), so its second
// call may return 0 where the others must repeat the count.
template <class Reader>
void FuzzImageReader(const uint8_t* data, size_t size, Reader read, bool decodeMayFail = false) {
    if (size > (1u << 20)) return;
    FileStream stream;
    stream.OpenMemory(size ? data : reinterpret_cast<const uint8_t*>(""), static_cast<int32_t>(size));
    ImageDesc desc;
    const int64_t count = read(stream, desc, nullptr);
    if (stream.Tell() != 0) std::abort();
    if (count < 0) std::abort();
    // Sizes the caller would allocate are bounded by the side limit; keep the run's memory small.
    if (count == 0 || count > (16 << 20)) return;
    std::vector<uint8_t> buffer(static_cast<size_t>(count));
    const int64_t again = read(stream, desc, buffer.data());
    if (again == 0 && decodeMayFail) {
        if (stream.Tell() != 0) std::abort();
        return;
    }
    if (again != count) std::abort();
    if (ImageByteCount(desc) != count) std::abort();
    if (desc.format.IsBlockCompressed() || desc.levelCount < 1) return;
    PixelConverter storage;
    const PixelConverter* converter = MakePixelConverter(pixelFormatA8R8G8B8, desc.format, desc.palette, storage);
    if (!converter) return;
    std::vector<uint32_t> row(static_cast<size_t>(desc.width));
    for (int y = 0; y < desc.height; ++y)
        converter->ConvertRow(row.data(), desc.levels[0].data + int64_t{y} * desc.levels[0].pitch, desc.width);
}
