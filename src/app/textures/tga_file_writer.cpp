#include "app/textures/tga_file_writer.h"

#include <string>

#include "foundation/file_stream.h"
#include "foundation/image_desc.h"
#include "foundation/image_files.h"
#include "platform/path_resolver.h"

bool WriteTgaFile(const char* fileName, const ImageDesc& image) {
    std::string path;
    if (!fileName || !ResolvePath(fileName, path)) return false;
    return ReplaceFile(path, [&](Stream& stream) {
        return WriteTga(stream, image, 0, image.format.bitsPerPixel);
    });
}
