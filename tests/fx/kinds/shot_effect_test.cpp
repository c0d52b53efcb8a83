// The shot: its keys and what a clone takes, its life, and the beam it draws as it shrinks toward
// its end (or back toward its start) and fades.

#include <memory>
#include <string>
#include <vector>

#include "app/texture_test_util.h"
#include "support/draw_test_util.h"
#include "foundation/logging/exception.h"
#include "foundation/draw/texture_ref.h"
#include "fx/beam_trace.h"
#include "fx/fx_fixture.h"
#include "support/log_capture.h"
#include "fx/kinds/shot_effect.h"

namespace {

class ShotTest : public FxTest {
protected:
    void TearDown() override {
        shot.reset();
        prototype.reset();
        FxTest::TearDown();
    }

    // A clone of a prototype loaded from the keys, as instances run them.
    ShotEffect& Make(const std::string& keys) {
        prototype = std::make_unique<ShotEffect>();
        EXPECT_TRUE(Load(*prototype, "s.shot", keys));
        shot.reset(static_cast<ShotEffect*>(prototype->Clone().release()));
        shot->owner = &host;
        return *shot;
    }
    bool Step(double seconds) {
        frameTime = seconds;
        return shot->Update();
    }
    std::vector<std::string> Draw(uint32_t colour = 0) {
        draw.nd.backend->trace.clear();
        shot->Render(ShotEffect::kRenderGroups, colour);
        return draw.nd.backend->trace;
    }

    FxDrawScope draw;
    std::unique_ptr<ShotEffect> prototype;
    std::unique_ptr<ShotEffect> shot;
};

TEST_F(ShotTest, KeysAndWhatACloneTakes) {
    const ShotEffect defaults;
    EXPECT_EQ(defaults.renderGroups, 8);
    EXPECT_EQ(defaults.colour, 0x99FFFFFFu);
    EXPECT_FLOAT_EQ(defaults.width, 0.5f);
    EXPECT_FLOAT_EQ(defaults.life, 0.2f);
    EXPECT_EQ(defaults.inverse, 0);
    EXPECT_VEC3_NEAR(defaults.endOffset, 1, 0, 0, 1e-3);

    data.Write("data\\fx\\beam.tga", TgaFile(4, 4, 32));
    Make("(txr data\\fx\\beam)(size 2)(color [1 0 0])(life 0.5)(inverse 3)(addY 4)");
    Texture* texture = prototype->texture.texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->handle, 0) << "loaded at once";
    EXPECT_EQ(shot->texture.texture, texture);
    EXPECT_EQ(texture->refCount, 2) << "a use for each";
    EXPECT_EQ(shot->colour, 0xFFFF0000u) << "three channels: opaque";
    EXPECT_FLOAT_EQ(shot->width, 2.0f);
    EXPECT_FLOAT_EQ(shot->life, 0.5f);
    EXPECT_EQ(shot->inverse, 1);
    EXPECT_FLOAT_EQ(shot->addY, 4.0f) << "other keys reach the base";
    prototype.reset();
    EXPECT_EQ(texture->refCount, 1);
    shot.reset();
    EXPECT_EQ(textureManager.registry.count, 0);

    // The end offset and the time are the copy's own.
    ShotEffect original;
    ASSERT_TRUE(Load(original, "h.shot", "(color 80112233)"));
    EXPECT_EQ(original.colour, 0x80112233u);
    original.SetEndPosition(Vec3{0, 9, 0});
    frameTime = 0.1;
    original.Update();
    std::unique_ptr<Effect> copy = original.Clone();
    auto& copied = static_cast<ShotEffect&>(*copy);
    EXPECT_VEC3_NEAR(copied.endOffset, 1, 0, 0, 1e-3);
    EXPECT_EQ(copied.time, 0.0f);
    EXPECT_EQ(copied.colour, 0x80112233u);

    // Every value is required; a texture outside the data folders is refused, named with its line.
    for (const char* keys : {"(size)", "(color)", "(life)", "(inverse)", "(txr)"}) {
        ShotEffect bad;
        try {
            Load(bad, "bad.shot", keys);
            ADD_FAILURE() << keys << " loaded";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.text).find("data\\fx\\bad.shot"), std::string::npos) << error.text;
        }
    }
    LogCapture log;
    ShotEffect far;
    ASSERT_TRUE(Load(far, "far.shot", "\n(txr ..\\..\\etc\\beam)"));
    EXPECT_EQ(far.texture.texture, nullptr);
    EXPECT_NE(log.Text().find("far.shot, line 2: texture \"..\\..\\etc\\beam\" lies outside the data folders"),
              std::string::npos)
        << log.Text();
}

TEST_F(ShotTest, LivesItsLifeOnce) {
    ShotEffect& s = Make("(life 0.2)");
    EXPECT_FALSE(s.IsRunning()) << "not started, time left";
    s.Start();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Step(0.06)) << i;  // 0.06, 0.12, 0.18
    EXPECT_FALSE(Step(0.06)) << "0.24";
    s.Stop();
    EXPECT_TRUE(s.IsRunning()) << "a shot past its life counts as running";
    EXPECT_FALSE(s.IsFading()) << "it never fades";
    s.Start();
    EXPECT_FALSE(Step(0.06)) << "starting again does not turn the time back";
    EXPECT_TRUE(Draw().empty());
}

// From (0, 0, 0) to (10, 0, 0) for 0.2 s, drawn halfway: the beam has shrunk to half and its alpha
// has halved, toward the end or (inverse) back toward the start.
TEST_F(ShotTest, ShrinksAndFadesHalfwayThroughItsLife) {
    const struct {
        const char* keys;
        uint32_t tint;
        Vec3 from, to;
        uint32_t colour;
    } cases[] = {
        {"(size 2)", 0, {5, 0, 0}, {10, 0, 0}, 0x4CFFFFFFu},  // 0x99 x 0.5, truncated
        {"(size 2)(inverse 1)", 0, {0, 0, 0}, {5, 0, 0}, 0x4CFFFFFFu},
        {"(size 2)(color ff336699)", 0, {5, 0, 0}, {10, 0, 0}, 0x7F336699u},
        {"(size 2)", 0xFF00FF00u, {5, 0, 0}, {10, 0, 0}, 0x7F00FF00u},  // the host's colour fades too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ShotEffect& s = Make(c.keys);
        s.SetPosition(Vec3{0, 0, 0});
        s.SetEndPosition(Vec3{10, 0, 0});
        s.Start();
        EXPECT_TRUE(Step(0.1));
        ASSERT_EQ(Draw(c.tint), std::vector<std::string>{EightVertexDraw()});
        const DrawnBeam beam = LastBeam(draw);
        EXPECT_VEC3_NEAR(beam.from, c.from.x, c.from.y, c.from.z, 1e-3);
        EXPECT_VEC3_NEAR(beam.to, c.to.x, c.to.y, c.to.z, 1e-3);
        EXPECT_EQ(beam.colour, c.colour);
        EXPECT_FLOAT_EQ(beam.halfWidth, 2.0f);
        EXPECT_EQ(draw.d->worldMatrix.pos.x, 0.0f) << "identity left behind";
    }
}

TEST_F(ShotTest, TheEndMovesWithThePosition) {
    ShotEffect& s = Make("");
    s.SetPosition(Vec3{3, 0, 0});
    ASSERT_EQ(Draw().size(), 1u);
    EXPECT_VEC3_NEAR(LastBeam(draw).to, 4, 0, 0, 1e-3);  // without an end point: one unit along +x

    s.SetPosition(Vec3{0, 0, 0});
    s.SetEndPosition(Vec3{10, 0, 0});
    s.SetPosition(Vec3{0, 5, -2});
    ASSERT_EQ(Draw().size(), 1u);
    EXPECT_VEC3_NEAR(LastBeam(draw).from, 0, 5, -2, 1e-3);
    EXPECT_VEC3_NEAR(LastBeam(draw).to, 10, 5, -2, 1e-3);
}

}  // namespace
