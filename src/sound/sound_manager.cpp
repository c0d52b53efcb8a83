/*
 * Play numbers a request from nextSequence, then finds it a channel, takes one from another sound,
 * queues it when looped, or refuses it. Once per frame Update moves the music's duck and clock,
 * ends the exclusive state, restarts queued sounds on idle channels and recomputes loudness from
 * the camera distance. A sound keeps its id when it moves between channel and queue, so lookups by
 * id search the channels first and the queue second. Calls run under the recursive soundMutex and
 * may therefore nest; the private helpers rely on their caller's lock.
 */
#include "sound/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/logging/missing_lookup.h"
#include "app/camera/camera.h"
#include "app/shell/frame_loop.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "platform/sound/sound_device.h"
#include "sound/music_stream.h"
#include "sound/sound_channel.h"
#include "sound/sound_interface.h"
#include "sound/sound_report.h"
#include "sound/sound_thread.h"
#include "world/location/location.h"

// Read and written under soundMutex. It also stays set to a manager that is not ready, so a
// non-null pointer does not mean that sound works.
SoundManager* soundManager = nullptr;

std::function<std::unique_ptr<SoundDevice>(std::string& error)> soundDeviceMaker = [](std::string& error) {
    return SoundDevice::CreateDefault(&error);
};

namespace {

using Hold = std::lock_guard<std::recursive_mutex>;

constexpr float kDefaultRadius = 850.0f;
constexpr float kDistanceLoss = 4000.0f;  // hundredths of a decibel lost at the radius
constexpr float kMaxPan = 4000.0f;
constexpr float kMusicDuckFloor = 0.3f;
// One below kInaudible: Play drops a one-shot sound with this volume and queues a looped one.
constexpr int32_t kBeyondRadius = -4001;  // just below what a sound needs to start

// Turns a null name into an empty one, because std::string and %s both need a real string.
const char* NameOf(const char* name) { return name ? name : ""; }

}  // namespace

SoundManager::SoundManager(void* windowHandle, const void* deviceGuid, bool musicWanted, int channels)
    : window(windowHandle), device(deviceGuid) {
    Hold hold(soundMutex);
    format.formatTag = kWaveFormatPcm;
    format.channels = 2;
    format.samplesPerSecond = 44100;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    format.averageBytesPerSecond = format.blockAlign * format.samplesPerSecond;
    // Only the stored count is clamped. Init gets the raw number as well, since 0 means sound off:
    // channelCount is then 2, both channels are made, and Init returns false before it opens a
    // device.
    channelCount = std::clamp(channels, 2, kMaxSoundChannels);
    CloseSoundEvents();
    for (QueuedSound& entry : queue) entry = QueuedSound();
    savedMusicName.clear();
    ready = Init(musicWanted, channels);
}

bool SoundManager::Init(bool musicWanted, int requestedChannels) {
    // The channels and streams exist even when sound is off, so every call finds them.
    for (int i = 0; i < channelCount; ++i) {
        channels[i] = std::make_unique<SoundChannel>(i);
        soundChannels[i] = channels[i].get();
    }
    // The streams take the two indices after the channels, which also select their event pairs:
    // with 8 channels, music uses 8 and speech 9.
    music = std::make_unique<MusicStream>(channelCount);
    speech = std::make_unique<MusicStream>(channelCount + 1);
    musicStream = music.get();
    speechStream = speech.get();
    musicTime = -1.0f;
    if (requestedChannels == 0) return false;

    std::string error;
    // An empty maker counts as having no device; error then stays empty in the warning.
    ownedDevice = soundDeviceMaker ? soundDeviceMaker(error) : nullptr;
    if (!ownedDevice) {
        debugLog->Warning(nullptr, 0, "sound device: %s; the game runs silent", error.c_str());
        return false;
    }
    directSound = ownedDevice.get();
    for (int i = 0; i < channelCount; ++i) {
        // The event pair is made before the buffer that signals it. One channel without a buffer
        // leaves the whole manager not ready, unlike a stream without one.
        CreateSoundEventPair(i);
        if (!channels[i]->CreateBuffer(format)) return false;
    }
    if (!musicWanted) musicEnabled = 0;
    // Without their buffers the streams only leave music or speech unavailable.
    CreateSoundEventPair(channelCount + 1);
    speech->CreateBuffer(format);
    CreateSoundEventPair(channelCount);
    music->CreateBuffer(format);
    return true;
}

SoundManager::~SoundManager() {
    Stop(-1);
    // Must come before the lock: the sound thread takes soundMutex around its handlers, so waiting
    // for its end while holding the mutex could deadlock.
    StopSoundThread();
    Hold hold(soundMutex);
    if (soundManager == this) soundManager = nullptr;
    // The buffers go before the events they signal: the device may still be mixing the music.
    for (int i = 0; i < kMaxSoundChannels; ++i) {
        soundChannels[i] = nullptr;
        channels[i].reset();
    }
    musicStream = speechStream = nullptr;
    music.reset();
    speech.reset();
    CloseSoundEvents();
    directSound = nullptr;
    ownedDevice.reset();
}

bool CreateSoundManager(void* window, const void* deviceGuid, bool musicWanted, int channels) {
    // The old manager goes first because both would use the same global channel and stream
    // pointers, which its destructor sets to null.
    DestroySoundManager();
    SoundManager* made = new SoundManager(window, deviceGuid, musicWanted, channels);
    {
        Hold hold(soundMutex);
        soundManager = made;
    }
    // The manager is already published here, so a failed start leaves it in place without a sound
    // thread.
    if (!made->ready) return false;
    StartSoundThread();
    return true;
}

// Copies the pointer under the lock but deletes outside it, as the destructor has to stop the
// sound thread unlocked. Without a manager the delete does nothing.
void DestroySoundManager() {
    SoundManager* manager;
    {
        Hold hold(soundMutex);
        manager = soundManager;
    }
    delete manager;
}

int SoundManager::CountLowPriority() {
    int count = 0;
    for (int i = 0; i < channelCount; ++i)
        if (channels[i]->IsPlaying() && channels[i]->priority < kLowPriority) ++count;
    return count;
}

// Stores the request in the first free entry and returns its id, or -1 when all entries are taken.
// The id is nextSequence, which Play has just raised, so it must be called before another number
// is drawn.
int32_t SoundManager::Queue(const char* name, int priority, int32_t volume, int32_t pan, const Vec3* position,
                            int32_t radius) {
    for (QueuedSound& entry : queue) {
        if (entry.id != -1) continue;
        entry.name = NameOf(name);
        entry.priority = static_cast<int8_t>(priority);
        entry.id = nextSequence;
        entry.volume = volume;
        entry.pan = pan;
        entry.frequencyFactor = 1.0f;
        entry.radius = radius;
        entry.position = position ? std::optional<Vec3>(*position) : std::nullopt;
        return entry.id;
    }
    return -1;
}

QueuedSound* SoundManager::FindQueued(int32_t id) {
    if (id == -1) return nullptr;  // the mark of a free entry
    for (QueuedSound& entry : queue)
        if (entry.id == id) return &entry;
    return nullptr;
}

// Only copies the channel's sound into a free entry under the same id, so the caller's id stays
// valid. The channel itself keeps playing until the caller stops it.
bool SoundManager::ParkChannel(int channelIndex) {
    Hold hold(soundMutex);
    if (channelIndex < 0 || channelIndex >= channelCount) return false;
    const SoundChannel& channel = *channels[channelIndex];
    // A sound whose id a late stop notification took can be reached by no one (and an entry with
    // id -1 would count as free).
    if (channel.id == -1) return false;
    for (QueuedSound& entry : queue) {
        if (entry.id != -1) continue;
        entry.name = channel.name;
        entry.priority = channel.priority;
        entry.id = channel.id;
        entry.volume = channel.volume;
        entry.pan = channel.pan;
        entry.frequencyFactor = channel.frequencyFactor;
        entry.position = channel.position;
        entry.radius = channel.radius;
        return true;
    }
    return false;
}

// Gives every channel but one the offset; except -1 spares none. Setting each channel's own volume
// again applies the new offset to sounds already playing.
void SoundManager::SetDuckOffsets(int32_t offset, int except) {
    for (int i = 0; i < channelCount; ++i) {
        if (i == except) continue;
        channels[i]->duckOffset = offset;
        channels[i]->SetVolume(channels[i]->volume);
    }
}

// Applies the refusals first, then looks for an idle channel, then for one to take, and only then
// loads and starts the sound. The returned number is the sound's id whether it plays or waits.
int32_t SoundManager::Play(const char* name, bool loop, int priority, int32_t volume, int32_t pan,
                           const Vec3* position, int32_t radius) {
    Hold hold(soundMutex);
    if (!SoundIsEnabled()) return -1;
    if ((volume < kInaudible || soundVolumeOffset < kInaudible) && !loop) return -1;
    // The number is used up even if the request is refused below, so ids can have gaps but grow
    // with each request.
    const int32_t sequence = ++nextSequence;
    // With 8 channels, four playing sounds below priority -50 make a fifth such request fail, even
    // a looped one, which is not queued here.
    if (priority < kLowPriority && CountLowPriority() >= channelCount / 2) return -1;

    // Only channels whose ended flag is set are considered: a sound that started normally and
    // still plays is never taken. Such a channel that plays has been restarted after a late stop
    // notification and may be stolen.
    int chosen = -1;
    bool lowerFound = false;
    for (int i = 0; i < channelCount; ++i) {
        SoundChannel& channel = *channels[i];
        if (!channel.ended) continue;
        if (!channel.IsPlaying()) {
            chosen = i;
            break;
        }
        if (channel.priority < priority) lowerFound = true;
    }
    if (chosen < 0) {
        if (!lowerFound) return loop ? Queue(name, priority, volume, pan, position, radius) : -1;
        // Takes the oldest candidate, by smallest sequence, of equal or lower priority. For a
        // request of priority 5, a candidate of priority 2 permits the steal, but an older one of
        // priority 5 is the one taken.
        for (int i = 0; i < channelCount; ++i) {
            const SoundChannel& channel = *channels[i];
            if (channel.ended && channel.priority <= priority &&
                (chosen < 0 || channel.sequence < channels[chosen]->sequence))
                chosen = i;
        }
        // No steal within 0.05 s of the last start: with a start at 9.97 and game time 10.00, 9.97
        // >= 9.95 holds. An idle channel is not subject to this.
        if (lastStartTime >= static_cast<float>(gameTime) - kStealGuard)
            return loop ? Queue(name, priority, volume, pan, position, radius) : -1;
    }
    // A looped sound too quiet to hear waits until it becomes audible.
    if (loop && volume < kInaudible) return Queue(name, priority, volume, pan, position, radius);

    SoundChannel& channel = *channels[chosen];
    // Parking comes before the new sound overwrites the channel's id, position and radius. If the
    // queue is full, the old sound is lost.
    if (channel.loop && channel.IsPlaying()) ParkChannel(chosen);
    channel.Stop();
    lastStartTime = static_cast<float>(gameTime);
    channel.sequence = sequence;
    if (channel.Load(name) < 0) {
        ReportMissing("sound", NameOf(name), "the sound channels");
        ReportSoundFailure("Wave file not found! %s", NameOf(name));
        return -1;
    }
    channel.id = sequence;
    if (swapSoundChannels) pan = -pan;
    channel.position = position ? std::optional<Vec3>(*position) : std::nullopt;
    channel.radius = radius;

    if (priority >= kExclusivePriority) {
        // One exclusive sound at a time, and no looped one; others drop to priority 9. Priority 10
        // lowers the other channels by (6 - 10) * 100 = -400, priority 12 by -600. Should the
        // start below fail, Update finds the channel idle and lifts the ducking.
        if (exclusiveChannel == -1 && !loop) {
            exclusiveChannel = chosen;
            SetDuckOffsets((6 - priority) * 100, chosen);
            SoundSetGlobalMusicFade(true);
        } else {
            priority = kExclusivePriority - 1;
        }
    }
    const int32_t result = channel.Play(loop, pan, volume, static_cast<int8_t>(priority));
    if (result < 0) {
        ReportSoundFailure("Cant play wave %s! Error=%x", NameOf(name), static_cast<unsigned>(result));
        return -1;
    }
    return channel.sequence;
}

// Starts from full volume and centre, which also remain when there is no current location. Passing
// the position on lets Update follow the camera afterwards.
int32_t SoundManager::PlayAt(const char* name, bool loop, int priority, const Vec3& position, int32_t radius) {
    Hold hold(soundMutex);
    int32_t pan = 0;
    int32_t volume = 0;
    AttenuateByDistance(position, pan, volume, radius);
    return Play(name, loop, priority, volume, pan, &position, radius);
}

int32_t SoundManager::PlaySample(const char* name, bool loop, int priority, int32_t volume) {
    return Play(name, loop, priority, volume, 0, nullptr, 0);
}

bool SoundManager::IsPlaying(int32_t id) {
    Hold hold(soundMutex);
    // -1 also marks channels without a sound and free entries, so it must not match them.
    if (id == -1) return false;
    for (int i = 0; i < channelCount; ++i)
        if (channels[i]->id == id && channels[i]->IsPlaying()) return true;
    return FindQueued(id) != nullptr;
}

void SoundManager::Stop(int32_t id) {
    Hold hold(soundMutex);
    // Stopping everything also clears the ids and the queue; otherwise waiting loops would restart
    // at the next Update.
    if (id == -1) {
        for (int i = 0; i < channelCount; ++i) {
            channels[i]->Stop();
            channels[i]->playing = false;
            channels[i]->id = -1;
        }
        for (QueuedSound& entry : queue) entry.id = -1;
        return;
    }
    for (int i = 0; i < channelCount; ++i) {
        if (channels[i]->id == id && channels[i]->IsPlaying()) {
            channels[i]->Stop();
            return;
        }
    }
    if (QueuedSound* entry = FindQueued(id)) entry->id = -1;
}

void SoundManager::SetVolume(int32_t id, int32_t volume) {
    Hold hold(soundMutex);
    if (!SoundIsEnabled()) return;
    for (int i = 0; i < channelCount; ++i) {
        SoundChannel& channel = *channels[i];
        if (channel.id != id || !channel.IsPlaying() || !channel.playing) continue;
        // Comes before parking, which copies channel.volume into the queue entry; RestartFromQueue
        // judges the sound by that value.
        channel.SetVolume(volume);
        // A looped sound too quiet to hear gives its channel up and waits in the queue.
        if (volume < kParkVolume && channel.loop) {
            ParkChannel(i);
            channel.Stop();
        }
        return;
    }
    if (QueuedSound* entry = FindQueued(id)) entry->volume = volume;
}

void SoundManager::SetPan(int32_t id, int32_t pan) {
    Hold hold(soundMutex);
    if (!SoundIsEnabled()) return;
    for (int i = 0; i < channelCount; ++i) {
        SoundChannel& channel = *channels[i];
        if (channel.id == id && channel.IsPlaying()) {
            channel.SetPan(pan);
            return;
        }
    }
    if (QueuedSound* entry = FindQueued(id)) entry->pan = pan;
}

void SoundManager::Update() {
    Hold hold(soundMutex);
    PrintPendingSoundReports();
    if (!SoundIsEnabled()) return;
    const float step = static_cast<float>(realFrameTime);

    // Speech lowers the factor by the frame's real seconds down to 0.3, and it climbs back to 1 at
    // the same rate. A full change takes 0.7 s; a frame of 0.02 s moves it from 1.0 to 0.98.
    const float duck = speech && speech->IsPlaying() ? std::max(kMusicDuckFloor, musicDuck - step)
                                                     : std::min(1.0f, musicDuck + step);
    if (duck != musicDuck) {
        musicDuck = duck;
        // Sets the unchanged music volume again so that the new duck factor takes effect.
        SoundSetMusicVolume(musicVolume);
    }
    if (musicTime >= 0.0f) musicTime += step;

    // The exclusive channel is watched here rather than at the sound's end, so the ducking ends
    // with the first Update that finds it idle.
    if (exclusiveChannel != -1 && !channels[exclusiveChannel]->IsPlaying()) {
        channels[exclusiveChannel]->priority = 0;
        exclusiveChannel = -1;
        SetDuckOffsets(0, -1);
        SoundSetGlobalMusicFade(false);
    }
    // Restarts go by the volume last stored in each entry. The attenuation that follows refreshes
    // those volumes for the next frame and also covers placed sounds restarted just now.
    RestartFromQueue();
    AttenuatePlacedSounds();
}

// Gives each idle channel the first eligible entry in array order, regardless of priority or age
// among the entries.
void SoundManager::RestartFromQueue() {
    int waiting = 0;
    for (const QueuedSound& entry : queue) waiting += entry.id != -1;
    const bool lowPriorityFull = CountLowPriority() >= channelCount / 2;
    for (int i = 0; i < channelCount && waiting > 0; ++i) {
        SoundChannel& channel = *channels[i];
        if (channel.IsPlaying()) continue;
        QueuedSound* next = nullptr;
        for (QueuedSound& entry : queue) {
            if (entry.id != -1 && entry.volume > kInaudible && !(entry.priority < kLowPriority && lowPriorityFull)) {
                next = &entry;
                break;
            }
        }
        // Nothing eligible for this channel means nothing for the later ones either, as the queue
        // does not change in between.
        if (!next) break;
        if (channel.Load(next->name.c_str()) < 0) {
            ReportSoundFailure("Cant load wave!! %s", next->name.c_str());
        } else {
            // Queued sounds always restart looped, with their pan as it was asked for.
            const int32_t result = channel.Play(true, next->pan, next->volume, next->priority);
            if (result < 0) {
                ReportSoundFailure("Cant play wave %s!! Error=%x", next->name.c_str(), static_cast<unsigned>(result));
            } else {
                if (next->frequencyFactor != 1.0f) channel.SetFrequency(next->frequencyFactor);
                channel.id = next->id;
                channel.position = next->position;
                channel.radius = next->radius;
                // The sound keeps its old id but counts as newly started when Play looks for the
                // oldest channel.
                channel.sequence = nextSequence;
            }
        }
        // Freed after a failed load or start too, so a broken sound is not tried again every
        // frame.
        next->id = -1;
        --waiting;
    }
}

void SoundManager::AttenuatePlacedSounds() {
    for (int i = 0; i < channelCount; ++i) {
        SoundChannel& channel = *channels[i];
        if (!channel.IsPlaying() || !channel.playing || !channel.position) continue;
        int32_t pan = channel.pan;
        // Starts from 0 each time, so losses do not add up over frames; a volume set by the caller
        // on a placed sound is replaced.
        int32_t volume = 0;
        AttenuateByDistance(*channel.position, pan, volume, channel.radius);
        // Goes through the manager's SetVolume, so its parking rule applies here as well.
        SetVolume(channel.id, volume);
        channel.SetPan(pan);
    }
    // Waiting sounds get a new volume but keep their pan. This is how a loop queued out of range
    // becomes eligible once the camera comes near.
    for (QueuedSound& entry : queue) {
        if (entry.id == -1 || !entry.position) continue;
        int32_t pan = entry.pan;
        int32_t volume = 0;
        AttenuateByDistance(*entry.position, pan, volume, entry.radius);
        entry.volume = volume;
    }
}

void SoundManager::PlayMusic(const char* name, int32_t loops, int32_t volume, int32_t fadeStep) {
    Hold hold(soundMutex);
    if (!SoundIsMusicEnabled() || loops == 0) return;
    // Any volume above 0 stands for the stream's current global volume.
    if (volume > 0) volume = music->globalVolume;
    // A music whose stop has already been handled sends no further stop notification, so a
    // follow-on queued behind it would never start: it plays at once instead. That is the case
    // when the follow-on of a music stopped in its first 1.5 s arrives here from the stop itself.
    const bool stopWillNotify = music->IsPlaying() || !music->ended;
    if (IsMusicActive() && stopWillNotify) {
        // Filled in before the stop or fade that leads to the follow-on. A further request while
        // one is pending overwrites it, so only the last one follows.
        music->followPending = true;
        music->followLoops = loops;
        music->followVolume = volume;
        music->followName = NameOf(name);
        if (musicTime < kMusicStartWindow)
            music->Stop();
        else
            music->FadeOut(fadeStep);
        return;
    }
    if (music->Open(name) < 0) {
        ReportSoundFailure("Ogg file not found! %s", NameOf(name));
        return;
    }
    // Set only after the file opened; a failed open leaves the clock as it was.
    musicTime = 0.0f;
    music->Play(loops, volume);
}

bool SoundManager::IsMusicActive() {
    Hold hold(soundMutex);
    if (musicTime < -0.1f) return false;
    // Within the first 1.5 s the answer is true even if the buffer is not playing, which is why
    // PlayMusic checks separately whether a stop will still notify.
    if (musicTime > kMusicStartWindow) return music->IsPlaying();
    return true;
}

void SoundManager::PlayLocationMusic(const char* name, int32_t loops, int32_t volume, int32_t fadeStep) {
    Hold hold(soundMutex);
    if (!IsMusicActive()) {
        if (name) PlayMusic(name, loops, volume, fadeStep);
        return;
    }
    if (!name) {
        music->FadeOut(fadeStep);
        return;
    }
    if (music->currentName != name) {
        PlayMusic(name, loops, volume, fadeStep);
    } else if (!music->fading || music->followName == name) {
        // The wanted music is already running or already due to follow, so only the loops of the
        // running one change and it is not restarted.
        music->loopsLeft = loops;
    } else {
        // The same music is fading out towards something else: it is queued as its own follow-on,
        // replacing the one that was pending.
        PlayMusic(name, loops, volume, fadeStep);
    }
}

void SoundManager::StopLocationMusic(const char* name, int32_t fadeStep) {
    Hold hold(soundMutex);
    if (IsMusicActive() && (!name || music->currentName == name)) music->FadeOut(fadeStep);
}

// Needs volume and pan filled in by the caller: volume is added to, and pan stays as it was beyond
// the radius or without a location.
void AttenuateByDistance(const Vec3& position, int32_t& pan, int32_t& volume, int32_t radius) {
    Location* location = gameSession.currentLocation;
    if (!location) return;
    const float reach = radius > 0 ? static_cast<float>(radius) : kDefaultRadius;
    Camera& camera = location->camera;
    Vec3 eye;
    camera.FocusPoint(eye);
    const float dx = position.x - eye.x, dy = position.y - eye.y, dz = position.z - eye.z;
    const float distance = FastSqrt(dx * dx + dy * dy + dz * dz);
    if (distance > reach) {
        volume = kBeyondRadius;
        return;
    }
    // Single precision throughout: at the radius the loss is exactly 4000.
    const float f = 1.0f - std::cos(distance / reach * 3.14159265f / 2.0f);
    // The cosine makes the loss slow near the camera and faster towards the radius. At 425 of 850,
    // f = 1 - cos(45 degrees) = 0.293, so a volume of 0 becomes -1171.
    volume = static_cast<int32_t>(static_cast<float>(volume) - f * kDistanceLoss);

    float angle = AngleDifferenceDeg(HeadingDegrees(camera.Direction()), HeadingDegreesBetween(eye, position));
    float sign = 1.0f;
    if (angle < 0.0f) {
        sign = -1.0f;
        angle = -angle;
    }
    if (angle > 90.0f) angle = 180.0f - angle;  // a sound behind is panned like its mirror in front
    // Pan grows with f, so a sound close to the camera stays centred instead of jumping sides as
    // it passes. Directly to one side at half the radius it is 2 * 4000 * 0.293 = 2343; from two
    // thirds of the radius it is held at 4000.
    pan = static_cast<int32_t>(std::clamp(2.0f * (angle / 90.0f) * kMaxPan * sign * f, -kMaxPan, kMaxPan));
}

int32_t VolumeToDecibels(float linear) {
    if (linear <= 0.0f) return kSoundVolumeSilent;
    if (linear >= 1.0f) return 0;
    // Logarithm to base 1.001, cut towards zero: 0.5 gives -693. Zero and below were handled above
    // because they have no logarithm.
    const double r = std::log(static_cast<double>(linear)) / std::log(static_cast<double>(1.001f));
    return r < -10000.0 ? kSoundVolumeSilent : static_cast<int32_t>(r);
}

// The inverse power of 1.001, so -693 gives about 0.5 again. Values outside the range end at
// exactly 0 or 1.
float DecibelsToVolume(int32_t hundredths) {
    if (hundredths <= kSoundVolumeSilent) return 0.0f;
    if (hundredths >= 0) return 1.0f;
    return static_cast<float>(std::pow(1.001, hundredths));
}
