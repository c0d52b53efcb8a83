/*
 * Plays one movie through two separate readers of the same file, one for pictures and one for
 * sound, each with its own decoder. Open gathers the sizes, rates and formats that Start relies
 * on. Start builds the decoders, the texture and the sound ring, and ReleasePlayback takes them
 * down again, also after a start that failed halfway. Decoding runs on the caller's thread, so
 * pictures and sound can share one packet and one frame. The feeder thread touches only the event,
 * the stop flag, nextSegment and the segment marks, which is why those last three are atomic.
 */
#include "sound/movie_player.h"

#include <algorithm>
#include <climits>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/rational.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "foundation/draw/basic_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/system/thread_start.h"
#include "platform/render/render_device.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_event.h"
#include "platform/sound/sound_result.h"
#include "sound/sound_globals.h"

MoviePlayer* currentMovie = nullptr;

namespace {

// The longest the feeder sleeps before it looks at feederStop again, even when no notification
// comes.
constexpr int kFeederWaitMs = 250;

const AVStream* StreamAt(const MovieSource& source, int index) {
    // Accepts -1 and a source that is not open, so the result of FirstStreamOf can be passed in
    // unchecked.
    if (!source.format || index < 0 || index >= static_cast<int>(source.format->nb_streams)) return nullptr;
    return source.format->streams[index];
}

int FirstStreamOf(const MovieSource& source, AVMediaType type) {
    for (unsigned i = 0; i < source.format->nb_streams; ++i)
        if (source.format->streams[i]->codecpar->codec_type == type) return static_cast<int>(i);
    return -1;
}

// A decoder for the stream's codec, opened; null when there is none.
AVCodecContext* OpenDecoder(const AVStream* stream) {
    const AVCodec* codec = stream ? avcodec_find_decoder(stream->codecpar->codec_id) : nullptr;
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    // avcodec_free_context also sets the pointer to null, so a decoder that fails to open comes
    // back as null.
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

}  // namespace

MoviePlayer::MoviePlayer() { currentMovie = this; }

// The destructor needs its own check of currentMovie, because Stop returns early for a player that
// was never started.
MoviePlayer::~MoviePlayer() {
    Close();
    if (currentMovie == this) currentMovie = nullptr;
}

// --- Opening ---

bool MoviePlayer::Open(const char* name) {
    Close();
    if (!name || file.Open(name, 'r') != 0) {
        error = "cannot be opened";
        debugLog->Warning(name ? name : "(none)", 0, "movie %s", error.c_str());
        return false;
    }
    return OpenStream(name);
}

bool MoviePlayer::OpenStream(const std::string& name) {
    // Close wipes whatever was read so far, so a failed open leaves no half-known movie; the
    // reason is stored after it. It is taken by value because a caller may pass error itself.
    auto fail = [&](std::string reason) {
        Close();
        error = std::move(reason);
        debugLog->Warning(name.c_str(), 0, "movie %s", error.c_str());
        return false;
    };
    // Opened with no stream chosen, since the headers must be read before the video stream is
    // known; Keep narrows the reader to it further down.
    if (!video.Open(&file, -1, error)) return fail(error);
    const int v = FirstStreamOf(video, AVMEDIA_TYPE_VIDEO);
    if (v < 0) return fail("has no video stream");
    const AVStream* stream = StreamAt(video, v);
    const AVCodecParameters* par = stream->codecpar;
    if (!avcodec_find_decoder(par->codec_id))
        return fail(std::string("has video of a kind the player cannot decode (") + avcodec_get_name(par->codec_id) + ")");
    if (par->width <= 0 || par->height <= 0) return fail("gives no picture size");
    int num = 0, den = 0;
    // The time base is seconds per frame, so its parts are swapped to give frames per second:
    // 1001/30000 becomes 30000/1001, about 29.97. The fraction stays exact until the timer needs a
    // double.
    av_reduce(&num, &den, stream->time_base.den, stream->time_base.num, INT_MAX);
    if (num <= 0 || den <= 0) return fail("gives no frame rate");

    fileName = name;
    error.clear();
    video.Keep(v);
    videoStream = v;
    bitmapWidth = par->width;
    bitmapHeight = par->height;
    rateNumerator = num;
    rateDenominator = den;
    // The index counts the chunks really listed; without one, the stream's own frame count is
    // used, clamped to what int32_t holds. A length of 0 makes DrawNextFrame end at once.
    const int indexed = avformat_index_get_entries_count(stream);
    videoLength = indexed > 0 ? indexed : static_cast<int32_t>(std::clamp<int64_t>(stream->nb_frames, 0, INT32_MAX));

    // A sound track whose format says nothing playable is left out, as if there were none.
    const int a = FirstStreamOf(video, AVMEDIA_TYPE_AUDIO);
    if (const AVStream* track = StreamAt(video, a)) {
        const AVCodecParameters* sound = track->codecpar;
        const int channels = sound->ch_layout.nb_channels;
        if (channels > 0 && channels <= UINT16_MAX && sound->sample_rate > 0) {
            audioStream = a;
            audioFormat.formatTag = static_cast<uint16_t>(sound->codec_tag);
            audioFormat.channels = static_cast<uint16_t>(channels);
            audioFormat.samplesPerSecond = static_cast<uint32_t>(sound->sample_rate);
            audioFormat.averageBytesPerSecond = static_cast<uint32_t>(std::clamp<int64_t>(sound->bit_rate / 8, 0, UINT32_MAX));
            audioFormat.blockAlign = static_cast<uint16_t>(std::clamp(sound->block_align, 0, UINT16_MAX));
            int bits = sound->bits_per_coded_sample;
            // Bits per sample worked out from the block size when the track gives none: 4 bytes
            // over 2 channels is 2 bytes each, so 16 bits.
            if (bits == 0) bits = audioFormat.blockAlign / channels * 8;
            audioFormat.bitsPerSample = static_cast<uint16_t>(std::clamp(bits, 0, UINT16_MAX));
            audioFormat.extraSize = 0;
        }
    }
    destWidth = bitmapWidth;
    destHeight = bitmapHeight;
    return true;
}

// --- Starting and stopping ---

bool MoviePlayer::Start(BackBufferDC* /*context*/, SoundDevice* sound, int x, int y, int width, int height, int volume) {
    // A second Start first releases the earlier run, so its decoders, texture and thread are not
    // leaked.
    Stop();
    if (videoStream < 0 || !renderDevice) return false;
    if (width < 0) width = bitmapWidth;
    if (height < 0) height = bitmapHeight;
    started = true;
    // The video side goes first because it allocates the packet and frame that DecodeAudio uses as
    // well. Its failure fails the start, while the result of StartSound is ignored and leaves the
    // movie silent.
    if (!StartVideo()) {
        ReleasePlayback();
        return false;
    }
    currentFrame = 0;
    StartSound(sound);
    destX = x;
    destY = y;
    destWidth = width;
    destHeight = height;
    if (soundBuffer) {
        // All segments are marked empty at this point, so this fills the whole ring before the
        // buffer begins to play.
        ReadAudio();
        soundBuffer->SetVolume(std::clamp(volume, kSoundVolumeSilent, 0));
        soundBuffer->Play(true);
    }
    frameTimer.Start(static_cast<double>(rateNumerator) / rateDenominator);
    return true;
}

bool MoviePlayer::StartVideo() {
    // A second run reads the file from its start again.
    if (video.consumed && !video.Open(&file, videoStream, error)) return false;
    videoCodec = OpenDecoder(StreamAt(video, videoStream));
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!videoCodec || !packet || !frame) return false;
    // A limit of 0 in the device description is not checked. The texture has the movie's own size;
    // scaling to the destination is left to the quad.
    const DeviceDesc& caps = renderDevice->deviceDesc;
    if ((caps.maxTextureWidth && static_cast<uint32_t>(bitmapWidth) > caps.maxTextureWidth) ||
        (caps.maxTextureHeight && static_cast<uint32_t>(bitmapHeight) > caps.maxTextureHeight))
        return false;
    // Black until the first frame arrives.
    std::vector<uint32_t> black(static_cast<size_t>(bitmapWidth) * bitmapHeight, 0xFF000000u);
    ImageDesc image;
    image.format = pixelFormatA8R8G8B8;
    image.width = bitmapWidth;
    image.height = bitmapHeight;
    image.levelCount = 1;
    image.levels[0].data = reinterpret_cast<uint8_t*>(black.data());
    image.levels[0].pitch = bitmapWidth * 4;
    texture = renderDevice->CreateTexture(0, image, 1, 0);
    // Remembered so that later uploads, draws and the release can tell whether the render device
    // is still the one that made the texture.
    textureDevice = renderDevice;
    videoDrained = false;
    return texture != 0;
}

bool MoviePlayer::StartSound(SoundDevice* sound) {
    // A rate the mixer cannot play leaves the movie silent, as a refused buffer would.
    if (audioStream < 0 || !sound || audioFormat.samplesPerSecond < kSoundFrequencyMin ||
        audioFormat.samplesPerSecond > kSoundFrequencyMax)
        return false;
    std::string ignored;
    // A second reader on the same file with its own position, so sound can run seconds ahead
    // without disturbing the picture packets.
    if (!audio.Open(&file, audioStream, ignored)) return false;
    audioCodec = OpenDecoder(StreamAt(audio, audioStream));
    if (!audioCodec) {
        StopSound();
        return false;
    }
    // The mixer plays 8-bit or 16-bit PCM in one or two channels: the track is converted to that.
    bufferFormat = WaveFormat{};
    bufferFormat.formatTag = kWaveFormatPcm;
    // More than two channels are mixed down to two, and any depth but 8 bits becomes 16: a
    // 6-channel 24-bit track plays as 16-bit stereo with 4 bytes per sample frame.
    bufferFormat.channels = std::min<uint16_t>(audioFormat.channels, 2);
    bufferFormat.bitsPerSample = audioFormat.bitsPerSample == 8 ? 8 : 16;
    bufferFormat.samplesPerSecond = audioFormat.samplesPerSecond;
    bufferFormat.blockAlign = static_cast<uint16_t>(bufferFormat.channels * bufferFormat.bitsPerSample / 8);
    bufferFormat.averageBytesPerSecond = bufferFormat.samplesPerSecond * bufferFormat.blockAlign;
    // A tenth of a second per segment: the buffer holds 3.2 seconds ahead of the picture.
    segmentSamples = (bufferFormat.samplesPerSecond + 9) / 10;
    segmentBytes = segmentSamples * bufferFormat.blockAlign;
    soundBuffer = sound->CreateBuffer(bufferFormat, kSegments * segmentBytes);
    if (!soundBuffer) {
        StopSound();
        return false;
    }
    audioEvent = std::make_unique<SoundEvent>();
    SoundNotify notes[kSegments];
    // Each notification sits on the last byte of its segment, such as 17639 for the first of 17640
    // bytes, so it fires when that segment has been played. All of them share one event.
    for (int i = 0; i < kSegments; ++i) notes[i] = {segmentBytes * static_cast<uint32_t>(i + 1) - 1, audioEvent.get()};
    if (soundBuffer->SetNotificationPositions(notes, kSegments) != kSoundOk) {
        StopSound();  // without notifications nothing would refill the buffer: silent
        return false;
    }
    soundBuffer->SetCurrentPosition(0);
    // The shared state is reset before the thread starts, since FeedLoop reads it at once. A stop
    // flag left from an earlier run would end the new thread immediately.
    feederStop = false;
    nextSegment = 0;
    for (auto& filled : segmentFilled) filled = 0;
    audioReadPosition = 0;
    audioEnded = false;
    audioFlushed = false;
    resamplerFlushed = false;
    pcm.clear();
    pcmRead = 0;
    // A thread the system cannot make is the lack of memory, told as an allocation that fails.
    feederThread = StartThread(&MoviePlayer::FeedLoop, this);
    return true;
}

// Also cleans up after a StartSound that gave up partway, so each member may still be null here.
void MoviePlayer::StopSound() {
    if (soundBuffer) soundBuffer->Stop();
    if (feederThread.joinable()) {
        // The flag is set before the event, so the woken feeder sees it and leaves. Without the
        // event the join could wait up to kFeederWaitMs. The thread must be gone before the event
        // it waits on is destroyed.
        feederStop = true;
        if (audioEvent) audioEvent->Set();
        feederThread.join();
    }
    // The buffer names the event in its notifications: it goes first.
    soundBuffer.reset();
    audioEvent.reset();
    avcodec_free_context(&audioCodec);
    swr_free(&resampler);
    audio.Close();
    pcm.clear();
    pcmRead = 0;
}

void MoviePlayer::Stop() {
    if (!started) return;
    if (currentMovie == this) currentMovie = nullptr;
    ReleasePlayback();
}

void MoviePlayer::ReleasePlayback() {
    StopSound();
    avcodec_free_context(&videoCodec);
    // This call takes the pointer itself and cannot clear it, unlike the other FFmpeg free
    // functions used here, so scaler is set to null by hand.
    sws_freeContext(scaler);
    scaler = nullptr;
    av_packet_free(&packet);
    av_frame_free(&frame);
    // A device replaced since has taken its textures with it.
    if (texture && renderDevice && renderDevice == textureDevice) renderDevice->ReleaseTexture(texture);
    texture = 0;
    textureDevice = nullptr;
    currentFrame = 0;
    started = false;
}

void MoviePlayer::Close() {
    // Playback ends before the readers close, and the readers close before the file they borrow.
    // error is left alone, so the reason for a failed open can still be read afterwards.
    Stop();
    video.Close();
    audio.Close();
    file.Close();
    fileName.clear();
    videoStream = audioStream = -1;
    bitmapWidth = bitmapHeight = 0;
    videoLength = 0;
    rateNumerator = 0;
    rateDenominator = 1;
    audioFormat = WaveFormat{};
    destX = destY = destWidth = destHeight = 0;
}

// --- Pictures ---

bool MoviePlayer::DrawNextFrame(BackBufferDC* /*context*/) {
    // Setting currentFrame to videoLength below makes this test end every later call too, until
    // the next Start.
    if (!texture || currentFrame >= videoLength) return false;
    if (frameTimer.Tick()) {
        if (!ReadFrame()) {
            currentFrame = videoLength;
            return false;
        }
        DrawFrame();
        ++currentFrame;
    }
    // Runs on every call, whether or not a picture is due, so the refill does not depend on the
    // movie's frame rate.
    if (soundBuffer) ReadAudio();
    return true;
}

// Takes one packet per frame tick and answers true even when it yields no picture; DrawFrame then
// shows the texture as it was. This keeps pictures in step with the timer when the decoder delays
// its output or a chunk is empty.
bool MoviePlayer::ReadFrame() {
    if (!videoDrained) {
        if (video.ReadPacket(packet)) {
            // An empty chunk repeats the last picture; a damaged one leaves it too.
            if (packet->size > 0) {
                // EAGAIN means the decoder accepts no input until a finished picture is taken out,
                // so one is uploaded and the same packet sent again.
                if (avcodec_send_packet(videoCodec, packet) == AVERROR(EAGAIN)) {
                    TakePicture();
                    avcodec_send_packet(videoCodec, packet);
                }
                TakePicture();
            }
            av_packet_unref(packet);
            return true;
        }
        videoDrained = true;
        // A null packet tells the decoder that no more input comes, which makes it release the
        // pictures it held back for reordering.
        avcodec_send_packet(videoCodec, nullptr);
    }
    // Pictures the decoder still holds, one a frame.
    return TakePicture();
}

bool MoviePlayer::TakePicture() {
    if (avcodec_receive_frame(videoCodec, frame) != 0) return false;
    Upload(frame);
    av_frame_unref(frame);
    return true;
}

void MoviePlayer::Upload(const AVFrame* picture) {
    RenderDevice* device = renderDevice;
    // A texture number means nothing on another device, so after a device change the upload is
    // skipped.
    if (!device || device != textureDevice || picture->width <= 0 || picture->height <= 0 || picture->format < 0) return;
    ImageDesc locked;
    if (!device->LockTexture(texture, locked, 0)) return;
    // The device keeps the texture as A8R8G8B8 (bytes blue, green, red, alpha) on every backend here.
    if (locked.format == pixelFormatA8R8G8B8) {
        // The scaler is reused while sizes and pixel format stay the same and rebuilt when the
        // decoder's output changes. It writes at the locked texture's size, which need not equal
        // the picture's.
        scaler = sws_getCachedContext(scaler, picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                      locked.width, locked.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler) {
            uint8_t* const planes[4] = {locked.levels[0].data, nullptr, nullptr, nullptr};
            const int pitches[4] = {locked.levels[0].pitch, 0, 0, 0};
            sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, planes, pitches);
        }
    }
    // Reached even when nothing was converted, because a locked texture must be unlocked again.
    device->UnlockTexture(texture);
    device->CommitTexture(texture);
}

// Draws the texture as it stands, new picture or not. The vertical flip for a 600-pixel screen
// with destY 50 and destHeight 400 puts the quad's lower edge at 600 - 50 - 400 = 150.
void MoviePlayer::DrawFrame() {
    RenderDevice* device = renderDevice;
    if (!device || device != textureDevice) return;
    if (device->BeginScene()) {
        device->SetTexture(0, texture);
        // The destination counts from the top; the quad's corner from the bottom.
        DrawQuad(Vec3{static_cast<float>(destX), static_cast<float>(device->height - destY - destHeight), 0.0f},
                 static_cast<float>(destWidth), static_cast<float>(destHeight), 0xFFFFFFFFu);
        device->SetTexture(0, 0);
        device->EndScene();
    }
    device->Present(false);
}

// --- Sound ---

void MoviePlayer::FeedLoop() {
    SoundEvent* const events[1] = {audioEvent.get()};
    while (!feederStop) {
        // Only an answer of 0, the index of the single event, counts as a played segment; any
        // other result just goes round to test the stop flag again.
        const int woken = WaitForAny(events, 1, kFeederWaitMs);
        if (feederStop) break;
        if (woken == 0) {
            const int played = nextSegment;
            // The segment is marked before nextSegment moves on, so a ReadAudio that sees the new
            // position also sees the mark. Only this thread changes nextSegment while playing;
            // after segment 31 it returns to 0.
            segmentFilled[played] = 0;
            nextSegment = (played + 1) % kSegments;
        }
    }
}

void MoviePlayer::ReadAudio() {
    // From the segment playing now round the ring: the marked ones come in the order they play next.
    const int playing = nextSegment;
    for (int step = 0; step < kSegments; ++step) {
        const int i = (playing + step) % kSegments;
        if (segmentFilled[i]) continue;
        SoundLock lock;
        // A segment that cannot be locked keeps its mark and is tried again on the next call; no
        // track data is used up for it.
        if (soundBuffer->Lock(static_cast<uint32_t>(i) * segmentBytes, segmentBytes, lock) != kSoundOk) continue;
        // A lock may hand back its range in two parts, which are filled one after the other as
        // continuous sound.
        FillSegment(lock.first.data(), static_cast<uint32_t>(lock.first.size()));
        FillSegment(lock.second.data(), static_cast<uint32_t>(lock.second.size()));
        soundBuffer->Unlock(lock);
        // Set only after the unlock, when the data is in place; the feeder clears it once the
        // segment has played.
        segmentFilled[i] = 1;
    }
}

// Always fills the whole range. What does not fit stays in pcm, with pcmRead marking where the
// next segment goes on.
void MoviePlayer::FillSegment(uint8_t* out, uint32_t bytes) {
    uint32_t written = 0;
    while (written < bytes) {
        if (pcmRead < pcm.size()) {
            const uint32_t count = static_cast<uint32_t>(std::min<size_t>(bytes - written, pcm.size() - pcmRead));
            std::memcpy(out + written, pcm.data() + pcmRead, count);
            pcmRead += count;
            written += count;
            continue;
        }
        pcm.clear();
        pcmRead = 0;
        // DecodeAudio may succeed without adding any bytes, so the loop tries again. The end is
        // remembered in audioEnded, and later segments get silence without asking the decoder.
        if (audioEnded || !DecodeAudio()) {
            audioEnded = true;
            break;
        }
    }
    audioReadPosition += written / bufferFormat.blockAlign;
    // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed, so silence there
    // is 0.
    std::memset(out + written, bufferFormat.bitsPerSample == 8 ? 0x80 : 0, bytes - written);
}

bool MoviePlayer::DecodeAudio() {
    for (;;) {
        // Output is asked for before input is sent, since one packet can hold several frames; a
        // new packet is read only when the decoder answers EAGAIN.
        const int received = avcodec_receive_frame(audioCodec, frame);
        if (received == 0) {
            ConvertAudio(frame);
            av_frame_unref(frame);
            return true;
        }
        // Any answer but EAGAIN, an error included, ends the track, as does EAGAIN after the
        // flush. The resampler is then drained once with a true answer, and the following call
        // returns false.
        if (received != AVERROR(EAGAIN) || audioFlushed) {
            // The decoder is done: what the resampler still holds, then the end.
            if (resamplerFlushed) return false;
            resamplerFlushed = true;
            ConvertAudio(nullptr);
            return true;
        }
        if (audio.ReadPacket(packet)) {
            avcodec_send_packet(audioCodec, packet);  // a damaged packet is skipped
            av_packet_unref(packet);
        } else {
            // No packets are left: a null packet makes the decoder give out its last frames, and
            // the loop goes on to collect them.
            audioFlushed = true;
            avcodec_send_packet(audioCodec, nullptr);
        }
    }
}

void MoviePlayer::ConvertAudio(const AVFrame* decoded) {
    if (decoded) {
        // A frame that cannot be described to the resampler is dropped, and decoding goes on with
        // the next one.
        if (decoded->nb_samples <= 0 || decoded->ch_layout.nb_channels <= 0 || decoded->format < 0 ||
            decoded->sample_rate < static_cast<int>(kSoundFrequencyMin) || decoded->sample_rate > static_cast<int>(kSoundFrequencyMax))
            return;
        // The resampler follows the decoder's output, which may change within a track.
        const int channels = decoded->ch_layout.nb_channels;
        // Only a native-order layout has a usable speaker mask; 0 stands for the rest, which get
        // the default layout for their channel count.
        const uint64_t mask = decoded->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? decoded->ch_layout.u.mask : 0;
        if (!resampler || channels != resamplerChannels || mask != resamplerMask || decoded->format != resamplerFormat ||
            decoded->sample_rate != resamplerRate) {
            swr_free(&resampler);
            AVChannelLayout in, out;
            if (mask)
                av_channel_layout_from_mask(&in, mask);
            else
                av_channel_layout_default(&in, channels);
            av_channel_layout_default(&out, bufferFormat.channels);
            const AVSampleFormat outFormat = bufferFormat.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
            // If the setup fails, resampler ends up null and this frame adds nothing; the next
            // frame tries again.
            if (swr_alloc_set_opts2(&resampler, &out, outFormat, static_cast<int>(bufferFormat.samplesPerSecond), &in,
                                    static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler) < 0)
                swr_free(&resampler);
            av_channel_layout_uninit(&in);
            av_channel_layout_uninit(&out);
            resamplerChannels = channels;
            resamplerMask = mask;
            resamplerFormat = decoded->format;
            resamplerRate = decoded->sample_rate;
        }
    }
    if (!resampler) return;
    // An upper bound that includes samples held from earlier calls. pcm grows by that much and is
    // cut back below to what was really made, or to its old size when the conversion fails.
    const int room = swr_get_out_samples(resampler, decoded ? decoded->nb_samples : 0);
    if (room <= 0) return;
    const size_t old = pcm.size();
    pcm.resize(old + static_cast<size_t>(room) * bufferFormat.blockAlign);
    uint8_t* out = pcm.data() + old;
    // Null input with a count of 0 drains the samples the resampler still holds.
    const int made = swr_convert(resampler, &out, room, decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr,
                                 decoded ? decoded->nb_samples : 0);
    pcm.resize(old + static_cast<size_t>(std::max(made, 0)) * bufferFormat.blockAlign);
}
