// Step sounds: the "steps" list of config.txt, the sets' cycles and the falls back from a variant to
// the other and to GROUND, played through sound3D on OpenAL's null device, whose sound list records
// every Play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/formats/parcon.h"
#include "items/ground_materials.h"
#include "sound/positional_sound.h"
#include "support/data_folder.h"
#include "support/log_capture.h"

namespace {

// Fills the process-wide step sound sets from a small config file, then checks either the names a
// set hands out or the sound that a step really starts. A set's index is twice the material plus
// the variant, 0 for walking and 1 for running. Drawing a name moves that set's cycle on, so
// within a test the order of the expectations matters.
class StepSoundTest : public testing::Test {
protected:
    // The sets are process-wide: every test starts and leaves them empty.
    void SetUp() override { ClearSets(); }
    void TearDown() override { ClearSets(); }
    static void ClearSets() {
        for (StepSoundSet& set : GroundMaterialTable::sets) set = StepSoundSet();
    }

    // Applies a "steps" list given as its inner lists.
    void ReadSteps(const std::string& lists) {
        folder.Write("data/config/c.txt", "(steps\n" + lists + "\n)\n");
        Parcon parcon;
        // A failure here leaves only this helper, and the calling test runs on with empty sets.
        ASSERT_TRUE(parcon.Load("data\\config\\c.txt", true));
        ParconCursor cursor(parcon.root->items[1].AsList());
        LoadGroundMaterials(cursor);
    }
    // The names of count steps taken from a set.
    static std::vector<std::string> Names(int set, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back(GroundMaterialTable::sets[set].NextName());
        return names;
    }
    // The sound a step plays: its description, or "none".
    std::string Step(const PositionalSound& sound, int32_t material, bool running) {
        return sound.Describe(GroundMaterialTable::PlayStepSound(Vec3{1, 2, 3}, material, running));
    }

    DataFolder folder;
};

TEST_F(StepSoundTest, SetsCycleThroughTheirNumbers) {
    // The range 1 to 3 wraps, so the fifth draw is 2 again. A lone number is the upper end, and a
    // range of 4 to 4 repeats one name.
    ReadSteps("(GRASS 0 \"g%d.wav\" 1 3)\n(GRASS 1 \"r%02d.wav\" 7)\n(ROCK 1 \"k%i.wav\" 4 4)\n");
    EXPECT_EQ(Names(2 * kGroundGrass, 5), (std::vector<std::string>{"g1.wav", "g2.wav", "g3.wav", "g1.wav", "g2.wav"}));
    EXPECT_EQ(Names(2 * kGroundGrass + 1, 3), (std::vector<std::string>{"r00.wav", "r01.wav", "r02.wav"}))
        << "low is 0 when only high is given";
    EXPECT_EQ(Names(2 * kGroundRock + 1, 3), (std::vector<std::string>{"k4.wav", "k4.wav", "k4.wav"}));
    EXPECT_EQ(GroundMaterialTable::sets[0].NextName(), "") << "no format";

    GroundMaterialTable::sets[0] = {"x%d", 5, 4};
    EXPECT_EQ(GroundMaterialTable::sets[0].NextName(), "") << "high below low";
}

TEST_F(StepSoundTest, BadItemsAreSkippedAndBadPatternsReported) {
    // Must exist before the list is read, since the reports are made during loading.
    LogCapture log;
    // The valid METAL entry comes last, after the stray word, to show that reading goes on past
    // every bad item.
    ReadSteps("(MUD 0 \"m%d.wav\" 2)\n(SAND 2 \"s%d.wav\" 2)\n(SAND 0 \"s%s.wav\" 2)\n(SAND 1 \"s%d%d.wav\" 2)\n"
              "(WOOD 0 \"w.wav\" 2) stray\n(METAL 1 \"m%d.wav\" 1 2)\n");
    for (int set = 0; set < GroundMaterialTable::kSets; ++set)
        EXPECT_EQ(GroundMaterialTable::sets[set].format.empty(), set != 2 * kGroundMetal + 1) << set;
    const std::string& text = LogCapture::Text();
    // A pattern needs exactly one integer conversion: a string conversion, two numbers or none at
    // all are each refused.
    EXPECT_NE(text.find("c.txt, line 4: step sound pattern \"s%s.wav\""), std::string::npos) << text;
    EXPECT_NE(text.find("line 5: step sound pattern \"s%d%d.wav\""), std::string::npos) << text;
    EXPECT_NE(text.find("line 6: step sound pattern \"w.wav\""), std::string::npos) << text;
}

TEST_F(StepSoundTest, StepsFallBackToTheOtherVariantThenToGround) {
    PositionalSound sound;
    ASSERT_TRUE(sound3D.initialised);
    for (const char* name : {"data/sounds/g1.wav", "data/sounds/r1.wav", "data/sounds/d1.wav", "data/sounds/d2.wav"})
        folder.Write(name, PositionalSound::Wav(0.1));
    // GRASS has only variant 0 and ROCK only variant 1, so each must lend its sound to the other
    // variant.
    ReadSteps("(GRASS 0 data\\sounds\\g%d.wav 1 1)\n(ROCK 1 data\\sounds\\r%d.wav 1 1)\n"
              "(GROUND 0 data\\sounds\\d%d.wav 1 2)\n");
    const std::string tail = " loop 0 at 1 2 3 radius 450 gain 0.65 priority -4";
    EXPECT_EQ(Step(sound, kGroundGrass, false), "data\\sounds\\g1.wav" + tail);
    EXPECT_EQ(Step(sound, kGroundGrass, true), "data\\sounds\\g1.wav" + tail) << "variant 0 serves running";
    EXPECT_EQ(Step(sound, kGroundRock, false), "data\\sounds\\r1.wav" + tail) << "variant 1 serves walking";
    // These three steps share the one GROUND cycle of two files, hence d1, d2, d1.
    EXPECT_EQ(Step(sound, kGroundSnow, true), "data\\sounds\\d1.wav" + tail) << "GROUND walking for the rest";
    EXPECT_EQ(Step(sound, kGroundSnow, false), "data\\sounds\\d2.wav" + tail);
    EXPECT_EQ(Step(sound, kGroundGround, true), "data\\sounds\\d1.wav" + tail);
    // A material outside the table stays silent and does not fall back to GROUND, which still has
    // sounds here.
    EXPECT_EQ(Step(sound, -1, false), "none");
    EXPECT_EQ(Step(sound, 10, false), "none");

    // Index 0 is GROUND walking. GRASS and ROCK keep their sounds, yet snow does not borrow from
    // them.
    GroundMaterialTable::sets[0] = {};
    EXPECT_EQ(Step(sound, kGroundSnow, false), "none") << "no sounds anywhere";
}

}  // namespace
