// The demo single-target, path and summoning spells load as their kinds, and the model effects they
// name are in the demo's layer list.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "magic/kinds/single_target_magic.h"
#include "characters/companions/demon.h"
#include "magic/spells/spell.h"
#include "magic/kinds/summon_magic.h"
#include "magic/kinds/teleport_magic.h"
#include "models/effects/model_effect_library.h"
#include "platform/path_resolver.h"

namespace {

// Loads one spell after another from the data tree and inspects the concrete effect behind each,
// down to the creature a summoning spell carries. Loading leans on shared state that the fixture
// prepares in order: data root, emptied path cache, registered character kinds, then the model
// effect library. TearDown clears the library and restores the root. Layer names taken from the
// spells are looked up in that library, which ties the two sets of data together.
class DemoTargetSpells : public testing::Test {
protected:
    void SetUp() override {
        SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
        // Emptied after the root changes and before the layer list is read, so that its relative
        // path is resolved under the new root.
        ClearPathCache();
        RegisterCharacterKinds();  // "DEMON"
        modelEffectLibrary.LoadList("data\\models\\layers\\layers.txt");
    }
    void TearDown() override {
        modelEffectLibrary.Clear();
        SetDataRoot(previousRoot);
        ClearPathCache();
    }
    std::unique_ptr<Spell> Load(const char* file) { return std::unique_ptr<Spell>(Spell::CreateFromFile(file)); }

    // Set during construction, ahead of SetUp, and therefore still the root that was in force
    // before this test.
    const std::string previousRoot = DataRoot();
};

TEST_F(DemoTargetSpells, LoadAsTheirKindsWithTheirLayers) {
    auto stone = Load("data\\magic\\spell_stone.spell");
    ASSERT_NE(stone, nullptr);
    // A spell of the wrong kind yields null here rather than a bad pointer, and the next assertion
    // ends the test before any member is read.
    auto* stoneKind = dynamic_cast<StoneMagic*>(stone->effect.get());
    ASSERT_NE(stoneKind, nullptr);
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
    // Its target mark in place of a route ribbon.
    EXPECT_EQ(teleport->pathTextures.frames.Count(), 0);
    EXPECT_EQ(teleport->indicatorXZTextures.frames.Count(), 4) << "mark0 .. mark3";
    EXPECT_EQ(teleport->indicatorYTextures.frames.Count(), 4) << "beacon0 .. beacon3";
    EXPECT_NE(modelEffectLibrary.Find("blank"), nullptr) << "the teleport's look as it goes";

    auto demon = Load("data\\magic\\spell_demon.spell");
    ASSERT_NE(demon, nullptr);
    auto* demonKind = dynamic_cast<DemonMagic*>(demon->effect.get());
    ASSERT_NE(demonKind, nullptr);
    // Asserted rather than expected, because the lifetime check below reads through this pointer.
    ASSERT_NE(demonKind->demon, nullptr) << "the imp";
    EXPECT_EQ(demonKind->demon->demonLifeTime, 20.0f);
    EXPECT_TRUE(demonKind->CanCast());

    auto hologram = Load("data\\magic\\spell_hologram.spell");
    ASSERT_NE(hologram, nullptr);
    auto* hologramKind = dynamic_cast<HologramMagic*>(hologram->effect.get());
    ASSERT_NE(hologramKind, nullptr);
    // The name is a plain string here, not an optional as for the stone, so an empty or unknown
    // name has to show up as a failed lookup.
    EXPECT_NE(modelEffectLibrary.Find(hologramKind->layerName.c_str()), nullptr) << hologramKind->layerName;
    // Level 20 is asked for, where the consumption is expected to rest at 0.2.
    EXPECT_EQ(hologramKind->consumption.ValueAt(20), 0.2f) << "never below its floor";
    EXPECT_EQ(hologram->effectLists[kFxPos].size(), 1u) << "its vanish effects";
}

}  // namespace
