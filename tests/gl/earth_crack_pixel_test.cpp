// The demo earth crack drawn on headless GL: cast along a straight path of a drawn navigation map,
// its runner leaves a white glint at every node it passes; seen from the side, the glints stand
// over the path's nodes and nothing stands beside the path's far end.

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
#include "characters/companions/ground_missile.h"
#include "foundation/draw/basic_draw.h"
#include "fx/core/effect.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "gl_test_util.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/spells/spell.h"
#include "magic/strike_world.h"
#include "platform/path_resolver.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/random_table_aside.h"
#include "support/repository_data_root.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

using strike_world::Creature;

class GlEarthCrackTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(repository / "data" / "fx" / "demo" / "blink0.tga"))
            GTEST_SKIP() << "data/fx/demo/blink0.tga is made by the build's demo_content target";
        dataRoot.emplace();
        textureManager.device = device.get();
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        BuildHitHandlerTables();
        RegisterCharacterKinds();
        // Every random draw gives the middle of its range: the glints stand on the nodes themselves.
        randomTable.values = {0.5f};
        randomTable.count = 1;
        randomTable.cursor = 0;
    }
    void TearDown() override {
        PrototypeCache::ClearAll();
        textureManager.Clear();
        textureManager.device = nullptr;
        frameTime = 0.0;
        dataRoot.reset();
        GlDrawTest::TearDown();
    }

    // The demo earth crack cast along the nodes of an eight-quad row (quads 25 wide, centres at
    // z = 12.5) and run to its end; its effects as a view from (100, 20, 150) toward -z shows them.
    std::vector<uint32_t> DrawCrack(const std::string& nodes) {
        Location location;
        location.dynamicObjects->SetGrid(4, 4);
        route_test::RouteMap map{location, {"abcdefgh"}};
        auto* caster = new Creature("caster");
        caster->position = map.Centre('a');
        caster->SetSide(strike_world::kHeroSide);
        location.dynamicObjects->Add(caster, true);
        std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\spell_earthcrack.spell"));
        EXPECT_NE(spell, nullptr);
        if (!spell) return {};
        auto path = std::make_unique<SpellPath>();
        for (char c : nodes) path->Append(map[c]);
        EXPECT_TRUE(spell->effect->ExecuteOnPath(caster, path));

        // The runner moves 250 units a second: a second and a half passes every node of the row.
        GroundMissile* runner = nullptr;
        for (DynamicObject* object : location.dynamicObjects->objects)
            if (auto* found = AsGroundMissile(object)) runner = found;
        EXPECT_NE(runner, nullptr);
        if (!runner) return {};
        {
            ScopedValue<double> frame(frameTime, 0.05);
            for (int step = 0; step < 30 && runner->state != 3; ++step) runner->Update();
            EXPECT_EQ(runner->state, 3) << "switched off at the path's end";
        }

        BeginEffectsFrame(Vec3{100, 20, 150}, Vec3{0, 0, -1}, 90);
        frameTime = 0.05;
        for (const auto& instance : location.effects->instances) {
            instance->effect->Update();
            instance->effect->Render(0xFF, 0);
        }
        std::vector<uint32_t> pixels = Colours(*device);
        EXPECT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        return pixels;
    }

    // The brightest channel within two pixels of where the world point lands.
    int BrightNear(const std::vector<uint32_t>& pixels, const Vec3& point) {
        int best = 0;
        for (uint32_t c : ColoursNear(pixels, point, 2))
            best = std::max({best, static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                             static_cast<int>((c >> 16) & 0xFF)});
        return best;
    }

    std::filesystem::path repository;
    std::optional<RepositoryDataRoot> dataRoot;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    RandomTableAside randomAside;
};

// The path "acegh": a glint at each node passed (c, e, g), none at the start, none at the last node
// (where the runner ends) and none over b, which the runner crosses without a node.
TEST_F(GlEarthCrackTest, GlintsStandOverThePathsNodes) {
    const std::vector<uint32_t> pixels = DrawCrack("acegh");
    ASSERT_FALSE(pixels.empty());
    const auto over = [](float x) { return Vec3{x, 20.0f, 12.5f}; };
    for (float x : {62.5f, 112.5f, 162.5f}) EXPECT_GE(BrightNear(pixels, over(x)), 160) << "a glint over x = " << x;
    for (float x : {37.5f, 187.5f}) EXPECT_EQ(BrightNear(pixels, over(x)), 0) << "nothing over x = " << x;
}

}  // namespace
