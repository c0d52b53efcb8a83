/*
 * Keeps the state of one playing sound and the rules for changing it while another thread mixes.
 * Callers fill the ring through Lock and Unlock and steer it with Play, Stop and the setters; the
 * mixer reads the same fields, moves the position and reports back through NotifyPassed and
 * StopAndNotify. The mixer's mutex orders both sides, so the private helpers expect it to be held
 * already and must not take it.
 */
#include "platform/sound/sound_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sound/sound_event.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_result.h"

namespace {

// Gives a 16.16 factor: 0 yields 65536 and -600 yields 32846, about half. The floor needs its own
// case, since the formula would round -10000 to 1 instead of silence.
int32_t GainOf(int32_t hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= kSoundVolumeSilent) return 0;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsOfDecibel / 2000.0)));
}

}  // namespace

// Passing this also guarantees a nonzero blockAlign, by which the constructor and the cursor code
// divide.
bool IsPlayablePcm(const WaveFormat& format) {
    return format.formatTag == kWaveFormatPcm && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.blockAlign == format.channels * format.bitsPerSample / 8 &&
           format.samplesPerSecond >= kSoundFrequencyMin && format.samplesPerSecond <= kSoundFrequencyMax;
}

// Silence is the midpoint of the sample range: 0x80 for unsigned 8-bit data, 0 for signed 16-bit
// data.
SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> owner, const WaveFormat& bufferFormat, uint32_t bytes)
    : mixer(std::move(owner)),
      format(bufferFormat),
      size(bytes),
      frames(bytes / bufferFormat.blockAlign),
      ring(bytes, bufferFormat.bitsPerSample == 8 ? 0x80 : 0),
      lockCopy(bytes),
      frequency(bufferFormat.samplesPerSecond) {}

SoundBuffer::~SoundBuffer() {
    // Waits for a running Mix to finish; once the pointer is erased, no later pass can reach this
    // buffer.
    std::lock_guard<std::mutex> hold(mixer->mutex);
    std::erase(mixer->buffers, this);
}

uint32_t SoundBuffer::GetStatus() {
    std::lock_guard<std::mutex> hold(mixer->mutex);
    return (playing ? kSoundStatusPlaying : 0u) | (playing && looping ? kSoundStatusLooping : 0u);
}

void SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> hold(mixer->mutex);
    const uint32_t frame = static_cast<uint32_t>(position >> 32);
    uint32_t lead = 0;
    if (playing) {
        // Source frames one backend period consumes, rounded up: 1024 output frames at 8000 Hz
        // take 185.8, so 186. The cap of frames - 1 keeps the write cursor from lapping the play
        // cursor in a short ring.
        const uint64_t ahead = (uint64_t{mixer->periodFrames} * frequency + SoundMixer::kOutputRate - 1) / SoundMixer::kOutputRate;
        lead = static_cast<uint32_t>(std::min<uint64_t>(ahead, frames - 1));
    }
    if (play) *play = frame * format.blockAlign;
    if (write) *write = (frame + lead) % frames * format.blockAlign;
}

int32_t SoundBuffer::SetCurrentPosition(uint32_t offset) {
    if (offset >= size) return kSoundInvalidParam;
    std::lock_guard<std::mutex> hold(mixer->mutex);
    // Rounds down to a whole frame and clears the fraction: with 4-byte frames, offset 10 selects
    // frame 2 at byte 8.
    position = uint64_t{offset / format.blockAlign} << 32;
    return kSoundOk;
}

int32_t SoundBuffer::Lock(uint32_t offset, uint32_t bytes, SoundLock& lock) {
    lock = SoundLock();
    if (offset >= size || bytes == 0 || bytes > size) return kSoundInvalidParam;
    std::lock_guard<std::mutex> hold(mixer->mutex);
    if (locked) return kSoundInvalidCall;
    locked = true;
    lockOffset = offset;
    // In a ring of 1000 bytes, locking 300 from offset 900 gives a first part of 100 and a second
    // of 200 at the start.
    lockFirst = std::min(bytes, size - offset);
    lockSecond = bytes - lockFirst;
    // The copy starts with the ring's present bytes, so those the caller leaves alone are written
    // back unchanged.
    std::memcpy(lockCopy.data() + offset, ring.data() + offset, lockFirst);
    std::memcpy(lockCopy.data(), ring.data(), lockSecond);
    lock.first = std::span<uint8_t>(lockCopy.data() + offset, lockFirst);
    lock.second = std::span<uint8_t>(lockCopy.data(), lockSecond);
    return kSoundOk;
}

int32_t SoundBuffer::Unlock(const SoundLock& lock) {
    std::lock_guard<std::mutex> hold(mixer->mutex);
    if (!locked) return kSoundInvalidCall;
    // A span must start where Lock placed it and may be shorter, or empty to write nothing. A
    // mismatch leaves the buffer locked, so Unlock can be called again with the right spans.
    const bool firstOk = lock.first.empty() || (lock.first.data() == lockCopy.data() + lockOffset && lock.first.size() <= lockFirst);
    const bool secondOk = lock.second.empty() || (lock.second.data() == lockCopy.data() && lock.second.size() <= lockSecond);
    if (!firstOk || !secondOk) return kSoundInvalidParam;
    std::memcpy(ring.data() + lockOffset, lockCopy.data() + lockOffset, lock.first.size());
    std::memcpy(ring.data(), lockCopy.data(), lock.second.size());
    locked = false;
    return kSoundOk;
}

int32_t SoundBuffer::SetNotificationPositions(const SoundNotify* records, int count) {
    if (count < 0 || (count > 0 && !records)) return kSoundInvalidParam;
    // All records are checked before anything changes, so a bad one leaves the old set in place.
    for (int i = 0; i < count; ++i)
        if (records[i].offset != kSoundNotifyStop && records[i].offset >= size) return kSoundInvalidParam;
    std::lock_guard<std::mutex> hold(mixer->mutex);
    if (playing) return kSoundInvalidCall;
    notifications.assign(records, records + count);
    return kSoundOk;
}

int32_t SoundBuffer::Play(bool loop) {
    std::lock_guard<std::mutex> hold(mixer->mutex);
    // On a buffer already playing this only changes the loop mode; the position is untouched.
    looping = loop;
    playing = true;
    return kSoundOk;
}

int32_t SoundBuffer::Stop() {
    std::lock_guard<std::mutex> hold(mixer->mutex);
    if (playing) StopAndNotify();
    return kSoundOk;
}

void SoundBuffer::StopAndNotify() {
    // Cleared before the events are set, and under the lock, so a woken thread that asks GetStatus
    // sees the buffer stopped.
    playing = false;
    for (const SoundNotify& n : notifications)
        if (n.offset == kSoundNotifyStop && n.event) n.event->Set();
}

int32_t SoundBuffer::SetVolume(int32_t value) {
    if (value < kSoundVolumeSilent || value > 0) return kSoundInvalidParam;
    std::lock_guard<std::mutex> hold(mixer->mutex);
    volume = value;
    UpdateGains();
    return kSoundOk;
}

int32_t SoundBuffer::SetPan(int32_t value) {
    if (value < kSoundPanLeft || value > kSoundPanRight) return kSoundInvalidParam;
    std::lock_guard<std::mutex> hold(mixer->mutex);
    pan = value;
    UpdateGains();
    return kSoundOk;
}

void SoundBuffer::UpdateGains() {
    // Pan only attenuates the far side: volume -200 with pan 1000 gives -1200 on the left and -200
    // on the right.
    gainLeft = GainOf(volume - std::max(pan, 0));
    gainRight = GainOf(volume - std::max(-pan, 0));
}

int32_t SoundBuffer::SetFrequency(uint32_t value) {
    // Zero is replaced before the range check, which would otherwise reject it.
    if (value == 0) value = format.samplesPerSecond;
    if (value < kSoundFrequencyMin || value > kSoundFrequencyMax) return kSoundInvalidParam;
    std::lock_guard<std::mutex> hold(mixer->mutex);
    frequency = value;
    return kSoundOk;
}

// Covers the bytes from fromByte up to but not including toByte, so passes that follow each other
// do not report a byte twice. With one wrap in a 1000-byte ring, 900 to 100 signals offsets 950
// and 50 but not 500; two wraps have passed every offset.
void SoundBuffer::NotifyPassed(uint32_t fromByte, uint32_t toByte, uint32_t wraps) {
    if (wraps == 0 && fromByte == toByte) return;
    for (const SoundNotify& n : notifications) {
        // The stop marker is the largest offset and would count as passed on any wrap, so it is
        // skipped here.
        if (n.offset == kSoundNotifyStop || !n.event) continue;
        const bool passed = wraps >= 2 || (wraps == 0 ? n.offset >= fromByte && n.offset < toByte
                                                       : n.offset >= fromByte || n.offset < toByte);
        if (passed) n.event->Set();
    }
}
