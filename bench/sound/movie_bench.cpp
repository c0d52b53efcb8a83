// Movie frames: one frame of the demo's intro movie (160 x 120 Motion JPEG) per iteration through the
// movie player on the Null device (read, decode, convert to BGRA in the streaming texture, draw),
// against a bare libavformat + libavcodec + sws_scale loop over the same bytes in memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include "avi_writer.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/system/clock.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "sound/movie_player.h"
#include "support/data_folder.h"
#include "support/time_source.h"

namespace {

// Plays one encoded clip frame by frame, through MoviePlayer on a Null render device and through a
// hand-written FFmpeg loop. The clip is encoded once on first use and shared by both sides; ours
// reads it from a data folder, the reference through memory callbacks. When either side reaches
// the end it restarts with the timer paused and then takes a frame, so that a restart does not
// cost an iteration its frame.
const std::string& Intro() {
    static const std::string bytes = EncodeAvi(IntroClip());
    return bytes;
}

// The clock the player sees, moved on by hand. It is global so that the capture-free lambda can
// read it, and it is not reset between runs, so time never steps back.
double now = 0;

void MovieFrame_ours(benchmark::State& state) {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.trace = false;
    RenderDevice device(std::make_unique<NullBackend>(config));
    if (!device.Init() || device.SetVideoMode(nullptr, device.drivers->next, -1, 1) != 0) {
        state.SkipWithError("no Null device");
        return;
    }
    // These globals point at locals of this function, so they are set only once the device works
    // and are cleared again before it goes away. The early return above leaves nothing to undo.
    renderDevice = &device;
    sharedVertexBuffer = device.CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
    SetTimeSource([] { return now; });
    DataFolder data;
    data.Write("data\\movies\\intro.avi", Intro());
    {
        // The inner scope destroys the player while the device, the time source and the shared
        // buffer are still in place.
        MoviePlayer player;
        if (!player.Open("data\\movies\\intro.avi") ||
            !player.Start(nullptr, nullptr, 0, 0, -1, -1, 0)) {
            // An error set before the loop makes the loop run no iterations, so control falls
            // through to the clean-up below.
            state.SkipWithError("the intro does not play");
        }
        for (auto _ : state) {
            now += 0.1;  // past the next frame's time
            // False means no frame was drawn, which is taken as the end of the movie: it is
            // started again and the clock moved past the first frame's time before drawing.
            if (!player.DrawNextFrame(nullptr)) {
                state.PauseTiming();
                player.Start(nullptr, nullptr, 0, 0, -1, -1, 0);
                now += 0.1;
                state.ResumeTiming();
                player.DrawNextFrame(nullptr);
            }
        }
    }
    SetTimeSource(nullptr);
    renderDevice = nullptr;
    sharedVertexBuffer = 0;
}

// The reference reads the same bytes through its own memory reader.
struct Memory {
    // Not owned; it points at Intro's static string, which lasts as long as the program.
    const std::string* bytes;
    int64_t position = 0;
};

// Hands out at most size bytes and moves on. With 40,000 bytes and requests of 32,768, the calls
// return 32,768, then 7,232, then AVERROR_EOF; FFmpeg expects that code rather than 0 at the end.
int ReadMemory(void* opaque, uint8_t* buffer, int size) {
    auto* m = static_cast<Memory*>(opaque);
    const int64_t left = static_cast<int64_t>(m->bytes->size()) - m->position;
    if (left <= 0) return AVERROR_EOF;
    const int count = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buffer, m->bytes->data() + m->position, static_cast<size_t>(count));
    m->position += count;
    return count;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(opaque);
    // AVSEEK_SIZE asks for the total length and must not move the position.
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return static_cast<int64_t>(m->bytes->size());
    m->position = (whence == SEEK_CUR ? m->position : whence == SEEK_END ? static_cast<int64_t>(m->bytes->size()) : 0) + offset;
    return m->position;
}

// Owns the FFmpeg objects of the reference loop. Open may be called again to rewind; the packet,
// frame and scaler survive that and are freed only by the destructor.
class Reference {
public:
    bool Open() {
        // Releases what an earlier Open left, including one that failed halfway, so every false
        // return below can leave its objects in place.
        Close();
        memory = {&Intro(), 0};
        auto* buffer = static_cast<uint8_t*>(av_malloc(32768));
        io = avio_alloc_context(buffer, 32768, 0, &memory, ReadMemory, nullptr, SeekMemory);
        format = avformat_alloc_context();
        // Setting pb before opening makes libavformat read through the callbacks, which is why no
        // file name is given.
        format->pb = io;
        if (avformat_open_input(&format, nullptr, av_find_input_format("avi"), nullptr) < 0) return false;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0) return false;
        const AVCodecParameters* par = format->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        codecContext = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(codecContext, par);
        if (avcodec_open2(codecContext, codec, nullptr) < 0) return false;
        // Four bytes per BGRA pixel: 160 x 120 takes 76,800 bytes, in rows of 640.
        pixels.assign(static_cast<size_t>(par->width) * par->height * 4, 0);
        width = par->width;
        height = par->height;
        return true;
    }
    // One frame decoded and converted; false at the end.
    bool Frame() {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index != stream) {
                av_packet_unref(packet);
                continue;
            }
            avcodec_send_packet(codecContext, packet);
            av_packet_unref(packet);
            // The decoder may need more input before it gives a picture, so anything but a frame
            // moves on to the next packet.
            if (avcodec_receive_frame(codecContext, frame) != 0) continue;
            // Returns the same scaler while sizes and formats stay the same, so its set-up is paid
            // once and not per frame.
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                          height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t* const planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
            const int pitches[4] = {width * 4, 0, 0, 0};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
            av_frame_unref(frame);
            return true;
        }
        return false;
    }
    void Close() {
        avcodec_free_context(&codecContext);
        // The format context goes first because it still refers to io. libavformat leaves a
        // caller's own I/O context alone, so its buffer and the context are freed here; the buffer
        // is taken from io since libavformat may have replaced the one passed in.
        if (format) avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
    ~Reference() {
        Close();
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

private:
    Memory memory;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codecContext = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

void MovieFrame_ref(benchmark::State& state) {
    Reference reference;
    if (!reference.Open()) {
        state.SkipWithError("the intro does not open");
        return;
    }
    for (auto _ : state) {
        if (!reference.Frame()) {
            state.PauseTiming();
            reference.Open();
            state.ResumeTiming();
            reference.Frame();
        }
    }
}

}  // namespace

BENCHMARK(MovieFrame_ours)->Name("MovieFrame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(MovieFrame_ref)->Name("MovieFrame/ref")->Unit(benchmark::kMicrosecond);
