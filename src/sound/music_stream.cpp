#include "sound/music_stream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/sound/sound_result.h"
#include "sound/ogg_decoder.h"
#include "sound/sound_globals.h"
#include "sound/sound_interface.h"
#include "sound/sound_report.h"
#include "sound/stream_ring.h"

namespace {
using Hold = std::lock_guard<std::recursive_mutex>;
}

MusicStream::MusicStream(int32_t streamIndex) : index(streamIndex) {}

MusicStream::~MusicStream() {
    Hold hold(soundMutex);
    playing = false;
    buffer.reset();
    decoder.reset();
}

bool MusicStream::CreateBuffer(const WaveFormat& wanted) {
    Hold hold(soundMutex);
    format = wanted;
    bufferReady = MakeBuffer();
    return bufferReady;
}

bool MusicStream::MakeBuffer() {
    buffer.reset();
    endOfData = false;
    playedBytes = 0;
    lastCursor = 0;
    buffer = CreateStreamBuffer(format, 2, index, segmentSize, bufferSize, notifications);  // two seconds
    return buffer != nullptr;
}

int32_t MusicStream::Open(const char* name) {
    Hold hold(soundMutex);
    playing = false;
    decoder.reset();
    if (!name) name = "";
    auto opened = std::make_unique<OggDecoder>();
    // A file that is missing, outside the data roots or not Ogg Vorbis is refused alike; the caller
    // reports it.
    if (opened->Open(name) != OggDecoder::kOpened) return -1;
    if (std::strlen(name) > kMaxName) {
        ReportSoundFailure("Too long music name: %s", name);
        return -1;
    }
    currentName = name;
    decoder = std::move(opened);
    format = WaveFormat();
    format.formatTag = kWaveFormatPcm;
    format.channels = static_cast<uint16_t>(std::min(decoder->channels, 0xFFFF));
    format.samplesPerSecond = static_cast<uint32_t>(decoder->rate);
    format.bitsPerSample = 16;
    format.blockAlign = static_cast<uint16_t>(format.channels * 2);
    format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    // Every file gets a buffer of its own format; one the device cannot play (more than two
    // channels, a rate out of range) leaves the stream without a buffer until the next Open.
    return MakeBuffer() ? kSoundOk : kSoundFail;
}

int32_t MusicStream::Play(int32_t loops, int32_t volumeValue) {
    Hold hold(soundMutex);
    loopsLeft = loops;
    if (!buffer || !decoder) return kSoundFail;
    if (buffer->GetStatus() & kSoundStatusBufferLost) buffer->Restore();

    // Start protocol. The counters and the end flag are reset before the fill, which may set the
    // flag again for a file that ends inside the buffer.
    buffer->SetCurrentPosition(0);
    endOfData = false;
    decodedBytes = 0;
    playedBytes = 0;
    lastCursor = 0;
    SoundLock locked;
    const int32_t result = buffer->Lock(0, bufferSize, locked);
    if (result != kSoundOk) return result;
    Fill(locked.first.data(), static_cast<uint32_t>(locked.first.size()));
    Fill(locked.second.data(), static_cast<uint32_t>(locked.second.size()));
    buffer->Unlock(locked);
    writePosition = static_cast<uint32_t>(locked.first.size() + locked.second.size()) % bufferSize;

    volume = volumeValue;
    SendVolume(volume + volumeOffset);
    playing = true;
    const int32_t started = buffer->Play(true);
    if (started != kSoundOk) {
        playing = false;
        return started;
    }
    ended = false;
    return kSoundOk;
}

void MusicStream::SendVolume(int32_t value) { buffer->SetVolume(std::clamp(value, kSoundVolumeSilent, 0)); }

void MusicStream::Fill(uint8_t* destination, uint32_t length) {
    Hold hold(soundMutex);
    if (length == 0) return;
    uint32_t done = 0;
    if (!endOfData && decoder && format.blockAlign != 0) {
        const uint32_t whole = length - length % format.blockAlign;
        bool counted = false;         // the loop count drops once per fill, however often the file ends
        bool rewound = false;
        bool decodedSinceRewind = false;
        while (done < whole) {
            const uint32_t got = decoder->Decode(destination + done, whole - done);
            if (got > 0) {
                done += got;
                decodedBytes += got;
                decodedSinceRewind = true;
                continue;
            }
            // The file ended (or could not be decoded further).
            if (!counted) {
                if (loopsLeft > 0) --loopsLeft;
                counted = true;
            }
            if (loopsLeft == 0) {
                endOfData = true;
                break;
            }
            // A file that gives nothing after a rewind, or cannot rewind, would loop for ever in
            // silence: it ends as if this were its last pass, so the stream stops.
            if ((rewound && !decodedSinceRewind) || !decoder->Rewind()) {
                loopsLeft = 0;
                endOfData = true;
                break;
            }
            rewound = true;
            decodedSinceRewind = false;
        }
    }
    std::memset(destination + done, 0, length - done);
}

void MusicStream::OnSegment() {
    Hold hold(soundMutex);
    if (!buffer || !playing) return;
    uint32_t cursor = 0;
    buffer->GetCurrentPosition(&cursor, nullptr);
    if (!TakePlayCursor(cursor, writePosition, bufferSize, lastCursor, playedBytes)) return;
    if (fading) {
        if (fadeLevel <= kFadeEnd) {
            Stop();
            return;
        }
        // The fade level alone is the buffer's volume while fading.
        fadeLevel += fadeStep;
        SendVolume(fadeLevel);
    }
    SoundLock locked;
    if (buffer->Lock(writePosition, segmentSize, locked) != kSoundOk) return;
    Fill(locked.first.data(), static_cast<uint32_t>(locked.first.size()));
    Fill(locked.second.data(), static_cast<uint32_t>(locked.second.size()));
    buffer->Unlock(locked);
    if (endOfData && loopsLeft == 0 && playedBytes >= decodedBytes) Stop();
    writePosition = static_cast<uint32_t>(writePosition + locked.first.size() + locked.second.size()) % bufferSize;
}

void MusicStream::OnEnd() {
    Hold hold(soundMutex);
    ended = true;
    if (!followPending) return;
    followPending = false;
    // Taken before the call: starting the follow-on may set a new one.
    const std::string name = followName;
    const int32_t loops = followLoops;
    followLoops = -1;
    SoundPlayMusic(name.c_str(), loops, followVolume);
}

void MusicStream::Stop() {
    Hold hold(soundMutex);
    if (buffer) {
        buffer->Stop();
        playing = false;
        decodedBytes = 0;
    }
    fadeLevel = 0;
    fading = false;
    fadeStep = -300;
}

bool MusicStream::IsPlaying() {
    Hold hold(soundMutex);
    return buffer && (buffer->GetStatus() & kSoundStatusPlaying);
}

void MusicStream::SetVolume(int32_t volumeValue) {
    Hold hold(soundMutex);
    if (!buffer || !playing) return;
    if (buffer->SetVolume(std::clamp(volumeValue + volumeOffset, kSoundVolumeSilent, 0)) == kSoundOk) volume = volumeValue;
}

int32_t MusicStream::SetGlobalVolume(int32_t value) {
    Hold hold(soundMutex);
    if (value <= 0) {
        globalVolume = value;
        SetDucked(ducked);
    }
    return globalVolume;
}

void MusicStream::SetDucked(bool flag) {
    Hold hold(soundMutex);
    ducked = flag;
    volumeOffset = globalVolume + outFade + (ducked ? kDuckVolume : 0);
    SetVolume(volume);
}

void MusicStream::SetOutFade(int32_t value) {
    Hold hold(soundMutex);
    if (value > 0) return;
    outFade = value;
    SetDucked(ducked);
}

void MusicStream::FadeOut(int32_t step) {
    Hold hold(soundMutex);
    if (step >= 0) return;
    if (!fading) {
        fading = true;
        fadeLevel = 0;
    }
    fadeStep = step;
}
