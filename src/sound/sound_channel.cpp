#include "sound/sound_channel.h"

#include <algorithm>
#include <cstring>

#include "platform/sound/sound_result.h"
#include "sound/sound_globals.h"
#include "sound/sound_report.h"
#include "sound/stream_ring.h"
#include "sound/wave_file.h"

SoundChannel::SoundChannel(int32_t channelIndex) : index(channelIndex) {}

SoundChannel::~SoundChannel() {
    std::lock_guard<std::mutex> hold(lock);
    playing = false;
    buffer.reset();
    reader.reset();
}

bool SoundChannel::CreateBuffer(const WaveFormat& wanted) {
    std::lock_guard<std::mutex> hold(lock);
    format = wanted;
    return MakeBuffer();
}

bool SoundChannel::MakeBuffer() {
    buffer.reset();
    endOfData = false;
    playedBytes = 0;
    lastCursor = 0;
    buffer = CreateStreamBuffer(format, 1, index, segmentSize, bufferSize, notifications);  // one second
    return buffer != nullptr;
}

int32_t SoundChannel::Load(const char* fileName) {
    std::lock_guard<std::mutex> hold(lock);
    if (!fileName) fileName = "";
    playing = false;
    id = -1;
    reader = std::make_unique<WaveFile>();
    if (reader->Open(fileName) < 0) {
        reader.reset();
        return -1;
    }
    if (std::strlen(fileName) > kMaxName) {
        ReportSoundFailure("Too long sample name: %s", fileName);
        reader.reset();
        return -1;
    }
    // Compressed formats are not decoded, and a PCM layout the mixer cannot play is refused here.
    if (!IsPlayablePcm(reader->format)) {
        reader.reset();
        return -1;
    }
    name = fileName;
    int32_t result = kSoundOk;
    if (buffer && reader->format.channels == format.channels && reader->format.bitsPerSample == format.bitsPerSample) {
        // Same frame layout: the buffer stays (with the size made for the earlier rate) and plays at the file's rate.
        result = buffer->SetFrequency(reader->format.samplesPerSecond);
        format = reader->format;
    } else {
        format = reader->format;
        if (!MakeBuffer()) {
            reader.reset();
            result = kSoundFail;
        }
    }
    frequencyFactor = 1.0f;
    return result;
}

int32_t SoundChannel::Play(bool looped, int32_t panValue, int32_t volumeValue, int8_t priorityValue) {
    std::lock_guard<std::mutex> hold(lock);
    loop = looped;
    priority = priorityValue;
    if (!buffer || !reader) return kSoundFail;
    if (buffer->GetStatus() & kSoundStatusBufferLost) buffer->Restore();

    // Start protocol. The end flag is cleared before the fill, which may set it again for a short
    // one-shot sound; cleared after, a replayed sound would start with a buffer of silence.
    buffer->SetCurrentPosition(0);
    endOfData = false;
    playedBytes = 0;
    lastCursor = 0;
    int32_t result = reader->Reset();
    if (result != kSoundOk) return result;
    SoundLock locked;
    result = buffer->Lock(0, bufferSize, locked);
    if (result != kSoundOk) return result;
    result = Fill(locked.first.data(), static_cast<uint32_t>(locked.first.size()));
    if (result == kSoundOk) result = Fill(locked.second.data(), static_cast<uint32_t>(locked.second.size()));
    buffer->Unlock(locked);
    if (result != kSoundOk) return result;
    writePosition = static_cast<uint32_t>(locked.first.size() + locked.second.size()) % bufferSize;

    volume = volumeValue;
    pan = std::clamp(panValue, kSoundPanLeft, kSoundPanRight);
    buffer->SetVolume(EffectiveVolume());
    buffer->SetPan(pan);
    playing = true;
    result = buffer->Play(true);
    if (result != kSoundOk) {
        playing = false;
        return result;
    }
    ended = false;
    return kSoundOk;
}

int32_t SoundChannel::EffectiveVolume() const {
    return std::max(volume + duckOffset + soundVolumeOffset, kSoundVolumeSilent);
}

// A read error ends the sound: the rest of the part becomes silence, never older bytes of the ring.
int32_t SoundChannel::Fill(uint8_t* destination, uint32_t length) {
    if (length == 0) return kSoundOk;
    uint32_t done = 0;
    bool rewound = false;
    int32_t result = kSoundOk;
    while (done < length && !endOfData) {
        uint32_t got = 0;
        result = reader->Read(length - done, destination + done, &got);
        if (result != kSoundOk) break;
        done += got;
        if (got > 0) rewound = false;
        if (done == length) break;
        // Looped sounds rewind; a file without data would rewind for ever, so it ends like a one-shot.
        if (!loop || rewound) {
            endOfData = true;
            break;
        }
        result = reader->Reset();
        if (result != kSoundOk) break;
        rewound = true;
    }
    if (result != kSoundOk) endOfData = true;
    std::memset(destination + done, format.bitsPerSample == 8 ? 0x80 : 0, length - done);
    return result;
}

void SoundChannel::OnSegment() {
    std::lock_guard<std::mutex> hold(lock);
    if (!buffer || !reader || !playing) return;
    uint32_t cursor = 0;
    buffer->GetCurrentPosition(&cursor, nullptr);
    if (!TakePlayCursor(cursor, writePosition, bufferSize, lastCursor, playedBytes)) return;
    SoundLock locked;
    if (buffer->Lock(writePosition, segmentSize, locked) != kSoundOk) return;
    int32_t result = Fill(locked.first.data(), static_cast<uint32_t>(locked.first.size()));
    if (result == kSoundOk) Fill(locked.second.data(), static_cast<uint32_t>(locked.second.size()));
    buffer->Unlock(locked);
    // The RIFF size as far as the file reaches: a streamed file stores all one bits there and would
    // otherwise keep its channel busy with silence for ever.
    if (endOfData && playedBytes >= reader->riffSizeInFile) {
        buffer->Stop();
        id = -1;
    }
    writePosition = static_cast<uint32_t>(writePosition + locked.first.size() + locked.second.size()) % bufferSize;
}

void SoundChannel::OnEnd() {
    id = -1;
    playing = false;
    ended = true;
}

void SoundChannel::Stop() {
    std::lock_guard<std::mutex> hold(lock);
    if (!buffer) return;
    buffer->Stop();
    id = -1;
    position.reset();
    playing = false;
}

bool SoundChannel::IsPlaying() {
    std::lock_guard<std::mutex> hold(lock);
    return buffer && (buffer->GetStatus() & kSoundStatusPlaying);
}

void SoundChannel::SetVolume(int32_t volumeValue) {
    std::lock_guard<std::mutex> hold(lock);
    if (!buffer || !playing) return;
    volume = volumeValue;
    buffer->SetVolume(EffectiveVolume());
}

void SoundChannel::SetPan(int32_t panValue) {
    std::lock_guard<std::mutex> hold(lock);
    if (!buffer || !playing) return;
    pan = std::clamp(panValue, kSoundPanLeft, kSoundPanRight);
    buffer->SetPan(pan);
}

void SoundChannel::SetFrequency(float factor) {
    std::lock_guard<std::mutex> hold(lock);
    if (!buffer || !playing) return;
    const double rate = static_cast<double>(format.samplesPerSecond) * factor;
    // A negative or huge product is refused by the buffer like any rate out of its range.
    buffer->SetFrequency(rate >= 0.0 && rate < 4294967296.0 ? static_cast<uint32_t>(rate) : UINT32_MAX);
    frequencyFactor = factor;
}
