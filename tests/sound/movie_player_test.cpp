#include "sound/movie_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/console.h"
#include "foundation/logging/exception.h"
#include "foundation/system/clock.h"
#include "platform/sound/sound_buffer.h"
#include "sound/movie_test_util.h"
#include "support/data_folder.h"
#include "support/draw_test_util.h"
#include "support/log_capture.h"
#include "support/manual_clock_backend.h"
#include "support/render_device_probe.h"
#include "support/sound_buffer_probe.h"
#include "support/threads_without_stacks.h"
#include "support/time_source.h"

namespace {

class MoviePlayerTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        now = 100.0;
        SetTimeSource(Now);
    }
    void TearDown() override {
        SetTimeSource(nullptr);
        DrawTest::TearDown();
    }

    static double Now() { return now; }
    int Presents() const {
        int n = 0;
        for (const std::string& line : nd.backend->trace) n += line.rfind("present", 0) == 0;
        return n;
    }
    // The frame texture's colour at (x, y) as 0xRRGGBB.
    uint32_t TexturePixel(const MoviePlayer& player, int x, int y) const {
        const ImageDesc* image = d.TextureImage(player.texture);
        if (!image) return 0xDEAD;
        const uint8_t* p = image->levels[0].data + static_cast<size_t>(y) * image->levels[0].pitch + x * 4;
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    // The sound buffer's bytes (a lock hands out a copy; the same bytes go back).
    static std::vector<uint8_t> BufferBytes(SoundBuffer& buffer) {
        SoundLock lock;
        if (buffer.Lock(0, buffer.Size(), lock) != 0) return {};
        std::vector<uint8_t> bytes(lock.first.begin(), lock.first.end());
        buffer.Unlock(lock);
        return bytes;
    }
    // Waits (a few seconds at most) until the feeder has marked played segments up to next.
    static bool FeederReaches(const MoviePlayer& player, int next) {
        for (int i = 0; i < 400 && player.nextSegment != next; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return player.nextSegment == next;
    }
    static std::string LastLine() { return LogCapture::LastLine(); }

    inline static double now = 0;
    LogCapture logs;
    DataFolder data;
};

TEST_F(MoviePlayerTest, OpenReadsTheFormatsAndFailuresNameTheFile) {
    data.Write("data\\movies\\tone.avi", EncodeAvi(SolidClip(4, 48, 32, 12, 2, 16, 11025, 0.5)));
    data.Write("data\\movies\\text.avi", "RIFF but not a movie");
    MoviePlayer player;
    ASSERT_TRUE(player.Open("DATA\\Movies\\tone.AVI")) << player.error;
    EXPECT_EQ(player.bitmapWidth, 48);
    EXPECT_EQ(player.bitmapHeight, 32);
    EXPECT_EQ(player.videoLength, 4);
    EXPECT_EQ(player.rateNumerator, 12);
    EXPECT_EQ(player.rateDenominator, 1);
    EXPECT_GE(player.audioStream, 0);
    EXPECT_EQ(player.audioFormat.channels, 2);
    EXPECT_EQ(player.audioFormat.samplesPerSecond, 11025u);
    EXPECT_EQ(player.audioFormat.bitsPerSample, 16);
    EXPECT_EQ(player.audioFormat.blockAlign, 4);
    // Not started: nothing to draw.
    EXPECT_FALSE(player.DrawNextFrame(nullptr));

    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"data\\movies\\missing.avi", "cannot be opened"},
        {"data\\..\\..\\movies\\tone.avi", "cannot be opened"},
        {"data\\movies\\text.avi", "is not an AVI file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(player.Open(c.path));
        EXPECT_EQ(player.error.rfind(c.error, 0), 0u) << player.error;
        EXPECT_EQ(player.videoStream, -1);
        EXPECT_EQ(LastLine(), std::string("warning: ") + c.path + ": movie " + player.error);
    }
    EXPECT_TRUE(player.Open("data\\movies\\tone.avi"));
    EXPECT_EQ(player.error, "");
}

// One frame each time the frame timer fires, drawn at the destination and presented; false once the
// last one is shown, without drawing.
TEST_F(MoviePlayerTest, FramesFollowTheTimerAndTheMovieEnds) {
    data.Write("data\\movies\\a.avi", EncodeAvi(SolidClip(3)));
    MoviePlayer player;
    ASSERT_TRUE(player.Open("data\\movies\\a.avi"));
    ASSERT_TRUE(player.Start(nullptr, nullptr, 5, 7, -1, -1, 0));
    EXPECT_EQ(player.destWidth, 32);
    EXPECT_EQ(player.destHeight, 16);
    EXPECT_TRUE(player.DrawNextFrame(nullptr));
    EXPECT_EQ(Presents(), 0);  // the first frame's time has not come
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        now += 0.125;
        EXPECT_TRUE(player.DrawNextFrame(nullptr));
        // Again before the next frame's time: nothing new; after the last frame the movie has ended.
        EXPECT_EQ(player.DrawNextFrame(nullptr), f < 2);
        EXPECT_EQ(Presents(), f + 1);
        EXPECT_EQ(player.currentFrame, f + 1);
        EXPECT_TRUE(ColourNear(TexturePixel(player, 16, 8), FrameColour(f))) << std::hex << TexturePixel(player, 16, 8);
        const std::vector<SharedVertex> quad = Last();
        ASSERT_EQ(quad.size(), 4u);
        EXPECT_FLOAT_EQ(quad[1].x, 5);
        EXPECT_FLOAT_EQ(quad[1].y, 600 - 7 - 16);  // bottom-left corner, counted from the bottom
        EXPECT_FLOAT_EQ(quad[3].x, 5 + 32);
        EXPECT_FLOAT_EQ(quad[3].y, 600 - 7);
    }
    EXPECT_EQ(Draws().back().find("texture0=0"), std::string::npos);  // drawn with the frame texture
    now += 0.125;
    EXPECT_FALSE(player.DrawNextFrame(nullptr));
    EXPECT_EQ(Presents(), 3);
}

TEST_F(MoviePlayerTest, NegativeSizesTakeTheMoviesOwn) {
    data.Write("data\\movies\\a.avi", EncodeAvi(SolidClip(1, 32, 16)));
    MoviePlayer player;
    ASSERT_TRUE(player.Open("data\\movies\\a.avi"));
    const struct {
        int width, height, expectWidth, expectHeight;
    } cases[] = {{-1, -1, 32, 16}, {100, -1, 100, 16}, {-5, 40, 32, 40}, {640, 480, 640, 480}};
    for (const auto& c : cases) {
        ASSERT_TRUE(player.Start(nullptr, nullptr, 0, 0, c.width, c.height, 0));
        EXPECT_EQ(player.destWidth, c.expectWidth);
        EXPECT_EQ(player.destHeight, c.expectHeight);
    }
}

// Stop ends a run once; a second Start plays from the first frame again; Close forgets the file.
TEST_F(MoviePlayerTest, StopTwiceRestartAndCloseAfterStop) {
    data.Write("data\\movies\\a.avi", EncodeAvi(SolidClip(3)));
    auto player = std::make_unique<MoviePlayer>();
    EXPECT_EQ(currentMovie, player.get());
    ASSERT_TRUE(player->Open("data\\movies\\a.avi"));
    ASSERT_TRUE(player->Start(nullptr, nullptr, 0, 0, -1, -1, 0));
    const int texturesWhilePlaying = RenderDeviceProbe::TextureCount(d);
    now += 0.125;
    player->DrawNextFrame(nullptr);
    now += 0.125;
    player->DrawNextFrame(nullptr);
    EXPECT_TRUE(ColourNear(TexturePixel(*player, 4, 4), FrameColour(1)));

    ASSERT_TRUE(player->Start(nullptr, nullptr, 0, 0, -1, -1, 0));
    EXPECT_EQ(RenderDeviceProbe::TextureCount(d), texturesWhilePlaying);  // the first run's texture went
    now += 0.125;
    EXPECT_TRUE(player->DrawNextFrame(nullptr));
    EXPECT_TRUE(ColourNear(TexturePixel(*player, 4, 4), FrameColour(0)));

    player->Stop();
    EXPECT_EQ(currentMovie, nullptr);
    EXPECT_EQ(RenderDeviceProbe::TextureCount(d), texturesWhilePlaying - 1);
    EXPECT_FALSE(player->DrawNextFrame(nullptr));
    currentMovie = player.get();
    player->Stop();  // not playing: nothing happens
    EXPECT_EQ(currentMovie, player.get());
    player->Close();
    EXPECT_EQ(player->videoStream, -1);
    EXPECT_FALSE(player->Start(nullptr, nullptr, 0, 0, -1, -1, 0));
    player.reset();
    EXPECT_EQ(currentMovie, nullptr);  // a player that is gone is no current movie
}

// The sound track fills the 32 segments at the start and then silence; the feeder marks each played
// segment and the next DrawNextFrame refills it.
TEST_F(MoviePlayerTest, SoundSegmentsRefillAndEndInSilence) {
    ManualClockBackend* clock = nullptr;
    std::unique_ptr<SoundDevice> device = CreateManualClockDevice(clock);
    ASSERT_TRUE(device);
    // A quarter of a second of 8-bit mono at 8 kHz: two and a half segments of 800 samples.
    data.Write("data\\movies\\a.avi", EncodeAvi(SolidClip(30, 32, 16, 8, 1, 8, 8000, 0.25, 0.5)));
    MoviePlayer player;
    ASSERT_TRUE(player.Open("data\\movies\\a.avi"));
    ASSERT_TRUE(player.Start(nullptr, device.get(), 0, 0, -1, -1, -700));
    ASSERT_NE(player.soundBuffer, nullptr);
    EXPECT_EQ(SoundBufferProbe::Volume(*player.soundBuffer), -700);
    EXPECT_EQ(player.segmentSamples, 800u);
    EXPECT_EQ(player.segmentBytes, 800u);
    EXPECT_EQ(player.soundBuffer->Size(), 32u * 800u);
    EXPECT_EQ(player.audioReadPosition, 2000);
    for (int i = 0; i < MoviePlayer::kSegments; ++i) EXPECT_EQ(player.segmentFilled[i], 1) << i;
    const std::vector<uint8_t> bytes = BufferBytes(*player.soundBuffer);
    ASSERT_EQ(bytes.size(), 32u * 800u);
    EXPECT_NEAR(bytes[0], 192, 2);     // 128 + 0.5 x 127
    EXPECT_NEAR(bytes[1999], 192, 2);  // the track's last sample
    EXPECT_EQ(bytes[2000], 0x80);      // silence after it
    EXPECT_EQ(bytes[32 * 800 - 1], 0x80);

    // One segment's time at the output rate passes its notification.
    for (int played = 1; played <= 3; ++played) {
        SCOPED_TRACE(played);
        clock->Advance(44100 / 10 + 64);
        ASSERT_TRUE(FeederReaches(player, played));
        EXPECT_EQ(player.segmentFilled[played - 1], 0);
        now += 0.125;
        EXPECT_TRUE(player.DrawNextFrame(nullptr));
        EXPECT_EQ(player.segmentFilled[played - 1], 1);
    }
    EXPECT_EQ(player.audioReadPosition, 2000);
    const std::vector<uint8_t> refilled = BufferBytes(*player.soundBuffer);
    EXPECT_EQ(refilled[0], 0x80);  // the played first segment now holds silence
    player.Stop();
    EXPECT_EQ(player.soundBuffer, nullptr);
    EXPECT_FALSE(player.feederThread.joinable());
}

// A feeder thread the system cannot make (no memory for its stack) is the lack of memory, as an
// allocation that fails, rather than an exception nothing catches.
TEST_F(MoviePlayerTest, AFeederThreadThatCannotBeMadeIsTheLackOfMemory) {
    ManualClockBackend* clock = nullptr;
    std::unique_ptr<SoundDevice> device = CreateManualClockDevice(clock);
    ASSERT_TRUE(device);
    data.Write("data\\movies\\a.avi", EncodeAvi(SolidClip(30, 32, 16, 8, 1, 8, 8000, 0.25, 0.5)));
    MoviePlayer player;
    ASSERT_TRUE(player.Open("data\\movies\\a.avi"));
    ThreadsWithoutStacks threads;
    try {
        player.Start(nullptr, device.get(), 0, 0, -1, -1, 0);
        ADD_FAILURE() << "the feeder was made";
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, Exception::OutOfMemory);
        EXPECT_STREQ(e.text, "Not enough memory!");
    }
    EXPECT_FALSE(player.feederThread.joinable());
}

TEST_F(MoviePlayerTest, WithoutADeviceOrATrackTheMoviePlaysSilent) {
    ManualClockBackend* clock = nullptr;
    std::unique_ptr<SoundDevice> device = CreateManualClockDevice(clock);
    data.Write("data\\movies\\sound.avi", EncodeAvi(SolidClip(2, 32, 16, 8, 1, 16, 8000, 0.2)));
    data.Write("data\\movies\\mute.avi", EncodeAvi(SolidClip(2)));
    const struct {
        const char* path;
        SoundDevice* device;
    } cases[] = {{"data\\movies\\sound.avi", nullptr}, {"data\\movies\\mute.avi", device.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MoviePlayer player;
        ASSERT_TRUE(player.Open(c.path));
        ASSERT_TRUE(player.Start(nullptr, c.device, 0, 0, -1, -1, 0));
        EXPECT_EQ(player.soundBuffer, nullptr);
        EXPECT_FALSE(player.feederThread.joinable());
        now += 0.125;
        EXPECT_TRUE(player.DrawNextFrame(nullptr));
    }
}

}  // namespace
