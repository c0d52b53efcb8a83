// Model trees read from "model" lists, updated and drawn: the worm-and-club fixture, the key forms
// (reflection bits, shadow sources, sub-model flags, layers), the per-frame update with its owner's
// flags and events, the animation controls across the tree, and the passes and layer inheritance on
// the Null backend.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/objects/dynamic_object.h"
#include "demo_models.h"
#include "models/library_layer.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_layer_list.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/edge_mesh.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal_scene.h"
#include "support/stub_game_object.h"
#include "support/scoped_value.h"

namespace {

// An owner that logs what the tree asks of it, in order.
class TreeOwner : public StubObject<DynamicObject> {
public:
    // Logs the mask in decimal and does not call the base, so a call with mask 1 leaves just "stop
    // 1". Tests compare these strings exactly, so a change of wording here breaks them.
    void StopFxByFlags(uint32_t mask) override { log.push_back("stop " + std::to_string(mask)); }
    // The " self" suffix appears only if the event's argument is this very owner, which is how
    // tests see that the pointer handed to Update comes back with the event.
    void OnModelEvent(int32_t type, AnimationEventData*, void* argument, int32_t) override {
        log.push_back("event " + std::to_string(type) + (argument == this ? " self" : ""));
    }
    std::vector<std::string> log;
};

// Binary mode keeps the line endings as they are on disk. A file that cannot be opened gives an
// empty string rather than an error, and the caller then fails when it looks for the first list.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Worked out once, by dropping two path components: a data directory of root/tests/data gives
// root. Paths joined to it therefore start again with "tests/data".
const std::filesystem::path& Repository() {
    static const std::filesystem::path root = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
    return root;
}

constexpr const char* kWorm = "data\\models\\demo\\worm\\worm.mdl";
constexpr const char* kClub = "data\\models\\demo\\club\\club.mdl";
const Mat34 kIdentityWorld = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};

// Deletes the tree when it leaves scope, so a tree never outlives an owner declared before it.
struct TreeDrop {
    // A reference to the fixture's pointer, not a copy: whatever tree is held at scope exit is
    // deleted, even one read after this guard was made. Locals die in reverse order, so the guard
    // must be declared after the owner; it also runs when an ASSERT returns early.
    std::unique_ptr<ModelNode>& tree;
    ~TreeDrop() { tree.reset(); }
};

class ModelTreeTest : public SkeletalSceneTest {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    // The base goes first because the files below are written through the data it sets up. The
    // "glow" layer is registered before any list is read, since the worm_tree list refers to it by
    // name.
    void SetUp() override {
        SkeletalSceneTest::SetUp();
        WriteWormAndClub();
        data.Write("data\\models\\worm_tree\\blink.tga", WriteTga32(2, 2, {0, 0, 0, 0}));
        data.Write("data\\m\\empty.mdl", "(rotate90 0)");  // no skeleton: no instance
        glow = Layer("glow");
    }
    // The order matters: a tree's layer list points at definitions held by the library, so the
    // tree goes before the library is cleared, and both go before the base takes down the scene.
    void TearDown() override {
        tree.reset();
        modelEffectLibrary.Clear();
        SkeletalSceneTest::TearDown();
    }

    // Reads the first list of text as a model tree into tree; Load's answer.
    bool Read(const std::string& text) {
        // Each read overwrites the same file, so a test can read many lists in turn. The name
        // matters too: BadListsFailOrNameTheFile looks for "tree.txt" in the error text.
        data.Write("data\\m\\tree.txt", text);
        Parcon parcon;
        EXPECT_TRUE(parcon.Load("data\\m\\tree.txt", false));
        // Two cursors are needed: the first steps over the top level of the file to its first
        // list, the second walks the inside of that list, which is what Load expects.
        ParconCursor cursor(parcon.root);
        EXPECT_TRUE(cursor.NextList());
        ParconCursor list(cursor.CurrentList());
        // The previous tree is deleted here, so pointers taken from it are dead after a second
        // read. The new node stays in tree even when Load returns false or throws.
        tree = std::make_unique<ModelNode>();
        return tree->Load(list);
    }
    // The keys land inside the model list, after the path: "(reflect)" becomes "(model
    // data\\models\\demo\\worm\\worm.mdl (reflect))". An empty string gives a plain worm.
    bool ReadWorm(const std::string& keys) { return Read(std::string("(model ") + kWorm + " " + keys + ")"); }

    ModelEffectDefinition* Layer(const char* name, uint8_t flags = 0) { return AddLibraryLayer(name, 0, flags); }

    // Draw lines of the trace: the layers are untextured, the models textured.
    int CountDraws(bool layers) const {
        int n = 0;
        for (const std::string& line : Draws()) {
            // The two kinds are told apart by texture alone. With two textured draws and one
            // untextured, CountDraws(false) is 2 and CountDraws(true) is 1; a textured layer would
            // be counted as a model.
            const bool untextured = line.find("texture0=0") != std::string::npos;
            if (untextured == layers) ++n;
        }
        return n;
    }

    std::unique_ptr<ModelNode> tree;
    ModelEffectDefinition* glow = nullptr;
    // Points the global manager at the base fixture's own one, which exists already because bases
    // are built before members. Members die in reverse order, so this one goes before tree;
    // resetting tree in TearDown lets it die while the manager is still in place.
    ScopedValue<SkeletalModelManager*> managerInUse{skeletalModelManager, &manager};
    ScopedValue<double> keepFrameTime{frameTime};
};

TEST_F(ModelTreeTest, FixtureReadsTheWormWithItsClubAndKeys) {
    ASSERT_TRUE(Read(ReadText(Repository() / "tests/data/models/worm_tree/worm_tree.txt")));
    ModelNode& worm = *tree;
    ASSERT_EQ(worm.children.count, 1) << "the sub-model on a missing bone was dropped";
    ModelNode& club = *worm.children[0];
    EXPECT_EQ(BoneName(club.parentBone), "worm_2");
    EXPECT_EQ(BoneName(club.attachBone), "club_0");
    EXPECT_EQ(club.mirror, 0);
    EXPECT_EQ(club.forceScale, 4.0f);
    EXPECT_EQ(club.useLights, 0);
    EXPECT_EQ(worm.useLights, 1);
    EXPECT_EQ(worm.mirror, 1) << "invCatch after the failing sub-model still applies";
    EXPECT_EQ(worm.reflectMask, 1u);
    ASSERT_NE(worm.textureAnimations, nullptr);
    EXPECT_EQ(worm.textureAnimations->SlotCount(), worm.instance->CountSubmeshes());
    EXPECT_TRUE(worm.StartTextureAnimation("blink"));
    EXPECT_FALSE(worm.StartTextureAnimation("wink"));
    EXPECT_EQ(worm.castsShadow, 1);
    EXPECT_NE(worm.instance->edgeMesh, nullptr) << "built from the worm's own skin";
    EXPECT_EQ(club.instance->edgeMesh, nullptr);
    ASSERT_NE(worm.layers, nullptr);
    EXPECT_EQ(worm.layers->definitions.count, 1) << "a layer named twice is listed once";
    EXPECT_EQ(worm.modelEffects.count, 1);
    EXPECT_EQ(worm.layers->definitions[0], glow);
}

// Each value names one bit, held within 0 to 31: 40 becomes bit 31 and -2 becomes bit 0, so
// "(reflect 3 40)" gives 0x80000008. No value at all sets every bit, and a later list replaces the
// mask instead of adding to it.
TEST_F(ModelTreeTest, ReflectValuesSetBitsClampedToTheMask) {
    const struct {
        const char* keys;
        uint32_t mask;
    } cases[] = {
        {"(reflect)", 0xFFFFFFFFu},
        {"(reflect 3 40)", (1u << 3) | (1u << 31)},
        {"(reflect -2)", 1u},
        {"(reflect) (reflect 5)", 1u << 5},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ReadWorm(c.keys)) << c.keys;
        EXPECT_EQ(tree->reflectMask, c.mask) << c.keys;
        EXPECT_TRUE(tree->HasReflections()) << c.keys;
    }
}

TEST_F(ModelTreeTest, ShadowSourcesAndSwitches) {
    ASSERT_TRUE(ReadWorm("(shadow \"\") (shadow)"));
    EXPECT_EQ(tree->castsShadow, 0) << "a later empty list switches the shadow off";
    EXPECT_EQ(tree->instance->edgeMesh, nullptr);

    ASSERT_TRUE(ReadWorm("(shadow) (shadow \"\")"));
    ASSERT_NE(tree->instance->edgeMesh, nullptr) << "switched on again";
    ASSERT_TRUE(tree->instance->SaveEdgeMesh("data\\m\\worm.sv"));
    // Copied out as a number because the next ReadWorm deletes this tree together with its mesh.
    // The equal count afterwards shows that the saved file was read back, here through an
    // upper-case extension.
    const int32_t edges = tree->instance->edgeMesh->edgeCount;

    // An edge file is loaded as it is: nothing is built over it, though castsShadow is set.
    ASSERT_TRUE(ReadWorm("(shadow data\\m\\worm.SV)"));
    EXPECT_EQ(tree->castsShadow, 1);
    ASSERT_NE(tree->instance->edgeMesh, nullptr);
    EXPECT_EQ(tree->instance->edgeMesh->edgeCount, edges);

    // A shadow model that does not load leaves no model and no mesh built from it.
    ASSERT_TRUE(ReadWorm("(shadow data\\m\\missing.mdl 0.5 data\\m\\out.sv)"));
    EXPECT_EQ(tree->shadowModel, nullptr);
    EXPECT_NE(tree->instance->edgeMesh, nullptr) << "the worm's own skin still casts it";
}

// The optional number before the path sets mirror, and in the third row it holds against an
// invCatch inside the sub-model's list. In the last two rows the model has no skeleton or the bone
// is not found: the child is dropped, yet the parent loads and reads on.
TEST_F(ModelTreeTest, SubModelFlagFormsAndFailures) {
    const struct {
        const char* keys;
        int children;
        uint8_t mirror;
    } cases[] = {
        {"(model worm_2 club_0 data\\models\\demo\\club\\club.mdl)", 1, 0},
        {"(model worm_2 club_0 1 data\\models\\demo\\club\\club.mdl)", 1, 1},
        {"(model worm_2 club_0 0.0 data\\models\\demo\\club\\club.mdl (invCatch 1))", 1, 0},
        {"(model worm_2 club_0 data\\m\\empty.mdl) (lights 0)", 0, 0},
        {"(model worm_2 club_7 data\\models\\demo\\club\\club.mdl) (lights 0)", 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ReadWorm(c.keys)) << c.keys;
        ASSERT_EQ(tree->children.count, c.children) << c.keys;
        if (c.children) {
            EXPECT_EQ(tree->children[0]->mirror, c.mirror) << c.keys;
        } else {
            EXPECT_EQ(tree->useLights, 0) << "keys after a failing sub-model: " << c.keys;
        }
    }
}

TEST_F(ModelTreeTest, BadListsFailOrNameTheFile) {
    // The same skeleton-less model that is merely dropped as a child makes Load return false when
    // it is the root.
    EXPECT_FALSE(Read("(model data\\m\\empty.mdl (lights 0))"));
    try {
        ReadWorm("(lights)");
        ADD_FAILURE() << "a missing required value is the parser's error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.text).find("tree.txt"), std::string::npos) << e.text;
    }
    // Unknown layers and slots outside the model are skipped.
    ASSERT_TRUE(ReadWorm("(layer nothing) (txrAnim 5 (frames data\\models\\worm_tree\\blink.tga)) (forceScale 2)"));
    // The list stays null when no named layer was found, so code using layers has to check it. The
    // forceScale below shows that reading went on past both skipped keys.
    EXPECT_EQ(tree->layers, nullptr);
    EXPECT_EQ(tree->modelEffects.count, 0);
    EXPECT_EQ(tree->forceScale, 2.0f);
}

TEST_F(ModelTreeTest, UpdateFlagsTheOwnerAndStopsCycleEffectsBeforeEvents) {
    TreeOwner owner;
    TreeDrop drop{tree};  // the tree goes before its owner
    ASSERT_TRUE(ReadWorm(""));
    tree->owner = &owner;
    ASSERT_NE(tree->PlayAnimation("idle", 0, -1, 1, 0, 0, -1, -1, 0), nullptr);
    // Cleared after PlayAnimation, so the 3 expected below (bits 0 and 1) comes from Update alone.
    owner.dirtyFlags = 0;
    tree->Update(0.6f, &owner);  // the click at 0.5
    EXPECT_EQ(owner.dirtyFlags, 3);
    EXPECT_EQ(owner.log, std::vector<std::string>{"event 4 self"});

    owner.log.clear();
    // The track goes from 0.6 to 2.6, which is 0.6 into the second cycle and so beyond its click
    // at 0.5. One step thus covers both the wrap and an event, and the order in the log can be
    // checked.
    tree->Update(2.0f, &owner);  // past the end of the 2 s cycle and on to the next click
    ASSERT_GE(owner.log.size(), 2u);
    EXPECT_EQ(owner.log.front(), "stop 1") << "flag-1 effects end before the new cycle's events";
    EXPECT_EQ(owner.log.back(), "event 4 self");

    owner.log.clear();
    owner.dirtyFlags = 0;
    tree->UpdateMixer(0.3f, &owner);
    EXPECT_EQ(owner.dirtyFlags, 0) << "the mixer update leaves the flags alone";
}

TEST_F(ModelTreeTest, TextureAnimationEventsStartTheNamedAnimationLocally) {
    data.Write("data\\models\\demo\\worm\\blinker.mdl",
               "(skeleton worm_skeleton.raw) (mesh worm_mesh.raw) (animation worm_idle.raw [idle] (txrAnim 0.2 blink))");
    TreeOwner owner;
    TreeDrop drop{tree};  // the tree goes before its owner
    ASSERT_TRUE(Read("(model data\\models\\demo\\worm\\blinker.mdl"
                     " (txrAnim 0 blink (frames data\\models\\worm_tree\\blink.tga) (frameTime 0.1)))"));
    tree->owner = &owner;
    // Nothing runs in slot 0 yet: reading the txrAnim key only defines the animation. The event at
    // 0.2 in the idle, passed by the 0.3 step below, is what starts it.
    ASSERT_EQ(tree->textureAnimations->Current()[0], nullptr);
    ASSERT_NE(tree->PlayAnimation("idle", 0, -1, 1, 0, 0, -1, -1, 0), nullptr);
    tree->Update(0.3f, &owner);
    tree->Update(0.0f, &owner);
    // The log is indexed only if the check fails, and then it has an entry, so an empty log is
    // never read.
    EXPECT_TRUE(owner.log.empty()) << owner.log[0];
    EXPECT_NE(tree->textureAnimations->Current()[0], nullptr) << "the blink shows";
}

TEST_F(ModelTreeTest, AnimationControlsReachChildrenByDepth) {
    ASSERT_TRUE(ReadWorm("(model worm_2 worm_0 data\\models\\demo\\worm\\worm.mdl"
                         "    (model worm_2 worm_0 data\\models\\demo\\worm\\worm.mdl))"
                         "(model worm_1 club_0 data\\models\\demo\\club\\club.mdl)"));
    ASSERT_EQ(tree->children.count, 2);
    // The order of the children is not taken for granted: the middle worm is the one that has a
    // child of its own, and the club is the other.
    ModelNode* middle = tree->children[0]->children.count ? tree->children[0] : tree->children[1];
    ModelNode* club = middle == tree->children[0] ? tree->children[1] : tree->children[0];
    ModelNode* last = middle->children[0];

    EXPECT_EQ(tree->PlayAnimation("jump", 0, -1, 1, 0, 0, -1, -1, 5), nullptr);
    ASSERT_NE(tree->PlayAnimation("wave", 0.1f, -1, 1, 0, 0, -1, -1, 1), nullptr);
    EXPECT_TRUE(tree->IsAnimating());
    EXPECT_TRUE(middle->IsAnimating());
    EXPECT_FALSE(last->IsAnimating()) << "depth 1 reaches the direct children only";
    EXPECT_FALSE(club->IsAnimating()) << "the club has no wave";
    EXPECT_EQ(tree->CountAnimationEvents(kEventSound), 2);
    EXPECT_EQ(club->CountAnimationEvents(kEventSound), 0);

    // Started by itself with depth 0, so the last worm has a running track at time 0 that a
    // SetAnimationTime reaching too deep would visibly move to 0.8.
    last->PlayAnimation("wave", 0, -1, 1, 0, 0, -1, -1, 0);
    tree->SetAnimationTime(0.8f, 1);
    EXPECT_NEAR(tree->instance->track.time, 0.8f, 1e-4f);
    EXPECT_NEAR(middle->instance->track.time, 0.8f, 1e-4f);
    EXPECT_NEAR(last->instance->track.time, 0.0f, 1e-4f) << "below depth 1";

    // Colours are written only where track 0 stands still.
    tree->SetModelColor(0x80FFFFFFu);
    // The club plays nothing and takes the colour, both as the remembered value and in its cached
    // vertices. The root is playing the wave and keeps opaque white.
    EXPECT_EQ(club->instance->lastVertexColor, 0x80FFFFFFu);
    EXPECT_EQ(tree->instance->lastVertexColor, 0xFFFFFFFFu);
    EXPECT_EQ(club->instance->vertexCache[0][0].vertices[0].colour, 0x80FFFFFFu);
}

TEST_F(ModelTreeTest, PassesDrawModelsAndInheritedLayers) {
    ASSERT_TRUE(ReadWorm("(model worm_2 club_0 data\\models\\demo\\club\\club.mdl)"));
    ModelNode* club = tree->children[0];
    ModelEffectDefinition* hide = Layer("hide", ModelEffectDefinition::kHideModel);
    ModelEffectDefinition* own = Layer("own", ModelEffectDefinition::kParentOnly);
    Layer("plain", ModelEffectDefinition::kRemoveOnDie);
    // The trace is emptied first, so the counts belong to this one Render. The pass is a bit mask:
    // 63 sets all six low bits, 1 draws the models, 8 the layers, and 4 draws neither here.
    auto drawn = [&](int pass) {
        nd.backend->trace.clear();
        tree->Render(kIdentityWorld, pass, 0, 1, nullptr, 1, false, false);
        return std::to_string(CountDraws(false)) + " models " + std::to_string(CountDraws(true)) + " layers";
    };
    EXPECT_EQ(drawn(63), "2 models 0 layers");

    tree->AddModelEffect("plain", 0);
    tree->UpdateModelEffects(true);
    EXPECT_EQ(drawn(63), "2 models 2 layers") << "the club inherits the worm's layer";
    EXPECT_EQ(drawn(1), "2 models 0 layers");
    EXPECT_EQ(drawn(8), "0 models 2 layers");
    EXPECT_EQ(drawn(4), "0 models 0 layers");

    // Mask 0xFF takes off the "plain" layer, whose flag is kRemoveOnDie, so the next count shows
    // the parent-only layer alone.
    tree->RemoveModelEffects(0xFF);
    tree->AddModelEffectDefinition(own, 0, false);
    tree->UpdateModelEffects(true);
    EXPECT_EQ(drawn(63), "2 models 1 layers") << "a parent-only layer stays on the worm";
    club->AddModelEffect("plain", 0);
    club->UpdateModelEffects(true);
    EXPECT_EQ(drawn(63), "2 models 2 layers") << "the club draws its own";

    club->RemoveModelEffects(0xFF);
    tree->RemoveModelEffects(0xFF);
    tree->AddModelEffectDefinition(hide, 0, false);
    tree->UpdateModelEffects(true);
    EXPECT_EQ(drawn(63), "0 models 2 layers") << "hidden models, both layers at the pose";

    int vertices = 0, faces = 0;
    // The totals cover the whole tree, worm plus club, and start from zero. The hiding layer is
    // still on, so hidden models are counted, while the layers drawn over them add no vertices.
    tree->CountGeometry(vertices, faces);
    EXPECT_EQ(vertices, tree->instance->vertexCache[0][0].vertexCount + club->instance->vertexCache[0][0].vertexCount);
    EXPECT_GT(faces, 0);
}

TEST_F(ModelTreeTest, ReflectionsSkipSubtreesWithoutThem) {
    ASSERT_TRUE(ReadWorm("(model worm_2 club_0 data\\models\\demo\\club\\club.mdl (reflect))"));
    const Mat3 basis = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    nd.backend->trace.clear();
    tree->RenderReflections(kIdentityWorld, basis, 255, 0, 0, 1);
    EXPECT_EQ(Draws().size(), 1u) << "the club's shine only";
    // The mask is written directly, so InvalidateReflections has to follow before the next draw.
    // It is called on the child, yet the render started at the root must notice the change too.
    tree->children[0]->reflectMask = 0;
    tree->children[0]->InvalidateReflections();
    nd.backend->trace.clear();
    tree->RenderReflections(kIdentityWorld, basis, 255, 0, 0, 1);
    EXPECT_TRUE(Draws().empty());
}

}  // namespace
