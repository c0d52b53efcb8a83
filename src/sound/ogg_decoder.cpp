/*
 * Feeds vorbisfile from a PakStream and hands out the decoded PCM a piece at a time. Open replaces
 * whatever was open before, Decode is then called until it gives 0, and Rewind allows another
 * pass, which is how MusicStream::Fill loops its music. vorbisfile holds a pointer to the stream
 * member, so the two are opened and closed together.
 */
#include "sound/ogg_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace {

// vorbisfile reads through these; the data source is the decoder's PakStream, which stays open until
// the decoder is cleared (vorbisfile is given no close function).
size_t ReadSource(void* destination, size_t size, size_t count, void* source) {
    auto* file = static_cast<PakStream*>(source);
    if (size == 0 || file->status != Stream::kUsable) return 0;
    const int64_t left = int64_t{file->Size()} - file->Tell();
    // Whole items only: with size 4 and 10 bytes left, 2 items are read. The last bound keeps
    // items * size within the int32_t that Read takes.
    const size_t items = std::min<size_t>({count, left > 0 ? static_cast<size_t>(left) / size : 0, INT32_MAX / size});
    if (items == 0) return 0;
    file->Read(destination, static_cast<int32_t>(items * size));
    if (file->status == Stream::kUsable) return items;
    file->ClearError();
    return 0;
}

int SeekSource(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<PakStream*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->Tell() : file->Size();
    const int64_t target = base + offset;
    // The end itself is a valid target, since vorbisfile seeks there to learn the file's length.
    if (target < 0 || target > file->Size()) return -1;
    file->Seek(static_cast<int32_t>(target));
    if (file->status == Stream::kUsable) return 0;
    file->ClearError();
    return -1;
}

long TellSource(void* source) { return static_cast<PakStream*>(source)->Tell(); }

constexpr ov_callbacks kCallbacks = {ReadSource, SeekSource, nullptr, TellSource};

}  // namespace

OggDecoder::OggDecoder() : vorbis(std::make_unique<OggVorbis_File>()) {}

OggDecoder::~OggDecoder() { Close(); }

int32_t OggDecoder::Open(const char* path) {
    Close();
    if (!path || file.Open(path, 'r') != 0) return kMissing;
    return OpenStream();
}

int32_t OggDecoder::OpenStream() {
    if (ov_open_callbacks(&file, vorbis.get(), nullptr, 0, kCallbacks) != 0) {
        file.Close();  // vorbisfile has already cleared its own state
        return kNotVorbis;
    }
    // Set before the format check, so that Close on the refusal below also runs ov_clear.
    open = true;
    const vorbis_info* info = ov_info(vorbis.get(), -1);
    if (!info || info->channels < 1) {
        Close();
        return kNotVorbis;
    }
    channels = info->channels;
    rate = static_cast<int32_t>(std::min<long>(info->rate, INT32_MAX));
    link = 0;
    return kOpened;
}

void OggDecoder::Close() {
    if (open) ov_clear(vorbis.get());
    open = false;
    file.Close();
    channels = rate = 0;
    link = 0;
}

uint32_t OggDecoder::Decode(uint8_t* destination, uint32_t length) {
    if (!open || !destination) return 0;
    // OpenStream refuses fewer than one channel, so a frame is at least 2 bytes here. In stereo it
    // is 4, and a length of 4098 becomes 4096.
    const uint32_t frame = static_cast<uint32_t>(channels) * 2;
    length = std::min<uint32_t>(length, INT_MAX);
    length -= length % frame;
    while (length > 0) {
        int bitstream = link;
        // One call may deliver less than was asked for, so callers loop, as MusicStream::Fill
        // does.
        const long got = ov_read(vorbis.get(), reinterpret_cast<char*>(destination), static_cast<int>(length), 0, 2, 1,
                                 &bitstream);
        if (got == OV_HOLE) continue;  // a gap in the pages: the decoder resumes after it
        if (got <= 0) return 0;
        if (bitstream != link) {
            const vorbis_info* info = ov_info(vorbis.get(), bitstream);
            // Returning 0 drops the bytes just decoded: Fill does not count them and overwrites
            // them with silence.
            if (!info || info->channels != channels || info->rate != rate) return 0;
            link = bitstream;
        }
        return static_cast<uint32_t>(std::min<long>(got, length));
    }
    return 0;
}

bool OggDecoder::Rewind() {
    if (!open || ov_pcm_seek(vorbis.get(), 0) != 0) return false;
    link = 0;
    return true;
}

int64_t OggDecoder::TotalSamples() { return open ? ov_pcm_total(vorbis.get(), -1) : -1; }

double OggDecoder::TotalSeconds() { return open ? ov_time_total(vorbis.get(), -1) : -1.0; }
