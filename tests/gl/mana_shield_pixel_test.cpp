// The demo mana shield drawn on headless GL: once the caster has cast it, a pale blue glow surrounds
// the caster; once the shield ends, the glow is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "gl_test_util.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "magic/strike_world.h"
#include "platform/path_resolver.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/repository_data_root.h"
#include "world/location/location.h"

namespace {

using strike_world::Creature;

// Casts the demo spell on a bare location and compares three pictures of the caster: before the
// cast, under the shield and after it ends. SetUp needs the halo texture in the repository's data
// and points the texture manager at the test device. DrawCaster steps and draws the effects
// itself, without the location's own passes, and BlueAndRedNear reduces each picture to the
// strongest blue near a world point. TearDown resets the shared globals before the device goes.
class GlManaShieldTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        // The skip leaves SetUp before the data root and the texture device are set. TearDown
        // still runs then, and resetting the empty optional does nothing.
        if (!std::filesystem::exists(repository / "data" / "fx" / "demo" / "halo.tga"))
            GTEST_SKIP() << "data/fx/demo/halo.tga is made by the build's demo_content target";
        dataRoot.emplace();
        textureManager.device = device.get();
    }
    void TearDown() override {
        // The textures are dropped while the manager still has its device, and before the base
        // fixture ends.
        textureManager.Clear();
        textureManager.device = nullptr;
        frameTime = 0.0;
        dataRoot.reset();
        GlDrawTest::TearDown();
    }

    // The caster's effects, wherever they are kept, as a view from (0, 40, 150) toward -z shows them.
    std::vector<uint32_t> DrawCaster(Location& location, Actor* caster) {
        BeginEffectsFrame(Vec3{0, 40, 150}, Vec3{0, 0, -1}, 60);
        frameTime = 0.05;
        // Effects come from two places, the location's list and the caster's own records. A record
        // may be null or hold no instance.
        std::vector<EffectInstance*> shown;
        for (const auto& instance : location.effects->instances) shown.push_back(instance.get());
        for (AttachedFx* record : caster->ownedFx)
            if (record && record->instance) shown.push_back(record->instance);
        for (EffectInstance* instance : shown) {
            // An ended effect may still be listed, so only running ones count as shown.
            if (!instance->effect || !instance->effect->IsRunning()) continue;
            instance->effect->Update();
            instance->effect->Render(0xFF, 0);
        }
        return Colours(*device);
    }

    // The blue and red of the brightest blue within four pixels of where the world point lands.
    std::pair<int, int> BlueAndRedNear(const std::vector<uint32_t>& pixels, const Vec3& point) {
        // Starting from zero makes a black patch return 0 for blue, which the "nothing there"
        // checks rely on. A pixel 0xFF305080 gives blue 128 and red 48.
        std::pair<int, int> best{0, 0};
        for (uint32_t c : ColoursNear(pixels, point, 4)) {
            const int blue = static_cast<int>(c & 0xFF), red = static_cast<int>((c >> 16) & 0xFF);
            if (blue > best.first) best = {blue, red};
        }
        return best;
    }

    std::filesystem::path repository;
    std::optional<RepositoryDataRoot> dataRoot;
};

TEST_F(GlManaShieldTest, TheCastersShieldGlowsBlueUntilTheShieldEnds) {
    Location location;
    location.dynamicObjects->SetGrid(4, 4);
    auto* caster = new Creature("caster");
    caster->position = {0, 0, 0};
    caster->SetSide(strike_world::kHeroSide);
    location.dynamicObjects->Add(caster, true);
    caster->PlayIdle(0.0f, false);
    caster->mana = caster->maxMana = 200.0f;
    std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\spell_manashield.spell"));
    ASSERT_NE(spell, nullptr);

    const std::vector<uint32_t> before = DrawCaster(location, caster);
    EXPECT_EQ(BlueAndRedNear(before, {0, 0, 0}).first, 0) << "nothing before the cast";

    ASSERT_TRUE(spell->Cast(caster, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_GT(caster->manaShieldRatio, 0.0f);
    const std::vector<uint32_t> shielded = DrawCaster(location, caster);
    const auto [blue, red] = BlueAndRedNear(shielded, {0, 0, 0});
    EXPECT_GE(blue, 80) << "the glow round the caster";
    EXPECT_GT(blue, red) << "pale blue";
    // The same picture, sampled 150 units to the side, shows that the blue belongs to the caster
    // and not to the whole view.
    EXPECT_EQ(BlueAndRedNear(shielded, {150, 0, 0}).first, 0) << "away from the caster";

    caster->EndManaShield();
    const std::vector<uint32_t> ended = DrawCaster(location, caster);
    EXPECT_EQ(BlueAndRedNear(ended, {0, 0, 0}).first, 0) << "the glow ends with the shield";
}

}  // namespace
