// The bunch: how its parts name their bones and turns, where the rig places and turns them, the
// animation it plays, when it finishes, its scale modifiers, its clones and the part nesting it
// shares with the container.

#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/math/random.h"
#include "fx/kinds/bunch_effect.h"
#include "fx/kinds/container_effect.h"
#include "fx/core/effect_part.h"
#include "fx/core/fx_rotation.h"
#include "fx/worm_fx_fixture.h"
#include "support/log_capture.h"
#include "models/skeletal/model_animation.h"

namespace {

// R_Z(pi) x R_X(pi/2): "X 0.5" turns first, "Z 1" after it.
const Mat3 kXHalfThenZWhole = {{-1, 0, 0, 0, 0, 1, 0, 1, 0}};

// Fixture for bunches that hang on the worm rig. A test builds its bunch with Make, swaps parts
// for probes where it needs to watch them, and reads their calls from one shared log. Make does
// not empty that log, so a test that builds several bunches clears it between them.
class BunchTest : public WormFxTest {
protected:
    void SetUp() override {
        WormFxTest::SetUp();
        WriteWorm("(skeleton worm_skeleton.raw)(mesh worm_mesh.raw)"
                  "(animation worm_idle.raw [idle] (speed 1))(rotate90 0)(scale 1)(pivot 0 0 0)");
        File("p.glow", "(size 3)");
        File("q.rect", "");
        // Each Update advances half a second, which is the unit behind the counts in the life
        // tests.
        frameTime = 0.5;
    }
    void TearDown() override {
        // The bunch owns a model and parts of its own, so it goes before the base class takes down
        // the library and the data they came from.
        bunch.reset();
        WormFxTest::TearDown();  // the library's prototypes give their models back first
    }

    BunchEffect& Make(const std::string& keys) {
        // The bunch of an earlier Make is destroyed here, and references to its parts or probes
        // end with it.
        bunch = std::make_unique<BunchEffect>();
        bunch->owner = &host;
        EXPECT_TRUE(Load(*bunch, "b.bunch", keys));
        return *bunch;
    }
    // The part's effect swapped for a probe that records what the bunch does to it.
    ProbeEffect& Probe(size_t part, const std::string& tag) {
        auto probe = std::make_unique<ProbeEffect>(&calls, tag);
        ProbeEffect& kept = *probe;
        // Only the effect is replaced; the part keeps the bone, rotation mode and local rotation
        // read from the file. The probe draws in group 8 whatever the loaded effect used, and
        // starts with no owner.
        bunch->parts[part]->effect = std::move(probe);
        return kept;
    }

    // Put in front of the "fx" keys, because a part finds its bone in the model already read. Some
    // tests place it later on purpose.
    static constexpr const char* kRig = "(anim data\\models\\demo\\worm\\worm.mdl)";
    std::unique_ptr<BunchEffect> bunch;
    std::vector<std::string> calls;
};

// A bracketed list can carry a turn after the bone name: a nonzero number alone makes the part
// follow the bone's orientation, and axis and angle pairs add a rotation of the part's own. A part
// whose first item is a number, or missing, is not added.
TEST_F(BunchTest, PartsNameTheirBoneAndTurn) {
    const struct {
        const char* part;
        bool added;
        uint8_t mode;
        Mat3 rotation;
    } cases[] = {
        {"worm_1", true, 0, kIdentity},
        {"worm_1 7 2", true, 0, kIdentity},  // the items after a plain name are not used
        {"[worm_1]", true, 0, kIdentity},
        {"[worm_1 1]", true, kFxOrientLikeBone, kIdentity},
        {"[worm_1 0] 4", true, 0, kIdentity},
        {"[worm_1 X 0.5 Z 1] 3", true, kFxOrientLikeBone | kFxApplyRotation, kXHalfThenZWhole},
        {"", false, 0, kIdentity},
        {"5", false, 0, kIdentity},
        {"[5 X 1]", false, 0, kIdentity},
        {"[]", false, 0, kIdentity},
    };
    for (const auto& c : cases) {
        Make(std::string(kRig) + "(fx data\\fx\\p.glow " + c.part + ")");
        ASSERT_EQ(bunch->parts.size(), c.added ? 1u : 0u) << c.part;
        // A rejected row has no part to look at.
        if (!c.added) continue;
        const BunchEffect::Part& part = *bunch->parts[0];
        EXPECT_EQ(part.boneName, "worm_1") << c.part;
        EXPECT_EQ(part.bone, bunch->model->FindBone("worm_1")) << c.part;
        EXPECT_EQ(part.rotationMode, c.mode) << c.part;
        EXPECT_TRUE(Near(part.localRotation, c.rotation)) << c.part;
    }
    Make(std::string(kRig) + "(fx data\\fx\\p.glow worm_0)(fx data\\fx\\q.rect worm_2)");
    ASSERT_EQ(bunch->parts.size(), 2u);
    // The bunch collects the groups of its parts: 16 | 8 = 24, so it is drawn in either pass.
    EXPECT_EQ(bunch->renderGroups, 16 | 8) << "the glow's and the rectangle's";
}

TEST_F(BunchTest, PartsThatCannotBePlacedOrLoadedAreReported) {
    LogCapture log;
    // Four parts, two outcomes: the one before the model and the one with an unknown bone are kept
    // without a bone, while the missing file and the part with no bone name are dropped. That
    // leaves the two counted below.
    Make(std::string("(fx data\\fx\\p.glow worm_0)") + kRig +
         "(fx data\\fx\\p.glow nobone)(fx data\\fx\\missing.glow worm_1)(fx data\\fx\\p.glow)");
    ASSERT_EQ(bunch->parts.size(), 2u);
    EXPECT_EQ(bunch->parts[0]->bone, nullptr);
    EXPECT_EQ(bunch->parts[1]->bone, nullptr);
    const std::string& text = LogCapture::Text();
    EXPECT_NE(text.find("b.bunch: part \"data\\fx\\p.glow\" comes before the model (\"anim\"); it is never placed"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("b.bunch: the model has no bone \"nobone\""), std::string::npos);
    EXPECT_NE(text.find("b.bunch: part \"data\\fx\\missing.glow\" cannot be opened"), std::string::npos);
    EXPECT_NE(text.find("b.bunch: part \"data\\fx\\p.glow\" names no bone"), std::string::npos);
    // Parts without a bone are started, but never placed.
    ProbeEffect& early = Probe(0, "early");
    bunch->Start();
    EXPECT_TRUE(bunch->Update());
    // A probe notes every Update it gets, so an empty log shows that parts without a bone are not
    // updated either, although they were started.
    EXPECT_EQ(calls, (std::vector<std::string>{}));
    EXPECT_TRUE(early.IsRunning());

    Make("(anim data\\models\\demo\\worm\\gone.mdl)(fx data\\fx\\p.glow worm_0)");
    EXPECT_EQ(bunch->model.get(), nullptr);
    EXPECT_NE(LogCapture::Text().find("b.bunch: model \"data\\models\\demo\\worm\\gone.mdl\" cannot be opened"),
              std::string::npos)
        << LogCapture::Text();
}

TEST_F(BunchTest, TheRigPlacesScalesAndTurnsItsParts) {
    const std::string parts = "(fx data\\fx\\p.glow [worm_2])(fx data\\fx\\p.glow [worm_2 1])"
                              "(fx data\\fx\\p.glow [worm_2 X 0.5 Z 1])";
    const struct {
        const char* scale;
        Vec3 at;      // of every part
        bool turned;  // the oriented parts get an orientation
    } cases[] = {
        {"(scale 2)", {100, 0, -48}, true},
        {"(scale 1.5)", {100, 0, -24}, true},  // read as a whole number
        {"(scale 0.5)", {100, 0, 0}, false},   // 0: the rig has no direction to give
    };
    for (const auto& c : cases) {
        Make(std::string(kRig) + c.scale + parts);
        // The log still holds the previous row's calls, which would spoil the counts below.
        calls.clear();
        ProbeEffect* probes[] = {&Probe(0, "plain"), &Probe(1, "bone"), &Probe(2, "turned")};
        bunch->SetPosition(Vec3{100, 0, 0});
        bunch->SetOrientation(kQuarterAboutY);  // x goes to -z
        // No Start comes before this: Update places the parts even when nothing has been started,
        // and Start would drop the orientation just set.
        EXPECT_TRUE(bunch->Update()) << c.scale;
        for (ProbeEffect* probe : probes) EXPECT_TRUE(Near(probe->position, c.at)) << c.scale << " " << probe->tag;
        // A part with rotation mode 0 follows the bone's position only.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "plain orient"), 0) << c.scale;
        if (!c.turned) {
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "bone orient"), 0) << c.scale;
            continue;
        }
        // The bone adds no turn of its own here, so the part gets the bunch's orientation exactly.
        // The rig's scale must not show in it: with scale 2 the entries are still 1 and -1, not 2
        // and -2.
        EXPECT_TRUE(Near(probes[1]->orientation, kQuarterAboutY)) << c.scale;
        Mat3 expected;
        // With a turn of its own, the part gets the product of the bunch's orientation and its
        // local rotation.
        Mat3Multiply(&expected, kQuarterAboutY, kXHalfThenZWhole);
        EXPECT_TRUE(Near(probes[2]->orientation, expected)) << c.scale;
    }
    // Start drops the earlier orientation; the position stays.
    Make(std::string(kRig) + "(scale 2)" + parts);
    ProbeEffect& plain = Probe(0, "plain");
    bunch->SetPosition(Vec3{100, 0, 0});
    bunch->SetOrientation(kQuarterAboutY);
    bunch->Start();
    // No time passes, so the update only places the parts: 100 + 2 * 24 = 148, along x again
    // because the orientation is gone.
    frameTime = 0.0;
    bunch->Update();
    EXPECT_TRUE(Near(plain.position, Vec3{148, 0, 0}));
}

TEST_F(BunchTest, StartPlaysTheAnimationAndTheFirstUpdateStartsTheParts) {
    Make(std::string(kRig) + "(animation idle)(animSpeed 1.5)(loopCount 3)(fx data\\fx\\p.glow worm_0)"
                             "(fx data\\fx\\p.glow worm_1)");
    ProbeEffect& first = Probe(0, "first");
    ProbeEffect& second = Probe(1, "second");
    bunch->Start();
    ASSERT_NE(bunch->model->currentAnimation, nullptr);
    EXPECT_EQ(bunch->model->currentAnimation, bunch->model->FindAnimation("idle"));
    EXPECT_FLOAT_EQ(bunch->model->track.speed, 1.5f);
    EXPECT_NEAR(bunch->model->track.playTime, 3.0f, 0.01f) << "the loop count is the play time in seconds";
    // Start only sets the rig going; the parts wait for the first Update.
    EXPECT_FALSE(first.IsRunning());
    bunch->Render(0xFF, 0);
    EXPECT_TRUE(calls.empty()) << "nothing drawn before the parts start";
    bunch->Update();
    EXPECT_TRUE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    // The probe had no owner until now: the bunch hands over its own when it starts a part.
    EXPECT_EQ(first.owner, &host);
    // Placed and updated once before they were started, from the last part.
    EXPECT_EQ(calls, (std::vector<std::string>{"second update", "first update"}));
    calls.clear();
    bunch->Render(first.renderGroups, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"second render 8 0", "first render 8 0"}));

    // Without "animation" nothing plays; with "randomStart" the track starts at a whole second.
    Make(std::string(kRig) + "(fx data\\fx\\p.glow worm_0)");
    bunch->Start();
    EXPECT_EQ(bunch->model->currentAnimation, nullptr);
    std::set<float> starts;
    // Several seeds are tried because two of them may draw the same second; one differing start
    // among the eight is enough.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Make(std::string(kRig) + "(animation idle)(loopCount -1)(randomStart 1)(fx data\\fx\\p.glow worm_0)");
        // Seeded after loading and right before Start, so that random numbers drawn while loading
        // cannot shift the result.
        CrtSeed(seed);
        bunch->Start();
        const float time = bunch->model->track.time;
        EXPECT_EQ(time, std::trunc(time)) << seed;
        EXPECT_GE(time, 0.0f);
        EXPECT_LE(time, 30.0f);
        starts.insert(time);
    }
    EXPECT_GT(starts.size(), 1u);
}

TEST_F(BunchTest, ALifeEndsTheBunchOnceNoPartIsAlive) {
    Make(std::string(kRig) + "(life 3)(fx data\\fx\\p.glow worm_0)(fx data\\fx\\p.glow worm_1)");
    ProbeEffect& first = Probe(0, "first");
    ProbeEffect& second = Probe(1, "second");
    bunch->Start();
    bunch->Update();  // starts the parts; the life counts from here
    // Six updates of 0.5 s bring the life to exactly 3 s, which does not end the bunch yet.
    for (int u = 0; u < 6; ++u) EXPECT_TRUE(bunch->Update()) << u;
    EXPECT_TRUE(bunch->Update()) << "3.5 s, but a part is alive";
    first.showing = false;
    EXPECT_TRUE(bunch->Update());
    // A part counts as alive while its Update returns true. With the life over and both probes
    // returning false, the bunch finishes.
    second.showing = false;
    EXPECT_FALSE(bunch->Update());

    // Stop stops the started parts for good, from the last; the bunch ends with its parts.
    Make(std::string(kRig) + "(fx data\\fx\\p.glow worm_0)(fx data\\fx\\p.glow worm_1)");
    ProbeEffect& a = Probe(0, "a");
    Probe(1, "b");
    bunch->Start();
    bunch->Update();
    EXPECT_TRUE(bunch->Update()) << "no life: never ends by itself";
    bunch->Stop();
    EXPECT_FALSE(a.IsRunning());
    EXPECT_EQ(a.owner, nullptr);
    // This value does not end the bunch by itself: the next Update still returns true because b is
    // showing.
    EXPECT_FLOAT_EQ(bunch->lifeLeft, -1.0f);
    a.showing = false;
    EXPECT_TRUE(bunch->Update());
    bunch->parts[1]->effect->Stop();
    // No reference to b was kept, so it is reached through the part; the cast holds because Probe
    // put a ProbeEffect there.
    static_cast<ProbeEffect&>(*bunch->parts[1]->effect).showing = false;
    EXPECT_FALSE(bunch->Update());
    bunch->Start();
    EXPECT_FALSE(a.IsRunning()) << "stopped parts are not started again";
}

// The steps run on one bunch and build on each other. Bits 2 and 4 both multiply the rig's scale
// and speed, each with its own stored value: going from 2 to 4 on bit 2 multiplies by 4 / 2, then
// 3 on bit 4 gives 4 * 3 = 12. Bits 2 and 8 reach the parts, both as their modifier 1, while bit 4
// leaves that at 4.
TEST_F(BunchTest, ScaleModifiersRescaleOnceAndTheLatestValueHolds) {
    Make(std::string(kRig) + "(animSpeed 1)(fx data\\fx\\p.glow worm_0)");
    Effect& part = *bunch->parts[0]->effect;
    const struct {
        int bit;
        float value;
        float scale, speed, partModifier;
    } steps[] = {
        {2, 2.0f, 2.0f, 2.0f, 2.0f},
        {2, 2.0f, 2.0f, 2.0f, 2.0f},  // the same value again: the rig stays, the parts are told again
        {2, 4.0f, 4.0f, 4.0f, 4.0f},  // a new value rescales by new / stored
        {4, 3.0f, 12.0f, 12.0f, 4.0f},
        {8, 5.0f, 12.0f, 12.0f, 5.0f},
    };
    for (const auto& s : steps) {
        bunch->SetModifier(s.bit, s.value);
        EXPECT_FLOAT_EQ(bunch->scale.x, s.scale) << s.bit << " " << s.value;
        EXPECT_FLOAT_EQ(bunch->scale.z, s.scale);
        EXPECT_FLOAT_EQ(bunch->animSpeed, s.speed);
        EXPECT_FLOAT_EQ(part.ModifierValue(1), s.partModifier);
    }
    // The bunch keeps the value under bit 8's own index, 3, though its parts received it as
    // modifier 1.
    EXPECT_FLOAT_EQ(bunch->ModifierValue(3), 5.0f);
    // The new scale reaches the rig at the next start.
    bunch->Start();
    // Start drops any orientation, so the first matrix entry is the bare scale.
    EXPECT_FLOAT_EQ(bunch->transform.rot.m[0], 12.0f);
}

TEST_F(BunchTest, ClonesHaveARigOfTheirOwn) {
    // The first part stands before the model and the second after it, so the clone has to
    // reproduce both a part without a bone and one with a bone.
    EffectLibraryEntry* entry = effectLibrary.Get(
        File("c.bunch", "(fx data\\fx\\p.glow worm_0)" + std::string(kRig) +
                            "(animation idle)(life 2)(scale 3)(fx data\\fx\\p.glow [worm_2 X 0.5])")
            .c_str());
    ASSERT_NE(entry, nullptr);
    const auto& prototype = static_cast<const BunchEffect&>(*entry->prototype->effect);
    std::unique_ptr<EffectInstance> instance = entry->Instantiate();
    const auto& clone = static_cast<const BunchEffect&>(*instance->effect);
    ASSERT_NE(clone.model.get(), nullptr);
    EXPECT_NE(clone.model.get(), prototype.model.get());
    EXPECT_EQ(clone.animation, "idle");
    EXPECT_FLOAT_EQ(clone.lifeLeft, 2.0f);
    EXPECT_FLOAT_EQ(clone.scale.y, 3.0f);
    ASSERT_EQ(clone.parts.size(), 2u);
    EXPECT_NE(clone.parts[0]->effect.get(), prototype.parts[0]->effect.get());
    EXPECT_EQ(clone.parts[0]->bone, nullptr) << "read before the rig: still never placed";
    // The bone must be looked up in the clone's own rig; a pointer into the prototype's would
    // follow the wrong pose.
    EXPECT_EQ(clone.parts[1]->bone, clone.model->FindBone("worm_2"));
    EXPECT_NE(clone.parts[1]->bone, prototype.parts[1]->bone);
    EXPECT_EQ(clone.parts[1]->rotationMode, kFxOrientLikeBone | kFxApplyRotation);
    // The instance is destroyed before its entry is given back.
    instance.reset();
    effectLibrary.Release(entry);
}

// The two files name each other, so loading would never end without a limit. The count has to be
// shared by both kinds, since each level here switches from one to the other.
TEST_F(BunchTest, BunchesAndContainersShareTheNestingGuard) {
    LogCapture log;
    File("loop.cont", "(fx data\\fx\\loop.bunch)");
    File("loop.bunch", std::string(kRig) + "(fx data\\fx\\loop.cont worm_0)");
    ContainerEffect container;
    ASSERT_TRUE(container.LoadFile("data\\fx\\loop.cont"));
    int depth = 0;
    // Follows the first part down from the outer container, counting it as the first level. The
    // level at the limit has no parts, which ends the walk, so the depth is the limit plus one.
    for (Effect* level = &container; level; ++depth) {
        if (auto* c = dynamic_cast<ContainerEffect*>(level))
            level = c->parts.empty() ? nullptr : c->parts[0].get();
        else if (auto* b = dynamic_cast<BunchEffect*>(level))
            level = b->parts.empty() ? nullptr : b->parts[0]->effect.get();
        else
            level = nullptr;
    }
    EXPECT_EQ(depth, kMaxPartNesting + 1);
    EXPECT_NE(LogCapture::Text().find("nests deeper than 8 containers"), std::string::npos) << LogCapture::Text();
}

}  // namespace
