#pragma once
// The AVI movie player. Frames are decoded by FFmpeg, converted to BGRA into a streaming texture of
// the render device and drawn as a screen quad at the destination rectangle, one frame each time the
// frame timer (the video stream's rate) fires. The sound track plays through a looping buffer of 32
// segments on the sound device: a feeder thread waits on the buffer's notifications and marks each
// played segment, and the main thread refills the marked ones on every DrawNextFrame call.
//
// The caller opens, starts, calls DrawNextFrame until it answers false or the user skips, then stops
// and closes. Movie names are game paths opened through the virtual file system.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/clock.h"
#include "foundation/files/pak_stream.h"
#include "platform/sound/wave_format.h"
#include "sound/movie_source.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct BackBufferDC;
struct SwrContext;
struct SwsContext;
class RenderDevice;
class SoundBuffer;
class SoundDevice;
class SoundEvent;

class MoviePlayer {
public:
    static constexpr int kSegments = 32;

    // An empty player; it becomes currentMovie.
    MoviePlayer();
    // Close; currentMovie forgets it.
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Reads the movie's streams and formats. False (the reason in error, a console line naming the
    // file) when the file is missing, is no AVI file or has no video the player can decode.
    bool Open(const char* fileName);
    // Starts playing at (x, y) (pixels from the top-left corner) in width x height; a negative width
    // or height takes the movie's own. Without a sound device, or when the movie has no sound the
    // player can decode, it plays silent. The context is not used (frames go to the render device).
    bool Start(BackBufferDC* context, SoundDevice* sound, int x, int y, int width, int height, int volume);
    // Draws and presents the next frame when its time has come and refills played sound segments;
    // false once the movie has ended (or was never started).
    bool DrawNextFrame(BackBufferDC* context);
    // Ends playing; the feeder thread is stopped and joined. Nothing when not started.
    void Stop();
    // Stop, then forgets the file.
    void Close();

    // --- The movie, known after Open ---
    std::string fileName;
    std::string error;          // why the last Open failed
    int videoStream = -1;       // -1: nothing open
    int audioStream = -1;       // -1: no sound track
    int32_t bitmapWidth = 0;    // the movie's own size
    int32_t bitmapHeight = 0;
    int32_t videoLength = 0;    // frames in the file's index (the header's count when it has none)
    int32_t rateNumerator = 0;  // frames per second = rateNumerator / rateDenominator
    int32_t rateDenominator = 1;
    WaveFormat audioFormat;     // the track's own format, bits per sample filled in when it gave 0

    // --- Playing ---
    int texture = 0;  // render device texture of the frames; 0 when not started
    int32_t currentFrame = 0;
    Ticker frameTimer;
    std::unique_ptr<SoundEvent> audioEvent;
    std::unique_ptr<SoundBuffer> soundBuffer;  // null: silent
    uint32_t segmentBytes = 0;
    uint32_t segmentSamples = 0;
    int64_t audioReadPosition = 0;  // sample frames of the track written to the buffer
    std::atomic<int> nextSegment{0};
    std::atomic<uint8_t> segmentFilled[kSegments] = {};
    std::thread feederThread;
    std::atomic<bool> feederStop{false};
    int32_t destX = 0, destY = 0, destWidth = 0, destHeight = 0;

private:
    bool OpenStream(const std::string& name);
    bool StartVideo();
    // False (silent) when there is no device, no track the player can decode, or no buffer.
    bool StartSound(SoundDevice* sound);
    void StopSound();
    // Everything Start made, without touching currentMovie.
    void ReleasePlayback();
    // Reads and decodes the next frame into the texture; false when no frame is left.
    bool ReadFrame();
    // Uploads the next picture the decoder gives back; false when it has none.
    bool TakePicture();
    void Upload(const AVFrame* picture);
    void DrawFrame();
    // Refills every segment the feeder marked as played, in the order they will play again.
    void ReadAudio();
    // Decoded sound for one segment, then silence once the track has ended.
    void FillSegment(uint8_t* out, uint32_t bytes);
    // Decodes more of the track into pcm; false at its end.
    bool DecodeAudio();
    // Converts a decoded frame (null: what the converter still holds) to the buffer's format.
    void ConvertAudio(const AVFrame* decoded);
    void FeedLoop();

    PakStream file;
    MovieSource video;
    MovieSource audio;
    bool started = false;
    AVCodecContext* videoCodec = nullptr;
    AVCodecContext* audioCodec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    int resamplerChannels = 0;  // the input the resampler was made for
    uint64_t resamplerMask = 0;
    int resamplerFormat = -1;
    int resamplerRate = 0;
    RenderDevice* textureDevice = nullptr;  // the device the texture belongs to
    bool videoDrained = false;
    bool audioFlushed = false;
    bool resamplerFlushed = false;
    bool audioEnded = false;
    std::vector<uint8_t> pcm;  // converted sound not yet written to the buffer
    size_t pcmRead = 0;
    WaveFormat bufferFormat;   // what the sound buffer plays
};

// The movie that plays, or null.
extern MoviePlayer* currentMovie;
