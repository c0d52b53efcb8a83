// datatool image PATH OUT: reads an image through the game's readers (offered in the font loader's
// order: RDS, BMP, JPEG, TGA) and writes level 0 as an uncompressed 32-bit TGA at the host path OUT:
// image type 2, descriptor 0x28 (top row first, 8 alpha bits), pixels blue, green, red, alpha.
// Images without alpha get 255; paletted ones take the palette's alpha. Exit 2 when no reader takes
// the file (block-compressed images included).

#include <ostream>
#include <vector>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_files.h"
#include "foundation/files/pak_stream.h"
#include "foundation/images/pixel_convert.h"

namespace {

constexpr int kNotAnImage = 2;

int64_t ReadAnyImage(Stream& stream, ImageDesc& desc, void* buffer, int reader) {
    switch (reader) {
        case 0: return ReadRds(stream, desc, buffer, 0);
        case 1: return ReadBmp(stream, desc, buffer);
        case 2: return ReadJpeg(stream, desc, buffer);
        default: return ReadTga(stream, desc, buffer);
    }
}

// Written beside OUT and renamed over it, so a failed run leaves any earlier OUT whole.
bool WriteArgbTga(const std::string& out, const ImageDesc& desc, const PixelConverter& converter) {
    return ReplaceFile(out, [&](Stream& file) {
        const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    static_cast<uint8_t>(desc.width), static_cast<uint8_t>(desc.width >> 8),
                                    static_cast<uint8_t>(desc.height), static_cast<uint8_t>(desc.height >> 8),
                                    32, 0x28};
        file.Write(header, sizeof header);
        std::vector<uint8_t> row(static_cast<size_t>(desc.width) * 4);
        for (int y = 0; y < desc.height; ++y) {
            converter.ConvertRow(row.data(), desc.levels[0].data + int64_t{y} * desc.levels[0].pitch, desc.width);
            file.Write(row.data(), static_cast<int32_t>(row.size()));
        }
        return true;
    });
}

int Image(DatatoolContext& context) {
    if (context.args.size() != 2) {
        context.err << "usage: datatool image PATH OUT\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    const std::string& out = context.args[1];
    PakStream stream;
    if (stream.Open(path.c_str(), 'r') != 0) {
        context.err << "datatool image: cannot open \"" << path << "\"\n";
        return 1;
    }

    ImageDesc desc;
    int64_t count = 0;
    int reader = 0;
    for (; reader < 4; ++reader) {
        count = ReadAnyImage(stream, desc, nullptr, reader);
        if (count > 0) break;
    }
    if (count <= 0) {
        context.err << "datatool image: \"" << path << "\" is not an image the readers know\n";
        return kNotAnImage;
    }
    if (desc.format.IsBlockCompressed()) {
        context.err << "datatool image: \"" << path << "\" is block-compressed; it is not converted\n";
        return kNotAnImage;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(count));
    if (ReadAnyImage(stream, desc, buffer.data(), reader) != count || desc.levelCount < 1) {
        context.err << "datatool image: cannot read \"" << path << "\"\n";
        return kNotAnImage;
    }
    PixelConverter storage;
    const PixelConverter* converter = MakePixelConverter(pixelFormatA8R8G8B8, desc.format, desc.palette, storage);
    if (!converter) {
        context.err << "datatool image: \"" << path << "\" has a pixel format that cannot be converted\n";
        return kNotAnImage;
    }
    if (!WriteArgbTga(out, desc, *converter)) {
        context.err << "datatool image: cannot write \"" << out << "\"\n";
        return 1;
    }
    return 0;
}

}  // namespace

DATATOOL_COMMAND("image", "PATH OUT", Image);
