#pragma once
// A sample channel: streams one WAV file at a time through its own sound buffer, a ring of three
// segments that the sound thread refills as they are played (OnSegment). One-shot sounds are
// followed by silence and stopped once the played bytes reach the file's size; looped sounds rewind.
// The sound manager owns the channels (soundChannels) and decides what each plays.
//
// Two threads use a channel: the main thread every operation but the handlers, the sound thread
// OnSegment and OnEnd. They take turns through the channel's lock; the flags the manager reads
// without it (id, playing, ended) are atomic.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/math/vector.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/wave_format.h"

class WaveFile;

class SoundChannel {
public:
    static constexpr size_t kMaxName = 127;  // characters of a sample name

    explicit SoundChannel(int32_t channelIndex);
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Copies the format and creates a buffer of one second of it in three segments on directSound,
    // with the notifications of the channel's index. False when that fails.
    bool CreateBuffer(const WaveFormat& wanted);
    // Opens the file (a sound name, see WaveFile::PathOf) for the next Play; the buffer is kept when
    // the file has its channel count and sample size, else made anew. Negative on failure.
    int32_t Load(const char* fileName);
    // Fills the whole buffer from the start of the file and starts it (always looping: the end of a
    // one-shot sound is made by OnSegment). 0, or the failure's result.
    int32_t Play(bool looped, int32_t panValue, int32_t volumeValue, int8_t priorityValue);
    void Stop();
    bool IsPlaying();
    // Honoured only while a sound plays. Volumes in hundredths of a decibel; the effective volume
    // adds duckOffset and soundVolumeOffset and is never below silence.
    void SetVolume(int32_t volumeValue);
    void SetPan(int32_t panValue);  // clamped to -10000 .. 10000
    void SetFrequency(float factor);  // of the file's own rate

    // The sound thread's handlers: a segment has been played; the buffer has stopped.
    void OnSegment();
    void OnEnd();

    // Fields in the order of the channel's data model.
    std::unique_ptr<SoundBuffer> buffer;
    std::unique_ptr<WaveFile> reader;
    SoundNotify notifications[4] = {};
    uint32_t bufferSize = 0;
    uint32_t segmentSize = 0;
    uint32_t writePosition = 0;
    uint32_t lastCursor = 0;
    WaveFormat format;
    int32_t index;
    bool endOfData = false;
    int32_t sequence = 0;
    int32_t volume = 0;
    float frequencyFactor = 1.0f;
    int32_t pan = 0;
    std::atomic<int32_t> id{-1};
    uint32_t playedBytes = 0;
    int32_t radius = 1000;
    int8_t priority = 0;
    bool loop = false;
    std::atomic<bool> playing{false};
    std::string name;
    std::optional<Vec3> position;
    int32_t duckOffset = 0;
    std::atomic<bool> ended{true};

    std::mutex lock;

private:
    bool MakeBuffer();
    int32_t EffectiveVolume() const;
    int32_t Fill(uint8_t* destination, uint32_t length);
};
