/*
 * Fills an in-memory 32-bit image by calling a function for each pixel, row by row from y = 0,
 * then saves it as a TGA.
 */
#include "demo_image.h"

#include <cstdlib>

#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"

bool WriteImage(const char* path, int width, int height, uint32_t (*pixel)(int, int)) {
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, width, height, 1, true);
    if (!block) return false;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch);
        for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
    }
    FileStream stream;
    // Open gives 0 on success; a failed open skips the write, yet the stream is still closed and
    // the block freed below.
    bool ok = stream.Open(path, 'c') == 0 && WriteTga(stream, image, 0, 32);
    stream.Close();
    std::free(block);
    return ok;
}

bool WriteSquareImage(const char* path, int size, uint32_t (*pixel)(int, int)) {
    return WriteImage(path, size, size, pixel);
}
