// The rain: its configuration, the drop ring, the zones' switches, the lightning, the sounds on a
// manual-clock sound device, and drawing on the Null backend's trace.

#include "world/sky/weather.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/frame_loop.h"
#include "app/draw/light_manager.h"
#include "foundation/draw/basic_draw.h"
#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"
#include "sound/manual_sound.h"
#include "sound/wav_test_util.h"

namespace {

constexpr uint32_t kRain = 0xFF8090A0u;
const Vec3 kEye = {0.0f, 0.0f, 0.0f};
const Vec3 kForward = {0.0f, -0.5f, 1.0f};

// Each test gets a fresh Weather, but the clock, the pause flag, the lightning timers and the
// light manager are globals, so SetUp gives them known values before every test.
class WeatherTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        // A fixed seed makes the spawn counts, drop speeds and lightning flicker repeat from run
        // to run.
        CrtSeed(1);
        // One Update therefore covers a tenth of a second: a drop falling at 100 units a second
        // moves 10 units.
        frameTime = 0.1;
        gameTime = 0.0;
        gameSession.paused = 0;
        thunderTimer = 1.0f;
        flashTimer = 0.0f;
    }
    void TearDown() override {
        // The light is registered under a global's address, so one still burning at the end of a
        // test would be found by the next.
        lightManager.RemoveLight(&lightningLight);
        frameTime = 0.0;
        gameSession.paused = 0;
    }
    // A drop placed by hand in the next ring slot.
    void PlaceDrop(Vec3 position, Vec3 velocity) {
        // The head is advanced without wrapping, so this suits a few drops in a freshly reset
        // ring. The alive count is kept apart from the drops' own flags, and both must be raised
        // together.
        RainDrop& drop = weather.drops[weather.head++];
        drop.alive = 1;
        drop.position = position;
        drop.velocity = velocity;
        drop.streak = {0.0f, 10.0f, 0.0f};
        ++weather.alive;
    }

    Weather weather;
};

TEST_F(WeatherTest, SetRainDerivesRangesAndSwitchesOff) {
    // 1.045 is 1 + 0.15² + 0.15², the squared length of the fall vector before it is normalised.
    EXPECT_NEAR(weather.fallDirection.y, -1.0f / std::sqrt(1.045f), 1e-6f);
    EXPECT_NEAR(weather.fallDirection.x, 0.15f / std::sqrt(1.045f), 1e-6f);
    // Running rain with one drop gives SetRain something to clear. Since SetRain also switches the
    // rain off, the other tests call Start after it.
    weather.Start(true);
    PlaceDrop({0, 0, 0}, {0, -1, 0});
    weather.SetRain(100.0f, 800.0f, 40.0f, kRain);
    EXPECT_EQ(weather.on, 0);
    EXPECT_EQ(weather.alive, 0);
    EXPECT_EQ(weather.head, 0);
    EXPECT_EQ(weather.drops[0].alive, 0);
    // Speeds spread 20% either way, 800 x 0.8 to 800 x 1.2, and lengths 40%, 40 x 0.6 to 40 x 1.4.
    EXPECT_FLOAT_EQ(weather.speedMin, 640.0f);
    EXPECT_FLOAT_EQ(weather.speedMax, 960.0f);
    EXPECT_FLOAT_EQ(weather.lengthMin, 24.0f);
    EXPECT_FLOAT_EQ(weather.lengthMax, 56.0f);
    EXPECT_FLOAT_EQ(weather.speed, 800.0f);
    EXPECT_FLOAT_EQ(weather.length, 40.0f);
    EXPECT_EQ(weather.colourEnd, 0x0F8090A0u) << "255 x 0.06 truncated";

    weather.top = 250.0f;
    weather.bottom = 10.0f;
    // The steady count is the rate times a drop's time in the band: 240 units at a vertical speed
    // of 800 / sqrt(1.045), about 782.6, take 0.307 s, and 100 drops a second give 30.7.
    EXPECT_NEAR(weather.SteadyCount(), 30.7f, 0.05f);
    weather.alive = 17;
    // Intensity is the alive count over 0.55 of the steady count, capped at 1: 0.55 x 30.66 is
    // 16.9, which 17 drops just pass.
    EXPECT_NEAR(weather.Intensity(), 1.0f, 0.01f) << "full volume at about 17 drops";
    weather.alive = 8;
    EXPECT_NEAR(weather.Intensity(), 8.0f / 30.66f / 0.55f, 0.01f);
    weather.SetRate(0.0f);
    EXPECT_EQ(weather.Density(), 0.0f);
    // Eight drops still count as alive here, so the zero result comes from the missing rate and
    // speed, not from an empty ring.
    weather.SetSpeed(0.0f);
    EXPECT_EQ(weather.Intensity(), 0.0f) << "no rate and no speed";
    weather.alive = 0;
}

TEST_F(WeatherTest, DropsFallDieBelowTheBandAndFreezeWhileStopped) {
    // A rate of zero spawns nothing, so the drops placed by hand are the only ones in the ring.
    weather.SetRain(0.0f, 100.0f, 10.0f, kRain);
    weather.Start(true);
    // One step takes this drop from -225 to -235, below the band's floor, while the next one only
    // reaches -10 and lives.
    PlaceDrop({0, -225, 0}, {10, -100, 0});
    PlaceDrop({0, 0, 0}, {10, -100, 20});
    weather.Update(kEye, kForward);  // the band runs from 10 down to -230
    EXPECT_EQ(weather.top, 10.0f);
    EXPECT_EQ(weather.bottom, -230.0f);
    EXPECT_EQ(weather.alive, 1);
    EXPECT_EQ(weather.drops[0].alive, 0);
    // The floor is tested after the vertical step and before the sideways one; otherwise x would
    // be 1 here.
    EXPECT_FLOAT_EQ(weather.drops[0].position.x, 0.0f) << "a dying drop does not move sideways";
    EXPECT_FLOAT_EQ(weather.drops[1].position.y, -10.0f);
    EXPECT_FLOAT_EQ(weather.drops[1].position.x, 1.0f);
    EXPECT_FLOAT_EQ(weather.drops[1].position.z, 2.0f);

    weather.Stop();
    weather.Update(kEye, kForward);
    EXPECT_FLOAT_EQ(weather.drops[1].position.y, -10.0f);
    // False keeps the drops where they are, so the later step continues from -10.
    weather.Start(false);
    gameSession.paused = 1;
    weather.Update(kEye, kForward);
    EXPECT_FLOAT_EQ(weather.drops[1].position.y, -10.0f);
    gameSession.paused = 0;
    weather.Update(kEye, kForward);
    EXPECT_FLOAT_EQ(weather.drops[1].position.y, -20.0f) << "resumes without reset";
}

TEST_F(WeatherTest, SpawningFillsTheRingAroundTheViewAndNeverSpins) {
    weather.SetRain(100.0f, 800.0f, 40.0f, kRain);
    weather.Start(true);
    weather.Update({0, 50, 0}, {0, -1, 1});
    EXPECT_GE(weather.alive, 4);  // 100 x 0.1 x (0.5 .. 1.5)
    EXPECT_LE(weather.alive, 15);
    for (int i = 0; i < weather.alive; ++i) {
        // Start(true) rewound the head, so the new drops fill the slots from 0 upwards.
        const RainDrop& drop = weather.drops[i];
        ASSERT_TRUE(drop.alive);
        // New drops appear 10 above the eye, at 50 + 10, and do not fall in the Update that spawns
        // them.
        EXPECT_FLOAT_EQ(drop.position.y, 60.0f);
        EXPECT_LE(std::fabs(drop.position.x), 320.0f);
        // The spawn square is centred 170 units along the normalised view direction, whose z is 1
        // / sqrt(2) here; it reaches 320 to each side.
        EXPECT_LE(std::fabs(drop.position.z - 170.0f / std::sqrt(2.0f)), 320.0f);
        const float speed = std::sqrt(drop.velocity.x * drop.velocity.x + drop.velocity.y * drop.velocity.y +
                                      drop.velocity.z * drop.velocity.z);
        EXPECT_GE(speed, 639.0f);
        EXPECT_LE(speed, 961.0f);
        EXPECT_GT(drop.streak.y, 0.0f) << "the tail trails above the front";
    }

    // The count this rate asks for is far beyond an int and the ring, so it has to be limited
    // before the spawn loop. The second Update starts with a full ring, where reusing a living
    // slot must not raise the alive count.
    weather.SetRate(1e30f);
    weather.Update(kEye, kForward);
    EXPECT_EQ(weather.alive, Weather::kMaxDrops) << "the oldest slots are reused";
    weather.Update(kEye, kForward);
    EXPECT_EQ(weather.alive, Weather::kMaxDrops);

    weather.SetRate(100.0f);
    weather.SetSuppressed(true);
    const int before = weather.alive;
    weather.Update(kEye, kForward);
    // Drops already in the air go on falling and may die, so the count can shrink but not grow.
    EXPECT_LE(weather.alive, before) << "suppressed rain spawns nothing";
}

TEST_F(WeatherTest, LightningFlashesOnlyInAStorm) {
    weather.SetRain(0.0f, 100.0f, 10.0f, kRain);
    weather.Start(false);
    thunderTimer = 0.05f;
    weather.Update(kEye, kForward);
    EXPECT_EQ(thunderTimer, 0.05f) << "without a storm the countdown stands still";

    weather.storm = 1;
    weather.Update(kEye, kForward);
    // The countdown goes from 0.05 to -0.05, which starts a flash of 0.4 to 1 second. It is drawn
    // anew only when that flash ends.
    EXPECT_LT(thunderTimer, 0.0f);
    EXPECT_GE(flashTimer, 0.4f);
    EXPECT_LE(flashTimer, 1.0f);

    // A long flash outlasts the twenty Updates, so a frame without the light is flicker and not
    // the end of the flash.
    flashTimer = 100.0f;
    int lit = 0;
    for (int i = 0; i < 20; ++i) {
        weather.Update(kEye, kForward);
        if (LightEntry* entry = lightManager.Find(&lightningLight)) {
            ++lit;
            EXPECT_EQ(entry->flags, kLightDynamic);
        }
    }
    EXPECT_GT(lit, 5);
    EXPECT_LT(lit, 20) << "the flash flickers";

    // Less than one frame is left, so this Update ends the flash, takes the light away and draws
    // the next countdown.
    flashTimer = 0.05f;
    weather.Update(kEye, kForward);
    EXPECT_EQ(lightManager.Find(&lightningLight), nullptr);
    EXPECT_GE(thunderTimer, 2.5f);
    EXPECT_LE(thunderTimer, 6.0f);
}

TEST_F(WeatherTest, DrawsTwelveVerticesAndTwentyFourIndicesADrop) {
    NullDevice dev;
    ScopedValue device(renderDevice, dev.device.get());
    SharedVertexBuffers buffers(*dev.device);

    weather.SetRain(0.0f, 100.0f, 10.0f, kRain);
    weather.Render();
    // SetRain left the rain off, so Render must not end the trace with a draw.
    EXPECT_TRUE(dev.backend->trace.empty() || dev.backend->trace.back().rfind("draw", 0) != 0);
    weather.Start(false);
    PlaceDrop({10, 20, 30}, {0, -1, 0});
    PlaceDrop({-5, 0, 0}, {0, -1, 0});
    weather.Render();
    ASSERT_EQ(dev.backend->lastVertices.size(), 24u * 36u);
    ASSERT_EQ(dev.backend->lastIndices.size(), 48u);
    // A drop is two crossed ribbons of three vertex pairs each: the even vertices spread along x,
    // the odd ones along z. Each ribbon has two quads, so a drop takes eight triangles.
    const uint16_t pattern[24] = {0, 4, 6, 0, 6, 2, 1, 5, 7, 1, 7, 3, 4, 8, 10, 4, 10, 6, 5, 9, 11, 5, 11, 7};
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(dev.backend->lastIndices[i], pattern[i]) << i;
        EXPECT_EQ(dev.backend->lastIndices[24 + i], pattern[i] + 12) << i;
    }
    // Newest drop first: the one at (-5, 0, 0), its streak ten units up.
    const auto* v = reinterpret_cast<const SharedVertex*>(dev.backend->lastVertices.data());
    EXPECT_FLOAT_EQ(v[0].x, -5.1f);
    EXPECT_EQ(v[0].colour, weather.colourEnd);
    // The middle pair sits at 85% of the streak, is wider than the ends (0.26 against 0.1) and
    // carries the full colour.
    EXPECT_FLOAT_EQ(v[5].z, -0.26f);
    EXPECT_FLOAT_EQ(v[5].y, 8.5f);
    EXPECT_EQ(v[5].colour, kRain);
    EXPECT_FLOAT_EQ(v[11].z, 0.1f);
    EXPECT_FLOAT_EQ(v[11].y, 10.0f);
    EXPECT_FLOAT_EQ(v[12].x, 9.9f);
    EXPECT_EQ(dev.backend->lastRenderStates[D3DRENDERSTATE_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));

    // Starting from nonzero totals shows that the counts are added: 1 + 2 x 12 vertices and 2 + 2
    // x 8 triangles.
    int vertices = 1, triangles = 2;
    weather.AddStatistics(vertices, triangles);
    EXPECT_EQ(vertices, 25);
    EXPECT_EQ(triangles, 18);

    cachedStateKey = 0;
}

class WeatherSoundTest : public WeatherTest {
protected:
    void SetUp() override {
        WeatherTest::SetUp();
        data.Write("data\\sounds\\rain.wav", MakeWav(WavFields().Data(Ramp16(20000, -9000, 1))));
        data.Write("data\\sounds\\wind.wav", MakeWav(WavFields().Data(Ramp16(20000, -9000, 1))));
        ASSERT_TRUE(sound.Create(8));
        weather.SetRain(100.0f, 800.0f, 40.0f, kRain);
        weather.sounds[0].StoreName("data\\sounds\\rain.wav");
        weather.sounds[1].StoreName("data\\sounds\\wind.wav");
    }
    void TearDown() override {
        // The sounds are stopped while the device still exists; only then is the device destroyed.
        weather.StopAllSounds();
        sound.Destroy();
        WeatherTest::TearDown();
    }
    // A soundId of -1 marks a slot without a sound, so it is tested before the manager is asked.
    bool Playing(int slot) { return weather.sounds[slot].soundId >= 0 && soundManager->IsPlaying(weather.sounds[slot].soundId); }

    DataFolder data;
    ManualSound sound;
};

TEST_F(WeatherSoundTest, ForcedRainOnADryLocationRestartsBothSounds) {
    weather.StartSoundsIfActive();
    EXPECT_FALSE(Playing(0)) << "dry: nothing to hear";
    PlaceDrop({0, 0, 0}, {0, -1, 0});
    weather.SetForced(true);
    EXPECT_TRUE(weather.IsRunning());
    EXPECT_EQ(weather.alive, 0) << "the drops start afresh";
    EXPECT_TRUE(Playing(0));
    EXPECT_TRUE(Playing(1));
    const int32_t first = weather.sounds[0].soundId;
    weather.SetForced(true);
    EXPECT_EQ(weather.sounds[0].soundId, first) << "no change, no restart";
    weather.Update(kEye, kForward);
    EXPECT_GT(weather.alive, 0) << "forced rain falls although it is off";

    // Suppression also cancels the forcing. The rain itself was never on, so nothing stays active
    // and both sounds are released.
    weather.SetSuppressed(true);
    EXPECT_EQ(weather.forced, 0);
    EXPECT_EQ(weather.sounds[0].soundId, -1);
    EXPECT_EQ(weather.sounds[1].soundId, -1);
}

TEST_F(WeatherSoundTest, SuppressingRunningRainKeepsItsSoundsUntilTheRainStops) {
    weather.Start(true);
    weather.StartSoundsIfActive();
    ASSERT_TRUE(Playing(0));
    const int32_t id = weather.sounds[0].soundId;
    weather.SetSuppressed(true);
    EXPECT_FALSE(weather.IsRunning());
    EXPECT_EQ(weather.sounds[0].soundId, id) << "still active: the sounds go on";
    EXPECT_TRUE(Playing(0));
    weather.Stop();
    // The id was saved beforehand because the slot forgets it here, and the manager must still be
    // asked whether that sound ended.
    weather.Refresh();
    EXPECT_EQ(weather.sounds[0].soundId, -1);
    EXPECT_FALSE(soundManager->IsPlaying(id));
}

TEST_F(WeatherSoundTest, LevelFollowsTheAmountOfRain) {
    weather.Start(true);
    weather.sounds[0].SetVolume(0.5f);
    EXPECT_EQ(weather.sounds[0].level, VolumeToDecibels(0.0f)) << "no drops yet";
    weather.top = 250.0f;
    weather.bottom = 10.0f;
    // Twenty drops exceed the 16.9 needed for full intensity, so the level is that of the volume
    // 0.5 alone.
    weather.alive = 20;
    weather.sounds[0].Refresh(0.5f);
    EXPECT_EQ(weather.sounds[0].level, VolumeToDecibels(0.5f));
    EXPECT_TRUE(Playing(0)) << "a slot that was not playing starts";
    weather.alive = 0;
}

TEST_F(WeatherSoundTest, NamesCompareIgnoringCaseAndSlotsSwapWhole) {
    weather.Start(true);
    // Only the case differs, so the stored spelling stays, yet the silent slot starts playing
    // because the rain is on.
    weather.sounds[0].SetName("DATA\\Sounds\\RAIN.WAV", true);
    EXPECT_STREQ(weather.sounds[0].name.get(), "data\\sounds\\rain.wav");
    ASSERT_TRUE(Playing(0));
    const int32_t id = weather.sounds[0].soundId;
    weather.sounds[0].SetName("data\\sounds\\rain.wav", true);
    EXPECT_EQ(weather.sounds[0].soundId, id) << "the same name keeps its sound";
    // An unusual volume marks the slot, so the swap can be seen to carry it along with the name
    // and sound.
    weather.sounds[0].volume = 0.25f;

    weather.SwapSounds();
    EXPECT_EQ(weather.sounds[1].soundId, id);
    EXPECT_EQ(weather.sounds[1].volume, 0.25f);
    EXPECT_STREQ(weather.sounds[0].name.get(), "data\\sounds\\wind.wav");
    EXPECT_EQ(weather.sounds[1].owner, &weather);

    // An empty name clears the slot and stops the sound it received in the swap.
    weather.sounds[1].SetName("", true);
    EXPECT_EQ(weather.sounds[1].name, nullptr);
    EXPECT_EQ(weather.sounds[1].soundId, -1);
    EXPECT_FALSE(soundManager->IsPlaying(id));

    weather.sounds[0].SetVolume(0.3f);
    weather.ResetSounds(0);
    EXPECT_EQ(weather.sounds[0].name, nullptr);
    EXPECT_EQ(weather.sounds[0].volume, 1.0f);
    EXPECT_EQ(weather.sounds[0].level, 0);
}

}  // namespace
