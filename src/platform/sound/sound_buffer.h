#pragma once
// One secondary buffer of the software sound device: a ring of PCM bytes with a play cursor that the
// mixer moves at the buffer's frequency, looped or once, with volume, pan and notification events.
// Callers write the ring through Lock/Unlock, which hand out a private copy of the locked bytes, so
// the mixing thread never reads memory that another thread is writing.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/sound/wave_format.h"

class SoundEvent;
struct SoundMixer;

// The bytes of a Lock: first from the offset towards the end of the ring, second from its start
// when the locked range wraps (empty otherwise).
struct SoundLock {
    std::span<uint8_t> first;
    std::span<uint8_t> second;
};

// A notification: the event is signalled when the play cursor passes the byte at offset, or, for
// kSoundNotifyStop, when the buffer stops (by Stop or at the end of a buffer played once).
struct SoundNotify {
    uint32_t offset = 0;
    SoundEvent* event = nullptr;
};
constexpr uint32_t kSoundNotifyStop = 0xFFFFFFFFu;

enum : uint32_t { kSoundStatusPlaying = 1, kSoundStatusBufferLost = 2, kSoundStatusLooping = 4 };

constexpr int32_t kSoundVolumeSilent = -10000;  // hundredths of a decibel; 0 is full volume
constexpr int32_t kSoundPanLeft = -10000;
constexpr int32_t kSoundPanRight = 10000;
constexpr uint32_t kSoundFrequencyMin = 100;
constexpr uint32_t kSoundFrequencyMax = 200000;

class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const WaveFormat& Format() const { return format; }
    uint32_t Size() const { return size; }

    // kSoundStatus* bits.
    uint32_t GetStatus();
    // Byte offsets: where the mixer reads next, and the first byte that is safe to write (ahead of
    // the play cursor by what the next mixing pass may take). Either pointer may be null.
    void GetCurrentPosition(uint32_t* play, uint32_t* write);
    // Moves the play cursor to the frame holding offset.
    int32_t SetCurrentPosition(uint32_t offset);
    // Locks bytes (1 .. Size) from offset (< Size), wrapping at the end. One lock at a time.
    int32_t Lock(uint32_t offset, uint32_t bytes, SoundLock& lock);
    // Writes back the spans of the last Lock (a prefix of each may be passed when less was written).
    int32_t Unlock(const SoundLock& lock);
    // Replaces the notifications; only while stopped. Offsets lie inside the buffer or are
    // kSoundNotifyStop.
    int32_t SetNotificationPositions(const SoundNotify* records, int count);
    // Starts (or keeps) playing from the play cursor; looping plays the ring for ever, otherwise the
    // buffer stops at its end.
    int32_t Play(bool looping);
    // Stops a playing buffer where it is; signals the stop notifications.
    int32_t Stop();
    // Hundredths of a decibel, kSoundVolumeSilent .. 0: the gain is 10^(volume / 2000).
    int32_t SetVolume(int32_t volume);
    // kSoundPanLeft .. kSoundPanRight: the other side is lowered by |pan| hundredths of a decibel.
    int32_t SetPan(int32_t pan);
    // Samples per second the buffer plays at (kSoundFrequencyMin .. kSoundFrequencyMax); 0 restores
    // the format's own rate.
    int32_t SetFrequency(uint32_t frequency);
    // Buffers are never lost here; kept for callers that restore before starting.
    int32_t Restore() { return 0; }

private:
    friend class SoundDevice;
    friend struct SoundMixer;
    friend struct SoundBufferProbe;  // tests read what a channel last set, under the mixer's lock
    SoundBuffer(std::shared_ptr<SoundMixer> mixer, const WaveFormat& format, uint32_t size);

    void UpdateGains();
    void StopAndNotify();
    void NotifyPassed(uint32_t fromByte, uint32_t toByte, uint32_t wraps);

    std::shared_ptr<SoundMixer> mixer;  // its lock guards everything below
    const WaveFormat format;
    const uint32_t size;
    const uint32_t frames;
    std::vector<uint8_t> ring;
    std::vector<uint8_t> lockCopy;  // what Lock hands out, in the ring's layout
    bool locked = false;
    uint32_t lockOffset = 0, lockFirst = 0, lockSecond = 0;
    uint64_t position = 0;  // frames, 32.32 fixed point
    uint32_t frequency;
    int32_t volume = 0;
    int32_t pan = 0;
    int32_t gainLeft = 65536;  // 16.16 fixed point
    int32_t gainRight = 65536;
    bool playing = false;
    bool looping = false;
    std::vector<SoundNotify> notifications;
};
