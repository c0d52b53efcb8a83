// The demo single-target, path and summoning spells load as their kinds, and the model effects they
// name are in the demo's layer list.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "magic/single_target_magic.h"
#include "magic/spell.h"
#include "magic/teleport_magic.h"
#include "models/model_effect_library.h"
#include "platform/path_resolver.h"

namespace {

// Loads spell data through Spell::CreateFromFile and uses a dynamic_cast on each spell's effect to
// prove which kind the loader built. The fixture swaps the process-wide data root and model effect
// library before the test and puts the root back afterwards. Names found in a loaded spell are
// then looked up in that library, so spells and layer list must come from the same root.
class DemoTargetSpells : public testing::Test {
protected:
    void SetUp() override {
        SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
        // Paths resolved under the earlier root must not be reused, so the cache is emptied
        // between the change of root and the first load.
        ClearPathCache();
        modelEffectLibrary.LoadList("data\\models\\layers\\layers.txt");
    }
    void TearDown() override {
        modelEffectLibrary.Clear();
        SetDataRoot(previousRoot);
        ClearPathCache();
    }
    std::unique_ptr<Spell> Load(const char* file) { return std::unique_ptr<Spell>(Spell::CreateFromFile(file)); }

    // Initialised while the fixture is constructed, which is before SetUp changes the root, so it
    // holds the value TearDown must restore.
    const std::string previousRoot = DataRoot();
};

TEST_F(DemoTargetSpells, LoadAsTheirKindsWithTheirLayers) {
    auto stone = Load("data\\magic\\spell_stone.spell");
    ASSERT_NE(stone, nullptr);
    auto* stoneKind = dynamic_cast<StoneMagic*>(stone->effect.get());
    ASSERT_NE(stoneKind, nullptr);
    // The layer is optional; asserting it here ends the test before the next line dereferences it.
    ASSERT_TRUE(stoneKind->layer.has_value());
    EXPECT_NE(modelEffectLibrary.Find(stoneKind->layer->c_str()), nullptr) << *stoneKind->layer;
    EXPECT_EQ(stoneKind->GetParameter(kParamTime, 1), 3.0f);

    auto possession = Load("data\\magic\\spell_possession.spell");
    ASSERT_NE(possession, nullptr);
    auto* possessionKind = dynamic_cast<PossessionMagic*>(possession->effect.get());
    ASSERT_NE(possessionKind, nullptr);
    EXPECT_EQ(possessionKind->fxPossession.size(), 1u);
    EXPECT_EQ(possession->targetKind, kTargetEnemy);

    auto teleport = Load("data\\magic\\spell_teleport.spell");
    ASSERT_NE(teleport, nullptr);
    EXPECT_NE(dynamic_cast<TeleportMagic*>(teleport->effect.get()), nullptr);
    EXPECT_EQ(teleport->targetKind, kTargetPath);
    EXPECT_EQ(teleport->IndicatorValue(1), 10);
    EXPECT_EQ(teleport->pathTextures.frames.Count(), 4) << "path0 .. path3";
    EXPECT_NE(modelEffectLibrary.Find("blank"), nullptr) << "the teleport's look as it goes";
}

}  // namespace
