#include "sound/sound_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/shell/console.h"
#include "app/shell/frame_loop.h"
#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "platform/sound/sound_result.h"
#include "sound/manual_sound.h"
#include "sound/music_stream.h"
#include "sound/ogg_test_util.h"
#include "sound/sound_channel.h"
#include "sound/sound_interface.h"
#include "sound/wav_test_util.h"
#include "support/log_capture.h"
#include "support/sound_buffer_probe.h"
#include "world/location/location.h"

namespace {

constexpr int kStreamSegmentFrames = 29400;  // output frames of a music segment: two thirds of a second

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        gameTime = 100.0;
        realFrameTime = 0.0;
        data.Write("data\\sounds\\loop.wav", MakeWav(WavFields().Data(Ramp16(20000, -9000, 1))));
        data.Write("data\\sounds\\shot.wav", MakeWav(WavFields().Data(Ramp16(1000, 0, 3))));  // 45 ms
    }
    void TearDown() override {
        sound.Destroy();
        gameSession.currentLocation = nullptr;
    }

    void WriteMusic(const std::string& name) { data.Write("data\\music\\" + name, OggTone(1, 11025, 33075)); }
    // Past the guard that keeps a sound from being stolen right after another started.
    static void Later() { gameTime += 0.1; }
    static SoundChannel& Channel(int i) { return *soundChannels[i]; }
    // The channel playing the sound, or -1.
    static int ChannelOf(int32_t id) {
        for (int i = 0; i < soundManager->channelCount; ++i)
            if (Channel(i).id == id && Channel(i).IsPlaying()) return i;
        return -1;
    }
    static const QueuedSound* Queued(int32_t id) {
        for (const QueuedSound& entry : soundManager->queue)
            if (entry.id == id) return &entry;
        return nullptr;
    }
    static void Update(double seconds) {
        realFrameTime = seconds;
        SoundUpdate();
        realFrameTime = 0.0;
    }
    static std::string LastLine() { return LogCapture::LastLine(); }
    // The i-th newest line of the console; empty when there is none.
    static std::string ConsoleLine(int i = 0) {
        const char* line = console->output.Get(i);
        return line ? line : "";
    }

    LogCapture logs;
    DataFolder data;
    ManualSound sound;
};

TEST_F(SoundManagerTest, ChannelCountIsClampedAndZeroLeavesSoundOff) {
    const struct {
        int requested;
        int count;
        bool ready;
    } cases[] = {{0, 2, false}, {1, 2, true}, {3, 3, true}, {40, 31, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(sound.Create(c.requested), c.ready);
        ASSERT_TRUE(soundManager);
        EXPECT_EQ(soundManager->ready, c.ready);
        EXPECT_EQ(sound.threadStarted, c.ready);
        EXPECT_EQ(soundManager->channelCount, c.count);
        // The channels and the streams exist even without sound.
        for (int i = 0; i < kMaxSoundChannels; ++i) EXPECT_EQ(soundChannels[i] != nullptr, i < c.count) << i;
        ASSERT_TRUE(musicStream && speechStream);
        EXPECT_EQ(musicStream->index, c.count);
        EXPECT_EQ(speechStream->index, c.count + 1);
        EXPECT_EQ(soundEvents[2 * c.count + 3] != nullptr, c.ready);
        EXPECT_EQ(SoundIsMusicEnabled(), c.ready);
        EXPECT_EQ(SoundPlay("loop.wav", 1, 0, 0, 0, 0), c.ready ? 1 : -1);
        EXPECT_EQ(SoundIsPlaying(1), c.ready);
        sound.Destroy();
        EXPECT_FALSE(soundManager);
        EXPECT_FALSE(directSound || musicStream || speechStream || soundChannels[0] || soundEvents[0]);
    }

    // Without music only the music is refused.
    ASSERT_TRUE(sound.Create(3, false));
    EXPECT_FALSE(SoundIsMusicEnabled());
    WriteMusic("a.ogg");
    SoundPlayMusic("data\\music\\a.ogg", 1, 0);
    EXPECT_FALSE(musicStream->IsPlaying());
    EXPECT_EQ(SoundPlay("loop.wav", 0, 0, 0, 0, 0), 1);
}

TEST_F(SoundManagerTest, WithoutSoundEveryFunctionAnswersItsNeutralValue) {
    WriteMusic("a.ogg");
    data.Write("data\\speech\\s.ogg", OggTone(1, 11025, 5000));
    auto check = [&] {
        const Vec3 at = {1, 2, 3};
        EXPECT_FALSE(SoundIsEnabled());
        EXPECT_FALSE(SoundIsMusicEnabled());
        EXPECT_EQ(SoundPlay("loop.wav", 1, 0, 0, 0, 0), -1);
        EXPECT_EQ(SoundPlayAt("loop.wav", 1, 0, at, 0), -1);
        SoundStop(-1);
        SoundStop(1);
        EXPECT_FALSE(SoundIsPlaying(1));
        SoundSetVolume(1, -100);
        SoundSetPan(1, 100);
        SoundUpdate();
        EXPECT_EQ(SoundGetVolume(), 0.0f);
        SoundSetSampleVolume(0.5f);
        EXPECT_EQ(soundVolumeOffset, 0);
        EXPECT_EQ(SoundSetGlobalVolume(-100), -10000);
        EXPECT_EQ(soundVolumeOffset, 0);
        SoundSetMusicVolume(0.5f);
        EXPECT_EQ(SoundGetMusicVolume(), 1.0f);
        EXPECT_EQ(SoundSetGlobalMusicVolume(-100), -10000);
        SoundPlayMusic("data\\music\\a.ogg", 1, 0);
        SoundStopMusic();
        EXPECT_FALSE(SoundIsMusicPlaying());
        SoundFadeOutMusic(-300);
        SoundSetMusicStreamVolume(-100);
        EXPECT_FALSE(SoundPlaySpeech("data\\speech\\s.ogg", 0));
        SoundStopSpeech();
        EXPECT_FALSE(SoundIsSpeechPlaying());
        SoundSaveLastMusic();
        SoundRestoreLastMusic();
        // These need only the music stream, which exists once a manager was made.
        SoundSetGlobalMusicFade(true);
        SoundOutFadeMusic(-400);
        SoundGetOutFadeMusic();
        SoundSetGlobalMusicFade(false);
        SoundOutFadeMusic(0);
    };

    // No manager at all: not even the music stream is there.
    check();
    EXPECT_EQ(SoundGetOutFadeMusic(), 0);
    EXPECT_EQ(LogCapture::Text(), "");

    // A machine without a sound device: the manager stays, not ready, and says why.
    EXPECT_FALSE(sound.CreateWithoutDevice(3));
    EXPECT_FALSE(sound.threadStarted);
    EXPECT_EQ(LogCapture::Text(), "warning: sound device: no sound device; the game runs silent\n");
    check();
    EXPECT_FALSE(musicStream->IsPlaying());
    EXPECT_FALSE(soundManager->IsMusicActive());
}

TEST_F(SoundManagerTest, SoundsThatCannotStartAreDroppedOrQueuedWhenLooped) {
    ASSERT_TRUE(sound.Create(4));
    // Too quiet: a one-shot sound is dropped, a looped one waits in the queue (and counts as playing).
    EXPECT_EQ(SoundPlay("shot.wav", 0, 0, -4001, 0, 0), -1);
    const int32_t quiet = SoundPlay("loop.wav", 1, 0, -4001, 0, 0);
    EXPECT_EQ(quiet, 1);  // the sequence counts only requests that got past the volume test
    EXPECT_TRUE(SoundIsPlaying(quiet));
    EXPECT_EQ(ChannelOf(quiet), -1);
    ASSERT_TRUE(Queued(quiet));
    EXPECT_EQ(Queued(quiet)->volume, -4001);
    EXPECT_EQ(SoundSetGlobalVolume(-4001), -4001);
    EXPECT_EQ(SoundPlay("shot.wav", 0, 0, 0, 0, 0), -1);
    SoundSetGlobalVolume(0);

    // Sounds below priority -50 get at most half the channels.
    EXPECT_EQ(SoundPlay("loop.wav", 0, -60, 0, 0, 0), 2);
    EXPECT_EQ(SoundPlay("loop.wav", 0, -60, 0, 0, 0), 3);
    EXPECT_EQ(SoundPlay("loop.wav", 0, -60, 0, 0, 0), -1);
    EXPECT_EQ(SoundPlay("loop.wav", 0, -50, 0, 0, 0), 5);
    EXPECT_EQ(SoundPlay("loop.wav", 0, 0, 0, 0, 0), 6);

    // Every channel plays a sound that started normally: none is taken, whatever the priority.
    Later();
    EXPECT_EQ(SoundPlay("shot.wav", 0, 100, 0, 0, 0), -1);
    const int32_t waiting = SoundPlay("loop.wav", 1, 100, 0, 0, 0);
    EXPECT_EQ(waiting, 8);
    EXPECT_EQ(ChannelOf(waiting), -1);
    EXPECT_TRUE(SoundIsPlaying(waiting));
    for (int32_t id : {2, 3, 5, 6}) EXPECT_NE(ChannelOf(id), -1) << id;

    // A missing file is reported by name.
    SoundStop(2);
    sound.Dispatch();
    EXPECT_EQ(SoundPlay("none.wav", 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(ConsoleLine(), "Wave file not found! none.wav");
}

TEST_F(SoundManagerTest, OnlyChannelsWhoseStopWasHandledLateAreStolen) {
    ASSERT_TRUE(sound.Create(3));
    ASSERT_EQ(SoundPlay("loop.wav", 1, 1, 0, 0, 0), 1);  // channel 0, looped
    ASSERT_EQ(SoundPlay("loop.wav", 0, 2, 0, 0, 0), 2);  // channel 1
    ASSERT_EQ(SoundPlay("loop.wav", 0, 0, 0, 0, 0), 3);  // channel 2
    // What a stop notification handled after each channel had been restarted leaves: the sound
    // plays on without its id, the channel marked ended.
    for (int i = 0; i < 3; ++i) Channel(i).OnEnd();

    // A steal right after a start is refused: the one-shot is dropped, the looped sound queued.
    EXPECT_EQ(SoundPlay("shot.wav", 0, 1, 0, 0, 0), -1);
    EXPECT_EQ(SoundPlay("loop.wav", 1, 1, 0, 0, 0), 5);
    EXPECT_TRUE(Queued(5));
    // Nothing of lower priority: a one-shot of priority 0 finds no victim.
    Later();
    EXPECT_EQ(SoundPlay("shot.wav", 0, 0, 0, 0, 0), -1);

    // The victim is the oldest sound of priority not above the new one: channel 0 (of the same
    // priority), then channel 2 (channel 1 plays priority 2).
    EXPECT_EQ(SoundPlay("shot.wav", 0, 1, 0, 0, 0), 7);
    EXPECT_EQ(ChannelOf(7), 0);
    EXPECT_FALSE(Channel(0).ended);
    // The looped victim had lost its id to the late stop: no one could reach it, so it is not parked.
    for (const QueuedSound& entry : soundManager->queue) EXPECT_TRUE(entry.id == -1 || entry.id == 5);
    Later();
    EXPECT_EQ(SoundPlay("shot.wav", 0, 1, 0, 0, 0), 8);
    EXPECT_EQ(ChannelOf(8), 2);
    Later();
    EXPECT_EQ(SoundPlay("shot.wav", 0, 1, 0, 0, 0), -1);
}

TEST_F(SoundManagerTest, QueuedSoundsRestartOneAChannelWithTheirIds) {
    ASSERT_TRUE(sound.Create(2));
    swapSoundChannels = 1;
    const int32_t a = SoundPlay("loop.wav", 1, 3, -100, 1000, 0);
    ASSERT_EQ(ChannelOf(a), 0);
    EXPECT_EQ(Channel(0).pan, -1000);

    // Turned too quiet, a looped sound gives its channel up and waits in the queue with its id.
    SoundSetVolume(a, -4500);
    EXPECT_EQ(ChannelOf(a), -1);
    EXPECT_TRUE(SoundIsPlaying(a));
    sound.Dispatch();
    Update(0.02);
    EXPECT_EQ(ChannelOf(a), -1);  // still too quiet to restart
    SoundSetVolume(a, -200);
    SoundSetPan(a, -1200);
    Update(0.02);
    ASSERT_EQ(ChannelOf(a), 0);
    // Restarted looped, with the pan as stored (not swapped again), volume and priority.
    EXPECT_TRUE(Channel(0).loop);
    EXPECT_EQ(Channel(0).pan, -1200);
    EXPECT_EQ(Channel(0).volume, -200);
    EXPECT_EQ(Channel(0).priority, 3);
    EXPECT_FALSE(Queued(a));

    // Both channels busy: three looped sounds wait, one of them for a file that is missing.
    const int32_t b = SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    ASSERT_EQ(ChannelOf(b), 1);
    const int32_t missing = SoundPlay("gone.wav", 1, 0, 0, 0, 0);
    const int32_t c = SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    const int32_t d = SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    SoundStop(a);
    SoundStop(b);
    sound.Dispatch();
    Update(0.02);
    // One entry per free channel: the missing file takes its turn and is dropped, c starts.
    EXPECT_EQ(ConsoleLine(), "Cant load wave!! gone.wav");
    EXPECT_FALSE(SoundIsPlaying(missing));
    EXPECT_EQ(ChannelOf(c), 1);
    EXPECT_EQ(ChannelOf(d), -1);
    EXPECT_TRUE(SoundIsPlaying(d));
    Update(0.02);
    EXPECT_EQ(ChannelOf(d), 0);

    // Stopping a waiting sound frees its entry; stopping all empties channels and queue.
    const int32_t e = SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    ASSERT_TRUE(Queued(e));
    SoundStop(e);
    EXPECT_FALSE(SoundIsPlaying(e));
    const int32_t f = SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    SoundStop(-1);
    for (int32_t id : {c, d, f}) EXPECT_FALSE(SoundIsPlaying(id)) << id;
    EXPECT_FALSE(Channel(0).IsPlaying() || Channel(1).IsPlaying());
}

// A buffer the device keeps locked cannot be filled: a sound started on it, or restarted from the
// queue, is reported on the console with the device's code, and lost.
TEST_F(SoundManagerTest, ASoundThatCannotStartIsPrintedOnTheConsoleWithItsCode) {
    ASSERT_TRUE(sound.Create(2));
    const int32_t a = SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    ASSERT_EQ(ChannelOf(a), 0);
    SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    const int32_t waiting = SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    ASSERT_TRUE(Queued(waiting));
    SoundLock held;
    ASSERT_EQ(Channel(0).buffer->Lock(0, 4, held), kSoundOk);
    SoundStop(a);
    sound.Dispatch();
    const int before = console->output.lineCount;
    Update(0.02);
    EXPECT_EQ(ConsoleLine(), "Cant play wave loop.wav!! Error=88780032");
    EXPECT_FALSE(SoundIsPlaying(waiting));

    EXPECT_EQ(SoundPlay("shot.wav", 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(ConsoleLine(), "Cant play wave shot.wav! Error=88780032");
    EXPECT_EQ(console->output.lineCount, before + 2);
    Channel(0).buffer->Unlock(held);
    EXPECT_GT(SoundPlay("shot.wav", 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(console->output.lineCount, before + 2);
}

TEST_F(SoundManagerTest, ALateStopAfterARestartFromTheQueueTakesTheNewSoundsId) {
    ASSERT_TRUE(sound.Create(2));
    const int32_t a = SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    const int32_t waiting = SoundPlay("loop.wav", 1, 0, 0, 0, 0);
    SoundStop(a);
    Update(0.02);  // before the sound thread handled the stop
    ASSERT_EQ(ChannelOf(waiting), 0);
    sound.Dispatch();
    EXPECT_TRUE(Channel(0).IsPlaying());
    EXPECT_TRUE(Channel(0).ended);
    EXPECT_FALSE(SoundIsPlaying(waiting));
    // Such a channel is free to be taken by any sound of at least its priority.
    Later();
    EXPECT_EQ(ChannelOf(SoundPlay("shot.wav", 0, 1, 0, 0, 0)), 0);
}

TEST_F(SoundManagerTest, ExclusiveSoundDucksTheRestAndTheMusicUntilItEnds) {
    ASSERT_TRUE(sound.Create(3));
    WriteMusic("a.ogg");
    SoundPlayMusic("data\\music\\a.ogg", -1, 0);
    const int32_t loop = SoundPlay("loop.wav", 1, 0, -100, 0, 0);
    const int32_t exclusive = SoundPlay("shot.wav", 0, 12, 0, 0, 0);
    ASSERT_EQ(ChannelOf(exclusive), 1);
    EXPECT_EQ(soundManager->exclusiveChannel, 1);
    EXPECT_EQ(Channel(0).duckOffset, -600);
    EXPECT_EQ(SoundBufferProbe::Volume(*Channel(0).buffer), -700);
    EXPECT_EQ(Channel(1).duckOffset, 0);
    EXPECT_EQ(Channel(2).duckOffset, -600);  // a sound starting there later is ducked too
    EXPECT_TRUE(musicStream->ducked);
    EXPECT_EQ(SoundBufferProbe::Volume(*musicStream->buffer), -600);

    // A second exclusive sound while the first plays is an ordinary one of priority 9.
    const int32_t second = SoundPlay("loop.wav", 0, 12, 0, 0, 0);
    ASSERT_EQ(ChannelOf(second), 2);
    EXPECT_EQ(Channel(2).priority, 9);
    EXPECT_EQ(SoundBufferProbe::Volume(*Channel(2).buffer), -600);
    EXPECT_EQ(soundManager->exclusiveChannel, 1);

    // The exclusive sound plays out; the next update lifts every duck.
    sound.Run(20000);
    Update(0.02);
    EXPECT_EQ(soundManager->exclusiveChannel, -1);
    EXPECT_EQ(Channel(1).priority, 0);
    EXPECT_EQ(Channel(0).duckOffset, 0);
    EXPECT_EQ(SoundBufferProbe::Volume(*Channel(0).buffer), -100);
    EXPECT_FALSE(musicStream->ducked);
    EXPECT_EQ(SoundBufferProbe::Volume(*musicStream->buffer), 0);
    EXPECT_EQ(ChannelOf(loop), 0);
}

TEST_F(SoundManagerTest, DistanceAndAngleFromTheCameraSetVolumeAndPan) {
    // The listening point is the camera's focus, (0, 0, 0), looking along +z.
    Location location;
    location.camera.eye = {0, 0, -100};
    location.camera.direction = {0, 0, 1};
    location.camera.distance = 100;

    const struct {
        Vec3 position;
        int32_t radius;
        int32_t volumeIn, volume, pan;
    } cases[] = {
        {{0, 0, 0}, 0, -100, -100, 0},      // at the listener: unchanged, centred
        {{0, 0, 400}, 400, 0, -4000, 0},    // straight ahead at the radius
        {{-400, 0, 0}, 400, 0, -4000, 4000},
        {{200, 0, 0}, 400, 0, -1171, -2343},
        {{0, 0, -200}, 400, 0, -1171, 0},   // straight behind
        {{0, 0, 800}, 0, -100, -3730, 0},   // the default radius is 850
        {{0, 0, 851}, 0, -100, -4001, 555}, // beyond it: silent, pan unchanged
    };
    auto attenuate = [](const Vec3& position, int32_t radius, int32_t volume = 0) {
        int32_t pan = 555;
        AttenuateByDistance(position, pan, volume, radius);
        return std::pair<int32_t, int32_t>(volume, pan);
    };
    EXPECT_EQ(attenuate({0, 0, 851}, 0), std::make_pair(0, 555));  // no current location
    gameSession.currentLocation = &location;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position.x << " " << c.position.z);
        EXPECT_EQ(attenuate(c.position, c.radius, c.volumeIn), std::make_pair(c.volume, c.pan));
    }
    // A sound behind is panned like its mirror in front; the other side pans the other way.
    const int32_t front = attenuate({120, 0, 160}, 400).second;
    EXPECT_LT(front, 0);
    EXPECT_EQ(attenuate({120, 0, -160}, 400).second, front);
    EXPECT_EQ(attenuate({-120, 0, 160}, 400).second, -front);

    // A placed looped sound out of reach waits; once the camera comes near it starts, and its
    // volume and pan follow the camera.
    ASSERT_TRUE(sound.Create(2));
    const Vec3 far = {0, 0, 2000};
    const int32_t id = SoundPlayAt("loop.wav", 1, 0, far, 400);
    ASSERT_TRUE(Queued(id));
    EXPECT_EQ(Queued(id)->volume, -4001);
    location.camera.eye = {0, 0, 1900};  // the focus is at the sound
    Update(0.02);
    EXPECT_EQ(ChannelOf(id), -1);
    EXPECT_EQ(Queued(id)->volume, 0);
    Update(0.02);
    ASSERT_EQ(ChannelOf(id), 0);
    EXPECT_EQ(Channel(0).radius, 400);
    location.camera.eye = {-200, 0, 1900};  // the sound is 200 to the side
    Update(0.02);
    EXPECT_EQ(Channel(0).volume, -1171);
    EXPECT_EQ(Channel(0).pan, -2343);
}

TEST_F(SoundManagerTest, VolumesConvertBetweenLinearAndHundredthsOfADecibel) {
    const struct {
        float linear;
        int32_t hundredths;
    } toDecibels[] = {{0.0f, -10000}, {-1.0f, -10000}, {1e-9f, -10000}, {1.0f, 0}, {2.0f, 0}, {0.5f, -693},
                      {0.25f, -1386},
                      // 1.001 held as a float: in double precision this would be -1000.
                      {static_cast<float>(std::pow(1.001, -1000.02)), -999}};
    for (const auto& c : toDecibels) EXPECT_EQ(VolumeToDecibels(c.linear), c.hundredths) << c.linear;
    EXPECT_EQ(DecibelsToVolume(-10000), 0.0f);
    EXPECT_EQ(DecibelsToVolume(-20000), 0.0f);
    EXPECT_EQ(DecibelsToVolume(0), 1.0f);
    EXPECT_EQ(DecibelsToVolume(5), 1.0f);
    EXPECT_NEAR(DecibelsToVolume(-693), 0.5f, 0.001f);

    // The samples' master volume: set and read back as the settings do, and by hundredths.
    ASSERT_TRUE(sound.Create(3));
    const int32_t a = SoundPlay("loop.wav", 1, 0, -300, 0, 0);
    const int32_t b = SoundPlay("loop.wav", 0, 0, -500, 0, 0);
    SoundSetSampleVolume(0.25f);
    EXPECT_EQ(soundVolumeOffset, -1386);
    EXPECT_EQ(static_cast<int>(SoundGetVolume() * 1000.0f), 250);
    EXPECT_EQ(SoundSetGlobalVolume(5), -1386);  // asks
    EXPECT_EQ(SoundSetGlobalVolume(-2000), -2000);
    EXPECT_EQ(SoundBufferProbe::Volume(*Channel(ChannelOf(a)).buffer), -2300);
    EXPECT_EQ(SoundBufferProbe::Volume(*Channel(ChannelOf(b)).buffer), -2500);

    // Per sound: positive volumes and id -1 are ignored.
    SoundSetVolume(a, 100);
    SoundSetVolume(-1, -700);
    EXPECT_EQ(Channel(ChannelOf(a)).volume, -300);
    EXPECT_EQ(Channel(ChannelOf(b)).volume, -500);
    SoundSetVolume(a, -700);
    EXPECT_EQ(SoundBufferProbe::Volume(*Channel(ChannelOf(a)).buffer), -2700);

    // Switched off, nothing new plays, but everything can still be stopped.
    soundEnabled = 0;
    EXPECT_EQ(SoundPlay("loop.wav", 0, 0, 0, 0, 0), -1);
    SoundStop(-1);
    soundEnabled = 1;
    EXPECT_FALSE(SoundIsPlaying(a) || SoundIsPlaying(b));
}

TEST_F(SoundManagerTest, NewMusicEndsAYoungMusicAtOnceAndFadesAnOlderOne) {
    ASSERT_TRUE(sound.Create(2));
    WriteMusic("a.ogg");
    WriteMusic("b.ogg");
    SoundPlayMusic("data\\music\\none.ogg", -1, 0);
    EXPECT_EQ(ConsoleLine(), "Ogg file not found! data\\music\\none.ogg");
    EXPECT_FALSE(soundManager->IsMusicActive());
    SoundPlayMusic("data\\music\\a.ogg", 0, 0);  // no loops: nothing
    EXPECT_FALSE(soundManager->IsMusicActive());

    for (double age : {1.0, 2.0}) {
        SCOPED_TRACE(age);
        SoundPlayMusic("data\\music\\a.ogg", -1, 0);
        sound.Dispatch();
        ASSERT_EQ(musicStream->currentName, "data\\music\\a.ogg");
        ASSERT_TRUE(SoundIsMusicPlaying());
        Update(age);
        SoundPlayMusic("data\\music\\b.ogg", 2, 100);  // a volume above 0 takes the global one
        EXPECT_TRUE(musicStream->followPending);
        EXPECT_EQ(musicStream->followVolume, 0);
        if (age < 1.5) {
            EXPECT_FALSE(musicStream->IsPlaying());
        } else {
            EXPECT_TRUE(musicStream->IsPlaying());
            EXPECT_TRUE(musicStream->fading);
            EXPECT_EQ(musicStream->fadeStep, -300);
            for (int i = 0; i < 12 && musicStream->currentName == "data\\music\\a.ogg"; ++i) {
                sound.clock->Advance(kStreamSegmentFrames);
                sound.Dispatch();
            }
        }
        // The follow-on starts from the old music's stop. After a stop within the first 1.5 s the
        // music still counts as active then; it must start all the same.
        sound.Dispatch();
        EXPECT_EQ(musicStream->currentName, "data\\music\\b.ogg");
        EXPECT_TRUE(musicStream->IsPlaying());
        EXPECT_EQ(musicStream->loopsLeft, 2);
        EXPECT_EQ(soundManager->musicTime, 0.0f);
        SoundStopMusic();
        sound.Dispatch();
    }
}

TEST_F(SoundManagerTest, FollowOnMusicStartsOnlyWhenTheStopEventIsHandled) {
    ASSERT_TRUE(sound.Create(2));
    WriteMusic("a.ogg");
    WriteMusic("b.ogg");
    SoundPlayMusic("data\\music\\a.ogg", -1, 0);
    Update(2.0);
    soundManager->PlayMusic("data\\music\\b.ogg", 2, -100, -1500);
    const int count = 2 * soundManager->channelCount + 4;
    const int musicSegment = 2 * soundManager->channelCount;
    for (int i = 0; i < 2; ++i) {  // -1500, -3000
        sound.clock->Advance(kStreamSegmentFrames);
        sound.Dispatch();
    }
    EXPECT_EQ(musicStream->currentName, "data\\music\\a.ogg");
    // The third segment's notification stops the stream; its stop event is not handled yet.
    sound.clock->Advance(kStreamSegmentFrames);
    ASSERT_EQ(WaitForAny(soundEvents, count, 0), musicSegment);
    DispatchSoundEvent(musicSegment, count);
    EXPECT_FALSE(musicStream->IsPlaying());
    EXPECT_FALSE(musicStream->ended);
    EXPECT_EQ(musicStream->currentName, "data\\music\\a.ogg");

    EXPECT_EQ(sound.Dispatch(), 1);
    EXPECT_EQ(musicStream->currentName, "data\\music\\b.ogg");
    EXPECT_TRUE(musicStream->IsPlaying());
    EXPECT_EQ(musicStream->volume, -100);
    EXPECT_FALSE(musicStream->followPending);
    EXPECT_EQ(musicStream->followLoops, -1);

    // A later stop starts nothing more.
    SoundStopMusic();
    sound.Dispatch();
    EXPECT_FALSE(musicStream->IsPlaying());
}

TEST_F(SoundManagerTest, LocationMusicKeepsARunningMusicOfTheSameName) {
    ASSERT_TRUE(sound.Create(2));
    WriteMusic("a.ogg");
    WriteMusic("b.ogg");
    const char* a = "data\\music\\a.ogg";
    const char* b = "data\\music\\b.ogg";
    SoundManager& m = *soundManager;

    m.PlayLocationMusic(nullptr, -1, 0, -500);  // nothing to do
    m.StopLocationMusic(nullptr, -500);
    EXPECT_FALSE(m.IsMusicActive());
    m.PlayLocationMusic(a, -1, 0, -500);
    EXPECT_TRUE(SoundIsMusicPlaying());
    Update(2.0);

    // The same name only changes the loops; another (the case counts) follows after a fade.
    m.PlayLocationMusic(a, 1, 0, -500);
    EXPECT_EQ(musicStream->loopsLeft, 1);
    EXPECT_FALSE(musicStream->fading || musicStream->followPending);
    m.StopLocationMusic(b, -500);
    EXPECT_FALSE(musicStream->fading);
    m.PlayLocationMusic("data\\music\\A.ogg", 1, 0, -500);
    EXPECT_TRUE(musicStream->fading);
    EXPECT_EQ(musicStream->fadeStep, -500);
    EXPECT_EQ(musicStream->followName, "data\\music\\A.ogg");

    // Fading, the running name comes back as the follow-on; asked again, only the loops change.
    m.PlayLocationMusic(a, -1, 0, -300);
    EXPECT_EQ(musicStream->followName, a);
    EXPECT_EQ(musicStream->fadeStep, -300);
    m.PlayLocationMusic(a, 3, 0, -500);
    EXPECT_EQ(musicStream->loopsLeft, 3);
    EXPECT_EQ(musicStream->fadeStep, -300);

    // A null name or the running one fades out.
    SoundStopMusic();
    sound.Dispatch();
    m.PlayMusic(b, -1, 0, -300);
    EXPECT_TRUE(SoundIsMusicPlaying());
    Update(2.0);
    m.PlayLocationMusic(nullptr, -1, 0, -700);
    EXPECT_EQ(musicStream->fadeStep, -700);
    SoundStopMusic();
    sound.Dispatch();
    m.PlayMusic(b, -1, 0, -300);
    Update(2.0);
    m.StopLocationMusic(b, -500);
    EXPECT_TRUE(musicStream->fading);

    // A music counts as active in its first 1.5 s even when its buffer has stopped.
    SoundStopMusic();
    sound.Dispatch();
    m.PlayMusic(b, -1, 0, -300);
    SoundStopMusic();
    Update(1.0);
    EXPECT_TRUE(m.IsMusicActive());
    Update(1.0);
    EXPECT_FALSE(m.IsMusicActive());
}

TEST_F(SoundManagerTest, SpeechDucksTheMusicAndTheLastMusicCanBeRestored) {
    ASSERT_TRUE(sound.Create(2));
    WriteMusic("a.ogg");
    data.Write("data\\speech\\s.ogg", OggTone(1, 11025, 33075));

    // Nothing playing: the remembered music is forgotten and nothing comes back.
    savedMusicName = "data\\music\\a.ogg";
    SoundSaveLastMusic();
    EXPECT_EQ(savedMusicName, "");
    SoundRestoreLastMusic();
    EXPECT_FALSE(SoundIsMusicPlaying());

    SoundPlayMusic("data\\music\\a.ogg", 3, -200);
    SoundSaveLastMusic();
    EXPECT_EQ(savedMusicName, "data\\music\\a.ogg");
    EXPECT_EQ(savedMusicLoops, 3);
    EXPECT_EQ(savedMusicVolume, -200);
    SoundStopMusic();
    sound.Dispatch();
    EXPECT_FALSE(SoundIsMusicPlaying());
    SoundRestoreLastMusic();
    EXPECT_TRUE(SoundIsMusicPlaying());
    EXPECT_EQ(musicStream->loopsLeft, 3);
    EXPECT_EQ(musicStream->volume, -200);

    // The music's share of the settings, lowered by 1.0 a second to 0.3 while speech plays.
    SoundSetMusicVolume(0.5f);
    EXPECT_EQ(SoundGetMusicVolume(), 0.5f);
    EXPECT_EQ(musicStream->globalVolume, -693);
    EXPECT_FALSE(SoundPlaySpeech("data\\speech\\none.ogg", 0));
    EXPECT_EQ(LastLine(), "warning: data\\speech\\none.ogg: Ogg file not found");
    EXPECT_FALSE(SoundIsSpeechPlaying());
    EXPECT_TRUE(SoundPlaySpeech("data\\speech\\s.ogg", -100));
    EXPECT_TRUE(SoundIsSpeechPlaying());
    EXPECT_EQ(speechStream->loopsLeft, 1);
    Update(0.5);
    EXPECT_EQ(musicDuck, 0.5f);
    EXPECT_EQ(musicStream->globalVolume, -1386);
    Update(0.5);
    EXPECT_EQ(musicDuck, 0.3f);
    SoundStopSpeech();
    EXPECT_FALSE(SoundIsSpeechPlaying());
    Update(0.25);
    EXPECT_EQ(musicDuck, 0.55f);
    Update(1.0);
    EXPECT_EQ(musicDuck, 1.0f);
    EXPECT_EQ(musicStream->globalVolume, -693);

    // The music stream's own controls.
    EXPECT_EQ(SoundSetGlobalMusicVolume(5), -693);
    EXPECT_EQ(SoundSetGlobalMusicVolume(-100), -100);
    SoundOutFadeMusic(-400);
    EXPECT_EQ(SoundGetOutFadeMusic(), -400);
    SoundSetMusicStreamVolume(-300);
    EXPECT_EQ(SoundBufferProbe::Volume(*musicStream->buffer), -800);
    SoundFadeOutMusic(-50);
    EXPECT_TRUE(musicStream->fading);
}

// The program's own output on SDL's dummy driver, with the sound thread running: the demo click
// plays to its end and the demo music is refilled as it plays.
TEST_F(SoundManagerTest, DemoSoundsPlayOnTheSdlOutput) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "runs on SDL_AUDIODRIVER=dummy";
    SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
    ClearPathCache();
    ASSERT_TRUE(sound.CreateOnSdl(3));
    EXPECT_TRUE(soundThreadStarted);

    auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    const int32_t click = SoundPlay("click.wav", 0, 0, 0, 0, 0);
    ASSERT_EQ(click, 1);
    EXPECT_TRUE(SoundIsPlaying(click));
    EXPECT_TRUE(waitFor([&] { return !SoundIsPlaying(click); }));
    // The channel lets go of its id when the data runs out, and is marked ended a moment later,
    // when the sound thread sees the buffer's end.
    EXPECT_TRUE(waitFor([&] { return soundChannels[0]->ended.load(); }));

    SoundPlayMusic("data\\music\\demo_theme.ogg", 1, 0);
    ASSERT_TRUE(SoundIsMusicPlaying());
    const uint32_t start = musicStream->writePosition;
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard<std::recursive_mutex> hold(soundMutex);
        return musicStream->writePosition != start;
    }));
    EXPECT_TRUE(SoundIsMusicPlaying());
    EXPECT_EQ(LogCapture::Text(), "");
}

}  // namespace
