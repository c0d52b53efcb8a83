// The hero's alert sounds on the sound manager of a manual-clock device: which sample plays on which
// channel, that the hit-point alert is not restarted while it plays, and that the short mana alert
// takes the mana alert's place.

#include <gtest/gtest.h>

#include <string>

#include "game/session/game_session.h"
#include "sound/manual_sound.h"
#include "sound/sound_channel.h"
#include "sound/wav_test_util.h"
#include "support/data_folder.h"

namespace {
namespace alert_sounds {

class AlertSoundsTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string wav = MakeWav(WavFields().Data(Ramp16(20000, 0, 1)));
        for (const char* name : {"hp.wav", "mana.wav", "short.wav"}) data.Write(std::string("data\\sounds\\") + name, wav);
        ASSERT_TRUE(sound.Create(8));
        gameSession.hpAlert = "hp.wav";
        gameSession.manaAlert = "mana.wav";
        gameSession.manaAlertShort = "short.wav";
    }
    void TearDown() override {
        gameSession.StopHpAlert();
        gameSession.StopManaAlert();
        gameSession.hpAlert.clear();
        gameSession.manaAlert.clear();
        gameSession.manaAlertShort.clear();
        sound.Destroy();
    }
    // "name, priority p, volume v" of the sound with the id, "none" when it does not play.
    static std::string Playing(int32_t id) {
        for (int i = 0; i < soundManager->channelCount; ++i) {
            SoundChannel& c = *soundChannels[i];
            if (id == 0 || c.id != id || !c.IsPlaying()) continue;
            return c.name + (c.loop ? " looped" : "") + ", priority " + std::to_string(c.priority) + ", volume " +
                   std::to_string(c.volume);
        }
        return "none";
    }
    static int32_t& HpId() { return gameSession.alertSoundIds[0]; }
    static int32_t& ManaId() { return gameSession.alertSoundIds[1]; }

    DataFolder data;
    ManualSound sound;
};

TEST_F(AlertSoundsTest, TheHitPointAlertPlaysOnceUntilItEndsOrStops) {
    gameSession.PlayHpAlert();
    const int32_t first = HpId();
    EXPECT_EQ(Playing(first), "hp.wav, priority 10, volume 0");
    gameSession.PlayHpAlert();
    EXPECT_EQ(HpId(), first) << "not restarted while it plays";
    gameSession.StopHpAlert();
    EXPECT_EQ(HpId(), 0);
    EXPECT_EQ(Playing(first), "none");
    gameSession.PlayHpAlert();
    EXPECT_NE(HpId(), first);
    EXPECT_NE(Playing(HpId()), "none");
}

TEST_F(AlertSoundsTest, TheShortManaAlertReplacesTheManaAlert) {
    gameSession.PlayManaAlert();
    const int32_t mana = ManaId();
    EXPECT_NE(Playing(mana), "none");
    gameSession.PlayManaAlertShort();
    EXPECT_EQ(Playing(mana), "none");
    EXPECT_EQ(Playing(ManaId()).rfind("short.wav, ", 0), 0u) << Playing(ManaId());
    // The short alert always starts again.
    const int32_t firstShort = ManaId();
    gameSession.PlayManaAlertShort();
    EXPECT_NE(ManaId(), firstShort);
    gameSession.StopManaAlert();
    EXPECT_EQ(ManaId(), 0);

    // Without a sample name nothing plays, and a stop without a sound stops no other.
    gameSession.manaAlert.clear();
    gameSession.PlayHpAlert();
    gameSession.PlayManaAlert();
    EXPECT_EQ(ManaId(), 0);
    gameSession.StopManaAlert();
    EXPECT_NE(Playing(HpId()), "none");
}

}  // namespace alert_sounds
}  // namespace
