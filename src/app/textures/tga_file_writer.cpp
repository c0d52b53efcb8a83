/*
 * Turns a game path into a host path and streams the picture into it through ReplaceFile, keeping
 * the image's own bit depth.
 */
#include "app/textures/tga_file_writer.h"

#include <string>

#include "foundation/files/file_set.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "platform/path_resolver.h"

bool WriteTgaFile(const char* fileName, const ImageDesc& image) {
    std::string path;
    if (!fileName || !ResolvePath(fileName, path)) return false;
    return ReplaceFile(path, [&](Stream& stream) {
        return WriteTga(stream, image, 0, image.format.bitsPerPixel);
    });
}

bool ReplaceOrRemovePicture(const char* fileName, const ImageDesc* image) {
    if (image && WriteTgaFile(fileName, *image)) return true;
    std::string path;
    // Reached for a null image as well as for a failed write; a name that does not resolve removes
    // nothing.
    if (fileName && ResolvePath(fileName, path)) RemoveFileOfSet(path);
    return false;
}
