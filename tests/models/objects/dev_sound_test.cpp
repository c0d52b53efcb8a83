// The sound emitter on OpenAL's null device: continuous play after reading, its text form, random
// batches counted while it is seen and active, the time of day, moving its sound, and copies.

#include <memory>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/frame_loop.h"
#include "models/editor_object_fixture.h"
#include "models/objects/dev_sound.h"
#include "sound/positional_sound.h"
#include "support/scoped_value.h"

namespace {

class DevSoundTest : public EditorObjectTest {
protected:
    void SetUp() override {
        EditorObjectTest::SetUp();
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        ASSERT_TRUE(sound3D.initialised) << "OpenAL's null device did not open (ALSOFT_DRIVERS=null)";
        sound.Hear(location.sounds);  // the location is the current one
        data.Write("data\\sounds\\hum.wav", PositionalSound::Wav(1.0));
        data.Write("data\\sounds\\tick.wav", PositionalSound::Wav(0.02));
    }
    void TearDown() override {
        frameTime = 0.0;
        EditorObjectTest::TearDown();
    }
    // Plays on the null device run in real time: waits until the sound ends, then lets the frame
    // step remove it.
    // A one-shot ends when the frames have played its length: steps of a second play the tick out.
    static void PlayOut(int32_t id) {
        ScopedValue<double> step(realFrameTime, 1.0);
        sound3D.Update();
        for (int i = 0; i < 10 && sound3D.IsPlaying(id); ++i) sound3D.Update();
        sound3D.Update();
    }

    PositionalSound sound;
};

TEST_F(DevSoundTest, ContinuousEmitterPlaysAfterReadingAndRoundTrips) {
    const std::string entry =
        " (obj DEV_SOUND\n"
        "  (id 1)\n"
        "  (pos 10.000 0.000 -5.000 0.000)\n"
        "  (angs 0.000 0.000 0.000)\n"
        "  (sndFile \"data\\sounds\\hum.wav\")\n"
        "  (vol 0.50)\n"
        "  (reach 400)\n"
        "  (enabled 1)\n"
        "  (priority -3)\n"
        " )\n";
    DevSound emitter;
    Read(entry, emitter);
    EXPECT_EQ(Written(emitter), entry);
    EXPECT_EQ(emitter.kindMask & 0x24u, 0x24u);
    EXPECT_FALSE(emitter.IsShownInGame());
    ASSERT_NE(emitter.model, nullptr);
    EXPECT_EQ(emitter.model->fileName, "data\\models\\dev\\glosnik\\GLOSNIK.mdl");
    EXPECT_EQ(emitter.state, DevSound::kPlaying);
    ASSERT_TRUE(emitter.IsPlaying());
    EXPECT_EQ(sound.Describe(emitter.sourceId),
              "data\\sounds\\hum.wav loop 1 at 10 0 -5 radius 400 gain 0.5 priority -3");

    emitter.Stop();
    EXPECT_EQ(emitter.sourceId, 0);
    EXPECT_EQ(emitter.state, DevSound::kIdle);
    EXPECT_EQ(location.sounds.sources.count, 0);

    DevSound off;
    Read(" (obj DEV_SOUND (sndFile \"data\\sounds\\hum.wav\") (enabled 0) (rand 2 4 5 10.126))\n", off);
    EXPECT_FALSE(off.IsPlaying()) << "a disabled emitter waits";
    EXPECT_TRUE(off.IsShownInGame());
    const std::string text = Written(off);
    EXPECT_NE(text.find("  (enabled 0)\n  (rand 2 4 5.00 10.13)\n"), std::string::npos) << text;
}

TEST_F(DevSoundTest, EmitterWithoutAFileNeverPlaysAndKeepsNoName) {
    for (const char* keys : {"", "(sndFile \"\")", "(rand 1 1 0 0)"}) {
        DevSound emitter;
        Read(std::string(" (obj DEV_SOUND ") + keys + ")\n", emitter);
        emitter.visibleInPass[0] = 1;
        frameTime = 1.0;
        for (int frame = 0; frame < 5; ++frame) emitter.Update();
        emitter.Play(true, nullptr);
        EXPECT_FALSE(emitter.IsPlaying()) << keys;
        EXPECT_EQ(location.sounds.sources.count, 0) << keys;
        EXPECT_TRUE(emitter.soundFile.empty());
        const std::string text = Written(emitter);
        EXPECT_NE(text.find("  (sndFile \"\")\n"), std::string::npos) << text;
        DevSound again;
        Read(text, again);
        EXPECT_TRUE(again.soundFile.empty());
    }
}

TEST_F(DevSoundTest, RandomBatchesFollowEachOtherAfterAPause) {
    DevSound emitter;
    Read(" (obj DEV_SOUND (sndFile \"data\\sounds\\tick.wav\") (rand 2 4 5 10))\n", emitter);
    EXPECT_FALSE(emitter.IsPlaying()) << "the first pause comes first";
    EXPECT_GE(emitter.countdown, 5.0f);
    EXPECT_LE(emitter.countdown, 10.0f);

    // Not seen in any pass: the pause does not run.
    frameTime = 1.0;
    const float before = emitter.countdown;
    for (int frame = 0; frame < 20; ++frame) emitter.Update();
    EXPECT_EQ(emitter.countdown, before);

    // Seen: one frame a second; a play ends within its frame.
    emitter.visibleInPass[1] = 1;
    std::vector<int> plays;
    int32_t last = emitter.sourceId;
    for (int frame = 0; frame < 90; ++frame) {
        emitter.Update();
        if (emitter.sourceId != last && emitter.HasSource()) {
            plays.push_back(frame);
            EXPECT_EQ(emitter.state, DevSound::kRandomPlaying);
            EXPECT_EQ(sound.Describe(emitter.sourceId).rfind("data\\sounds\\tick.wav loop 0", 0), 0u);
            last = emitter.sourceId;
            PlayOut(last);
        }
    }
    // Split into batches: plays on following frames belong to one batch.
    std::vector<int> sizes(1, 1);
    for (size_t i = 1; i < plays.size(); ++i) {
        const int gap = plays[i] - plays[i - 1];
        if (gap == 1) {
            ++sizes.back();
            continue;
        }
        // The pause, counted down a second a frame until it falls below 0.
        EXPECT_GE(gap - 1, 5) << i;
        EXPECT_LE(gap - 1, 10) << i;
        sizes.push_back(1);
    }
    ASSERT_GE(sizes.size(), 4u) << plays.size();
    sizes.pop_back();  // the last batch may be cut off by the end of the run
    for (int size : sizes) {
        EXPECT_GE(size, 2);
        EXPECT_LE(size, 4);
    }
}

TEST_F(DevSoundTest, TheTimeOfDayStartsAndStopsIt) {
    location.dayTime = 2;  // DAY
    DevSound emitter;
    Read(" (obj DEV_SOUND (time NIGHT) (sndFile \"data\\sounds\\hum.wav\"))\n", emitter);
    EXPECT_FALSE(emitter.IsPlaying()) << "silent outside its time";
    location.dayTime = 8;
    emitter.OnDayTimeChanged();
    EXPECT_TRUE(emitter.IsPlaying());
    const int32_t id = emitter.sourceId;
    emitter.OnDayTimeChanged();
    EXPECT_EQ(emitter.sourceId, id) << "a playing sound goes on";

    location.dayTime = 2;
    emitter.OnDayTimeChanged();
    EXPECT_FALSE(emitter.IsPlaying()) << "its time is over";
    EXPECT_EQ(location.sounds.sources.count, 0);
    location.dayTime = 8;
    emitter.OnDayTimeChanged();
    EXPECT_TRUE(emitter.IsPlaying());
}

TEST_F(DevSoundTest, MovingMovesTheSoundAndAnEndedOneIsDropped) {
    DevSound emitter;
    Read(" (obj DEV_SOUND (sndFile \"data\\sounds\\hum.wav\"))\n", emitter);
    const int32_t id = emitter.sourceId;
    ASSERT_TRUE(emitter.IsPlaying());
    emitter.SetPosition({100, 0, 0});
    emitter.SetShiftY(5);
    EXPECT_EQ(sound.Describe(id).find(" at 100 5 0 "), std::string("data\\sounds\\hum.wav loop 1").size());

    // Copying a playing emitter plays the copy too.
    std::unique_ptr<GameObject> clone(emitter.Clone());
    auto& copy = dynamic_cast<DevSound&>(*clone);
    EXPECT_TRUE(copy.IsPlaying());
    EXPECT_NE(copy.sourceId, id);
    EXPECT_EQ(copy.soundFile, emitter.soundFile);

    sound3D.Stop(id);  // gone behind its back
    emitter.SetPosition({200, 0, 0});
    EXPECT_EQ(emitter.sourceId, -1);
    EXPECT_FALSE(emitter.IsPlaying());
}

// Each location counts its sounds' ids from 1. An emitter of a location that is not the one heard
// (kept in memory, or freed) is stopped in its own location's list, never in the list of the
// location being heard, whose sound of the same number plays on.
TEST_F(DevSoundTest, AnEmitterOfAnotherLocationLeavesTheHeardOnesSoundAlone) {
    DevSound here;
    Read(" (obj DEV_SOUND (sndFile \"data\\sounds\\hum.wav\"))\n", here);
    ASSERT_TRUE(here.IsPlaying());

    Location other;
    auto* there = new DevSound;  // the other location's manager owns it
    other.levelObjects->Register(there);
    sound3D.loadingSounds = &other.sounds;  // as while the other location loads
    there->SetSoundFile("data\\sounds\\hum.wav", true);
    sound3D.loadingSounds = nullptr;
    ASSERT_EQ(there->sourceId, here.sourceId) << "both lists gave their first id";
    ASSERT_EQ(other.sounds.sources.count, 1);

    other.levelObjects->Unregister(there, true);  // deleted, as the editor or the location's end does
    EXPECT_EQ(other.sounds.sources.count, 0);
    EXPECT_TRUE(here.IsPlaying()) << "the sound of the same number in the heard location";
    EXPECT_EQ(location.sounds.sources.count, 1);
    other.sounds.DeleteSources();
    other.sounds.DeleteCache();
}

}  // namespace
