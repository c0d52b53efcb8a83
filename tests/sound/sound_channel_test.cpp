/*
 * Drives a SoundChannel through loading, streaming playback and stopping without a real audio
 * device or a sound thread. Test WAV files are written to a data folder, the channel loads and
 * plays them into a three-segment ring, and a manual clock decides when output is produced. Moving
 * the clock raises the channel's segment and stop events, which the fixture then passes to
 * OnSegment and OnEnd as the sound thread would. The tests therefore check both the mixed samples
 * and the channel's state at exact frame counts. The device pointer, event table and volume offset
 * are globals, so the fixture sets them up before the channel is used and resets them afterwards.
 */
#include "sound/sound_channel.h"

#include <gtest/gtest.h>

#include "app/shell/console.h"
#include "platform/sound/sound_event.h"
#include "platform/sound/sound_result.h"
#include "sound/sound_globals.h"
#include "sound/wav_test_util.h"
#include "sound/wave_file.h"
#include "support/data_folder.h"
#include "support/log_capture.h"
#include "support/manual_clock_backend.h"
#include "support/sound_buffer_probe.h"

namespace {

// With index 2 the channel's events are soundEvents[4] for segments and soundEvents[5] for the
// stop.
constexpr int kIndex = 2;

class SoundChannelTest : public ::testing::Test {
protected:
    // The device and the event pair must exist before a buffer is created, because CreateBuffer
    // needs directSound and puts the two events into its notification records.
    void SetUp() override {
        device = CreateManualClockDevice(clock);
        ASSERT_TRUE(device);
        directSound = device.get();
        CreateSoundEventPair(kIndex);
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        channel = std::make_unique<SoundChannel>(kIndex);
    }
    // The channel goes first, while the device and the events its buffer refers to still exist.
    // The volume offset is global and would otherwise carry over into the next test.
    void TearDown() override {
        channel.reset();
        directSound = nullptr;
        CloseSoundEvents();
        soundVolumeOffset = 0;
    }

    void Put(const std::string& name, const WavFields& fields) { data.Write("data\\sounds\\" + name, MakeWav(fields)); }

    // What the sound thread does for this channel: every signalled event goes to its handler.
    struct Handled {
        int segments = 0;
        int ends = 0;
    };
    // Drains both events without waiting and reports how many of each were handled. It loops
    // because a handler can raise another event: OnSegment may stop the sound, and the stop signal
    // is then picked up in the same call.
    Handled Dispatch() {
        Handled handled;
        for (;;) {
            // The wait consumes the signal it returns and prefers the lower index, so a pending
            // segment is handled before a pending stop. A timeout or a failure ends the loop.
            const int r = WaitForAny(&soundEvents[2 * kIndex], 2, 0);
            if (r == 1) {
                channel->OnEnd();
                ++handled.ends;
            } else if (r == 0) {
                ++handled.segments;
                // A segment signal can still be pending once the sound has stopped. It is counted
                // but not passed on.
                if (channel->playing) channel->OnSegment();
            } else {
                return handled;
            }
        }
    }
    // Advances the output clock a step at a time, handling the notifications after each step.
    Handled Run(int steps, int frames, std::vector<int16_t>* left = nullptr) {
        Handled total;
        for (int i = 0; i < steps; ++i) {
            const std::vector<int16_t>& out = clock->Advance(frames);
            if (left)
                for (size_t k = 0; k < out.size(); k += 2) left->push_back(out[k]);
            const Handled h = Dispatch();
            total.segments += h.segments;
            total.ends += h.ends;
        }
        return total;
    }

    LogCapture logs;
    DataFolder data;
    ManualClockBackend* clock = nullptr;
    std::unique_ptr<SoundDevice> device;
    std::unique_ptr<SoundChannel> channel;
};

// The segment size is a third of a second's bytes, rounded down to whole frames. For stereo 16-bit
// at 100 Hz that is 400 / 3 = 133, cut to 132, so the ring holds 396 bytes, slightly less than a
// second.
TEST_F(SoundChannelTest, BufferHoldsOneSecondInThreeWholeFrameSegments) {
    const struct {
        WaveFormat format;
        uint32_t segment;
    } cases[] = {
        {Pcm(2, 44100, 16), 58800},
        {Pcm(1, 22050, 8), 7350},
        {Pcm(1, 8000, 16), 5332},  // 5333 bytes cut to whole frames
        {Pcm(2, 11025, 16), 14700},
        {Pcm(2, 100, 16), 132},
    };
    for (const auto& c : cases) {
        SoundChannel ch(kIndex);
        ASSERT_TRUE(ch.CreateBuffer(c.format)) << c.segment;
        EXPECT_EQ(ch.segmentSize, c.segment);
        EXPECT_EQ(ch.bufferSize, 3 * c.segment);
        EXPECT_EQ(ch.buffer->Size(), 3 * c.segment);
        // Each segment notification sits on the last byte of its segment, so it fires once the
        // whole segment has been played. All three share the even event of the pair, and the stop
        // record uses the odd one.
        EXPECT_EQ(ch.notifications[0].offset, c.segment - 1);
        EXPECT_EQ(ch.notifications[1].offset, 2 * c.segment - 1);
        EXPECT_EQ(ch.notifications[2].offset, 3 * c.segment - 1);
        EXPECT_EQ(ch.notifications[3].offset, kSoundNotifyStop);
        EXPECT_EQ(ch.notifications[0].event, soundEvents[2 * kIndex]);
        EXPECT_EQ(ch.notifications[3].event, soundEvents[2 * kIndex + 1]);
        EXPECT_TRUE(ch.ended);
        EXPECT_EQ(ch.id, -1);
    }
    // Without a device no buffer can be made, and Play fails on a channel that has none.
    directSound = nullptr;
    EXPECT_FALSE(channel->CreateBuffer(Pcm(2, 44100, 16)));
    EXPECT_EQ(channel->Play(false, 0, 0, 0), kSoundFail);
}

TEST_F(SoundChannelTest, LoadKeepsTheBufferForTheSameFrameLayout) {
    Put("a.wav", WavFields().Channels(2).Rate(22050).Data(Ramp16(8, 0, 1)));
    Put("b.wav", WavFields().Channels(2).Rate(44100).Data(Ramp16(8, 0, 1)));
    Put("mono.wav", WavFields().Channels(1).Rate(44100).Data(Ramp16(8, 0, 1)));
    // The ring is made for 44100 Hz stereo. A file with the same channels and sample width but
    // another rate only changes the buffer's frequency, so at 22050 Hz the same 176400 bytes hold
    // two seconds.
    ASSERT_TRUE(channel->CreateBuffer(Pcm(2, 44100, 16)));

    ASSERT_EQ(channel->Load("a.wav"), kSoundOk);
    const SoundBuffer* kept = channel->buffer.get();
    EXPECT_EQ(SoundBufferProbe::Frequency(*channel->buffer), 22050u);
    EXPECT_EQ(channel->bufferSize, 176400u);  // the size made for the earlier format
    EXPECT_EQ(channel->format.samplesPerSecond, 22050u);
    EXPECT_EQ(channel->name, "a.wav");

    // A factor left over from an earlier sound must not bend the next one: Load sets it back to 1.
    channel->frequencyFactor = 2.0f;
    ASSERT_EQ(channel->Load("b.wav"), kSoundOk);
    EXPECT_EQ(channel->buffer.get(), kept);
    EXPECT_EQ(SoundBufferProbe::Frequency(*channel->buffer), 44100u);
    EXPECT_EQ(channel->frequencyFactor, 1.0f);

    // A different channel count changes the frame size, so the buffer is made anew: 44100 * 2 =
    // 88200 bytes.
    ASSERT_EQ(channel->Load("mono.wav"), kSoundOk);
    EXPECT_EQ(channel->buffer->Format().channels, 1);
    EXPECT_EQ(channel->bufferSize, 88200u);
}

TEST_F(SoundChannelTest, LoadRefusesMissingCompressedAndLongNames) {
    Put("ok.wav", WavFields().Data(Ramp16(8, 0, 1)));
    Put("adpcm.wav", WavFields().Tag(2).Bits(4).Align(256).Data("abcd"));
    const std::string longName = std::string(124, 'n') + ".wav";  // 128 characters
    Put(longName, WavFields().Data(Ramp16(8, 0, 1)));
    ASSERT_EQ(channel->Load("ok.wav"), kSoundOk);
    // A looped sound is running when the first bad name comes in, so the checks also show that a
    // failed Load stops the old sound and drops its reader instead of leaving it playing.
    ASSERT_EQ(channel->Play(true, 0, 0, 0), kSoundOk);

    for (const std::string& name : {std::string("missing.wav"), std::string("adpcm.wav"), longName}) {
        EXPECT_EQ(channel->Load(name.c_str()), -1) << name;
        EXPECT_FALSE(channel->reader) << name;
        EXPECT_FALSE(channel->playing) << name;
        EXPECT_EQ(channel->id, -1) << name;
    }
    EXPECT_STREQ(console->output.Get(0), ("Too long sample name: " + longName).c_str());
    EXPECT_EQ(console->output.lineCount, 1) << "only the long name is reported here";
    EXPECT_EQ(channel->Play(false, 0, 0, 0), kSoundFail);
}

TEST_F(SoundChannelTest, OneShotIsFollowedBySilenceAndStopsAfterItsRiffSize) {
    // 22050 Hz mono: a segment is 7350 frames, 14700 output frames. 10000 frames of data end
    // inside the second segment; the RIFF size (data + 36) is reached at the second notification.
    const std::string samples = Samples16(std::vector<int>(10000, 1000));
    Put("shot.wav", WavFields().Data(samples));
    ASSERT_EQ(channel->Load("shot.wav"), kSoundOk);
    channel->id = 7;
    ASSERT_EQ(channel->Play(false, 0, 0, 0), kSoundOk);
    EXPECT_FALSE(channel->ended);
    // The ring is larger than the 20000 bytes of data, so Play has already read to the end of the
    // file before the clock moves.
    EXPECT_TRUE(channel->endOfData);

    std::vector<int16_t> left;
    Handled first = Run(1, 14700, &left);
    EXPECT_EQ(first.segments, 1);
    EXPECT_TRUE(channel->IsPlaying());
    EXPECT_EQ(channel->id, 7);
    // 14700 bytes are still below the RIFF size of 20036, so the sound goes on. The second
    // notification brings the count to 29400 and stops it.
    EXPECT_EQ(channel->playedBytes, 14700u);

    Handled second = Run(1, 14700, &left);
    EXPECT_EQ(second.segments, 1);
    EXPECT_EQ(second.ends, 1);
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_FALSE(channel->playing);
    EXPECT_TRUE(channel->ended);
    EXPECT_EQ(channel->id, -1);
    // At 22050 Hz each source frame gives two output frames. Entry 19997 lies between source
    // frames 9998 and 9999, both 1000, and entry 20001 lies between two silent ones. Entry 19999
    // is left out because it blends the last sample with silence.
    EXPECT_EQ(left[2 * 9999 - 1], 1000);
    EXPECT_EQ(left[2 * 10000 + 1], 0);
    EXPECT_EQ(left.back(), 0);

    // Played again, it starts with its data, not with the silence of its last end.
    ASSERT_EQ(channel->Play(false, 0, 0, 0), kSoundOk);
    EXPECT_EQ(clock->Advance(2)[0], 1000);
}

// The 3000 frames end inside the first segment, but the sizes in the headers promise far more. The
// end must come from the data running out, at the first notification, since a played byte count
// would take far too long to reach 0xFFFFFFFF.
TEST_F(SoundChannelTest, HeaderSizesBeyondTheFileStillEnd) {
    const std::string samples = Samples16(std::vector<int>(3000, -800));
    const struct {
        const char* label;
        WavFields fields;
    } cases[] = {
        {"streamed RIFF size", WavFields().Data(samples).RiffSize(0xFFFFFFFFu)},
        {"data size beyond the file", WavFields().Data(samples).DataSize(0x00FFFFFFu)},
    };
    for (const auto& c : cases) {
        Put("cut.wav", c.fields);
        ASSERT_EQ(channel->Load("cut.wav"), kSoundOk) << c.label;
        ASSERT_EQ(channel->Play(false, 0, 0, 0), kSoundOk) << c.label;
        std::vector<int16_t> left;
        Handled h = Run(1, 14700, &left);
        EXPECT_EQ(h.ends, 1) << c.label;
        EXPECT_TRUE(channel->ended) << c.label;
        EXPECT_EQ(left[2 * 2999], -800) << c.label;
        EXPECT_EQ(left[2 * 3000], 0) << c.label;
    }
}

// At 44100 Hz mono a segment is 14700 frames, which is 151 turns of the 97-frame ramp and a part
// of another. Each refill must therefore continue in mid-ramp and rewind the file many times.
TEST_F(SoundChannelTest, LoopedFileShorterThanASegmentRepeats) {
    const std::string samples = Ramp16(97, -5000, 100);  // no segment holds whole turns of it
    Put("loop.wav", WavFields().Rate(44100).Data(samples));
    ASSERT_EQ(channel->Load("loop.wav"), kSoundOk);
    ASSERT_EQ(channel->Play(true, 0, 0, 0), kSoundOk);
    EXPECT_FALSE(channel->endOfData);

    // Two turns of the ring (six refills) in steps of a tenth of a segment.
    std::vector<int16_t> left;
    Handled h = Run(60, 1470, &left);
    EXPECT_EQ(h.segments, 6);
    EXPECT_EQ(h.ends, 0);
    ASSERT_EQ(left.size(), 88200u);
    int wrong = 0;
    // The file rate equals the output rate, so nothing is interpolated and every sample can be
    // compared exactly, across segment borders and the ring's end.
    for (size_t k = 0; k < left.size(); ++k) wrong += left[k] != -5000 + static_cast<int>(k % 97) * 100;
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(channel->IsPlaying());
}

// Rewinding a file with no data never yields a byte, so a refill that insisted on filling its
// segment would not return. The channel marks the end of data instead, plays one silent segment
// and stops.
TEST_F(SoundChannelTest, LoopedFileWithoutDataEndsInsteadOfRewindingForEver) {
    Put("empty.wav", WavFields().Data(""));
    ASSERT_EQ(channel->Load("empty.wav"), kSoundOk);
    ASSERT_EQ(channel->Play(true, 0, 0, 0), kSoundOk);
    EXPECT_TRUE(channel->endOfData);
    EXPECT_EQ(Run(1, 14700).ends, 1);
}

// A refill at this moment would overwrite samples that are about to be heard and count a segment
// that was never played, so OnSegment has to look at the play cursor and not rely on the event
// alone.
TEST_F(SoundChannelTest, NotificationAtTheSegmentAboutToPlayChangesNothing) {
    Put("long.wav", WavFields().Data(Samples16(std::vector<int>(40000, 5))));
    ASSERT_EQ(channel->Load("long.wav"), kSoundOk);
    ASSERT_EQ(channel->Play(true, 0, 0, 0), kSoundOk);
    // A segment event left from before the start: the cursor still stands on segment 0.
    channel->OnSegment();
    EXPECT_EQ(channel->writePosition, 0u);
    EXPECT_EQ(channel->playedBytes, 0u);
    // Past the first segment the refill goes ahead.
    Run(1, 14700);
    EXPECT_EQ(channel->writePosition, channel->segmentSize);
    EXPECT_EQ(channel->playedBytes, channel->segmentSize);
}

TEST_F(SoundChannelTest, VolumePanAndFrequencyFollowTheirRules) {
    Put("v.wav", WavFields().Data(Ramp16(100, 0, 1)));
    ASSERT_EQ(channel->Load("v.wav"), kSoundOk);
    // The buffer gets the sum of the channel's volume, its duck offset and the global offset, held
    // at -10000 or above. In the first case -9000 - 600 - 2000 = -11600 is sent as -10000.
    const struct {
        int32_t volume, duck, offset, sent;
    } volumes[] = {
        {-9000, -600, -2000, -10000},
        {-1000, 0, 0, -1000},
        {-1000, -400, -500, -1900},
    };
    for (const auto& v : volumes) {
        channel->duckOffset = v.duck;
        soundVolumeOffset = v.offset;
        ASSERT_EQ(channel->Play(true, 0, v.volume, 0), kSoundOk);
        EXPECT_EQ(SoundBufferProbe::Volume(*channel->buffer), v.sent) << v.volume;
        // Going to 0 in between makes the second SetVolume a real change, so the check can't pass
        // on the value Play left in the buffer. The channel keeps the volume it was asked for,
        // without the offsets.
        channel->SetVolume(0);
        channel->SetVolume(v.volume);
        EXPECT_EQ(SoundBufferProbe::Volume(*channel->buffer), v.sent) << v.volume;
        EXPECT_EQ(channel->volume, v.volume);
    }
    channel->duckOffset = 0;
    soundVolumeOffset = 0;

    ASSERT_EQ(channel->Play(true, 12000, 0, 0), kSoundOk);
    EXPECT_EQ(SoundBufferProbe::Pan(*channel->buffer), 10000);
    channel->SetPan(-12000);
    EXPECT_EQ(SoundBufferProbe::Pan(*channel->buffer), -10000);
    EXPECT_EQ(channel->pan, -10000);
    // The factor applies to the file's own rate: 22050 * 0.5 = 11025.
    channel->SetFrequency(0.5f);
    EXPECT_EQ(SoundBufferProbe::Frequency(*channel->buffer), 11025u);
    EXPECT_EQ(channel->frequencyFactor, 0.5f);
    channel->SetFrequency(-1.0f);  // refused by the buffer
    EXPECT_EQ(SoundBufferProbe::Frequency(*channel->buffer), 11025u);

    // Stopped: nothing is honoured until the next start.
    channel->position = Vec3{1, 2, 3};
    channel->Stop();
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_FALSE(channel->position);
    // Stop raises the stop event, and it is handled here before the setters are tried on the ended
    // channel.
    EXPECT_EQ(Dispatch().ends, 1);
    channel->SetVolume(-3000);
    channel->SetPan(500);
    channel->SetFrequency(2.0f);
    EXPECT_EQ(SoundBufferProbe::Volume(*channel->buffer), 0);
    EXPECT_EQ(SoundBufferProbe::Pan(*channel->buffer), -10000);
    EXPECT_EQ(SoundBufferProbe::Frequency(*channel->buffer), 11025u);
    EXPECT_EQ(channel->volume, 0);
}

// The demo sounds that tools/mediagen writes into data/sounds as the build runs.
TEST_F(SoundChannelTest, DemoSoundsPlay) {
    // The fixture's data folder is left for the built one. Paths found earlier are forgotten, so
    // that names are looked up under the new root.
    SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
    ClearPathCache();
    const struct {
        const char* name;
        uint16_t channels, bits;
        bool loop;
    } sounds[] = {{"click.wav", 1, 16, false}, {"hum_loop.wav", 2, 16, true}, {"beep8.wav", 1, 8, false}};
    for (const auto& s : sounds) {
        ASSERT_EQ(channel->Load(s.name), kSoundOk) << s.name;
        EXPECT_EQ(channel->format.channels, s.channels) << s.name;
        EXPECT_EQ(channel->format.bitsPerSample, s.bits) << s.name;
        ASSERT_EQ(channel->Play(s.loop, 0, 0, 0), kSoundOk) << s.name;
        // The one-shots end within the first turn of the ring; the loop keeps playing.
        const Handled h = Run(3, 14700);
        EXPECT_EQ(h.ends, s.loop ? 0 : 1) << s.name;
        EXPECT_EQ(channel->IsPlaying(), s.loop) << s.name;
        // The stop signal of the loop is drained here, or it would be counted as an end of the
        // next sound.
        channel->Stop();
        Dispatch();
    }
}

}  // namespace
