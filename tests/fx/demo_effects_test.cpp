// The demo effects in data/fx/demo as the game loads them.

#include <filesystem>

#include "fx/create_effect.h"
#include "fx/effect_instance.h"
#include "fx/effect_library.h"
#include "fx/effect_list.h"
#include "fx/fx_fixture.h"
#include "fx/glow_effect.h"
#include "foundation/texture_ref.h"
#include "platform/path_resolver.h"

namespace {

// Runs the shipped demo effects against the fixture's host and location, with the data root moved
// from the temporary folder to the repository. Each test loads an effect by its game path,
// directly or through the library, and checks what it leaves behind: a sound call and a camera
// shake, a glow in the location's list, or a loaded texture.
class DemoEffectsTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        // Two steps up from the test data folder, so a root of R/tests/data gives R.
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        SetDataRoot(repository.string());  // the fixture's folder comes back with it
        ClearPathCache();
    }

    std::filesystem::path repository;
};

TEST_F(DemoEffectsTest, BoomClicksAndShakesAndDrawsNothing) {
    std::unique_ptr<Effect> boom = CreateEffect("data\\fx\\demo\\boom.fx");
    ASSERT_NE(boom, nullptr);
    boom->owner = &host;
    ASSERT_TRUE(boom->LoadFile("data\\fx\\demo\\boom.fx"));
    boom->SetPosition(Vec3{10, 0, 20});
    boom->Start();
    // The number after the last space differs between runs, so it is copied from the recorded call
    // itself; everything before it must match exactly.
    EXPECT_EQ(sound3DCalls, std::vector<std::string>{"Play(data\\sounds\\click.wav, 0, 10 0 20, 800, 1, 1, 1) = " +
                                                     sound3DCalls.at(0).substr(sound3DCalls.at(0).rfind(' ') + 1)});
    EXPECT_FLOAT_EQ(location.camera.shakeStrength, 40.0f);
    EXPECT_FALSE(boom->Update());
    EXPECT_EQ(boom->renderGroups, 0) << "drawn in no group";
}

TEST_F(DemoEffectsTest, SparkShinesTwoSecondsInTheLocationsList) {
    EffectInstance* spark = location.effects->Add(effectLibrary.Instantiate("data\\fx\\demo\\spark.glow"));
    ASSERT_NE(spark, nullptr);
    spark->Start();
    frameTime = 0.5;
    // Three updates of 0.5 s make 1.5 s, still inside the life; the fourth, below, reaches 2 s.
    for (int frame = 1; frame <= 3; ++frame) location.effects->UpdateAll();
    EXPECT_TRUE(spark->effect->IsRunning());
    location.effects->UpdateAll();
    EXPECT_FALSE(spark->effect->IsRunning()) << "2 s are up: the glow fades out";
    EXPECT_EQ(location.effects->instances.size(), 1u) << "a glow stays until it is taken away";
    // The list lets go of its instance before the library drops the entry it was made from.
    location.effects->Clear();
    effectLibrary.Clear();
}

TEST_F(DemoEffectsTest, HaloIsAGlowWithItsTexture) {
    std::unique_ptr<Effect> halo = CreateEffect("data\\fx\\demo\\halo.glow");
    ASSERT_NE(halo, nullptr);
    ASSERT_TRUE(halo->LoadFile("data\\fx\\demo\\halo.glow"));
    auto* glow = dynamic_cast<GlowEffect*>(halo.get());
    ASSERT_NE(glow, nullptr);
    EXPECT_FLOAT_EQ(glow->size, 48.0f);
    ASSERT_NE(glow->texture, nullptr);
    EXPECT_EQ(glow->texture->name, "data\\fx\\demo\\halo");
    halo.reset();
}

}  // namespace
