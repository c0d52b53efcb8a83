// Positional sound on OpenAL's null device: loading and the WAV cache, the scores, the choice of the
// seven voices, the owners' callbacks, the speech duck, attaching and detaching a location's list,
// and a machine without a device.
#include "sound/sound3d.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/frame_loop.h"
#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "sound/manual_sound.h"
#include "sound/ogg_test_util.h"
#include "sound/positional_sound.h"
#include "support/log_capture.h"

namespace {

// Writes down what positional sound tells it.
class OwnerLog : public SoundOwner {
public:
    void OnPlay() override { events += "play "; }
    void OnStop() override { events += "stop "; }
    void OnRemoved() override { events += "removed "; }
    std::string events;
};

class Sound3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        realFrameTime = 0.0;
        data.Write("data\\sounds\\hum.wav", PositionalSound::Wav(1.0));
        ASSERT_TRUE(sound3D.initialised) << "OpenAL's null device did not open (ALSOFT_DRIVERS=null)";
    }
    void TearDown() override { realFrameTime = 0.0; }

    // A sound of hum.wav at (x, 0, 0), reach 500.
    static int32_t PlayAt(float x, bool loop, float gain = 1.0f, int32_t priority = 0, SoundOwner* owner = nullptr) {
        const Vec3 at{x, 0, 0};
        return sound3D.Play("data\\sounds\\hum.wav", loop, &at, 500.0f, gain, true, priority, owner);
    }
    static std::string LastLine() { return LogCapture::LastLine(); }
    static ALint State(const Sound3DSource* s) {
        ALint state = 0;
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        return state;
    }

    LogCapture logs;
    DataFolder data;
    PositionalSound sound;
};

TEST_F(Sound3DTest, PlayLoadsOnceAndWaitsForTheFrameStep) {
    OwnerLog owner;
    const int32_t id = PlayAt(100, true, 0.5f, 2, &owner);
    ASSERT_EQ(id, 1);
    Sound3DSource* s = sound.Source(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sound.Describe(id), "data\\sounds\\hum.wav loop 1 at 100 0 0 radius 500 gain 0.5 priority 2");
    EXPECT_TRUE(s->hasBuffer);
    EXPECT_FALSE(s->hasSource) << "not started by Play";
    EXPECT_TRUE(sound3D.IsPlaying(id)) << "waiting for a voice counts as playing";
    EXPECT_EQ(owner.events, "");

    sound3D.Update();
    ASSERT_TRUE(s->hasSource);
    EXPECT_EQ(State(s), AL_PLAYING);
    EXPECT_EQ(owner.events, "play ");
    ALfloat reference = 0, maxDistance = 0, rolloff = 0, gain = 0;
    alGetSourcef(s->source, AL_REFERENCE_DISTANCE, &reference);
    alGetSourcef(s->source, AL_MAX_DISTANCE, &maxDistance);
    alGetSourcef(s->source, AL_ROLLOFF_FACTOR, &rolloff);
    alGetSourcef(s->source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(reference, 500.0f / 2.3f);
    EXPECT_FLOAT_EQ(maxDistance, 500.0f);
    EXPECT_FLOAT_EQ(rolloff, 12.0f);
    EXPECT_FLOAT_EQ(gain, 0.5f);

    // The cache is keyed without regard to letter case; without useCache a cached file is still used.
    const Vec3 origin{0, 0, 0};
    EXPECT_EQ(sound3D.Play("DATA\\Sounds\\HUM.WAV", false, &origin, 500, 1, true, 0, nullptr), 2);
    EXPECT_EQ(sound3D.Play("data\\sounds\\hum.wav", false, &origin, 500, 1, false, 0, nullptr), 3);
    EXPECT_EQ(sound.list.cache.count, 1);
    data.Write("data\\sounds\\other.wav", PositionalSound::Wav(0.1));
    EXPECT_EQ(sound3D.Play("data\\sounds\\other.wav", false, &origin, 500, 1, false, 0, nullptr), 4);
    EXPECT_EQ(sound.list.cache.count, 1) << "loaded for the one sound only";
    EXPECT_EQ(sound.list.sources.count, 4);
}

TEST_F(Sound3DTest, SoundsThatCannotBeLoadedCreateNothing) {
    data.Write("data\\sounds\\noise.wav", "RIFF....WAVEjunk");  // cut off inside a chunk header
    data.Write("data\\sounds\\odd.wav", MakeWav(WavFields().Tag(0x55).Data("mp3 frames")));
    data.Write("data\\sounds\\fast.wav", MakeWav(WavFields().Rate(0xFFFFFFFF).Data(Ramp16(100, 0, 5))));
    data.Write("data\\sounds\\silent.wav", PositionalSound::Wav(0.1));
    const Vec3 at{0, 0, 0};
    const struct {
        const char* name;
        bool useCache;
        const char* line;
    } cases[] = {
        {"data\\sounds\\missing.wav", true, "warning: data\\sounds\\missing.wav: wave file not found"},
        {"data\\sounds\\missing.wav", false, "warning: data\\sounds\\missing.wav: wave file not found"},
        {"data\\..\\..\\etc\\passwd", true, "warning: data\\..\\..\\etc\\passwd: wave file not found"},
        {"data\\sounds\\noise.wav", true, "warning: data\\sounds\\noise.wav: not a WAV file"},
        {"data\\sounds\\noise.wav", false, "warning: data\\sounds\\noise.wav: not a WAV file"},
        {"data\\sounds\\odd.wav", true, "warning: data\\sounds\\odd.wav: the wave does not load: "},
        {"data\\sounds\\fast.wav", true, "warning: data\\sounds\\fast.wav: sample rate 4.29497e+09 refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.useCache ? " cached" : " uncached"));
        EXPECT_EQ(sound3D.Play(c.name, true, &at, 500, 1, c.useCache, 0, nullptr), 0);
        EXPECT_EQ(LastLine().substr(0, std::string(c.line).size()), c.line);
    }
    EXPECT_EQ(sound3D.Play(nullptr, true, &at, 500, 1, true, 0, nullptr), 0);
    EXPECT_EQ(sound.list.sources.count, 0);
    EXPECT_EQ(sound.list.cache.count, 0) << "a failed load is not cached";
    EXPECT_EQ(sound.list.idCounter, 0);

    // A one-shot sound nobody could hear is not made at all; a looped one is kept but never voiced.
    EXPECT_EQ(sound3D.Play("data\\sounds\\silent.wav", false, &at, 500, 0.0f, true, 0, nullptr), 0);
    EXPECT_EQ(sound.list.cache.count, 0);
    const int32_t quiet = sound3D.Play("data\\sounds\\silent.wav", true, &at, 500, 0.0f, true, 0, nullptr);
    ASSERT_NE(quiet, 0);
    for (int frame = 0; frame < 3; ++frame) sound3D.Update();
    ASSERT_NE(sound.Source(quiet), nullptr);
    EXPECT_FALSE(sound.Source(quiet)->hasSource);
    EXPECT_EQ(sound.Source(quiet)->score, 0);

    // A file cut off inside a frame keeps its whole frames.
    const std::string cut = MakeWav(WavFields().Data(Ramp16(100, 0, 5)));
    data.Write("data\\sounds\\cut.wav", cut.substr(0, cut.size() - 1));
    EXPECT_NE(sound3D.Play("data\\sounds\\cut.wav", true, &at, 500, 1, true, 0, nullptr), 0);
    ASSERT_NE(sound.list.FindWave("data\\sounds\\cut.wav"), nullptr);
    EXPECT_EQ(sound.list.FindWave("data\\sounds\\cut.wav")->data.size(), 198u);
}

TEST_F(Sound3DTest, ScoresRiseWithNearnessGainAndPriority) {
    const struct {
        float x, gain;
        int32_t priority;
        int32_t score;
    } cases[] = {
        {0, 1, 0, 20000},      {250, 1, 0, 15000},   {499, 1, 0, 10020},  {500, 1, 0, 0},
        {600, 1, 0, 0},        {250, 0.5f, 0, 12500}, {0, 1, 3, 23000},   {400, 1, 1, 13000},
        {0, 0, 5, 0},          {0, -1, 0, 0},         {0, 1, -20, 0},     {0, 1, INT_MAX, 2147483520},
        {0, 1, INT_MIN, -2147483520},
    };
    const int32_t id = PlayAt(0, true);
    Sound3DSource* s = sound.Source(id);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " gain " << c.gain << " priority " << c.priority);
        s->position = Vec3{c.x, 0, 0};
        s->gain = c.gain;
        s->priority = c.priority;
        EXPECT_NEAR(sound3D.ScoreSource(s), c.score, 2);
        EXPECT_EQ(s->score, sound3D.ScoreSource(s));
    }
}

TEST_F(Sound3DTest, OnlyTheSevenBestAreVoiced) {
    // Eight equal looped sounds: seven play, the eighth waits in its place and starts when one stops.
    std::vector<int32_t> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(PlayAt(100, true));
    sound3D.Update();
    EXPECT_EQ(sound.Voiced(), 7);
    int32_t waiting = 0;
    for (int32_t id : ids) {
        const Sound3DSource* s = sound.Source(id);
        if (s->hasSource) EXPECT_EQ(State(s), AL_PLAYING);
        else waiting = id;
    }
    ASSERT_NE(waiting, 0);
    EXPECT_TRUE(sound3D.IsPlaying(waiting));
    const int32_t gone = ids[0] == waiting ? ids[1] : ids[0];
    EXPECT_TRUE(sound3D.Stop(gone));
    EXPECT_FALSE(sound3D.Stop(gone));
    sound3D.Update();
    EXPECT_EQ(sound.Voiced(), 7);
    ASSERT_TRUE(sound.Source(waiting)->hasSource);
    EXPECT_EQ(State(sound.Source(waiting)), AL_PLAYING);

    // A nearer or more important sound takes a voice: a looped one pushed out waits, a one-shot one
    // pushed out is stopped, released and removed at the next step.
    OwnerLog shotOwner;
    const int32_t shot = PlayAt(50, false, 1.0f, 0, &shotOwner);
    sound3D.Update();
    ASSERT_TRUE(sound.Source(shot)->hasSource);
    EXPECT_EQ(shotOwner.events, "play ");
    EXPECT_EQ(sound.Voiced(), 7);
    const int32_t loud = PlayAt(400, true, 1.0f, 20);
    EXPECT_TRUE(sound3D.SetSourcePosition(shot, Vec3{300, 0, 0}));
    sound3D.Update();
    EXPECT_TRUE(sound.Source(loud)->hasSource);
    EXPECT_EQ(sound.Voiced(), 7);
    EXPECT_FALSE(sound.Source(shot)->hasBuffer) << "the farthest one-shot sound is dropped";
    EXPECT_EQ(shotOwner.events, "play stop ");
    EXPECT_FALSE(sound3D.IsPlaying(shot));
    sound3D.Update();
    EXPECT_EQ(sound.Source(shot), nullptr);
    EXPECT_EQ(shotOwner.events, "play stop removed ");
    EXPECT_FALSE(sound3D.SetSourcePosition(shot, Vec3{0, 0, 0})) << "callers learn that their sound ended";
    EXPECT_EQ(sound.list.sources.count, 8) << "the looped sounds keep their places";
}

TEST_F(Sound3DTest, OneShotSoundsOutOfReachWaitAndEndedOnesAreRemoved) {
    data.Write("data\\sounds\\tick.wav", PositionalSound::Wav(0.02));
    OwnerLog owner;
    const Vec3 far{1000, 0, 0};
    const int32_t id = sound3D.Play("data\\sounds\\tick.wav", false, &far, 500, 1, true, 0, &owner);
    ASSERT_NE(id, 0);
    for (int frame = 0; frame < 3; ++frame) sound3D.Update();
    ASSERT_NE(sound.Source(id), nullptr) << "waits while it cannot be heard";
    EXPECT_FALSE(sound.Source(id)->hasSource);
    EXPECT_TRUE(sound3D.IsPlaying(id));

    sound3D.SetListenerPosition(Vec3{700, 0, 0});
    sound3D.Update();
    ASSERT_TRUE(sound.Source(id)->hasSource);
    EXPECT_EQ(owner.events, "play ");
    // 20 ms of sound: the frames' clock passes it in one 30 ms step.
    realFrameTime = 0.03;
    sound3D.Update();
    EXPECT_FALSE(sound3D.IsPlaying(id));
    EXPECT_TRUE(sound3D.SetSourcePosition(id, Vec3{0, 0, 0})) << "still listed until the next step";
    sound3D.Update();
    EXPECT_EQ(sound.Source(id), nullptr);
    EXPECT_EQ(owner.events, "play removed ");
    EXPECT_FALSE(sound3D.SetSourcePosition(id, Vec3{0, 0, 0}));

    // Moving away from a voiced one-shot sound stops it; a looped one only loses its voice.
    const int32_t shot = PlayAt(700, false);
    const int32_t hum = PlayAt(700, true);
    sound3D.Update();
    ASSERT_TRUE(sound.Source(shot)->hasSource && sound.Source(hum)->hasSource);
    sound3D.SetListenerPosition(Vec3{0, 0, 0});
    sound3D.Update();
    EXPECT_FALSE(sound.Source(hum)->hasSource);
    EXPECT_TRUE(sound3D.IsPlaying(hum));
    EXPECT_FALSE(sound3D.IsPlaying(shot));
    sound3D.Update();
    EXPECT_EQ(sound.Source(shot), nullptr);
    EXPECT_NE(sound.Source(hum), nullptr);
}

// OpenAL's null device plays on the wall clock; a one-shot's end follows the frames instead, so a
// line that waits for its voice ends on the same frame on a slow machine (or under a sanitizer) and
// on a fast one.
TEST_F(Sound3DTest, AVoicedOneShotEndsWhenTheFramesHavePlayedItsLength) {
    data.Write("data\\sounds\\short.wav", PositionalSound::Wav(0.1));
    const Vec3 near{100, 0, 0};
    const int32_t shortId = sound3D.Play("data\\sounds\\short.wav", false, &near, 500, 1, true, 0, nullptr);
    const int32_t longId = PlayAt(100, false);  // hum.wav, one second
    sound3D.Update();
    ASSERT_TRUE(sound.Source(shortId)->hasSource && sound.Source(longId)->hasSource);

    // Wall-clock time past the short sound's end, no frame: both still play.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sound3D.IsPlaying(shortId)) << "ended by OpenAL's clock, not the frames'";
    EXPECT_EQ(State(sound.Source(shortId)), AL_STOPPED) << "the null device plays on the wall clock";
    sound3D.Update();
    EXPECT_NE(sound.Source(shortId), nullptr);

    // Frames of 40 ms (the steps above took none): the 0.1 s sound is heard through three of them
    // and removed at the step after.
    realFrameTime = 0.04;
    sound3D.Update();
    sound3D.Update();
    EXPECT_TRUE(sound3D.IsPlaying(shortId));
    sound3D.Update();
    EXPECT_FALSE(sound3D.IsPlaying(shortId));
    EXPECT_NE(sound.Source(shortId), nullptr);
    sound3D.Update();
    EXPECT_EQ(sound.Source(shortId), nullptr);

    // Frames that pass the long one's second end it though OpenAL has played it for less.
    EXPECT_TRUE(sound3D.IsPlaying(longId));
    realFrameTime = 0.5;
    sound3D.Update();
    EXPECT_TRUE(sound3D.IsPlaying(longId));
    sound3D.Update();
    EXPECT_FALSE(sound3D.IsPlaying(longId));
    sound3D.Update();
    EXPECT_EQ(sound.Source(longId), nullptr);
}

TEST_F(Sound3DTest, DetachingSilencesAndAttachingRevoicesLoopedSounds) {
    const int32_t hum = PlayAt(100, true);
    const int32_t shot = PlayAt(100, false);
    sound3D.Update();
    ASSERT_EQ(sound.Voiced(), 2);

    sound3D.DetachLocationSounds(&sound.list);
    EXPECT_EQ(sound3D.activeSounds, nullptr);
    EXPECT_EQ(sound.Voiced(), 0);
    EXPECT_EQ(sound.list.sources.count, 2) << "the sounds stay in their list";
    EXPECT_EQ(PlayAt(0, true), 0) << "no list to play in";
    EXPECT_FALSE(sound3D.IsPlaying(hum));
    sound3D.Update();

    // Another list's detach leaves the active one alone.
    sound3D.AttachLocationSounds(&sound.list, Vec3{0, 0, 0}, Vec3{1, 0, 0});
    LocationSounds other;
    sound3D.DetachLocationSounds(&other);
    EXPECT_EQ(sound3D.activeSounds, &sound.list);
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(std::vector<float>(orientation, orientation + 6), (std::vector<float>{1, 0, 0, 0, 1, 0}))
        << "the new direction with the up vector kept";

    sound3D.Update();
    ASSERT_TRUE(sound.Source(hum)->hasSource);
    EXPECT_EQ(State(sound.Source(hum)), AL_PLAYING);
    ALint offset = -1;
    alGetSourcei(sound.Source(hum)->source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_LT(offset, 22050 / 2) << "from its start";
    EXPECT_TRUE(sound.Source(shot)->hasSource);

    // StopAll frees the sounds and keeps the decoded files.
    sound3D.StopAll();
    EXPECT_EQ(sound.list.sources.count, 0);
    EXPECT_EQ(sound.list.cache.count, 1);
    EXPECT_FALSE(sound3D.IsPlaying(hum));
}

TEST_F(Sound3DTest, ALocationBeingLoadedTakesTheNewSounds) {
    LocationSounds loading;
    sound3D.loadingSounds = &loading;
    const int32_t id = PlayAt(0, true);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(loading.sources.count, 1);
    EXPECT_EQ(sound.list.sources.count, 0);
    EXPECT_TRUE(sound3D.IsPlaying(id));
    EXPECT_TRUE(sound3D.SetSourcePosition(id, Vec3{5, 0, 0}));
    sound3D.Update();
    EXPECT_FALSE(loading.FindSource(id)->hasSource) << "only the active list is voiced";
    EXPECT_TRUE(sound3D.Stop(id));
    EXPECT_EQ(loading.sources.count, 0);
    sound3D.loadingSounds = nullptr;
}

TEST_F(Sound3DTest, SpeechDucksTheListenerGain) {
    ManualSound speech;
    ASSERT_TRUE(speech.Create(2));
    data.Write("data\\speech\\s.ogg", OggTone(1, 11025, 33075));
    auto listenerGain = [] {
        ALfloat gain = -1;
        alGetListenerf(AL_GAIN, &gain);
        return gain;
    };
    sound3D.SetVolume(-0.5f);
    EXPECT_EQ(sound3D.GetVolume(), 0.0f);
    EXPECT_EQ(listenerGain(), 0.0f);
    sound3D.SetVolume(0.8f);
    EXPECT_FLOAT_EQ(listenerGain(), 0.8f);

    ASSERT_TRUE(SoundPlaySpeech("data\\speech\\s.ogg", 0));
    realFrameTime = 0.1;
    for (int frame = 0; frame < 7; ++frame) sound3D.Update();
    EXPECT_NEAR(sound3D.duck, 0.3f, 1e-5f) << "within 0.7 s of real time";
    for (int frame = 0; frame < 3; ++frame) sound3D.Update();
    EXPECT_EQ(sound3D.duck, Sound3D::kDuckFloor);
    EXPECT_FLOAT_EQ(listenerGain(), 0.8f * 0.3f);

    SoundStopSpeech();
    realFrameTime = 0.25;
    sound3D.Update();
    EXPECT_NEAR(sound3D.duck, 0.55f, 1e-5f);
    for (int frame = 0; frame < 3; ++frame) sound3D.Update();
    EXPECT_EQ(sound3D.duck, 1.0f);
    EXPECT_FLOAT_EQ(listenerGain(), 0.8f);
}

TEST_F(Sound3DTest, InitFacesTheListenerForwardAndShutdownFreesTheActiveList) {
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(std::vector<float>(orientation, orientation + 6), (std::vector<float>{0, 0, -1, 0, 1, 0}));
    sound3D.Init();  // a second call keeps the open device
    EXPECT_TRUE(sound3D.initialised);

    PlayAt(0, true);
    sound3D.Update();
    sound3D.Shutdown();
    EXPECT_FALSE(sound3D.initialised);
    EXPECT_EQ(sound.list.sources.count, 0);
    EXPECT_EQ(sound.list.cache.count, 0);
    EXPECT_EQ(PlayAt(0, true), 0);
}

// No OpenAL device: in a process of its own, since OpenAL reads its driver list once per process.
TEST(Sound3DWithoutDevice, EveryCallIsNeutral) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Every object is gone before the exit, so the temporary folder goes with it.
    const auto neutral = [] {
        setenv("ALSOFT_DRIVERS", "none", 1);
        InitMathTables();
        DataFolder data;
        data.Write("data\\sounds\\hum.wav", PositionalSound::Wav(0.1));
        PositionalSound sound;
        const Vec3 at{0, 0, 0};
        bool ok = !sound3D.initialised && sound3D.Play("data\\sounds\\hum.wav", true, &at, 500, 1, true, 0, nullptr) == 0 &&
                  !sound3D.IsPlaying(1) && !sound3D.Stop(1) && !sound3D.SetSourcePosition(1, at);
        sound3D.SetListenerDirection(Vec3{1, 0, 0});
        sound3D.SetVolume(0.5f);
        sound3D.Update();
        sound3D.StopAll();
        return ok && sound3D.GetVolume() == 0.5f && sound.list.sources.count == 0;
    };
    EXPECT_EXIT(std::exit(neutral() ? 0 : 1),
        testing::ExitedWithCode(0), "");
}

}  // namespace
