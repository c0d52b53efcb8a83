/*
 * Writes the picture to a ".tmp" file and renames it over the target only once all of it is
 * written.
 */
#include "app/tga_file_writer.h"

#include <cstdio>
#include <string>

#include "foundation/file_stream.h"
#include "foundation/image_desc.h"
#include "foundation/image_files.h"
#include "platform/path_resolver.h"

bool WriteTgaFile(const char* fileName, const ImageDesc& image) {
    std::string path;
    if (!fileName || !ResolvePath(fileName, path)) return false;
    const std::string temporary = path + ".tmp";
    FileStream stream;
    if (stream.Open(temporary.c_str(), 'c') != 0) return false;
    bool written = WriteTga(stream, image, 0, image.format.bitsPerPixel);
    // Flushed before the status is read, so that a failure in buffered data still counts, and
    // closed before the rename.
    stream.Flush();
    written = written && stream.status == 0;
    stream.Close();
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
