#include "sound/music_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/shell/console.h"
#include "platform/sound/sound_event.h"
#include "platform/sound/sound_result.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_test_util.h"
#include "sound/sound_globals.h"
#include "sound/sound_thread.h"
#include "sound/wav_test_util.h"
#include "support/data_folder.h"
#include "support/log_capture.h"
#include "support/manual_clock_backend.h"
#include "support/sound_buffer_probe.h"

namespace {

constexpr int kChannelCount = 2;  // the music stream has index 2
constexpr int kEventCount = 2 * kChannelCount + 4;
constexpr int kSegmentFrames = 29400;  // output frames of a stream's segment: two thirds of a second

class MusicStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = CreateManualClockDevice(clock);
        ASSERT_TRUE(device);
        directSound = device.get();
        for (int i = 0; i < kChannelCount + 2; ++i) CreateSoundEventPair(i);
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        stream = std::make_unique<MusicStream>(kChannelCount);
        ASSERT_TRUE(stream->CreateBuffer(Pcm(2, 44100, 16)));
        musicStream = stream.get();
    }
    void TearDown() override {
        musicStream = nullptr;
        stream.reset();
        directSound = nullptr;
        CloseSoundEvents();
    }

    void Put(const std::string& name, const std::string& bytes) { data.Write("data\\music\\" + name, bytes); }
    int32_t Open(const std::string& name) { return stream->Open(("data\\music\\" + name).c_str()); }

    // The sound thread's wake-ups without the thread: every signalled event goes to its handler.
    // Returns how many stop events of the stream were handled.
    int Dispatch() {
        int ends = 0;
        for (int r; (r = WaitForAny(soundEvents, kEventCount, 0)) >= 0 && r < kEventCount;) {
            ends += r == 2 * kChannelCount + 1;
            DispatchSoundEvent(r, kEventCount);
        }
        return ends;
    }
    // Advances the output clock a segment at a time, handling the notifications after each one; the
    // left output samples are appended to left when given. Returns the segment whose notifications
    // ended the stream (1-based), or 0 when it still plays.
    int RunSegments(int count, std::vector<int16_t>* left = nullptr) {
        for (int i = 1; i <= count; ++i) {
            const std::vector<int16_t>& out = clock->Advance(kSegmentFrames);
            if (left)
                for (size_t k = 0; k < out.size(); k += 2) left->push_back(out[k]);
            if (Dispatch() > 0) return i;
        }
        return 0;
    }

    // Every byte of the stream's buffer set to value, and read back.
    void FillBuffer(uint8_t value) {
        SoundLock locked;
        ASSERT_EQ(stream->buffer->Lock(0, stream->buffer->Size(), locked), kSoundOk);
        std::fill(locked.first.begin(), locked.first.end(), value);
        std::fill(locked.second.begin(), locked.second.end(), value);
        stream->buffer->Unlock(locked);
    }
    std::vector<uint8_t> BufferBytes() {
        SoundLock locked;
        EXPECT_EQ(stream->buffer->Lock(0, stream->buffer->Size(), locked), kSoundOk);
        std::vector<uint8_t> bytes(locked.first.begin(), locked.first.end());
        bytes.insert(bytes.end(), locked.second.begin(), locked.second.end());
        stream->buffer->Unlock(locked);
        return bytes;
    }

    LogCapture logs;
    DataFolder data;
    ManualClockBackend* clock = nullptr;
    std::unique_ptr<SoundDevice> device;
    std::unique_ptr<MusicStream> stream;
};

TEST_F(MusicStreamTest, OpenMakesABufferOfTwoSecondsForTheFilesFormat) {
    Put("mono.ogg", OggTone(1, 22050, 2000));
    Put("stereo.ogg", OggTone(2, 44100, 2000));
    const struct {
        const char* name;
        uint16_t channels;
        uint32_t rate, segment;
    } cases[] = {{"mono.ogg", 1, 22050, 29400}, {"stereo.ogg", 2, 44100, 117600}, {"stereo.ogg", 2, 44100, 117600}};
    for (const auto& c : cases) {
        // The buffer before is marked; the one the file gets is new, so silent (an allocator may
        // well hand out the same address again).
        ASSERT_NE(stream->buffer, nullptr);
        FillBuffer(0x5A);
        ASSERT_EQ(Open(c.name), kSoundOk) << c.name;
        const std::vector<uint8_t> bytes = BufferBytes();
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t{0}), static_cast<std::ptrdiff_t>(3 * c.segment))
            << c.name;
        EXPECT_EQ(stream->currentName, std::string("data\\music\\") + c.name);
        EXPECT_EQ(stream->buffer->Format().channels, c.channels) << c.name;
        EXPECT_EQ(stream->buffer->Format().samplesPerSecond, c.rate) << c.name;
        EXPECT_EQ(stream->buffer->Format().bitsPerSample, 16) << c.name;
        EXPECT_EQ(stream->segmentSize, c.segment) << c.name;
        EXPECT_EQ(stream->buffer->Size(), 3 * c.segment) << c.name;
        EXPECT_EQ(stream->notifications[2].offset, 3 * c.segment - 1) << c.name;
        EXPECT_EQ(stream->notifications[0].event, soundEvents[2 * kChannelCount]) << c.name;
        EXPECT_EQ(stream->notifications[3].event, soundEvents[2 * kChannelCount + 1]) << c.name;
        EXPECT_FALSE(stream->playing) << c.name;
    }
}

TEST_F(MusicStreamTest, OpenRefusesMissingForeignAndTooLongFiles) {
    const std::string tone = OggTone(1, 22050, 2000);
    Put("wave.ogg", MakeWav(WavFields().Data(Ramp16(100, 0, 1))));
    Put("cut.ogg", tone.substr(0, 200));
    Put("three.ogg", OggTone(3, 44100, 2000));
    const std::string longName = "data\\music\\" + std::string(200, 'a') + "\\" + std::string(200, 'b') + "\\" +
                                 std::string(95, 'c') + ".ogg";  // 512 characters
    data.Write(longName, tone);
    const struct {
        std::string name;
        int32_t result;
        bool keepsDecoder;
    } cases[] = {
        {"data\\music\\missing.ogg", -1, false},
        {"data\\..\\..\\music\\tone.ogg", -1, false},
        {"data\\music\\wave.ogg", -1, false},
        {"data\\music\\cut.ogg", -1, false},
        {longName, -1, false},
        // Three channels decode, but the device plays one or two: the stream is left without a buffer.
        {"data\\music\\three.ogg", kSoundFail, true},
    };
    for (const auto& c : cases) {
        Put("tone.ogg", tone);
        ASSERT_EQ(Open("tone.ogg"), kSoundOk);
        ASSERT_EQ(stream->Play(-1, 0), kSoundOk);
        EXPECT_EQ(stream->Open(c.name.c_str()), c.result) << c.name;
        EXPECT_FALSE(stream->playing) << c.name;
        EXPECT_EQ(stream->decoder != nullptr, c.keepsDecoder) << c.name;
        stream->Stop();
        EXPECT_EQ(stream->Play(1, 0), kSoundFail) << c.name;
        Dispatch();
    }
    EXPECT_STREQ(console->output.Get(0), ("Too long music name: " + longName).c_str());
    EXPECT_EQ(console->output.lineCount, 1) << "only the long name is reported here";
}

TEST_F(MusicStreamTest, LoopsPlayTheFileThatManyTimesThenSilenceUntilThePlayedBytesStop) {
    // 2.5 seconds of mono at 22050 Hz: 110250 bytes, 110250 output frames. Each pass ends in a
    // different refill, so every pass counts.
    Put("long.ogg", OggTone(1, 22050, 55125));
    const struct {
        int32_t loops;
        int endSegment;  // the first whose notification finds every decoded byte played
    } cases[] = {{1, 4}, {3, 12}, {-1, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(Open("long.ogg"), kSoundOk);
        ASSERT_EQ(stream->Play(c.loops, 0), kSoundOk);
        std::vector<int16_t> left;
        EXPECT_EQ(RunSegments(14, &left), c.endSegment) << c.loops;
        if (c.loops > 0) {
            EXPECT_FALSE(stream->playing) << c.loops;
            EXPECT_TRUE(stream->ended) << c.loops;
            const size_t end = static_cast<size_t>(c.loops) * 110250;
            int sounding = 0, silent = 0;
            for (size_t k = end - 2000; k < end - 2; ++k) sounding += left[k] != 0;
            for (size_t k = end + 2; k < left.size(); ++k) silent += left[k] == 0;
            EXPECT_GT(sounding, 1900) << c.loops;
            EXPECT_EQ(silent, static_cast<int>(left.size() - end - 2)) << c.loops;
        } else {
            EXPECT_TRUE(stream->IsPlaying());
            EXPECT_EQ(stream->loopsLeft, -1);
        }
        stream->Stop();
        Dispatch();
    }
}

TEST_F(MusicStreamTest, ShortFileRepeatsWithinAFillAndCountsOneLoopPerFill) {
    // 4000 frames of mono at 44100 Hz: 8000 bytes, while the buffer holds 176400 and a segment 58800.
    const std::string file = OggTone(1, 44100, 4000);
    Put("short.ogg", file);
    const std::vector<int16_t> once = DecodeAll(file);
    ASSERT_EQ(once.size(), 4000u);

    // Endless: every segment is filled completely, the file following itself without a gap.
    ASSERT_EQ(Open("short.ogg"), kSoundOk);
    ASSERT_EQ(stream->Play(-1, 0), kSoundOk);
    std::vector<int16_t> left;
    EXPECT_EQ(RunSegments(6, &left), 0);
    ASSERT_EQ(left.size(), 6u * kSegmentFrames);
    int wrong = 0;
    for (size_t k = 0; k < left.size(); ++k) wrong += left[k] != once[k % once.size()];
    EXPECT_EQ(wrong, 0);
    stream->Stop();
    Dispatch();

    // Twice: the start's fill holds 22 passes and the start of a 23rd but counts one loop; the
    // first refill finishes the 23rd and counts the last.
    ASSERT_EQ(Open("short.ogg"), kSoundOk);
    ASSERT_EQ(stream->Play(2, 0), kSoundOk);
    EXPECT_EQ(stream->loopsLeft, 1);
    EXPECT_FALSE(stream->endOfData);
    EXPECT_EQ(stream->decodedBytes, 176400u);
    EXPECT_EQ(RunSegments(1), 0);
    EXPECT_EQ(stream->loopsLeft, 0);
    EXPECT_TRUE(stream->endOfData);
    EXPECT_EQ(stream->decodedBytes, 23u * 8000);
    // 184000 bytes are played by the fourth notification.
    EXPECT_EQ(RunSegments(4), 3);

    // A file without a sample, played endlessly, ends instead of rewinding for ever.
    Put("empty.ogg", OggTone(1, 44100, 0));
    ASSERT_EQ(Open("empty.ogg"), kSoundOk);
    ASSERT_EQ(stream->Play(-1, 0), kSoundOk);
    EXPECT_TRUE(stream->endOfData);
    EXPECT_EQ(stream->loopsLeft, 0);
    EXPECT_EQ(RunSegments(2), 1);
}

TEST_F(MusicStreamTest, FadeLowersTheLevelEachSegmentAndStopsAtMinus3000) {
    Put("long.ogg", OggTone(1, 22050, 55125));
    const struct {
        int32_t step;
        int32_t laterStep;  // given again after the fifth segment
        int stopSegment;
    } cases[] = {{-300, 0, 11}, {-500, 0, 7}, {-300, -300, 11}, {-300, -500, 9}};
    for (const auto& c : cases) {
        ASSERT_EQ(Open("long.ogg"), kSoundOk);
        ASSERT_EQ(stream->SetGlobalVolume(-1000), -1000);
        ASSERT_EQ(stream->Play(-1, -200), kSoundOk);
        EXPECT_EQ(SoundBufferProbe::Volume(*stream->buffer), -1200);
        stream->FadeOut(c.step);
        int32_t expected = 0;
        int stopped = 0;
        for (int segment = 1; segment <= 12 && !stopped; ++segment) {
            if (segment == 6) stream->FadeOut(c.laterStep);
            stopped = RunSegments(1) ? segment : 0;
            if (stopped) break;
            // The fade level alone, without the volume settings.
            expected += segment >= 6 && c.laterStep < 0 ? c.laterStep : c.step;
            EXPECT_EQ(SoundBufferProbe::Volume(*stream->buffer), expected) << c.step << " segment " << segment;
        }
        EXPECT_EQ(stopped, c.stopSegment) << c.step << ", " << c.laterStep;
        EXPECT_TRUE(stream->ended);
        EXPECT_FALSE(stream->fading);
        EXPECT_EQ(stream->fadeLevel, 0);
        EXPECT_EQ(stream->fadeStep, -300);
    }

    // A step of 0 or more starts nothing.
    ASSERT_EQ(Open("long.ogg"), kSoundOk);
    ASSERT_EQ(stream->Play(-1, 0), kSoundOk);
    stream->FadeOut(0);
    stream->FadeOut(100);
    EXPECT_FALSE(stream->fading);
    EXPECT_EQ(RunSegments(12), 0);
}

TEST_F(MusicStreamTest, VolumeCombinesGlobalVolumeOutFadeAndDuck) {
    Put("tone.ogg", OggTone(1, 22050, 20000));
    ASSERT_EQ(Open("tone.ogg"), kSoundOk);
    ASSERT_EQ(stream->Play(-1, -500), kSoundOk);
    const struct {
        const char* step;
        std::function<void()> call;
        int32_t sent;
    } steps[] = {
        {"global -1000", [&] { EXPECT_EQ(stream->SetGlobalVolume(-1000), -1000); }, -1500},
        {"global 5 ignored", [&] { EXPECT_EQ(stream->SetGlobalVolume(5), -1000); }, -1500},
        {"ducked", [&] { stream->SetDucked(true); }, -2100},
        {"out-fade -2000", [&] { stream->SetOutFade(-2000); }, -4100},
        {"out-fade 100 ignored", [&] { stream->SetOutFade(100); }, -4100},
        {"volume -9000, floored", [&] { stream->SetVolume(-9000); }, -10000},
        {"duck off", [&] { stream->SetDucked(false); }, -10000},
        {"volume 0", [&] { stream->SetVolume(0); }, -3000},
        {"out-fade 0", [&] { stream->SetOutFade(0); }, -1000},
    };
    for (const auto& s : steps) {
        s.call();
        EXPECT_EQ(SoundBufferProbe::Volume(*stream->buffer), s.sent) << s.step;
    }
    EXPECT_EQ(stream->volumeOffset, -1000);

    // Stopped, the volume is neither sent nor stored.
    stream->Stop();
    stream->SetVolume(-700);
    EXPECT_EQ(stream->volume, 0);
    EXPECT_EQ(SoundBufferProbe::Volume(*stream->buffer), -1000);
}

// The demo music and speech that tools/mediagen encodes into data/ as the build runs.
TEST_F(MusicStreamTest, DemoMusicAndSpeechPlayToTheirEnd) {
    SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
    ClearPathCache();
    const struct {
        const char* name;
        uint16_t channels;
        uint32_t rate;
        int endSegment;  // eight seconds of music, 1.44 of speech
    } files[] = {{"data\\music\\demo_theme.ogg", 2, 44100, 12}, {"data\\speech\\demo_line.ogg", 1, 22050, 3}};
    for (const auto& f : files) {
        ASSERT_EQ(stream->Open(f.name), kSoundOk) << f.name;
        EXPECT_EQ(stream->format.channels, f.channels) << f.name;
        EXPECT_EQ(stream->format.samplesPerSecond, f.rate) << f.name;
        ASSERT_EQ(stream->Play(1, 0), kSoundOk) << f.name;
        EXPECT_EQ(RunSegments(14), f.endSegment) << f.name;
    }
}

}  // namespace
