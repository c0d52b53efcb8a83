/*
 * Holds one sound's OpenAL buffer and source, which are made and freed separately. Loading fills
 * the buffer and sets name, which marks the sound as loaded; ApplyParameters makes the source and
 * sends it the stored values, and Play starts it. The setters store their value first and pass it
 * on only when a source exists, so they work at any time. DeleteSource gives up the voice but
 * keeps the sound, while Release drops both.
 */
#include "sound/sound3d_source.h"

#include <AL/al.h>

#include "platform/path_resolver.h"
#include "sound/location_sounds.h"

namespace {

// Reads the error of the OpenAL call just made, so no error is left for a later call to inherit.
bool AlOk() { return alGetError() == AL_NO_ERROR; }

// One OpenAL object of generator's kind, unless made already; true when it exists afterwards.
bool MakeOnce(void (*generator)(ALsizei, ALuint*), uint8_t& made, uint32_t& name) {
    if (made) return true;
    // Generated into a temporary, so a failure leaves name and made untouched and a later call can
    // try again.
    ALuint fresh = 0;
    generator(1, &fresh);
    if (!AlOk()) return false;
    name = fresh;
    made = 1;
    return true;
}

// The playing time of a decoded WAV: its bytes over the bytes a second of its format takes.
float SecondsOf(const WaveCacheEntry& entry) {
    // Stereo 16-bit takes 4 bytes a frame, so 176400 bytes at 22050 Hz last 176400 / 4 / 22050 = 2
    // seconds. An unknown format or a frequency of 0 or less gives 0.
    int32_t frameBytes = 0;
    switch (entry.format) {
        case AL_FORMAT_MONO8: frameBytes = 1; break;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO8: frameBytes = 2; break;
        case AL_FORMAT_STEREO16: frameBytes = 4; break;
        default: return 0.0f;
    }
    if (entry.frequency <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(entry.data.size()) / frameBytes / entry.frequency);
}

}  // namespace

Sound3DSource::~Sound3DSource() { Release(); }

bool Sound3DSource::Create() { return CreateSource() && CreateBuffer(); }

bool Sound3DSource::CreateBuffer() { return MakeOnce(alGenBuffers, hasBuffer, buffer); }

bool Sound3DSource::CreateSource() { return MakeOnce(alGenSources, hasSource, source); }

void Sound3DSource::Release() {
    // The source goes first, because OpenAL refuses to delete a buffer that is still attached to
    // one.
    DeleteSource();
    DeleteBuffer();
}

void Sound3DSource::DeleteBuffer() {
    if (hasBuffer) {
        alDeleteBuffers(1, &buffer);
        AlOk();  // an OpenAL that is gone already has nothing left to free
    }
    hasBuffer = 0;
    name.clear();
}

void Sound3DSource::DeleteSource() {
    if (hasSource) {
        alDeleteSources(1, &source);
        AlOk();
    }
    hasSource = 0;
}

bool Sound3DSource::LoadFromCache(const WaveCacheEntry* entry, bool withSource) {
    if (!name.empty()) {
        // The same sound is not uploaded again. Another name, or no entry, first releases what is
        // held.
        if (entry && CompareNoCase(name, entry->name) == 0) return true;
        Release();
    }
    if (!entry || entry->name.empty()) return false;
    if (!(withSource ? Create() : CreateBuffer())) return false;
    // OpenAL copies the samples, so the entry may go afterwards; LoadFile relies on this with its
    // local one.
    alBufferData(buffer, entry->format, entry->data.data(), static_cast<ALsizei>(entry->data.size()), entry->frequency);
    if (!AlOk()) return false;
    name = entry->name;
    length = SecondsOf(*entry);
    return withSource ? SendParameters() : true;
}

bool Sound3DSource::LoadFile(const char* fileName, bool withSource) {
    if (!fileName) return false;
    if (!name.empty() && CompareNoCase(name, fileName) == 0) return true;
    WaveCacheEntry entry;
    // Loaded before anything is released, so a file that fails to load leaves the present sound in
    // place.
    if (!entry.Load(fileName)) return false;
    return LoadFromCache(&entry, withSource);
}

bool Sound3DSource::ApplyParameters() {
    // Create keeps whatever exists already, so after DeleteSource only the source is made anew.
    if (name.empty() || !Create()) return false;
    return SendParameters();
}

bool Sound3DSource::SendParameters() {
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    if (!AlOk()) return false;
    alSourcef(source, AL_PITCH, 1.0f);
    if (!AlOk()) return false;
    alSourcef(source, AL_GAIN, gain);
    if (!AlOk()) return false;
    alSource3f(source, AL_POSITION, position.x, position.y, position.z);
    if (!AlOk()) return false;
    alSource3f(source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    if (!AlOk()) return false;
    alSource3f(source, AL_DIRECTION, direction.x, direction.y, direction.z);
    if (!AlOk()) return false;
    // The rolloff is not stored, so kRolloff is sent whatever an earlier SetDistances was given.
    SetDistances(radius, kRolloff);
    return true;
}

bool Sound3DSource::Play(bool looped) {
    loop = looped ? 1 : 0;
    if (!hasBuffer || !hasSource || name.empty()) return false;
    alSourcei(source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
    if (!AlOk()) return false;
    alSourcePlay(source);
    if (!AlOk()) return false;
    played = 0.0f;
    stopped = 0;
    // Called last, since the owner may delete this source from the callback; no member is touched
    // after it. Stop follows the same rule.
    if (owner) owner->OnPlay();
    return true;
}

bool Sound3DSource::IsPlaying() {
    if (!hasBuffer || name.empty()) return false;
    if (!hasSource) return true;
    if (!loop) return !HasEnded();
    return GetState() == AL_PLAYING;
}

void Sound3DSource::AdvanceClock(float seconds) {
    // Time counts only while a one-shot holds a source, so waiting for a voice does not use up its
    // length.
    if (hasSource && !loop && !stopped && seconds > 0.0f) played += seconds;
}

int32_t Sound3DSource::GetState() {
    // 0 is none of OpenAL's state values, so a sound without a source, or a failed query, matches
    // neither AL_PLAYING nor AL_STOPPED.
    if (!hasBuffer || !hasSource || name.empty()) return 0;
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return AlOk() ? state : 0;
}

bool Sound3DSource::Stop() {
    if (!hasBuffer || !hasSource || name.empty()) return false;
    alSourceStop(source);
    if (!AlOk()) return false;
    stopped = 1;
    if (owner) owner->OnStop();
    return true;
}

void Sound3DSource::SetPosition(const Vec3& value) {
    position = value;
    if (!hasSource) return;
    alSource3f(source, AL_POSITION, value.x, value.y, value.z);
    AlOk();
}

void Sound3DSource::SetDistances(float reach, float rolloff) {
    radius = reach;
    // Kept so that ScoreSource can reject distant sounds without taking a root.
    radiusSquared = reach * reach;
    if (!hasSource) return;
    alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
    if (!AlOk()) return;
    // A reach of 23 gives a reference distance of 10. The maximum distance does not itself silence
    // a sound; beyond the radius it scores 0 and Update stops it or takes its voice.
    alSourcef(source, AL_REFERENCE_DISTANCE, reach / 2.3f);
    if (!AlOk()) return;
    alSourcef(source, AL_MAX_DISTANCE, reach);
    AlOk();
}

void Sound3DSource::SetGain(float value) {
    gain = value;
    if (!hasSource) return;
    alSourcef(source, AL_GAIN, value);
    AlOk();
}

void Sound3DSource::SetPriority(int32_t value) { priority = value; }
