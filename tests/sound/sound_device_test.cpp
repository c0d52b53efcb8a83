/*
 * Checks the software mixer beneath the channels: notifications, cursors, locking, volume, pan,
 * resampling, mixing and the refusal of bad arguments. Most tests create a buffer, write samples
 * through Lock and Unlock, play it and advance a manual clock, which returns the mixed output at
 * 44100 Hz as interleaved stereo. With no audio thread running there, each expected sample and
 * signal can be worked out from the frame count. One test runs the SDL backend with its real
 * callback thread, and the last covers the event waits that the notifications are built on.
 */
#include "platform/sound/sound_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/sound/sound_event.h"
#include "platform/sound/sound_result.h"
#include "sound/wav_test_util.h"
#include "support/manual_clock_backend.h"
#include "support/sound_buffer_probe.h"

namespace {

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = CreateManualClockDevice(clock);
        ASSERT_TRUE(device);
    }

    // A buffer whose 16-bit samples are given (interleaved for stereo).
    std::unique_ptr<SoundBuffer> BufferOf(const WaveFormat& format, const std::vector<int16_t>& samples) {
        auto buffer = device->CreateBuffer(format, static_cast<uint32_t>(samples.size() * 2));
        EXPECT_TRUE(buffer);
        Write(*buffer, 0, samples.data(), samples.size() * 2);
        return buffer;
    }
    // A locked range that passes the end of the ring comes back as two pieces, the second one
    // starting at offset 0. The source bytes are split at the same point, and they reach the ring
    // with Unlock.
    static void Write(SoundBuffer& buffer, uint32_t offset, const void* bytes, size_t count) {
        SoundLock lock;
        ASSERT_EQ(buffer.Lock(offset, static_cast<uint32_t>(count), lock), kSoundOk);
        std::memcpy(lock.first.data(), bytes, lock.first.size());
        std::memcpy(lock.second.data(), static_cast<const uint8_t*>(bytes) + lock.first.size(), lock.second.size());
        ASSERT_EQ(buffer.Unlock(lock), kSoundOk);
    }
    // Polls without blocking. The result is the index of the signalled event, which is reset by
    // being taken, or kWaitTimeout when none is set.
    static int Take(SoundEvent* const* events, int count) { return WaitForAny(events, count, 0); }

    ManualClockBackend* clock = nullptr;
    std::unique_ptr<SoundDevice> device;
};

TEST_F(SoundDeviceTest, SignalsOncePerSegmentCrossingAndOnStop) {
    // Three segments of 1000 frames, 2000 bytes each. The file rate equals the output rate, so one
    // output frame moves the cursor by one frame.
    auto buffer = device->CreateBuffer(Pcm(1, 44100, 16), 3 * 1000 * 2);
    ASSERT_TRUE(buffer);
    SoundEvent segment, stop;
    SoundNotify records[] = {{1999, &segment}, {3999, &segment}, {5999, &segment}, {kSoundNotifyStop, &stop}};
    ASSERT_EQ(buffer->SetNotificationPositions(records, 4), kSoundOk);
    SoundEvent* events[] = {&segment, &stop};
    ASSERT_EQ(buffer->Play(true), kSoundOk);
    EXPECT_EQ(buffer->GetStatus(), kSoundStatusPlaying | kSoundStatusLooping);

    // Three loops of the ring in steps of a quarter segment: one signal per segment, at its end.
    std::vector<int> signalledAt;
    for (int step = 1; step <= 36; ++step) {
        clock->Advance(250);
        if (Take(events, 2) == 0) signalledAt.push_back(step);
        // A second poll finds nothing: a crossing signals once, and looping past the end of the
        // ring does not count as a stop.
        EXPECT_EQ(Take(events, 2), kWaitTimeout);
    }
    EXPECT_EQ(signalledAt, (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32, 36}));
    // The cursors start at 1 so that the 0 is known to come from the buffer. 36 steps of 250 are
    // 9000 frames, three whole turns.
    uint32_t play = 1, write = 1;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);

    ASSERT_EQ(buffer->Stop(), kSoundOk);
    EXPECT_EQ(Take(events, 2), 1);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    ASSERT_EQ(buffer->Stop(), kSoundOk);  // already stopped: no second signal
    EXPECT_EQ(Take(events, 2), kWaitTimeout);
    // The records may be replaced while the buffer is stopped, but not while it plays.
    EXPECT_EQ(buffer->SetNotificationPositions(records, 4), kSoundOk);
    buffer->Play(true);
    EXPECT_EQ(buffer->SetNotificationPositions(records, 4), kSoundInvalidCall);
}

// Without looping the buffer stops by itself after its 100 frames. The rest of the same block is
// silence, and the stop is signalled just as for an explicit Stop.
TEST_F(SoundDeviceTest, BufferPlayedOnceStopsAtItsEnd) {
    auto buffer = BufferOf(Pcm(1, 44100, 16), std::vector<int16_t>(100, 1000));
    SoundEvent stop;
    SoundNotify record{kSoundNotifyStop, &stop};
    buffer->SetNotificationPositions(&record, 1);
    buffer->Play(false);
    const std::vector<int16_t>& out = clock->Advance(150);
    EXPECT_EQ(out[2 * 99], 1000);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    SoundEvent* events[] = {&stop};
    EXPECT_EQ(WaitForAny(events, 1, 0), 0) << "the stop was signalled";
}

TEST_F(SoundDeviceTest, CursorsReportTheMixedPositionAndTheWriteLead) {
    auto buffer = device->CreateBuffer(Pcm(2, 22050, 16), 4 * 22050);
    buffer->Play(true);
    clock->Advance(2000);  // 1000 source frames
    uint32_t play = 0, write = 0;
    // Positions are in bytes of the source format: 2000 output frames at half the rate are 1000
    // source frames of 4 bytes. The write cursor runs ahead by what the mixer is about to take,
    // 2048 bytes here.
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 4000u);
    EXPECT_EQ(write, 4000u + 512 * 4);  // the next 1024 output frames take 512 source frames
    buffer->Stop();
    // A position inside a frame is moved back to the frame's start: 88197 becomes 88196. A stopped
    // buffer has no write lead, and an offset equal to the buffer size is already out of range.
    ASSERT_EQ(buffer->SetCurrentPosition(4 * 22050 - 3), kSoundOk);  // inside the last frame
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 4u * 22049);
    EXPECT_EQ(write, play);
    EXPECT_EQ(buffer->SetCurrentPosition(4 * 22050), kSoundInvalidParam);
}

TEST_F(SoundDeviceTest, LockWrapsAndHandsOutACopyUntilUnlock) {
    auto buffer = BufferOf(Pcm(1, 44100, 16), std::vector<int16_t>(8, 0));
    SoundLock lock;
    // The ring is 16 bytes, so 8 bytes from offset 12 give 4 at its end and 4 at its start. One
    // lock may be held at a time.
    ASSERT_EQ(buffer->Lock(12, 8, lock), kSoundOk);
    EXPECT_EQ(lock.first.size(), 4u);
    EXPECT_EQ(lock.second.size(), 4u);
    SoundLock second;
    EXPECT_EQ(buffer->Lock(0, 2, second), kSoundInvalidCall);
    const int16_t values[4] = {10, 20, 30, 40};
    std::memcpy(lock.first.data(), values, 4);
    std::memcpy(lock.second.data(), values + 2, 4);

    buffer->Play(true);
    // Entry 12 is the left side of frame 6, where the value 10 is meant to go. These 8 frames are
    // one full turn, so the next block starts again at frame 0.
    EXPECT_EQ(clock->Advance(8)[12], 0);  // not in the ring before Unlock
    ASSERT_EQ(buffer->Unlock(lock), kSoundOk);
    const std::vector<int16_t>& out = clock->Advance(8);
    // 10 and 20 went to frames 6 and 7, and 30 and 40 wrapped to frames 0 and 1.
    EXPECT_EQ(std::vector<int16_t>({out[0], out[2], out[12], out[14]}), std::vector<int16_t>({30, 40, 10, 20}));

    EXPECT_EQ(buffer->Unlock(lock), kSoundInvalidCall);
    const struct {
        uint32_t offset, bytes;
    } bad[] = {{16, 2}, {0, 0}, {0, 18}};
    for (const auto& b : bad) EXPECT_EQ(buffer->Lock(b.offset, b.bytes, second), kSoundInvalidParam) << b.offset;
    ASSERT_EQ(buffer->Lock(0, 4, second), kSoundOk);
    uint8_t elsewhere[4];
    // Unlock accepts only the memory that the current lock handed out, even though a lock is held
    // at this point.
    EXPECT_EQ(buffer->Unlock({std::span<uint8_t>(elsewhere, 4), {}}), kSoundInvalidParam);
}

// Volume and pan are in hundredths of a decibel. Pan lowers the side it turns away from and leaves
// the other alone, and both reductions add up: at -600 and -2000 the right side gets -26 dB, 16000
// * 0.0501 = 802. The tolerance of 1 allows for rounding.
TEST_F(SoundDeviceTest, VolumeAndPanScaleEachSide) {
    const struct {
        int32_t volume, pan;
        int left, right;
    } cases[] = {
        {0, 0, 16000, 16000},
        {-600, 0, 8019, 8019},       // 10^(-600 / 2000) = 0.501
        {0, 2000, 1600, 16000},      // right: the left side is lowered by 20 dB
        {-600, -2000, 8019, 802},
        {0, 10000, 0, 16000},        // -100 dB is silence
        {-10000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto buffer = BufferOf(Pcm(1, 44100, 16), std::vector<int16_t>(64, 16000));
        ASSERT_EQ(buffer->SetVolume(c.volume), kSoundOk);
        ASSERT_EQ(buffer->SetPan(c.pan), kSoundOk);
        buffer->Play(true);
        const std::vector<int16_t>& out = clock->Advance(4);
        EXPECT_NEAR(out[0], c.left, 1) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], c.right, 1) << c.volume << " " << c.pan;
    }
    auto buffer = BufferOf(Pcm(1, 44100, 16), std::vector<int16_t>(4, 0));
    // These values lie just outside the accepted ranges. A refused call leaves the earlier setting
    // in place.
    EXPECT_EQ(buffer->SetVolume(1), kSoundInvalidParam);
    EXPECT_EQ(buffer->SetVolume(-10001), kSoundInvalidParam);
    EXPECT_EQ(buffer->SetPan(10001), kSoundInvalidParam);
    EXPECT_EQ(buffer->SetFrequency(99), kSoundInvalidParam);
    EXPECT_EQ(buffer->SetFrequency(200001), kSoundInvalidParam);
    EXPECT_EQ(SoundBufferProbe::Volume(*buffer), 0);
}

TEST_F(SoundDeviceTest, ResamplesByLinearInterpolation) {
    std::vector<int16_t> ramp;
    for (int i = 0; i < 16; ++i) ramp.push_back(static_cast<int16_t>(i * 1000));
    auto buffer = BufferOf(Pcm(1, 22050, 16), ramp);
    buffer->Play(true);
    const std::vector<int16_t> half = clock->Advance(4);
    // At 22050 Hz each output frame advances half a source frame, so every second value lies
    // midway between two samples. Four output frames end on source frame 2.
    EXPECT_EQ(std::vector<int16_t>({half[0], half[2], half[4], half[6]}), std::vector<int16_t>({0, 500, 1000, 1500}));
    // A new frequency takes effect in mid-play without moving the cursor: steps of a quarter frame
    // go on from sample 2000.
    ASSERT_EQ(buffer->SetFrequency(11025), kSoundOk);
    const std::vector<int16_t>& quarter = clock->Advance(4);  // from source frame 2
    EXPECT_EQ(std::vector<int16_t>({quarter[0], quarter[2], quarter[4], quarter[6]}),
              std::vector<int16_t>({2000, 2250, 2500, 2750}));
    // 0 is no rate of its own but returns the buffer to the rate of its format, which is why it is
    // accepted although 99 is not.
    ASSERT_EQ(buffer->SetFrequency(0), kSoundOk);
    EXPECT_EQ(SoundBufferProbe::Frequency(*buffer), 22050u);

    // The looped ring interpolates across its end into its start.
    buffer->Stop();
    buffer->SetCurrentPosition(2 * 15);
    buffer->Play(true);
    const std::vector<int16_t>& wrap = clock->Advance(3);
    // Playing starts on the last frame, 15. Half a frame later the value lies between 15000 and
    // the first sample, 0, which gives 7500.
    EXPECT_EQ(std::vector<int16_t>({wrap[0], wrap[2], wrap[4]}), std::vector<int16_t>({15000, 7500, 0}));
}

TEST_F(SoundDeviceTest, MixesEightBitAndStereoAndClipsTheSum) {
    auto eight = device->CreateBuffer(Pcm(2, 44100, 8), 4);
    // 8-bit samples are unsigned with silence at 0x80. Each is shifted to signed and scaled by
    // 256: 0xFF gives 127 * 256 = 32512, and 0x00 gives -128 * 256 = -32768.
    const uint8_t bytes[4] = {0x80, 0xFF, 0x00, 0xC0};
    Write(*eight, 0, bytes, 4);
    eight->Play(true);
    const std::vector<int16_t> out = clock->Advance(2);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 32512, -32768, 16384}));
    // A looping buffer left running would be added to the next mix.
    eight->Stop();

    auto loud = BufferOf(Pcm(2, 44100, 16), {30000, -30000});
    auto louder = BufferOf(Pcm(2, 44100, 16), {30000, -30000});
    loud->Play(true);
    louder->Play(true);
    // The sums are 60000 and -60000. They are held at the 16-bit limits, since wrapping round
    // would turn loud peaks into values of the opposite sign.
    EXPECT_EQ(clock->Advance(1), (std::vector<int16_t>{32767, -32768}));
}

TEST_F(SoundDeviceTest, RefusesFormatsItCannotPlay) {
    WaveFormat adpcm = Pcm(1, 22050, 16);
    adpcm.formatTag = 2;
    WaveFormat wrongAlign = Pcm(2, 22050, 16);
    wrongAlign.blockAlign = 2;
    // Each case breaks one rule. The byte counts of the others are whole frames, such as 300 for
    // 3-byte frames, so that only the last two are refused for their size.
    const struct {
        const char* label;
        WaveFormat format;
        uint32_t bytes;
    } cases[] = {
        {"compressed", adpcm, 400},
        {"24-bit", Pcm(1, 22050, 24), 300},
        {"three channels", Pcm(3, 22050, 16), 600},
        {"block align", wrongAlign, 400},
        {"rate 0", Pcm(1, 0, 16), 400},
        {"no bytes", Pcm(1, 22050, 16), 0},
        {"part of a frame", Pcm(2, 22050, 16), 402},
    };
    for (const auto& c : cases) EXPECT_FALSE(device->CreateBuffer(c.format, c.bytes)) << c.label;
}

TEST_F(SoundDeviceTest, CreateFailsWithoutAnOutput) {
    auto failing = std::make_unique<ManualClockBackend>();
    failing->failOpen = true;
    std::string error;
    EXPECT_FALSE(SoundDevice::Create(std::move(failing), &error));
    EXPECT_FALSE(error.empty());

    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because the pointer from getenv may not survive setenv. It is put back
    // at the end, since the environment belongs to the whole process and the SDL test below reads
    // this variable.
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Cleared so that the message from the first failure can't satisfy the check on the second.
    error.clear();
    EXPECT_FALSE(SoundDevice::CreateDefault(&error));
    EXPECT_FALSE(error.empty());
    if (previous) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

// The SDL backend on the dummy driver: its callback thread mixes in real time.
TEST(SdlAudioBackendTest, OpensAndMixesOnItsThread) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "runs on SDL_AUDIODRIVER=dummy";
    std::string error;
    auto device = SoundDevice::CreateDefault(&error);
    ASSERT_TRUE(device) << error;
    WaveFormat format = Pcm(2, 44100, 16);
    auto buffer = device->CreateBuffer(format, 4 * 4410);
    ASSERT_TRUE(buffer);
    SoundEvent passed;
    // The notification is on the last byte of frame 441, 10 ms into a buffer of 100 ms. The wait
    // allows 5 seconds for a slow machine and returns as soon as the event is set.
    SoundNotify record{4 * 441 - 1, &passed};
    buffer->SetNotificationPositions(&record, 1);
    buffer->Play(true);
    SoundEvent* events[] = {&passed};
    EXPECT_EQ(WaitForAny(events, 1, 5000), 0);
    // The event is declared after the buffer and the device, so it would be destroyed before them
    // while the mixing thread could still signal it. Releasing the buffer and then the device here
    // ends that use first.
    buffer.reset();
    device.reset();
}

TEST(SoundEventTest, WaitTakesTheLowestSignalledEventOnce) {
    SoundEvent a, b, c;
    SoundEvent* events[] = {&a, &b, &c};
    c.Set();
    b.Set();
    b.Set();  // a second signal before the wait is not counted
    // The lowest index wins whatever the order of the Set calls. Taking b leaves c signalled for
    // the next wait.
    EXPECT_EQ(WaitForAny(events, 3, 0), 1);
    EXPECT_EQ(WaitForAny(events, 3, 0), 2);
    EXPECT_EQ(WaitForAny(events, 3, 0), kWaitTimeout);

    SoundEvent* withNull[] = {&a, nullptr};
    // A null entry or an empty list is an error, reported apart from a timeout.
    EXPECT_EQ(WaitForAny(withNull, 2, 0), kWaitFailed);
    EXPECT_EQ(WaitForAny(events, 0, 0), kWaitFailed);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForAny(events, 3, 30), kWaitTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.Set();
    });
    // An event stays signalled until a wait takes it, so the result is 2 whether the thread sets c
    // before or after this wait begins.
    EXPECT_EQ(WaitForAny(events, 3, kWaitInfinite), 2);
    setter.join();
}

}  // namespace
