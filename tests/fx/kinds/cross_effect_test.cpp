// The cross: its keys and what a clone takes, the drawn-once rule of its life, the frame the time
// left picks, and the two crossed quads it draws on the Null backend's trace.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/texture_test_util.h"
#include "foundation/logging/exception.h"
#include "foundation/draw/texture_ref.h"
#include "fx/beam_trace.h"
#include "fx/kinds/cross_effect.h"
#include "fx/fx_fixture.h"

namespace {

// The tests run a clone and keep its prototype beside it, since what a clone takes over is part of
// what is checked. Make() builds the pair, Step() sets the shared frameTime and updates the clone,
// and Draw() returns the trace of a single render.
class CrossTest : public FxTest {
protected:
    // Members are destroyed only after TearDown has finished, so both effects are released by hand
    // here, before the base fixture takes down what it set up.
    void TearDown() override {
        cross.reset();
        prototype.reset();
        FxTest::TearDown();
    }

    // A clone of a prototype loaded from the keys, as instances run them.
    CrossEffect& Make(const std::string& keys) {
        // A second Make() in the same test replaces both effects, so a reference returned by an
        // earlier call must not be used afterwards.
        prototype = std::make_unique<CrossEffect>();
        EXPECT_TRUE(Load(*prototype, "c.cross", keys));
        cross.reset(static_cast<CrossEffect*>(prototype->Clone().release()));
        cross->owner = &host;
        return *cross;
    }
    bool Step(double seconds) {
        frameTime = seconds;
        return cross->Update();
    }
    std::vector<std::string> Draw() {
        // The trace is emptied first, so its size counts the draws of this one render.
        draw.nd.backend->trace.clear();
        // The colour passed in is green on purpose: the vertices are expected to be white, so a
        // cross that used the argument would show it.
        cross->Render(CrossEffect::kRenderGroups, 0xFF00FF00u);
        return draw.nd.backend->trace;
    }

    // Declared before the two effects and therefore destroyed after them, as members go in reverse
    // order.
    FxDrawScope draw;
    std::unique_ptr<CrossEffect> prototype;
    std::unique_ptr<CrossEffect> cross;
};

TEST_F(CrossTest, KeysAndWhatACloneTakes) {
    const CrossEffect defaults;
    EXPECT_EQ(defaults.renderGroups, 8);
    EXPECT_EQ(defaults.size + defaults.length + defaults.life + defaults.remaining, 0.0f);

    for (int i = 1; i <= 3; ++i) data.Write("data\\fx\\c" + std::to_string(i) + ".tga", TgaFile(4, 4, 32));
    Make("(txr data\\fx\\c%d [1.9 3.7] 0.5)(size 10)(dist 100)(blink 2.7)(transparent 3)(addY 1)");
    ASSERT_EQ(cross->frames.Count(), 3) << "range numbers truncated: 1 .. 3";
    EXPECT_EQ(cross->frames.textures[0]->name, "data\\fx\\c1");
    // One reference is held by the prototype and one by its clone.
    EXPECT_EQ(cross->frames.textures[0]->refCount, 2);
    EXPECT_FLOAT_EQ(cross->size, 10.0f);
    EXPECT_FLOAT_EQ(cross->length, 100.0f);
    EXPECT_FLOAT_EQ(cross->life, 2.0f) << "\"blink\" is whole seconds";
    EXPECT_EQ(cross->renderGroups, 16);
    EXPECT_FLOAT_EQ(cross->addY, 1.0f);

    // Both keys write the same field, so their order in the file decides: 0.75 is stored first and
    // then replaced by 3.
    Make("(life 0.75)(blink 3)");
    EXPECT_FLOAT_EQ(cross->life, 3.0f) << "the later key holds";

    // The time left comes along; the drawn-once mark and the orientation do not.
    prototype->SetOrientation(Mat3{{0, 0, 1, 0, 1, 0, -1, 0, 0}});
    prototype->Start();
    prototype->drawnOnce = 1;
    std::unique_ptr<Effect> copy = prototype->Clone();
    const auto& c = static_cast<const CrossEffect&>(*copy);
    EXPECT_FLOAT_EQ(c.remaining, 3.0f);
    EXPECT_EQ(c.drawnOnce, 0);
    // The matrix set on the prototype has 0 in its first element and the identity has 1, so
    // reading 1 shows that the orientation was not copied.
    EXPECT_EQ(c.orientation.m[0], 1.0f);

    // Each of these keys needs a value. Without one the load has to throw an Exception that names
    // the file; ADD_FAILURE is reached only if nothing was thrown.
    for (const char* keys : {"(size)", "(dist)", "(life)", "(blink)", "(transparent)"}) {
        CrossEffect bad;
        try {
            Load(bad, "bad.cross", keys);
            ADD_FAILURE() << keys << " loaded";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.text).find("data\\fx\\bad.cross"), std::string::npos) << error.text;
        }
    }
}

// The cross runs while time is left, and past that until it has been drawn once.
TEST_F(CrossTest, EndsOnlyOnceItHasBeenDrawn) {
    CrossEffect& c = Make("(life 0.5)(size 1)(dist 1)");
    EXPECT_TRUE(Step(0.0)) << "not drawn yet: it runs even without time left";
    c.Start();
    // From 0.5 s the four steps of 0.2 leave about 0.3, 0.1, -0.1 and -0.3. The last two still
    // return true, because nothing has been drawn.
    EXPECT_TRUE(Step(0.2));
    EXPECT_TRUE(Step(0.2));
    EXPECT_TRUE(Step(0.2)) << "time is up, and it has not been drawn";
    EXPECT_TRUE(Step(0.2)) << "out of view: it keeps running";
    ASSERT_EQ(Draw().size(), 1u);
    EXPECT_FALSE(Step(0.2));

    c.Start();
    EXPECT_FLOAT_EQ(c.remaining, 0.5f) << "started again: the time comes back...";
    EXPECT_EQ(c.drawnOnce, 1) << "...the drawn-once mark stays";
    // Stop has to drop the time left as well. The restart put 0.5 s back, and a step of 0.01 alone
    // would leave 0.49 and keep the cross running.
    c.Stop();
    EXPECT_FALSE(Step(0.01)) << "stopped after a draw: it ends at the next update";

    // Make() destroys the clone that c refers to, so c is not used beyond this point.
    CrossEffect& fresh = Make("(life 0)");
    fresh.Start();
    EXPECT_TRUE(Step(0.05)) << "life 0: runs until drawn";
    fresh.Stop();
    EXPECT_TRUE(Step(0.05));
    Draw();
    EXPECT_FALSE(Step(0.05)) << "drawn once, it ends";
}

TEST_F(CrossTest, TheTimeLeftPicksTheFrame) {
    for (int i = 0; i < 4; ++i) data.Write("data\\fx\\f" + std::to_string(i) + ".tga", TgaFile(4, 4, 32));
    CrossEffect& c = Make("(txr data\\fx\\f%d [3])(life 0.5)");
    // The four frames are spread over one second of time left: the time is multiplied by 4,
    // truncated and reduced to 0..3. So 0.5 gives 2, and 2.3 gives 9.2, then 9, then 1. As the
    // time runs down, the frames run backwards. A product too large for an int, as with 1e30, has
    // to give frame 0.
    const struct {
        float remaining;
        int frame;
    } cases[] = {
        {0.5f, 2}, {0.3f, 1}, {0.1f, 0}, {0.0f, 0}, {0.99f, 3}, {1.0f, 0}, {2.3f, 1},
        {-0.3f, 3},  // -1.2 truncated to -1, reduced into 0..3
        {-1.0f, 0}, {1e30f, 0},
    };
    for (const auto& k : cases) {
        c.remaining = k.remaining;
        EXPECT_EQ(c.FrameIndex(), k.frame) << k.remaining;
    }

    // The frame goes to stage 0: frame 2 right after the start.
    c.Start();
    ASSERT_EQ(Draw().size(), 1u);
    EXPECT_EQ(draw.d->stageTextures[0], static_cast<uint32_t>(c.frames.textures[2]->handle));
    // A cross that is still undrawn when its time is up gets drawn with a negative time left, so
    // the index has to stay within the four frames there too.
    c.remaining = -0.3f;
    Draw();
    EXPECT_EQ(draw.d->stageTextures[0], static_cast<uint32_t>(c.frames.textures[3]->handle));

    Make("(txr data\\fx\\f0)(life 0.5)");
    cross->remaining = 0.4f;
    EXPECT_EQ(cross->FrameIndex(), 0) << "one frame: always it";
}

// "size" 10 and "dist" 100: two quads 20 wide and 100 long crossing along the local up axis, in
// opaque white and additive, placed and turned by the world matrix of the draw.
TEST_F(CrossTest, DrawsTwoCrossedQuadsAdditively) {
    CrossEffect& c = Make("(size 10)(dist 100)(life 1)");
    c.SetPosition(Vec3{1, 2, 3});
    const Mat3 turned = {{0, 0, 1, 0, 1, 0, -1, 0, 0}};
    c.SetOrientation(turned);
    c.Start();
    // The cache is set to ordinary alpha blending first, so that the checks at the end can tell
    // whether the draw put back what it found.
    cachedStateKey = MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true);
    ASSERT_EQ(Draw(), std::vector<std::string>{EightVertexDraw()}) << "no \"txr\": no texture";

    // The first four corners lie in the plane z = 0 and the last four in x = 0. "size" is half the
    // width, so 10 reaches from -10 to 10. The texture's v is 1 at the base and 0 at the top.
    const struct {
        Vec3 p;
        float u, v;
    } expected[8] = {{{-10, 0, 0}, 0, 1}, {{-10, 100, 0}, 0, 0}, {{10, 100, 0}, 1, 0}, {{10, 0, 0}, 1, 1},
                     {{0, 0, -10}, 0, 1}, {{0, 100, -10}, 0, 0}, {{0, 100, 10}, 1, 0}, {{0, 0, 10}, 1, 1}};
    const SharedVertex* v = draw.LastVertices();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i].p.x);
        EXPECT_FLOAT_EQ(v[i].y, expected[i].p.y);
        EXPECT_FLOAT_EQ(v[i].z, expected[i].p.z);
        EXPECT_EQ(v[i].u, expected[i].u);
        EXPECT_EQ(v[i].v, expected[i].v);
        EXPECT_EQ(v[i].nz, 1.0f);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu) << "the host's colour is not taken";
    }
    // Each quad is two triangles sharing a diagonal; the second quad repeats the pattern of the
    // first with 4 added.
    EXPECT_EQ(draw.nd.backend->lastIndices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));

    const Vec3 top = LastDrawToWorld(draw, Vec3{0, 100, 0});
    EXPECT_FLOAT_EQ(top.y, 102.0f) << "standing up from the position";
    // The turn maps local x to negative z, so the point 10 to the side ends up at z = 3 - 10 = -7
    // while x stays at the position's 1.
    const Vec3 side = LastDrawToWorld(draw, Vec3{10, 0, 0});
    EXPECT_FLOAT_EQ(side.x, 1.0f) << "turned by the orientation";
    EXPECT_FLOAT_EQ(side.z, -7.0f);
    EXPECT_EQ(std::memcmp(&draw.d->worldMatrix, &identityMatrix, sizeof(Mat34)), 0) << "identity left behind";

    // The backend shows the state the draw was made with, additive, and the device shows the state
    // that holds afterwards, which is the one from before the draw.
    EXPECT_EQ(draw.nd.backend->lastRenderStates[D3DRENDERSTATE_DESTBLEND], D3DBLEND_ONE);
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(cachedStateKey, MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true));
}

}  // namespace
