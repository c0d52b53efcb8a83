// A dynamic object's definition files and instance lines, and how it shows itself: opacity, the
// time scale, animations, the light direction and drawing on the Null backend (the demo club as
// its model).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/draw_colours.h"
#include "app/shell/frame_loop.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/layer_call_table.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/saved_values.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "fx/core/effect_library.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/animation_index.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal_scene.h"
#include "platform/path_resolver.h"
#include "platform/render/render_types.h"
#include "support/chunk_tree.h"
#include "support/log_capture.h"
#include "support/save_source.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// Records the effect stops that animations ask for.
class AnimationRecorder : public DynamicObject {
public:
    // Keeps the mask without passing it to the base class, so a test can see that a stop was asked
    // for, and in what order, while nothing is really stopped.
    void StopFxByFlags(uint32_t mask) override { stopMasks.push_back(mask); }
    std::vector<uint32_t> stopMasks;
};

// Each test gets the worm and club models on disk and a list of objects that outlive the test
// body, because they are destroyed only in TearDown.
class DynamicObjectModelTest : public SkeletalSceneTest {
protected:
    void SetUp() override {
        SkeletalSceneTest::SetUp();
        WriteWormAndClub();
    }
    // The objects go first, while the effect libraries and the scene that their models and layers
    // came from still exist. The base fixture is taken down last.
    void TearDown() override {
        objects.clear();
        effectLibrary.Clear();
        modelEffectLibrary.Clear();
        SkeletalSceneTest::TearDown();
    }

    // An object read from a definition file written under data\dyn\ with that name.
    DynamicObject& Define(const std::string& text, const std::string& name = "thing.dynamic") {
        const std::string path = "data\\dyn\\" + name;
        // Calls that leave the name at its default write over the same thing.dynamic, so each
        // object reads the text of its own call.
        data.Write(path, text);
        objects.push_back(std::make_unique<DynamicObject>());
        // An EXPECT, because ASSERT macros return without a value and cannot be used in a function
        // that returns a reference. A failed load is reported and the test goes on with the object
        // as it is.
        EXPECT_TRUE(objects.back()->LoadDefinitionFile(path.c_str())) << path;
        // The vector holds pointers, so this reference stays valid when later calls make the
        // vector grow.
        return *objects.back();
    }

    std::vector<std::unique_ptr<DynamicObject>> objects;
    // Points the global model manager at the fixture's own one. As a member it lives until after
    // TearDown, so the objects are destroyed with the same manager they were loaded with.
    ScopedValue<SkeletalModelManager*> managerInUse{skeletalModelManager, &manager};
};

// Ends with a line break so that a test can append further definition lines directly.
constexpr const char* kClubModel = "(model data\\models\\demo\\club\\club.mdl)\n";

TEST_F(DynamicObjectModelTest, DefinitionKeysFillTheObject) {
    struct RadiusCase {
        const char* text;
        float radius, radius2, radius3;
    };
    // Missing numbers are filled from the last one given: 20 alone serves all three radii, 20 5
    // gives 20, 5 and 5, and 20 5 7 gives each radius its own value.
    for (const RadiusCase& c : {RadiusCase{"(radius 20)", 20, 20, 20}, RadiusCase{"(radius 20 5)", 20, 5, 5},
                                RadiusCase{"(radius 20 5 7)", 20, 5, 7}}) {
        SCOPED_TRACE(c.text);
        DynamicObject& object = Define(c.text);
        EXPECT_EQ(object.radius, c.radius);
        EXPECT_EQ(object.radius2, c.radius2);
        EXPECT_EQ(object.radius3, c.radius3);
    }

    DynamicObject& object = Define(std::string(kClubModel) +
                                   "(noShadowState IDLE LURK)\n(shadow 0)\n(renderMirror 1)\n(name \"club\")\n",
                                   "Club.Dynamic");
    // Fatal on failure, because the next check reads through the pointer.
    ASSERT_NE(object.model, nullptr);
    EXPECT_EQ(object.model->owner, &object);
    // Each state name adds one bit to the mask. The comparison is exact, so a bit left over from
    // the default set would fail it.
    EXPECT_EQ(object.noShadowStates, 0x80u | 0x2000u);
    EXPECT_EQ(object.castsShadow, 0);
    EXPECT_EQ(object.mirror, 1);
    EXPECT_EQ(object.baseName, "club");
    // The file was written as Club.Dynamic: the stored path comes back in lower case, and the
    // definition name is that path without its folder and extension.
    EXPECT_EQ(object.definitionPath, "data\\dyn\\club.dynamic");
    EXPECT_EQ(object.definitionName, "club");

    // A model list the tree cannot read leaves the object without one.
    data.Write("data\\models\\empty.mdl", "(scale 1)\n");
    // The club named first is a readable model, so the null also shows that an earlier model does
    // not survive a later model key that fails.
    EXPECT_EQ(Define(std::string(kClubModel) + "(model data\\models\\empty.mdl)\n").model, nullptr);

    // The name of the file the list was read from, letter case kept.
    EXPECT_EQ(Define("(nameByFile)", "Goblin_Red.actor").baseName, "Goblin_Red");
}

TEST_F(DynamicObjectModelTest, AFileThatCannotBeReadKeepsThePathAndTheDefaults) {
    // Made directly and not through Define, which expects the load to succeed.
    DynamicObject object;
    EXPECT_FALSE(object.LoadDefinitionFile(nullptr));
    EXPECT_FALSE(object.LoadDefinitionFile("data\\dyn\\Missing.dynamic"));
    // The path is stored, in lower case, even though the load answered false, so a caller can
    // still tell which file the object was meant to have.
    EXPECT_EQ(object.definitionPath, "data\\dyn\\missing.dynamic");
    EXPECT_EQ(object.radius, 12.0f);
    EXPECT_EQ(object.model, nullptr);
}

TEST_F(DynamicObjectModelTest, EffectsAndLayerCallsCollect) {
    data.Write("data\\fx\\a.glow", "(size 5)\n");
    data.Write("data\\fx\\b.glow", "(size 6)\n");
    data.Write("data\\layers\\warm.txt", "(dist 0.5)\n");
    // The first call list has one unnamed entry and two named ones in the order zeta, alpha; the
    // second list has only an unnamed entry. Two entries should therefore remain from the four.
    DynamicObject& object = Define(std::string(kClubModel) +
                                   "(fx data\\fx\\a.glow)\n(fx data\\fx\\b.glow club_1)\n"
                                   "(fxCall [data\\fx\\a.glow] [(name zeta) data\\fx\\a.glow] [(name alpha) data\\fx\\b.glow])\n"
                                   "(fxCall [data\\fx\\b.glow])\n"
                                   "(layerCall data\\layers\\warm.txt)\n");
    ASSERT_TRUE(object.permanentFx);
    ASSERT_EQ(object.permanentFx->size(), 2u);
    // Both effects carry the flag, the one with a second word after its path as well as the one
    // without.
    for (const auto& fx : *object.permanentFx) EXPECT_TRUE(fx->stateFlags & kFxDontSave);
    // Unnamed calls are dropped; the rest is sorted for the search by name.
    ASSERT_EQ(object.calledFx.size(), 2u);
    // The definition gives zeta first, so finding alpha here proves the sorting. A search that
    // relies on the order would miss names in an unsorted list.
    EXPECT_EQ(object.calledFx[0]->name, "alpha");
    EXPECT_EQ(object.calledFx[1]->name, "zeta");

    ASSERT_TRUE(object.layerCalls);
    // Only the object's own table knows the name, not the global library.
    EXPECT_EQ(object.StartModelEffect("warm", 2.0f), nullptr);
    // The layer's name is its file name without folder and extension. Once this call has started
    // it, StartModelEffect finds the running instance below, although the same call returned null
    // just before.
    ModelEffectInstance* warm = object.CallLayer("warm", 2.0f);
    EXPECT_NE(warm, nullptr);
    EXPECT_EQ(object.CallLayer("cold", 2.0f), nullptr);
    // A running effect is renewed, not started twice.
    EXPECT_EQ(object.StartModelEffect("warm", 3.0f), warm);
    // Fields and sparks reach the same effects by name, for their own time.
    object.ModelQueryByName("warm", 6.0f);
    // The end time is counted on the effect's own clock. Renewing sets it to the time elapsed plus
    // 6 and does not add 6 to what was left of the earlier 3 seconds.
    EXPECT_FLOAT_EQ(warm->endTime, warm->elapsed + 6.0f);

    // With no named entry at all the list stays empty, even though both effect files exist.
    EXPECT_TRUE(Define("(fxCall [data\\fx\\a.glow] [data\\fx\\b.glow])").calledFx.empty());
}

TEST_F(DynamicObjectModelTest, DrawStateFollowsTheModelsPassesAndTheActionState) {
    data.Write("data\\layers\\warm.txt", "(dist 0.5)\n");
    DynamicObject& club = Define(std::string(kClubModel) + "(layerCall data\\layers\\warm.txt)\n");
    // Animate runs on the global frame time, so the test gives it a fixed step of 0.05 s.
    const ScopedValue<double> frame{frameTime, 0.05};
    club.Animate();
    // An exact comparison: the club has opaque parts and nothing for any other pass, which is why
    // it does not count as transparent.
    EXPECT_EQ(club.contentFlags, kOpaqueContent);
    EXPECT_FALSE(club.IsTransparent());
    // A running layer is drawn in the pass of blended parts, after the opaque ones.
    ASSERT_NE(club.CallLayer("warm", 5.0f), nullptr);
    // The content flags are worked out in Animate, so the layer started above shows in them only
    // after another call.
    club.Animate();
    // The opaque bit stays set beside the new one: the layer is an addition to the club's own
    // parts, not a replacement.
    EXPECT_EQ(club.contentFlags, kOpaqueContent | 8);
    EXPECT_TRUE(club.IsTransparent());
    EXPECT_EQ(club.hiddenFlags, 0);
    // Dead (a no-shadow state by default) it casts no shadow until it lives again.
    club.actionState = DynamicObject::kActionDead;
    club.Animate();
    EXPECT_EQ(club.hiddenFlags, DynamicObject::kHiddenNoShadowState);
    // The shadow flag is derived again from the action state on each Animate, so leaving the dead
    // state is enough to clear it after the next call.
    club.actionState = 1;
    club.Animate();
    EXPECT_EQ(club.hiddenFlags, 0);
}

TEST_F(DynamicObjectModelTest, InstanceLinesReadBackToTheSameObject) {
    struct Case {
        const char* name;
        Vec3 scale;
        bool off;
        const char* ownName;
        const char* expected;
    };
    // Only what differs from the defaults gets a line. At scale 50 on each axis, switched on and
    // without a name, three lines are enough. One axis at 51 makes the whole scale line appear,
    // with all three numbers.
    const Case cases[] = {
        {"plain", {50, 50, 50}, false, "", "  (id 7)\n  (pos 1.500 -2.000 300.250)\n  (ang 90.000)\n"},
        {"scaled, off and named", {50, 50, 51}, true, "Old \"Oak\"",
         "  (id 7)\n  (pos 1.500 -2.000 300.250)\n  (ang 90.000)\n  (scale 50.000 50.000 51.000)\n  (off 1)\n"
         "  (name \"Old \\\"Oak\\\"\")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicObject written;
        written.id = 7;
        // All three numbers can be written exactly with three decimals, so the text comparison
        // does not depend on rounding.
        written.SetPosition({1.5f, -2.0f, 300.25f});
        written.SetYaw(90.0f);
        written.SetScale(c.scale);
        written.disabled = c.off ? 1 : 0;
        written.SetOwnName(c.ownName);
        std::string host;
        ASSERT_TRUE(ResolvePath("data\\level.dyn", host));
        ASSERT_TRUE(ReplaceFile(host, [&](Stream& out) {
            // WriteInstance writes only the inner lines. The opening with the definition path and
            // the closing bracket belong to the caller that writes the list.
            StreamPrintf(out, "(obj \"data\\dyn\\thing.dynamic\"\n");
            written.WriteInstance(out);
            StreamPrintf(out, ")\n");
            return true;
        }));
        // Read as binary, since text mode on Windows would turn each CR LF into LF and hide the
        // line ends being checked.
        std::ifstream in(host, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The list files keep the game's line ends.
        std::string expected = std::string("(obj \"data\\dyn\\thing.dynamic\"\n") + c.expected + ")\n";
        // After the insertion the line feed sits at at + 1, so the search goes on at at + 2.
        // Starting any earlier would find the same line feed again and never finish.
        for (size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
            expected.insert(at, "\r");
        EXPECT_EQ(text, expected);

        Parcon parcon;
        ASSERT_TRUE(parcon.Load("data\\level.dyn", true));
        ParconCursor entry(parcon.root->items[1].AsList());
        // Steps over the definition path, because ReadInstanceNodes expects the cursor at the
        // first node after it.
        entry.NextString(true, nullptr);
        DynamicObject read;
        read.ReadInstanceNodes(entry);
        // The number written from id comes back in fileId, a separate field.
        EXPECT_EQ(read.fileId, 7);
        EXPECT_FLOAT_EQ(read.position.x, 1.5f);
        EXPECT_FLOAT_EQ(read.position.y, -2.0f);
        EXPECT_FLOAT_EQ(read.position.z, 300.25f);
        EXPECT_FLOAT_EQ(read.yaw, 90.0f);
        // Only z differs between the cases. In the plain case no scale line was written, so the 50
        // here must be the new object's default.
        EXPECT_FLOAT_EQ(read.scale.z, c.scale.z);
        EXPECT_EQ(read.disabled, written.disabled);
        // The quotes inside the name were escaped in the file and must come back as plain quotes.
        EXPECT_EQ(read.ownName, c.ownName);
    }
}

TEST_F(DynamicObjectModelTest, OpacityIsRoundedUpAndNeverQuiteNone) {
    struct Case {
        float opacity;
        uint8_t alpha;
    };
    // Opacity is held between 0 and 1, multiplied by 255 and rounded up: 0.5 gives 127.5 and so
    // 128, 0.998 gives 254.49 and so 255. Zero and below end at 1, not 0.
    for (const Case& c : {Case{0.0f, 1}, Case{0.5f, 128}, Case{2.0f, 255}, Case{-1.0f, 1}, Case{0.998f, 255}}) {
        SCOPED_TRACE(c.opacity);
        DynamicObject object;
        object.SetAlpha(c.opacity);
        EXPECT_EQ(object.targetAlpha, c.alpha);
        EXPECT_EQ(object.alpha, 255);  // the frame's opacity follows in the update
        object.UpdateAlpha();
        EXPECT_EQ(object.alpha, c.alpha);
        // The flag follows the rounded byte and not the opacity asked for: 0.998 reaches 255 and
        // so does not count as translucent.
        EXPECT_EQ((object.hiddenFlags & DynamicObject::kHiddenTranslucent) != 0, c.alpha < 255);
    }
}

TEST_F(DynamicObjectModelTest, TimeScaleFadesHoldsAndReturns) {
    // Steps of 0.05 s; the scale after each listed time.
    auto run = [](DynamicObject& object, float seconds) {
        // Rounded and not cut off, because a quotient such as 2.9 / 0.05 may come out just under
        // 58 in floating point and would then lose a step.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / 0.05f)); i < n; ++i) object.UpdateTimeScale(0.05f);
    };
    {
        SCOPED_TRACE("frozen at once for 3 s");
        DynamicObject object;
        // The arguments are the target scale, the seconds a change by a whole 1.0 would take, and
        // the seconds for the whole effect. The result is the length of the fade down, here 0.
        EXPECT_EQ(object.ChangeTimeScale(0.0f, 0.0f, 3.0f), 0.0f);
        EXPECT_EQ(object.timeScale, 0.0f);
        run(object, 2.9f);
        EXPECT_EQ(object.timeScale, 0.0f);
        // The two runs make 2.9 s and then 3.1 s, on either side of the 3 s limit, so a small
        // summing error in the steps cannot decide the result. With no fade time the scale jumps
        // straight back to 1.
        run(object, 0.2f);
        EXPECT_EQ(object.timeScale, 1.0f);
    }
    {
        SCOPED_TRACE("no time left to hold");
        DynamicObject object;
        // Refused although the fades themselves would need only 0.5 s each way. This fits the full
        // transition time being taken off twice: 1.5 - 2 * 1 leaves nothing to hold.
        EXPECT_EQ(object.ChangeTimeScale(0.5f, 1.0f, 1.5f), 0.0f);
        EXPECT_EQ(object.timeScale, 1.0f);
        // A target of -1 means that no time scale change is running.
        EXPECT_EQ(object.timeScaleTarget, -1.0f);
    }
    {
        SCOPED_TRACE("a slow fade down, a hold and a slow fade back");
        DynamicObject object;
        // Going from 1 to 0.25 is a change of 0.75, which at 2 s for a whole unit takes 1.5 s.
        EXPECT_FLOAT_EQ(object.ChangeTimeScale(0.25f, 2.0f, 10.0f), 1.5f);
        // Halfway down: 1 - 0.75 / 2 = 0.625.
        run(object, 0.75f);
        EXPECT_NEAR(object.timeScale, 0.625f, 1e-4f);
        // At 1.55 s the fade is just over. The scale must rest exactly on the target and not run
        // past it.
        run(object, 0.8f);
        EXPECT_FLOAT_EQ(object.timeScale, 0.25f);
        run(object, 5.85f);  // 7.4 s
        EXPECT_FLOAT_EQ(object.timeScale, 0.25f);
        run(object, 0.85f);  // 8.25 s
        // The way back starts at about 7.5 s, so 0.75 s later the scale is halfway again. One step
        // changes it by 0.05 / 2 = 0.025, and the tolerance of 0.03 lets the return begin one step
        // early or late.
        EXPECT_NEAR(object.timeScale, 0.625f, 0.03f);
        run(object, 0.85f);  // 9.1 s
        // The climb back also takes 1.5 s and is over at about 9 s. The target then returns to -1,
        // ready for the next change.
        EXPECT_FLOAT_EQ(object.timeScale, 1.0f);
        EXPECT_EQ(object.timeScaleTarget, -1.0f);
    }
}

TEST_F(DynamicObjectModelTest, AnimationsAreRefusedWhileLoadingWithoutStoppingEffects) {
    AnimationRecorder object;
    // The lock is tested before anything else happens, so a refused call must not reach
    // StopFxByFlags.
    object.animationLock = 1;
    EXPECT_EQ(object.PlayAnimation("idle", 0, -1, 1, 0, 0, -1, -1, false), nullptr);
    EXPECT_TRUE(object.stopMasks.empty());
    object.animationLock = 0;
    // With the lock off the call still fails, as this object has no model, but by then it has
    // asked once for the effects of mask 1 to stop.
    EXPECT_FALSE(object.PlayAnimationSimple("idle", 0, -1, 1));
    EXPECT_EQ(object.stopMasks, std::vector<uint32_t>{1});
}

TEST_F(DynamicObjectModelTest, ASteepLightIsTippedDownBeforeItIsNormalised) {
    const Vec3 tipped = DynamicObject::ClampLightDirection({1.0f, -0.1f, 0.0f});
    // The level part becomes 0.71 and the height -0.7. That pair has a length of about 0.997 and
    // not 1, so normalising still moves the result, to about 0.712 and -0.702.
    const float length = std::sqrt(0.71f * 0.71f + 0.7f * 0.7f);
    EXPECT_NEAR(tipped.x, 0.71f / length, 1e-4f);
    EXPECT_NEAR(tipped.y, -0.7f / length, 1e-4f);
    EXPECT_EQ(tipped.z, 0.0f);
    // A light from high enough is only normalised.
    const Vec3 kept = DynamicObject::ClampLightDirection({0.0f, -2.0f, 0.6f});
    // The squared length is 4 + 0.36 = 4.36. Normalised, y is about -0.96, already steeper than
    // the -0.7 a flat light is tipped to.
    EXPECT_NEAR(kept.y, -2.0f / std::sqrt(4.36f), 1e-5f);
    EXPECT_NEAR(kept.z, 0.6f / std::sqrt(4.36f), 1e-5f);
}

TEST_F(DynamicObjectModelTest, DrawnInTheNormalPassAndAsATranslucentModelInPassEight) {
    DynamicObject& club = Define(kClubModel);
    ASSERT_NE(club.model, nullptr);
    auto draws = [&](int pass) {
        // The trace is emptied first so that the count covers this one pass. The colour check
        // makes sure a faded draw does not leave its tint behind for whatever is drawn next.
        nd.backend->trace.clear();
        club.Render(pass, 0, 0, 0);
        EXPECT_EQ(vertexColour, 0xFFFFFFFFu);
        return Draws().size();
    };
    const size_t whole = draws(1);
    EXPECT_GT(whole, 0u);
    EXPECT_EQ(draws(8), 0u);  // an opaque club has no blended parts

    club.SetAlpha(0.5f);
    // SetAlpha only sets the target. Without this call the draw would still use full opacity.
    club.UpdateAlpha();
    EXPECT_EQ(draws(8), whole);  // the whole model, faded
    EXPECT_TRUE(club.IsTransparent());
    EXPECT_TRUE(club.IsShown());

    club.SetAlpha(0.0f);
    club.UpdateAlpha();
    // Opacity 0 is stored as 1, so an alpha of 1 is the value that stands for a hidden object.
    EXPECT_EQ(club.alpha, 1);
    EXPECT_FALSE(club.IsShown());
    nd.backend->trace.clear();
    // The faded-out object must leave no shadow either, by neither of the two shadow calls.
    club.RenderShadow(0x80000000u);
    club.RenderShadowVolume(1, 0);
    EXPECT_TRUE(Draws().empty());
}

// The editor's views of an object: its three radii as upright cylinders of 16 sides (the picking
// radii over the model's height, the walker's low at the feet), and the bone chains of its model
// drawn where the object stands.
TEST_F(DynamicObjectModelTest, RadiiStandAsCylindersAndTheSkeletonGoesWhereTheObjectGoes) {
    DynamicObject& worm = Define("(model data\\models\\demo\\worm\\worm.mdl)\n(radius 20 5 7)\n");
    ASSERT_NE(worm.model, nullptr);
    ASSERT_NE(worm.model->instance, nullptr);
    // Away from the origin, so that shapes drawn without the object's position would fail the
    // checks.
    worm.SetPosition({100, 10, -40});

    // The vertices the call writes, one draw after another.
    const auto drawnBy = [&](const std::function<void()>& draw) {
        // Written returns the vertices of earlier draws too, so the count before the call marks
        // where the new ones begin. The trace of draw calls is separate and is emptied instead.
        const size_t before = Written().size();
        nd.backend->trace.clear();
        draw();
        const std::vector<SharedVertex> all = Written();
        return std::vector<SharedVertex>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    };

    const std::vector<SharedVertex> radii = drawnBy([&] { worm.DrawRadii(); });
    // A closed tube of 16 sides needs 17 pairs of vertices in a strip, the last pair repeating the
    // first place: 2 * 17 = 34.
    ASSERT_EQ(Draws(), std::vector<std::string>(3, Draw(D3DPT_TRIANGLESTRIP, 34, 0))) << "three tubes of 16 sides";
    ASSERT_EQ(radii.size(), 3u * 34u);
    struct Tube {
        uint32_t colour;
        float radius, low, high;
    };
    std::vector<Tube> tubes;
    for (size_t first = 0; first < radii.size(); first += 34) {
        // The limits start far outside any real height, so the first vertex replaces both.
        Tube tube{radii[first].colour, 0.0f, 1e9f, -1e9f};
        for (size_t i = first; i < first + 34; ++i) {
            const SharedVertex& v = radii[i];
            EXPECT_EQ(v.colour, tube.colour);
            tube.radius = std::max(tube.radius, std::hypot(v.x - 100.0f, v.z + 40.0f));
            // Measured from the axis through x 100 and z -40. Each vertex, top or bottom, must
            // match the largest distance so far, which rules out a cone or a leaning tube.
            EXPECT_NEAR(std::hypot(v.x - 100.0f, v.z + 40.0f), tube.radius, 1e-3f) << "upright round the position";
            tube.low = std::min(tube.low, v.y);
            tube.high = std::max(tube.high, v.y);
        }
        tubes.push_back(tube);
    }
    // The tubes come in the order radius2, radius, radius3, so with the definition above their
    // sizes are 5, 20 and 7.
    EXPECT_EQ(tubes[0].colour, 0x44FF0000u);
    EXPECT_NEAR(tubes[0].radius, 5.0f, 1e-3f);
    EXPECT_EQ(tubes[1].colour, 0x4400FF00u);
    EXPECT_NEAR(tubes[1].radius, 20.0f, 1e-3f);
    // The walker's tube stands on the object's own height, 10, and is 5 high whatever the model's
    // size.
    EXPECT_NEAR(tubes[1].low, 10.0f, 1e-3f);
    EXPECT_NEAR(tubes[1].high, 15.0f, 1e-3f);
    EXPECT_EQ(tubes[2].colour, 0x44FFFFFFu);
    EXPECT_NEAR(tubes[2].radius, 7.0f, 1e-3f);
    for (const Tube& tube : {tubes[0], tubes[2]}) {
        EXPECT_FLOAT_EQ(tube.low, tubes[0].low) << "both from the bottom of the model's box";
        EXPECT_FLOAT_EQ(tube.high, tubes[0].high) << "both up to its top";
    }
    // Equal ends alone would also pass for two flat tubes, so the height is checked as well.
    EXPECT_GT(tubes[0].high - tubes[0].low, 1.0f);

    // The worm's chain of three bones: two joining lines, and three crosses of three lines.
    const std::vector<SharedVertex> here = drawnBy([&] { worm.DrawSkeletons(); });
    // 2 joining lines and 3 * 3 cross lines make 11 draws of two vertices each, 22 vertices in
    // all.
    ASSERT_EQ(Draws(), std::vector<std::string>(11, Draw(D3DPT_LINELIST, 2, 0)));
    ASSERT_EQ(here.size(), 22u);
    int joins = 0, firstCross = 0;
    for (const SharedVertex& v : here) {
        joins += v.colour == 0xFFFFFF00u;
        firstCross += v.colour == 0xFFFF8800u;
    }
    // Two lines of two vertices have the joining colour. One of the three crosses has a colour of
    // its own, which gives 3 * 2 = 6 vertices.
    EXPECT_EQ(joins, 4);
    EXPECT_EQ(firstCross, 6);
    // Moved by 30 along x only, so each vertex must shift by 30 in x and stay where it was in z.
    worm.SetPosition({130, 10, -40});
    const std::vector<SharedVertex> there = drawnBy([&] { worm.DrawSkeletons(); });
    ASSERT_EQ(there.size(), here.size());
    for (size_t i = 0; i < here.size(); ++i) {
        EXPECT_NEAR(there[i].x - here[i].x, 30.0f, 1e-3f) << i;
        EXPECT_NEAR(there[i].z, here[i].z, 1e-3f) << i;
    }
}

// An object in a location saves the animation it plays (name, repeat, speed and time), and a copy
// loaded from that save plays it on from the same point: an enemy saved mid-swing swings on.
TEST_F(DynamicObjectModelTest, TheCurrentAnimationIsSavedAndALoadedObjectPlaysItOn) {
    // The demo fighters' worm with its attack swing.
    data.Write("data\\models\\demo\\worm\\fighter.mdl",
               "(skeleton worm_skeleton.raw)\n(mesh worm_mesh.raw)\n"
               "(animation worm_idle.raw [idle idle.WORM] (speed 1))\n"
               "(animation worm_wave.raw [attack] (speed 1.25) (attack 0.8))\n");
    const std::string definition = "(model data\\models\\demo\\worm\\fighter.mdl)\n";
    struct Case {
        const char* name;
        uint32_t tag1;
        float repeat, speed, time;
    };
    // The attack is played at speed 1 although its file line says 1.25, and the idle is picked by
    // its tag with a negative repeat, so none of the loaded values can come from the definition by
    // chance.
    const Case cases[] = {
        {"attack", 0, 1.0f, 1.0f, 0.5f},
        {"idle", PackAnimationTag("WORM"), -1.0f, 0.5f, 1.25f},
    };
    Location place;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicObject& source = Define(definition, "source.dynamic");
        ASSERT_NE(source.model, nullptr);
        source.location = &place;
        ASSERT_NE(source.PlayAnimation(c.name, 0.0f, c.repeat, c.speed, c.tag1, 0, -1, -1, true), nullptr);
        source.model->SetAnimationTime(c.time, 100);
        const SkeletalModelInstance& played = *source.model->instance;
        ASSERT_NE(played.currentAnimation, nullptr);

        TestChunkWriter writer;
        writer.BeginList("obj", 0);
        source.SaveState(writer);
        writer.EndList(false);
        ChunkTree saved = writer.Take();
        // The place is a local of the test, while the source object lives until TearDown. The link
        // is cut so that the object does not keep a pointer to a destroyed location.
        source.location = nullptr;

        DynamicObject& loaded = Define(definition, "loaded.dynamic");
        ChunkReader reader(saved.get());
        reader.Next();  // past "file", as the object manager leaves it
        loaded.LoadState(reader);
        // Called after LoadState, in the order loading needs; the checks look at the model only
        // once both are done.
        loaded.AfterLoad();
        ASSERT_NE(loaded.model, nullptr);
        const SkeletalModelInstance& resumed = *loaded.model->instance;
        ASSERT_NE(resumed.currentAnimation, nullptr) << "the loaded object stands without an animation";
        EXPECT_EQ(resumed.currentAnimation->name, played.currentAnimation->name);
        EXPECT_EQ(resumed.track.playTime, c.repeat);
        EXPECT_EQ(resumed.track.speed, c.speed);
        // Compared with the source's track as well as the number in the table, so a time changed
        // on the way into the source would show up too.
        EXPECT_NEAR(resumed.track.time, played.track.time, 1e-5f);
        EXPECT_NEAR(resumed.track.time, c.time, 1e-5f);
    }
}


// Damaged numbers in the saved animation ("anim" "prop": repeat, speed, time) and motion factor
// ("moti": factor, target, fade and hold seconds): a value that is no finite number gets what the
// object would have without the chunk, one outside what its field means is held there; each gives a
// warning naming the save and the chunk, and the chunk's other values come back as saved.
TEST_F(DynamicObjectModelTest, DamagedAnimationAndMotionNumbersAreRefusedOrHeldWithAWarning) {
    data.Write("data\\models\\demo\\worm\\fighter.mdl",
               "(skeleton worm_skeleton.raw)\n(mesh worm_mesh.raw)\n(animation worm_wave.raw [attack] (speed 1))\n");
    const std::string definition = "(model data\\models\\demo\\worm\\fighter.mdl)\n";
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    // Both are finite but far out of range. INT32_MAX has no exact float and rounds up to
    // 2147483648.
    constexpr auto kMin = static_cast<float>(INT32_MIN), kMax = static_cast<float>(INT32_MAX);
    // The source plays the swing with repeat 4, speed 2 at 0.5 s, factor 0.5 fading to 0.25 over 2 s,
    // then holding 3 s.
    const float saved[2][4] = {{4.0f, 2.0f, 0.5f, 0.0f}, {0.5f, 0.25f, 2.0f, 3.0f}};
    // Values that are not finite become 1, 1 and 0 for the animation and 1, -1, 1 and 0 for the
    // motion factor. Finite ones move to the nearest limit: a motion target far below zero ends at
    // -1, which means no change is running, and one far above ends at 1.
    const struct {
        int chunk;  // 0 "anim" "prop", 1 "moti"
        uint32_t index;
        float value, expected;
    } cases[] = {
        {0, 0, kNan, 1.0f},  {0, 0, kMax, kLongestSavedTime}, {0, 0, kMin, -kLongestSavedTime},
        {0, 1, -kInf, 1.0f}, {0, 1, kMax, kFastestSavedSpeed}, {0, 1, kMin, 0.0f},
        {0, 2, kInf, 0.0f},  {0, 2, kMin, 0.0f},               {0, 2, kMax, kLongestSavedTime},
        {1, 0, kNan, 1.0f},  {1, 0, kMax, 1.0f},               {1, 0, kMin, 0.0f},
        {1, 1, kNan, -1.0f}, {1, 1, kMin, -1.0f},              {1, 1, kMax, 1.0f},
        {1, 2, -kInf, 1.0f}, {1, 2, kMin, 0.0f},               {1, 3, kNan, 0.0f},
        {1, 3, kMax, kLongestSavedTime},
    };
    ScopedSaveSource saveName("saves\\t.sav");
    Location place;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.chunk ? "moti " : "prop ") << c.index << " = " << c.value);
        DynamicObject& source = Define(definition, "source.dynamic");
        source.location = &place;
        ASSERT_NE(source.PlayAnimation("attack", 0.0f, saved[0][0], saved[0][1], 0, 0, -1, -1, true), nullptr);
        source.model->SetAnimationTime(saved[0][2], 100);
        // Set directly and not through ChangeTimeScale, which would work out the hold time itself,
        // so the chunk holds exactly the four numbers of the table.
        source.timeScale = saved[1][0];
        source.timeScaleTarget = saved[1][1];
        source.timeScaleTransition = saved[1][2];
        source.timeScaleHold = saved[1][3];
        TestChunkWriter writer;
        writer.BeginList("obj", 0);
        source.SaveState(writer);
        writer.EndList(false);
        ChunkTree tree = writer.Take();
        source.location = nullptr;
        Chunk* anim = tree->FindChildByTag("anim", Chunk::kMaxCount);
        ASSERT_NE(anim, nullptr);
        // The animation values lie one level deeper, in "prop" inside "anim", while "moti" is a
        // direct child of the object's chunk.
        Chunk* chunk = c.chunk == 0 ? anim->FindChildByTag("prop", Chunk::kMaxCount)
                                    : tree->FindChildByTag("moti", Chunk::kMaxCount);
        ASSERT_NE(chunk, nullptr);
        ASSERT_NE(ChunkFloats(chunk, c.index), nullptr);
        *ChunkFloats(chunk, c.index) = c.value;

        // Starts after the source has been saved, and anew for each case, so the text holds only
        // what this load reports.
        LogCapture log;
        DynamicObject& loaded = Define(definition, "loaded.dynamic");
        ChunkReader reader(tree.get());
        reader.Next();  // past "file", as the object manager leaves it
        loaded.LoadState(reader);
        loaded.AfterLoad();
        ASSERT_NE(loaded.model, nullptr);
        const TrackRecord& track = loaded.model->instance->track;
        // Laid out like the saved table, so the case's chunk number picks the same row in both.
        // The fourth animation value is only padding and is not compared.
        const float values[2][4] = {{track.playTime, track.speed, track.time, 0.0f},
                                    {loaded.timeScale, loaded.timeScaleTarget, loaded.timeScaleTransition,
                                     loaded.timeScaleHold}};
        for (uint32_t i = 0; i < (c.chunk == 0 ? 3u : 4u); ++i)
            EXPECT_NEAR(values[c.chunk][i], i == c.index ? c.expected : saved[c.chunk][i], 1e-5f) << "value " << i;
        // The message counts values from 1, so index 2 must be reported as value 3.
        const std::string warning = std::string("warning: saves\\t.sav: chunk \"") +
                                    (c.chunk == 0 ? "anim/prop" : "obj/moti") + "\": value " +
                                    std::to_string(c.index + 1) + " (";
        EXPECT_NE(log.Text().find(warning), std::string::npos) << log.Text();
    }
}

}  // namespace
