// The demo thunder drawn on headless GL: cast at an enemy standing beside another, its bolt leaps
// from one to the other, a pale blue line between them; with the other enemy gone nothing lies
// between.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/draw/render_state_string.h"
#include "app/shell/frame_loop.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/random.h"
#include "fx/core/effect.h"
#include "fx/core/effect_list.h"
#include "gl_test_util.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "magic/strike_world.h"
#include "platform/path_resolver.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/random_table_aside.h"
#include "support/repository_data_root.h"
#include "world/location/location.h"

namespace {

using strike_world::Creature;

class GlThunderChainTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        CrtSeed(1);  // the bolts jag at random: the same draws whatever ran before
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(repository / "data" / "fx" / "demo" / "bolt.tga"))
            GTEST_SKIP() << "data/fx/demo/bolt.tga is made by the build's demo_content target";
        dataRoot.emplace();
        textureManager.device = device.get();
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    }
    void TearDown() override {
        textureManager.Clear();
        textureManager.device = nullptr;
        frameTime = 0.0;
        dataRoot.reset();
        GlDrawTest::TearDown();
    }

    Creature* Add(Location& location, const char* name, const Vec3& at, uint32_t side) {
        auto* creature = new Creature(name);
        creature->position = at;
        creature->SetSide(side);
        location.dynamicObjects->Add(creature, true);
        creature->PlayIdle(0.0f, false);
        return creature;
    }

    // The demo thunder cast by a caster far to the left at an enemy at (-40, 0, 0), with or without
    // a second enemy at (40, 0, 0); the bolts as a view from (0, 20, 100) toward -z shows them.
    std::vector<uint32_t> DrawThunder(bool secondEnemy) {
        Location location;
        location.dynamicObjects->SetGrid(4, 4);
        Creature* caster = Add(location, "caster", {-3000, 0, 0}, strike_world::kHeroSide);
        Creature* target = Add(location, "target", {-40, 0, 0}, strike_world::kEnemySide);
        if (secondEnemy) Add(location, "second", {40, 0, 0}, strike_world::kEnemySide);
        std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\spell_thunder.spell"));
        EXPECT_NE(spell, nullptr);
        if (!spell) return {};
        EXPECT_TRUE(spell->effect->Execute(caster, target, nullptr));

        BeginEffectsFrame(Vec3{0, 20, 100}, Vec3{0, 0, -1}, 60);
        frameTime = 0.05;
        for (const auto& instance : location.effects->instances) {
            instance->effect->Update();
            instance->effect->Render(0xFF, 0);
        }
        std::vector<uint32_t> pixels = Colours(*device);
        EXPECT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        return pixels;
    }

    // The brightest blue within two pixels of where the world point lands.
    int BlueNear(const std::vector<uint32_t>& pixels, const Vec3& point) {
        int best = 0;
        for (uint32_t c : ColoursNear(pixels, point, 2)) best = std::max(best, static_cast<int>(c & 0xFF));
        return best;
    }

    std::filesystem::path repository;
    std::optional<RepositoryDataRoot> dataRoot;
    // The bolts' jags are random: a table left by an earlier test would make them differ by order.
    RandomTableAside randomAside;
};

TEST_F(GlThunderChainTest, TheBoltLeapsFromTheTargetToTheEnemyBesideIt) {
    // Bolts start 40 above their first point: a link between the two enemies crosses x = 0 at
    // height 20.
    const std::vector<uint32_t> chain = DrawThunder(true);
    ASSERT_FALSE(chain.empty());
    EXPECT_GE(BlueNear(chain, {0, 20, 0}), 80) << "a bolt between the two enemies";
    EXPECT_EQ(BlueNear(chain, {0, -25, 0}), 0) << "below the enemies";

    const std::vector<uint32_t> alone = DrawThunder(false);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(BlueNear(alone, {0, 20, 0}), 0) << "with no second enemy nothing lies between";
    EXPECT_GE(BlueNear(alone, {-40, 20, 0}), 80) << "the target is struck all the same";
}

}  // namespace
