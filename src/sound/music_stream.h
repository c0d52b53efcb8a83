#pragma once
// A music or speech stream: an Ogg Vorbis file decoded into a sound buffer of two seconds in three
// segments, which the sound thread refills as they are played (OnSegment). The stream plays its file
// a number of times (or endlessly), can fade itself out a step per segment, and carries a follow-on
// music that starts when its buffer stops (OnEnd). Its buffer volume combines the requested volume,
// the global volume, the out-fade and the duck while an exclusive sample plays.
//
// The sound manager owns the two streams (musicStream, speechStream). Every operation takes soundMutex,
// which the sound thread holds around the handlers; playing and ended are atomic for readers that
// only look.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/sound_buffer.h"
#include "platform/sound/wave_format.h"

class OggDecoder;

class MusicStream {
public:
    static constexpr size_t kMaxName = 511;     // characters of a file name
    static constexpr int32_t kDuckVolume = -600;  // hundredths of a decibel while ducked
    static constexpr int32_t kFadeEnd = -3000;    // a fade stops the stream once it reaches this

    explicit MusicStream(int32_t streamIndex);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Copies the format and creates a buffer of two seconds of it on directSound, with the
    // notifications of the stream's index; bufferReady tells whether that succeeded.
    bool CreateBuffer(const WaveFormat& wanted);
    // Opens an Ogg Vorbis file (a game path) and makes a new buffer for its format. -1 when the file
    // is missing or not Ogg Vorbis, or the name is too long; otherwise the buffer's result.
    int32_t Open(const char* name);
    // Plays the open file loops times (-1 endlessly) from where its decoder stands (the start after
    // Open) at volume (hundredths of a decibel). 0, or the failure's result.
    int32_t Play(int32_t loops, int32_t volumeValue);
    void Stop();
    bool IsPlaying();
    // Honoured only while playing: volume + volumeOffset, never below silence.
    void SetVolume(int32_t volumeValue);
    // Values above 0 are ignored; returns the global volume.
    int32_t SetGlobalVolume(int32_t value);
    void SetDucked(bool flag);
    void SetOutFade(int32_t value);  // values above 0 are ignored
    // Starts a fade of step hundredths of a decibel per segment (a running fade takes the new step);
    // a step of 0 or more does nothing.
    void FadeOut(int32_t step);

    // The sound thread's handlers: a segment has been played; the buffer has stopped.
    void OnSegment();
    void OnEnd();

    // Fills a part of the buffer with the next decoded sound, following the loop rules, and silence
    // once the file has ended for the last time. Used by the start and the refills.
    void Fill(uint8_t* destination, uint32_t length);

    // Fields in the order of the stream's data model.
    std::unique_ptr<SoundBuffer> buffer;
    std::unique_ptr<OggDecoder> decoder;
    SoundNotify notifications[4] = {};
    uint32_t bufferSize = 0;
    uint32_t segmentSize = 0;
    uint32_t writePosition = 0;
    uint32_t lastCursor = 0;
    uint32_t playedBytes = 0;
    WaveFormat format;
    int32_t index;
    int32_t fadeLevel = 0;
    bool endOfData = false;
    uint32_t decodedBytes = 0;  // bytes of sound written into the buffer since the start
    int32_t volume = 0;
    int32_t followLoops = -1;
    int32_t followVolume = 0;
    std::string followName;
    int32_t loopsLeft = -1;  // -1 endless; n > 0 plays n more times; 0 the last pass is playing
    std::string currentName;
    bool followPending = false;
    std::atomic<bool> playing{false};
    bool bufferReady = false;
    bool fading = false;
    int32_t fadeStep = -300;
    int32_t outFade = 0;
    int32_t globalVolume = 0;
    int32_t volumeOffset = 0;  // globalVolume + outFade, less 600 while ducked
    bool ducked = false;
    std::atomic<bool> ended{true};

private:
    bool MakeBuffer();
    void SendVolume(int32_t value);
};
