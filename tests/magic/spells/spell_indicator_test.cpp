// The target indicator of a path spell on the Null backend: the route's ribbon of crossed quads, its
// frames (a vertical segment, a segment of no length), and the length of route a spell asks for.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "magic/spells/spell.h"
#include "platform/render/render_types.h"
#include "support/data_folder.h"
#include "support/draw_test_util.h"
#include "support/scoped_value.h"
#include "world/hero_control_fixture.h"

namespace {

class SpellIndicatorTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        Spell::ribbonTextureOffset = 0.0f;
    }
    // A point of the last draw's local frame in the world.
    Vec3 ToWorld(const Vec3& p) const {
        const float* w = nd.backend->lastState.world;
        return Vec3{w[0] * p.x + w[1] * p.y + w[2] * p.z + w[9], w[3] * p.x + w[4] * p.y + w[5] * p.z + w[10],
                    w[6] * p.x + w[7] * p.y + w[8] * p.z + w[11]};
    }
    static std::string Segment() { return Draw(D3DPT_TRIANGLELIST, 8, 12); }

    Spell spell;
    ScopedValue<double> step{frameTime, 0.25};
};

TEST_F(SpellIndicatorTest, OnlyPathSpellsAskForARoute) {
    DataFolder folder;
    folder.Write("data/magic/spell_path.spell", "(pathLen 4.4 1)\n");
    std::unique_ptr<Spell> loaded(Spell::CreateFromFile("data\\magic\\spell_path.spell"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->IndicatorValue(0), 0) << "not aimed along a path";
    loaded->targetKind = kTargetPath | kTargetEnemy;
    loaded->level = 3;
    // At the level asked for, whatever the spell's own: level 0 (and 1) is the base.
    const struct {
        int level, length;
    } lengths[] = {{0, 4}, {1, 4}, {2, 5}, {3, 6}, {5, 8}};
    for (const auto& c : lengths) EXPECT_EQ(loaded->IndicatorValue(c.level), c.length) << c.level;
}

// The hero's right press asks the prepared spell for its route length at level 0: the base length,
// whatever level the spell has reached.
TEST_F(SpellIndicatorTest, ARightPressSearchesTheBaseLengthOfRoute) {
    DataFolder folder;
    folder.Write("data/magic/spell_path.spell", "(type SPELL TELEPORT)\n(pathLen 6 2)\n");
    std::unique_ptr<Spell> path(Spell::CreateFromFile("data\\magic\\spell_path.spell"));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->targetKind & kTargetPath, kTargetPath);
    path->level = 4;
    hero_test::HeroScene scene;
    scene.hero->activeSpell = path.get();
    scene.CursorAt({50.0f, 0.0f, 50.0f});
    hero_test::Button(true, SDL_BUTTON_RIGHT);
    hero_test::NextInputFrame();
    scene.location.UpdateHeroControl();
    EXPECT_EQ(scene.location.spellRange, 6);
    EXPECT_FALSE(scene.location.routePoints.empty()) << "the route is searched while right is held";
    hero_test::Button(false, SDL_BUTTON_RIGHT);
    hero_test::NextInputFrame();
    scene.location.UpdateHeroControl();
    scene.hero->activeSpell = nullptr;
}

TEST_F(SpellIndicatorTest, TheRouteIsARibbonOfCrossedQuadsThroughRaisedPoints) {
    spell.DrawIndicator({{0, 0, 0}}, {0, 0, 0}, {100, 0, 0}, 0, nullptr);
    EXPECT_TRUE(Draws().empty()) << "one node";

    // Two nodes: the start and end points alone, 8 up.
    spell.DrawIndicator({{50, 0, 50}, {60, 0, 60}}, {0, 2, 0}, {100, 2, 0}, 0, nullptr);
    ASSERT_EQ(Draws(), std::vector<std::string>{Segment()});
    EXPECT_FLOAT_EQ(Spell::ribbonTextureOffset, 0.5f) << "2 x the frame time";
    const auto v = Last();
    ASSERT_EQ(v.size(), 8u);
    const float local[8][3] = {{-6, 0, 0}, {-6, 0, 100}, {6, 0, 100}, {6, 0, 0},
                               {0, -6, 0}, {0, -6, 100}, {0, 6, 100}, {0, 6, 0}};
    const float uv[8][2] = {{1.49f, 0.01f}, {0.51f, 0.01f}, {0.51f, 0.99f}, {1.49f, 0.99f},
                            {1.49f, 0.01f}, {0.51f, 0.01f}, {0.51f, 0.99f}, {1.49f, 0.99f}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_VEC3_NEAR((Vec3{v[i].x, v[i].y, v[i].z}), local[i][0], local[i][1], local[i][2], 1e-3f);
        EXPECT_NEAR(v[i].u, uv[i][0], 1e-5f);
        EXPECT_NEAR(v[i].v, uv[i][1], 1e-5f);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(v[i].nz, 1.0f);
    }
    // The local frame: z along the segment from the raised start, x across it level with the ground.
    EXPECT_VEC3_NEAR(ToWorld({0, 0, 0}), 0, 10, 0, 1e-3f);
    EXPECT_VEC3_NEAR(ToWorld({0, 0, 100}), 100, 10, 0, 1e-3f);
    const Vec3 side = ToWorld({6, 0, 0});
    EXPECT_NEAR(std::fabs(side.z), 6.0f, 1e-3f);
    EXPECT_NEAR(side.y, 10.0f, 1e-3f);
    EXPECT_EQ(d.worldMatrix.pos.x, 0.0f) << "the identity is back";

    // Six points: the inner nodes between, one segment each, shifted by the hand-drawn rule.
    nd.backend->trace.clear();
    spell.DrawIndicator({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}}, {0, 0, 0},
                        {60, 0, 0}, 0, nullptr);
    EXPECT_EQ(Draws().size(), 5u);
    // The last segment runs from point 4 (z + 5) to point 5 (x - 5).
    EXPECT_VEC3_NEAR(ToWorld({0, 0, 0}), 40, 8, 5, 1e-3f);
    EXPECT_VEC3_NEAR(ToWorld({0, 0, Last()[1].z}), 55, 8, 0, 1e-3f);
}

TEST_F(SpellIndicatorTest, VerticalAndEmptySegmentsKeepTheirFrameDefined) {
    Spell::DrawRibbonSegment({5, 0, 5}, {5, 20, 5}, {1, 0, 0}, 0xFF00FF00u, 6, 0);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_VEC3_NEAR(ToWorld({0, 0, 20}), 5, 20, 5, 1e-4f);
    EXPECT_VEC3_NEAR(ToWorld({6, 0, 0}), 5, 0, 11, 1e-4f);  // across: (1, 0, 0) x up
    EXPECT_VEC3_NEAR(ToWorld({0, 6, 0}), 11, 0, 5, 1e-4f);

    // A route whose points meet (the second one's shift brings it onto the first) skips that segment
    // instead of drawing NaN corners.
    nd.backend->trace.clear();
    spell.DrawIndicator({{0, 0, 0}, {7, 0, 7}, {7, 0, 2}, {9, 0, 9}}, {0, 0, 0}, {100, 0, 0}, 0, nullptr);
    EXPECT_EQ(Draws().size(), 2u);
    for (const SharedVertex& v : Last()) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
    nd.backend->trace.clear();
    Spell::DrawRibbonSegment({1, 1, 1}, {1, 1, 1}, {1, 0, 0}, 0xFFFFFFFFu, 6, 0);
    EXPECT_TRUE(Draws().empty());
}

}  // namespace
