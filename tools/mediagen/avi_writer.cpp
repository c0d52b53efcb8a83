/*
 * Turns a clip's picture and sample callbacks into AVI bytes held in memory. EncodeAvi checks the
 * clip and runs a Writer, which opens the muxer and encoders, writes the header, alternates sound
 * with pictures, flushes the encoders and ends with the trailer. SendPicture and SendSound fill
 * the same frame and hand it to Drain, which passes packets to the muxer through one shared
 * packet. A Writer serves a single clip, because nothing resets its pointers and counters.
 */
#include "avi_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// The file grows in memory; the muxer seeks back to fill in sizes and counts.
struct Output {
    std::string bytes;
    int64_t position = 0;
};

int WriteBytes(void* opaque, uint8_t* data, int size) {
    auto* out = static_cast<Output*>(opaque);
    const size_t end = static_cast<size_t>(out->position) + static_cast<size_t>(size);
    // Grow only, since a write after a seek back must keep what follows: 4 bytes at position 4 of
    // 100 leave the size at 100.
    if (out->bytes.size() < end) out->bytes.resize(end);
    std::memcpy(out->bytes.data() + out->position, data, static_cast<size_t>(size));
    out->position = static_cast<int64_t>(end);
    return size;
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
    auto* out = static_cast<Output*>(opaque);
    const int64_t size = static_cast<int64_t>(out->bytes.size());
    // A size query leaves the position alone; AVSEEK_FORCE may be combined with it, so it is
    // masked out first.
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return size;
    const int64_t base = whence == SEEK_CUR ? out->position : whence == SEEK_END ? size : 0;
    // A target before the start is refused and the position kept. One past the end is accepted,
    // and the next write fills the gap with zeros.
    if (base + offset < 0) return AVERROR(EINVAL);
    out->position = base + offset;
    return out->position;
}

struct Encoder {
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    // Only pictures advance this; sound takes its pts from the sample index.
    int64_t next = 0;  // pts of the next frame, in the codec's time base
};

// Owns its FFmpeg objects through raw pointers, so a copy would free them twice.
class Writer {
public:
    // Also cleans up after an Encode that stopped halfway: the free functions accept null, and
    // only the buffer inside io needs a check. That buffer is freed through io because FFmpeg may
    // have replaced the one first allocated.
    ~Writer() {
        avcodec_free_context(&video.codec);
        avcodec_free_context(&audio.codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(converter);
        avformat_free_context(format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    bool Encode(const AviClip& clip) {
        av_log_set_level(AV_LOG_QUIET);
        packet = av_packet_alloc();
        if (!packet || avformat_alloc_output_context2(&format, nullptr, "avi", nullptr) < 0) return false;
        auto* buffer = static_cast<uint8_t*>(av_malloc(4096));
        io = buffer ? avio_alloc_context(buffer, 4096, 1, &output, nullptr, WriteBytes, SeekBytes) : nullptr;
        if (!io) {
            av_free(buffer);
            return false;
        }
        format->pb = io;
        // Marks pb as the caller's, so FFmpeg leaves closing it to the destructor.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Both streams must exist before the header is written. Without channels audio.codec stays
        // null, which the later steps test.
        if (!AddVideo(clip) || (clip.channels > 0 && !AddAudio(clip))) return false;
        if (avformat_write_header(format, nullptr) < 0) return false;
        std::vector<uint8_t> rgb(static_cast<size_t>(clip.width) * clip.height * 3);
        // Pictures and sound in the order of their times, so the file comes out interleaved.
        int64_t sampleFrame = 0;
        for (int f = 0; f < clip.frames; ++f) {
            // Sound due by the end of picture f, counted from the start so that rounding doesn't
            // add up. At 22050 Hz and 12 pictures a second the ends are 1837, then 3675.
            const int64_t until = std::min<int64_t>(clip.sampleFrames, int64_t{f + 1} * clip.sampleRate * clip.rateDenominator / clip.rateNumerator);
            // Skipped once the sound has run out, as a frame buffer can't be allocated for zero
            // samples.
            if (audio.codec && until > sampleFrame) {
                if (!SendSound(clip, sampleFrame, static_cast<int>(until - sampleFrame))) return false;
                sampleFrame = until;
            }
            clip.picture(f, rgb);
            if (!SendPicture(clip, rgb)) return false;
        }
        // Sound that outlasts the pictures goes out as one last block.
        if (audio.codec && sampleFrame < clip.sampleFrames &&
            !SendSound(clip, sampleFrame, static_cast<int>(clip.sampleFrames - sampleFrame)))
            return false;
        // Packets still held by the encoders must reach the muxer before the trailer completes the
        // file.
        if (!Drain(video, nullptr) || (audio.codec && !Drain(audio, nullptr))) return false;
        return av_write_trailer(format) == 0;
    }

    // io keeps this member's address, so a Writer must not move while encoding.
    Output output;

private:
    bool AddVideo(const AviClip& clip) {
        const AVCodec* mjpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        video.stream = avformat_new_stream(format, nullptr);
        video.codec = mjpeg ? avcodec_alloc_context3(mjpeg) : nullptr;
        if (!video.stream || !video.codec) return false;
        AVCodecContext& c = *video.codec;
        c.width = clip.width;
        c.height = clip.height;
        c.pix_fmt = AV_PIX_FMT_YUVJ420P;
        c.color_range = AVCOL_RANGE_JPEG;
        // One tick lasts one picture: 15/1 pictures a second give 1/15 s.
        c.time_base = AVRational{clip.rateDenominator, clip.rateNumerator};
        // Fixed quality instead of a target bit rate; lower quantizers are finer, and FF_QP2LAMBDA
        // converts to the units FFmpeg expects.
        c.flags |= AV_CODEC_FLAG_QSCALE;
        c.global_quality = FF_QP2LAMBDA * 2;
        video.stream->time_base = c.time_base;
        if (avcodec_open2(&c, mjpeg, nullptr) < 0 || avcodec_parameters_from_context(video.stream->codecpar, &c) < 0)
            return false;
        converter = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGB24, clip.width, clip.height, AV_PIX_FMT_YUVJ420P,
                                   SWS_BICUBIC, nullptr, nullptr, nullptr);
        frame = av_frame_alloc();
        return converter && frame;
    }

    bool AddAudio(const AviClip& clip) {
        // Any depth but 8 is treated as 16 bits. The sample format below and the byte packing in
        // SendSound must make the same choice.
        const AVCodecID id = clip.bits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
        const AVCodec* pcm = avcodec_find_encoder(id);
        audio.stream = avformat_new_stream(format, nullptr);
        audio.codec = pcm ? avcodec_alloc_context3(pcm) : nullptr;
        if (!audio.stream || !audio.codec) return false;
        AVCodecContext& c = *audio.codec;
        c.sample_fmt = clip.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        c.sample_rate = clip.sampleRate;
        av_channel_layout_default(&c.ch_layout, clip.channels);
        c.time_base = AVRational{1, clip.sampleRate};
        audio.stream->time_base = c.time_base;
        return avcodec_open2(&c, pcm, nullptr) >= 0 && avcodec_parameters_from_context(audio.stream->codecpar, &c) >= 0;
    }

    bool SendPicture(const AviClip& clip, const std::vector<uint8_t>& rgb) {
        // Drops the previous picture or sound and resets the fields, so format, size, quality and
        // pts are set anew each time.
        av_frame_unref(frame);
        frame->format = AV_PIX_FMT_YUVJ420P;
        frame->width = clip.width;
        frame->height = clip.height;
        if (av_frame_get_buffer(frame, 0) < 0) return false;
        const uint8_t* const planes[1] = {rgb.data()};
        const int pitches[1] = {clip.width * 3};
        sws_scale(converter, planes, pitches, 0, clip.height, frame->data, frame->linesize);
        frame->quality = video.codec->global_quality;
        frame->pts = video.next++;
        return Drain(video, frame);
    }

    bool SendSound(const AviClip& clip, int64_t first, int count) {
        av_frame_unref(frame);
        frame->format = audio.codec->sample_fmt;
        frame->sample_rate = clip.sampleRate;
        frame->nb_samples = count;
        if (av_channel_layout_copy(&frame->ch_layout, &audio.codec->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
            return false;
        uint8_t* out = frame->data[0];
        for (int i = 0; i < count; ++i) {
            for (int channel = 0; channel < clip.channels; ++channel) {
                // Clamped before scaling, or a value such as 1.5 would wrap round in the 16-bit
                // cast.
                const double value = std::clamp(clip.sample(static_cast<int>(first + i), channel), -1.0, 1.0);
                // Unsigned 8-bit sound is centred on 128: -1, 0 and 1 become 1, 128 and 255.
                if (clip.bits == 8) {
                    *out++ = static_cast<uint8_t>(std::lround(128.0 + value * 127.0));
                } else {
                    // Low byte first: -1.0 gives -32767, or 0x8001, stored as 01 80.
                    const auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767.0)));
                    *out++ = static_cast<uint8_t>(s);
                    *out++ = static_cast<uint8_t>(s >> 8);
                }
            }
        }
        frame->pts = first;
        return Drain(audio, frame);
    }

    // Sends the frame (null: the end) and writes every packet the encoder gives back.
    bool Drain(Encoder& encoder, AVFrame* input) {
        if (avcodec_send_frame(encoder.codec, input) < 0) return false;
        for (;;) {
            const int got = avcodec_receive_packet(encoder.codec, packet);
            // Needing more input and being fully flushed both count as success. Emptying the
            // encoder here leaves it ready for the next frame.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // Writing the header may have changed the stream's time base, so the codec's can't be
            // assumed.
            av_packet_rescale_ts(packet, encoder.codec->time_base, encoder.stream->time_base);
            packet->stream_index = encoder.stream->index;
            // Takes over the packet's data and leaves it blank for the next round.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }

    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    Encoder video;
    Encoder audio;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;
};

}  // namespace

std::string EncodeAvi(const AviClip& clip) {
    // Zero frames are allowed, but the rate's numerator is a divisor in Encode and must be
    // positive.
    if (clip.width <= 0 || clip.height <= 0 || clip.frames < 0 || clip.rateNumerator <= 0 || clip.rateDenominator <= 0 ||
        !clip.picture || (clip.channels > 0 && (!clip.sample || clip.sampleRate <= 0)))
        return {};
    Writer writer;
    if (!writer.Encode(clip)) return {};
    return std::move(writer.output.bytes);
}

// The callbacks repeat the size, last frame index and sample rate as literals, so change them
// together. 30 pictures at 15 a second match the 2 * 22050 samples.
AviClip IntroClip() {
    AviClip clip;
    clip.width = 160;
    clip.height = 120;
    clip.rateNumerator = 15;
    clip.frames = 30;
    // A dusk gradient under a ring that opens from the centre while a band of light sweeps across.
    clip.picture = [](int frame, std::vector<uint8_t>& rgb) {
        // Runs from 0 to 1 over frames 0 to 29: the radius grows from 8 to 48, and the band goes
        // from 20 pixels left of the picture to 20 past its right edge.
        const double t = frame / 29.0;
        const double radius = 8.0 + 40.0 * t;
        const double sweep = -20.0 + 200.0 * t;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                const double down = y / 119.0;
                double r = 40 + 60 * down, g = 20 + 30 * down, b = 90 - 40 * down;
                // A soft edge: 1 on the circle, about 0.37 three pixels away.
                const double ring = std::exp(-std::pow((std::hypot(x - 80.0, y - 60.0) - radius) / 3.0, 2));
                const double band = std::exp(-std::pow((x - sweep) / 12.0, 2)) * 0.5;
                r += 215 * ring + 120 * band;
                g += 180 * ring + 110 * band;
                b += 90 * ring + 80 * band;
                uint8_t* p = &rgb[(static_cast<size_t>(y) * 160 + x) * 3];
                // The sums can pass 255: on the ring in the middle row red reaches about 285.
                p[0] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
                p[1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
                p[2] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
            }
        }
    };
    // A fifth swelling and fading with the ring.
    clip.channels = 1;
    clip.sampleRate = 22050;
    clip.sampleFrames = 2 * 22050;
    clip.sample = [](int i, int) {
        const double t = i / 22050.0;
        // Zero at both ends of the two seconds and 1 in the middle, so the sound starts and stops
        // without a click.
        const double envelope = std::pow(std::sin(kPi * t / 2.0), 2);
        return 0.3 * envelope * (std::sin(2 * kPi * 220 * t) + 0.6 * std::sin(2 * kPi * 330 * t));
    };
    return clip;
}
