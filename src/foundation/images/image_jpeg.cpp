// JPEG through libjpeg (interface version 62) with a source manager over our streams.
//
// The library reports errors through an error exit that must not return. It jumps back to the setjmp
// in DecodeJpeg, which holds no C++ objects with destructors; everything the jump could skip is plain
// data, and the C++ objects of ReadJpeg live outside the jump's range. An exception raised by the
// stream inside the library's callbacks is parked, the decode is abandoned the same way, and it is
// rethrown once the library is out of the picture.

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "foundation/images/image_files.h"
#include "foundation/images/image_stream_util.h"
#include "foundation/files/stream.h"

namespace {

constexpr int kSourceBufferBytes = 16384;

struct JpegJob {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errorManager;
    jmp_buf jump;
    jpeg_source_mgr sourceManager;
    Stream* stream;
    std::exception_ptr* pending;  // owned by ReadJpeg
    bool startOfFile;
    JOCTET sourceBuffer[kSourceBufferBytes];
};

JpegJob* JobOf(j_common_ptr cinfo) {
    return reinterpret_cast<JpegJob*>(reinterpret_cast<char*>(cinfo) - offsetof(JpegJob, cinfo));
}

void ErrorExit(j_common_ptr cinfo) { std::longjmp(JobOf(cinfo)->jump, 1); }
void OutputMessage(j_common_ptr) {}  // neither warnings nor errors are ever shown

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Never asks for more than the stream still holds; at the end the library sees an end-of-image
// marker (an empty stream is an error, a premature end ends the image).
boolean FillInputBuffer(j_decompress_ptr cinfo) {
    JpegJob* job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
    int32_t n = 0;
    bool failed = false;
    try {
        const int64_t left = int64_t{job->stream->Size()} - job->stream->Tell();
        n = left <= 0 ? 0 : left < kSourceBufferBytes ? static_cast<int32_t>(left) : kSourceBufferBytes;
        if (n > 0) job->stream->Read(job->sourceBuffer, n);
    } catch (...) {
        *job->pending = std::current_exception();
        failed = true;
    }
    if (failed) ErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
    if (n == 0) {
        if (job->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        imageCutShort = true;
        WARNMS(cinfo, JWRN_JPEG_EOF);
        job->sourceBuffer[0] = 0xFF;
        job->sourceBuffer[1] = JPEG_EOI;
        n = 2;
    }
    job->sourceManager.next_input_byte = job->sourceBuffer;
    job->sourceManager.bytes_in_buffer = static_cast<size_t>(n);
    job->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

// Returns the byte count, or 0 when the data is not a JPEG image this reader delivers. Only plain
// data lives in this frame: the library's error exit jumps back into it.
int64_t DecodeJpeg(JpegJob* job, ImageDesc* out, uint8_t* buffer) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->errorManager);
    job->errorManager.error_exit = ErrorExit;
    job->errorManager.output_message = OutputMessage;
    if (setjmp(job->jump)) {
        jpeg_destroy_decompress(cinfo);
        return 0;
    }
    jpeg_create_decompress(cinfo);
    job->sourceManager.init_source = InitSource;
    job->sourceManager.fill_input_buffer = FillInputBuffer;
    job->sourceManager.skip_input_data = SkipInputData;
    job->sourceManager.resync_to_restart = jpeg_resync_to_restart;
    job->sourceManager.term_source = TermSource;
    job->sourceManager.next_input_byte = nullptr;
    job->sourceManager.bytes_in_buffer = 0;
    job->startOfFile = true;
    cinfo->src = &job->sourceManager;

    jpeg_read_header(cinfo, TRUE);
    // Colour spaces other than RGB and grey (CMYK) would give no rows to read.
    const bool colour = cinfo->out_color_space == JCS_RGB;
    if ((!colour && cinfo->out_color_space != JCS_GRAYSCALE) || cinfo->image_width == 0 ||
        cinfo->image_height == 0 || cinfo->image_width > kImageMaxSide ||
        cinfo->image_height > kImageMaxSide) {
        jpeg_destroy_decompress(cinfo);
        return 0;
    }
    const int width = static_cast<int>(cinfo->image_width);
    const int height = static_cast<int>(cinfo->image_height);
    const int64_t pitch = ImageRowPitch(int64_t{width} * 3);
    out->format = pixelFormatR8G8B8;
    out->width = width;
    out->height = height;
    out->levelCount = 1;
    out->levels[0].pitch = static_cast<int32_t>(pitch);
    const int64_t count = pitch * height;
    if (!buffer) {
        jpeg_destroy_decompress(cinfo);
        return count;
    }

    // The library writes the bytes blue, green, red (grey g as g, g, g) straight into the image rows:
    // the same bytes as swapping its RGB rows, without a second pass.
    cinfo->out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != static_cast<JDIMENSION>(width) ||
        cinfo->output_height != static_cast<JDIMENSION>(height) || cinfo->output_components != 3) {
        jpeg_destroy_decompress(cinfo);
        return 0;
    }
    out->levels[0].data = buffer;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[16];
        JDIMENSION want = cinfo->output_height - cinfo->output_scanline;
        if (want > 16) want = 16;
        for (JDIMENSION i = 0; i < want; ++i) rows[i] = buffer + (cinfo->output_scanline + i) * pitch;
        if (jpeg_read_scanlines(cinfo, rows, want) == 0) break;
    }
    jpeg_finish_decompress(cinfo);  // fewer rows than the image has is an error, and jumps
    jpeg_destroy_decompress(cinfo);
    return count;
}

}  // namespace

int64_t ReadJpeg(Stream& stream, ImageDesc& out, void* buffer) {
    out.Clear();
    const int32_t start = stream.Tell();
    std::exception_ptr pending;
    auto job = std::make_unique<JpegJob>();
    job->stream = &stream;
    job->pending = &pending;
    const int64_t count = DecodeJpeg(job.get(), &out, static_cast<uint8_t*>(buffer));
    job.reset();
    if (pending) std::rethrow_exception(pending);
    if (count == 0 || !buffer) {
        if (count == 0) out.Clear();
        stream.Seek(start);
    }
    return count;
}
