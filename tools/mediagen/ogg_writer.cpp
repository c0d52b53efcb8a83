/*
 * Turns interleaved float samples into a complete Ogg Vorbis stream held in memory. Samples pass
 * through libvorbis's analysis into packets, libogg gathers the packets into pages, and finished
 * pages are appended to the result string. The three header packets must go in first, and the end
 * of input must be signalled before the last drain and flush.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace {

void AppendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::string EncodeOggVorbis(int channels, int rate, const std::vector<float>& samples, float quality, int serial) {
    // Also keeps zero out of the division by channels below.
    if (channels < 1) return {};
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);  // audio starts on a page of its own

    // Runs after each write, until libvorbis needs more samples for another block. Analysis gets
    // no packet of its own (nullptr), so packets are collected through the bitrate calls instead.
    auto drain = [&]() {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
            }
        }
    };
    // Integer division drops an incomplete last frame: 7 samples in 2 channels give 3 frames.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    constexpr size_t kPiece = 4096;
    // 10000 frames go in as 4096, 4096 and 1808.
    for (size_t first = 0; first < frames; first += kPiece) {
        const size_t count = std::min(kPiece, frames - first);
        float** planes = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c) planes[c][i] = samples[(first + i) * channels + c];
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // A count of zero marks the end of input, so the next drain yields the remaining blocks and
    // the last packet is flagged as end of stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    // The block and dsp state refer to info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
