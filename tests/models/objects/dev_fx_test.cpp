// The effect emitter: effects read from its entry with the level's overrides and written back, the
// flags and time mask they give it, keeping them at its place and orientation, handing on the
// per-frame calls, and copies.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "models/editor_object_fixture.h"
#include "foundation/math/fast_math.h"
#include "fx/core/effect.h"
#include "fx/kinds/glow_effect.h"
#include "models/mesh_model_test_util.h"
#include "models/objects/dev_fx.h"
#include "models/mesh/mesh_model.h"

namespace {

// An effect that writes down the calls its host makes.
class RecordingEffect : public Effect {
public:
    // The log is held as a bare pointer, so the list must outlive the effect and its clones. The
    // groups go into renderGroups, which the emitter uses to pick the passes an effect is drawn in
    // and to build its own content flags.
    explicit RecordingEffect(std::vector<std::string>* log_, uint16_t groups = 2) : log(log_) {
        renderGroups = groups;
    }
    // A clone writes to the same log as its source, and because CopyFrom also carries the file
    // name over, its lines start with the same name. CopyFrom belongs to Effect and knows nothing
    // of rotation, so that matrix stays zero in the clone until SetOrientation is called.
    std::unique_ptr<Effect> Clone() const override {
        auto copy = std::make_unique<RecordingEffect>(log, renderGroups);
        copy->CopyFrom(*this);
        return copy;
    }
    bool Update() override { return Note("update"); }
    // Both numbers are logged in decimal, so a colour of 0x11 appears as 17.
    void Render(int groups, uint32_t colour) override { Note("render " + std::to_string(groups) + " " + std::to_string(colour)); }
    // Only z is logged, cut to a whole number; tests therefore tell eyes apart by their z.
    void SetViewPoint(const Vec3& eye) override { Note("view " + std::to_string(static_cast<int>(eye.z))); }
    // The base call stores the point before the line is logged, so tests can read position as well
    // as the log.
    void SetPosition(const Vec3& p) override {
        Effect::SetPosition(p);
        Note("position");
    }
    // Kept but not logged: turning the emitter adds no lines, and the tests compare the matrix
    // itself.
    void SetOrientation(const Mat3& r) override { rotation = r; }
    bool IsVisibleThisFrame() override { return Note("visible"); }
    // The int8_t is promoted to int, so 0 is logged as the digit "0" and not as a character.
    void SetVisibleThisFrame(int8_t v) override { Note("hidden " + std::to_string(v)); }
    void Start() override {
        Effect::Start();
        Note("start");
    }
    void OnDayTimeChanged() override { Note("daytime"); }
    // Adds to the totals instead of setting them, so two recorders give 8 vertices and 4
    // triangles.
    void CountGeometry(int& vertices, int& triangles) override {
        vertices += 4;
        triangles += 2;
    }

    // Logs the file name, a space and the call. The constant true lets Update and
    // IsVisibleThisFrame log and answer in one expression.
    bool Note(const std::string& what) {
        log->push_back(fileName + " " + what);
        return true;
    }
    std::vector<std::string>* log;
    // All zero until the first SetOrientation, so a missed call shows up as a zero matrix.
    Mat3 rotation = {};
};

class DevFxTest : public EditorObjectTest {
protected:
    void SetUp() override {
        EditorObjectTest::SetUp();
        // The marker as the editor shows it: its material blended by its material file.
        data.Write("data\\models\\dev\\fx\\fx.mdl", WriteMdl2({Upright("fx", "fx", 0)}));
        data.Write("data\\models\\dev\\fx\\fx.mat", "fx blendFunc src_alpha one_minus_src_alpha\n");
        data.Write("data\\fx\\fire.glow", "(size 10.0)\n(color ff804020)\n(time NIGHT)\n");
        fx.SetLocation(&location);
    }
    // Members are destroyed in reverse order, which would end log before fx; emptying the effects
    // here leaves no recorder pointing at a dead list. The model's reference is given back and the
    // pointer cleared before the base fixture is torn down.
    void TearDown() override {
        fx.effects.clear();
        meshModelCache.Release(fx.model);
        fx.model = nullptr;
        EditorObjectTest::TearDown();
    }
    // Puts the recorder straight into the list and sets its owner by hand, without AddEffect, so a
    // test that looks at contentFlags has to call RefreshFlags afterwards. The returned pointer
    // does not own the effect; it stays valid while the effect is in fx.effects, even when the
    // list grows.
    RecordingEffect* AddRecorder(const char* name, uint16_t groups) {
        auto effect = std::make_unique<RecordingEffect>(&log, groups);
        effect->fileName = name;
        effect->owner = &fx;
        fx.effects.push_back(std::move(effect));
        return static_cast<RecordingEffect*>(fx.effects.back().get());
    }

    DevFx fx;
    std::vector<std::string> log;
};

// The written text must match character for character, so the order of keys, the indents, the
// number of decimals and the escaped quotes in the name are all part of the check.
TEST_F(DevFxTest, EntryWithAGlowAndOverridesRoundTrips) {
    const std::string entry =
        " (obj DEV_FX\n"
        "  (id 1)\n"
        "  (pos 1.000 2.000 3.000 0.000)\n"
        "  (angs 0.000 0.000 0.000)\n"
        "  (name \"hearth \\\"fire\\\"\")\n"
        "  (scale 50.000 50.000 50.000)\n"
        "  (fxs\n"
        "   (fx \"data\\fx\\fire.glow\"\n"
        "    (color ff804020)\n"
        "    (tol 12.0)\n"
        "    (size 33.0)\n"
        "   )\n"
        "   (fx \"data\\fx\\gone.glow\"\n"
        "    (color ffffffff)\n"
        "    (tol 0.0)\n"
        "    (size 1.0)\n"
        "   )\n"
        "  )\n"
        " )\n";
    Read(entry, fx);
    EXPECT_EQ(Written(fx), entry);
    ASSERT_NE(fx.model, nullptr);
    EXPECT_EQ(fx.model->fileName, "data\\models\\dev\\fx\\fx.mdl");
    // Tests this one bit and leaves the others open.
    EXPECT_EQ(fx.kindMask & 0x8u, 0x8u);
    EXPECT_EQ(fx.editRotateAxes, 7);

    ASSERT_EQ(fx.effects.size(), 2u);
    // The .glow extension decides the effect's class; the assertion after the cast stops the test
    // before a null pointer is used.
    auto* glow = dynamic_cast<GlowEffect*>(fx.effects[0].get());
    ASSERT_NE(glow, nullptr);
    EXPECT_FLOAT_EQ(glow->size, 33.0f) << "the entry's key overrides the file's";
    EXPECT_EQ(glow->colour, 0xff804020u) << "from the file";
    EXPECT_TRUE(glow->IsRunning());
    EXPECT_EQ(glow->owner, &fx);
    EXPECT_FLOAT_EQ(glow->position.z, 3.0f);
    // The missing file's effect keeps its name, so saving the level loses nothing.
    EXPECT_EQ(fx.effects[1]->fileName, "data\\fx\\gone.glow");

    // The marker's own opaque bit joined with the render groups of the glow.
    EXPECT_EQ(fx.contentFlags, kOpaqueContent | GlowEffect::kRenderGroups);
    // The entry has no time key, so the 8 comes from the NIGHT in fire.glow.
    EXPECT_EQ(fx.timeMask, 8) << "the effects' times of day";
    // DAY gives 2, stored together with 0x80 as 0x82. The NIGHT bit (8) of the glow being added is
    // not merged in. The same emitter is read a second time, so its two effects become three.
    Read(" (obj DEV_FX (time DAY) (fxs (fx \"data\\fx\\fire.glow\")))\n", fx);
    EXPECT_EQ(fx.timeMask, 0x82) << "an explicit time mask stays";
    EXPECT_EQ(fx.effects.size(), 3u) << "reading adds to the list";
}

TEST_F(DevFxTest, WithoutEffectsAndWithABadExtension) {
    Read(" (obj DEV_FX)\n", fx);
    EXPECT_FLOAT_EQ(fx.scale.x, 50.0f);
    char line[GameObject::kDebugTextSize];
    ASSERT_NE(fx.id, 0) << "registered";
    EXPECT_EQ(fx.DebugText(0, line, nullptr), "id: " + std::to_string(fx.id));
    EXPECT_EQ(fx.DebugText(1, line, nullptr), nullptr) << "no effect, no line";
    EXPECT_EQ(fx.GetResourceName(), nullptr);
    EXPECT_EQ(Written(fx).find("fxs"), std::string::npos);
    fx.Render(kOpaqueContent, 0, 0, 0);
    EXPECT_EQ(Draws().size(), 1u) << "the marker alone";

    // An unknown or absent extension gives null and leaves the list empty, even when a start is
    // asked for.
    EXPECT_EQ(fx.AddEffect("data\\fx\\fire.txt", true), nullptr);
    EXPECT_EQ(fx.AddEffect("data\\fx\\noextension", true), nullptr);
    EXPECT_TRUE(fx.effects.empty());

    // With false as the second argument the effect is added but stays stopped.
    ASSERT_NE(fx.AddEffect("data\\fx\\fire.glow", false), nullptr);
    EXPECT_FALSE(fx.effects[0]->IsRunning());
    data.Write("data\\fx\\smoke.glow", "(size 4.0)\n");
    ASSERT_NE(fx.AddEffect("data\\fx\\smoke.glow", false), nullptr);
    EXPECT_STREQ(fx.DebugText(1, line, nullptr), "fx: data\\fx\\fire.glow");
    EXPECT_STREQ(fx.DebugText(2, line, nullptr), "fx: data\\fx\\smoke.glow");
    EXPECT_EQ(fx.DebugText(3, line, nullptr), nullptr);
    EXPECT_STREQ(fx.GetResourceName(), "fire.glow") << "the first effect's file";
}

TEST_F(DevFxTest, HandsOnTheFrameCallsAndFiltersThePass) {
    // The marker's model supplies the opaque bit in the flags below, and CheckVisible needs a
    // model to find anything in view.
    ASSERT_TRUE(fx.LoadDefaultModel());
    AddRecorder("a", 2);
    AddRecorder("b", 4);
    fx.RefreshFlags();
    EXPECT_EQ(fx.contentFlags, 1 | 2 | 4);

    // The pass bits are 4, so b (groups 4) is drawn and a (groups 2) is skipped, since 4 & 2 is 0.
    fx.Render(4, 0x11, 0, 0);
    fx.Update();
    fx.PrepareRender({0, 0, 500});
    fx.OnDayTimeChanged();
    int vertices = 0, faces = 0;
    fx.AddGeometryCounts(vertices, faces);
    EXPECT_EQ(vertices, 8);
    EXPECT_EQ(faces, 4);
    // Apart from the filtered Render, each call reaches both effects in list order before the next
    // call starts.
    const std::vector<std::string> expected = {"b render 4 17", "a update",  "b update",  "a view 500",
                                               "b view 500",    "a daytime", "b daytime"};
    EXPECT_EQ(log, expected);

    log.clear();
    EXPECT_TRUE(fx.CheckVisible());
    // Moving the emitter logs a position line for each effect, hence the second clear before the
    // visibility check.
    fx.SetPosition({100000, 0, 0});
    log.clear();
    EXPECT_FALSE(fx.CheckVisible());
    // Out of view, the effects are told 0 and are not asked; in view, each one is asked through
    // IsVisibleThisFrame.
    EXPECT_EQ(log, (std::vector<std::string>{"a hidden 0", "b hidden 0"}));
    fx.SetPosition({0, 0, 0});
    log.clear();
    EXPECT_TRUE(fx.CheckVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"a visible", "b visible"}));

    // Without a model nothing is in view, whatever the pass's byte held.
    meshModelCache.Release(fx.model);
    // TearDown releases whatever fx.model holds, so leaving the pointer set would give the same
    // reference back twice.
    fx.model = nullptr;
    log.clear();
    EXPECT_FALSE(fx.CheckVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"a hidden 0", "b hidden 0"}));
}

TEST_F(DevFxTest, MovingPlacesAndTurningOrientsWithoutTheScale) {
    RecordingEffect* e = AddRecorder("a", 2);
    fx.SetPosition({5, 6, 7});
    fx.SetShiftY(10);
    // The effect sits at the shifted height: 6 + 10 = 16.
    EXPECT_FLOAT_EQ(e->position.y, 16.0f);
    EXPECT_FLOAT_EQ(e->position.z, 7.0f);

    fx.SetScale({2, 4, 8});
    fx.SetAngleY(1.5707964f);
    const Mat3& world = fx.GetWorldMatrix()->rot;
    const float rows[3] = {2, 4, 8};
    // Each row of the world matrix carries the scale of its own axis, and i / 3 picks that row:
    // element 4 is in row 1 and is divided by 4.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(e->rotation.m[i], world.m[i] / rows[i / 3], 1e-6f) << i;
    // A uniform scale leaves the bare rotation.
    fx.SetScale({4, 4, 4});
    // A quarter turn about y puts 1 or -1 here, and fabs leaves the sign open. With the scale of 4
    // still in it the value would be 4.
    EXPECT_NEAR(std::fabs(e->rotation.m[2]), 1.0f, 1e-5f);
    EXPECT_NEAR(e->rotation.m[4], 1.0f, 1e-5f);

    // A flattened axis keeps its row instead of dividing by zero.
    fx.SetScale({2, 0, 8});
    const Mat3& flat = fx.GetWorldMatrix()->rot;
    // Row 1 is elements 3 to 5. It is passed on undivided, so exact equality holds, while row 0 is
    // still divided by its scale of 2.
    for (int i = 3; i < 6; ++i) EXPECT_EQ(e->rotation.m[i], flat.m[i]) << i;
    EXPECT_NEAR(e->rotation.m[0], flat.m[0] / 2, 1e-6f);
}

TEST_F(DevFxTest, CopyStartsPlacedClonesOwnedByTheCopy) {
    AddRecorder("a", 2);
    fx.SetPosition({5, 6, 7});
    // With startEffects set, copying starts the clones as well; the log is cleared so that its
    // first line comes from the copy.
    fx.startEffects = 1;
    log.clear();
    DevFx copy;
    copy.CopyFrom(fx);
    ASSERT_EQ(copy.effects.size(), 1u);
    EXPECT_NE(copy.effects[0].get(), fx.effects[0].get());
    EXPECT_EQ(copy.effects[0]->owner, &copy);
    EXPECT_TRUE(copy.effects[0]->IsRunning());
    EXPECT_FLOAT_EQ(copy.effects[0]->position.x, 5.0f);
    EXPECT_EQ(log.front(), "a start");

    // The flag itself is copied too, so a clone made with 0 keeps its effects stopped.
    fx.startEffects = 0;
    std::unique_ptr<GameObject> clone(fx.Clone());
    auto& quiet = dynamic_cast<DevFx&>(*clone);
    EXPECT_EQ(quiet.startEffects, 0);
    ASSERT_EQ(quiet.effects.size(), 1u);
    EXPECT_FALSE(quiet.effects[0]->IsRunning());
    copy.effects.clear();
    quiet.effects.clear();
}

}  // namespace
