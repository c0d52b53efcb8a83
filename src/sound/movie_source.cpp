/*
 * Feeds the demuxer from a PakStream through two callbacks, Read and Seek, which work on a
 * position kept in the reader itself. Open ties stream, I/O context and demuxer together, Keep
 * picks the stream, and ReadPacket hands out its packets. The PakStream is borrowed and must
 * outlive the open reader; the two FFmpeg contexts are owned and freed by Close.
 */
#include "sound/movie_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "foundation/files/pak_stream.h"

namespace {

constexpr int kIoBufferBytes = 32768;

// The demuxer may not open any further file: a movie is exactly one file.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

std::string MediaErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int MovieSource::Read(void* opaque, uint8_t* buffer, int size) {
    auto* source = static_cast<MovieSource*>(opaque);
    PakStream& file = *source->file;
    const int64_t left = int64_t{file.Size()} - source->position;
    if (left <= 0 || size <= 0) return AVERROR_EOF;
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(left, size));
    // Another reader may have moved the shared stream since the last call, so it is put back to
    // this reader's own position first.
    if (file.Tell() != source->position) file.Seek(static_cast<int32_t>(source->position));
    file.Read(buffer, count);
    if (file.status != Stream::kUsable) {
        // The error is cleared because the stream is shared: left set, it would also fail the next
        // read of another reader.
        file.ClearError();
        return AVERROR(EIO);
    }
    source->position += count;
    return count;
}

int64_t MovieSource::Seek(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<MovieSource*>(opaque);
    const int64_t size = source->file->Size();
    // The force flag is only a hint and would spoil the comparisons below. Seeking just moves
    // position; the file itself is moved by the next Read.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return size;
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source->position : whence == SEEK_END ? size : -1;
    // The target must lie within 0 to size: in a 100-byte file, -10 from the end gives 90, and +1
    // from the end is refused. An unknown whence gives base -1 and is refused too.
    if (base < 0 || offset < -base || offset > size - base) return AVERROR(EINVAL);
    source->position = base + offset;
    return source->position;
}

bool MovieSource::Open(PakStream* stream, int keepStream, std::string& error) {
    Close();
    // Failures are reported by the callers with the file's name; the library stays silent.
    av_log_set_level(AV_LOG_QUIET);
    const AVInputFormat* avi = av_find_input_format("avi");
    if (!stream || stream->status != Stream::kUsable || !avi) {
        error = "cannot be read";
        return false;
    }
    file = stream;
    position = 0;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer) io = avio_alloc_context(buffer, kIoBufferBytes, 0, this, Read, nullptr, Seek);
    if (!io) {
        // Either the buffer or the context could not be made; without a context the buffer still
        // belongs to this function, and freeing null does nothing.
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    format = avformat_alloc_context();
    if (!format) {
        Close();
        error = "out of memory";
        return false;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = RefuseNestedOpen;
    // On failure the library frees the context (not the I/O context) and clears the pointer.
    const int opened = avformat_open_input(&format, nullptr, avi, nullptr);
    if (opened < 0) {
        Close();
        error = "is not an AVI file (" + MediaErrorText(opened) + ")";
        return false;
    }
    Keep(keepStream);
    return true;
}

void MovieSource::Keep(int streamIndex) {
    kept = streamIndex;
    if (!format) return;
    // Unwanted streams are dropped inside the demuxer; a negative index keeps them all.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = static_cast<int>(i) == kept || kept < 0 ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

void MovieSource::Close() {
    // The demuxer goes first, while its I/O context still exists; with custom I/O it leaves that
    // context to its owner.
    if (format) avformat_close_input(&format);
    if (io) {
        // Freed through the context, because FFmpeg may have replaced the buffer given at the
        // start.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    file = nullptr;
    kept = -1;
    consumed = false;
    position = 0;
}

bool MovieSource::ReadPacket(AVPacket* packet) {
    if (!format || kept < 0) return false;
    consumed = true;
    while (av_read_frame(format, packet) >= 0) {
        // On true the caller owns the packet's data and must unref it; packets of other streams
        // are released here.
        if (packet->stream_index == kept) return true;
        av_packet_unref(packet);
    }
    return false;
}
