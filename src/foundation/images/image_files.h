#pragma once
// Image files to and from ImageDesc records.
//
// Every reader follows one two-call protocol. Called with a null buffer it examines the stream, fills
// the descriptor as far as it can and returns the number of bytes the image needs, or 0 when the data
// is not of its format or not of a supported variant; the stream position is left where it was.
// Called again with a buffer of that many bytes it fills the descriptor with pointers into the buffer,
// reads the pixels and returns the same count. For paletted images the first 1024 bytes of the buffer
// are the palette and level 0 follows. A caller trying several readers tries them in turn.
//
// The readers never throw and never report. They clear the descriptor first, produce images of one
// level (RDS: the file's levels) with rows at the pitch ImageRowPitch gives, and refuse images wider
// or taller than kImageMaxSide or of width or height 0. A truncated file is read as far as it goes;
// the missing bytes are zeros, and ImageCutShort tells the caller that this happened.

#include <cstdint>
#include <string_view>

#include "foundation/images/image_desc.h"

class Stream;

constexpr int32_t kImageMaxSide = 16384;

int64_t ReadBmp(Stream& stream, ImageDesc& out, void* buffer);
int64_t ReadTga(Stream& stream, ImageDesc& out, void* buffer);
// skipLevels: the number of largest mip levels to drop (at most all but the last). The size query
// (no buffer) leaves the file's own size and level count in out, whatever the skip.
int64_t ReadRds(Stream& stream, ImageDesc& out, void* buffer, int skipLevels);
// 24-bit images from JPEG data (colour or greyscale).
int64_t ReadJpeg(Stream& stream, ImageDesc& out, void* buffer);

// True when a reader on this thread met the end of the data where its image went on (a file cut
// short) since the last ClearImageCutShort. A caller that must not take such an image clears it
// before the reading call and tests it after.
bool ImageCutShort();
void ClearImageCutShort();

// Writes one level as a TGA file, top row first: colour-mapped for paletted images written at 8 bits,
// else true colour at 16, 24 or 32 bits (bits 0: the image's own depth). False for a level the image
// does not have, an empty level, a block-compressed image, formats the converter cannot join, or a
// failed allocation; write errors are left in the stream's status. identification, at most 255 bytes,
// goes into the file's identification field (readers pass over it); longer is refused.
bool WriteTga(Stream& stream, const ImageDesc& image, int level, int bits, std::string_view identification = {});
