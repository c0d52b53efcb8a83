// Model definition files: every key of a definition, sub-mesh sets and sub-models as they stand when
// read, rigs, the file's definitions and picks, errors naming the file and line, and the cache that
// shares files by name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/shell/developer_mode.h"
#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "support/log_capture.h"
#include "models/mesh_model_test_util.h"
#include "models/mesh/mesh_animation.h"
#include "models/definitions/model_definition.h"
#include "models/definitions/model_definition_cache.h"
#include "models/definitions/model_definition_file.h"
#include "support/fatal_text.h"
#include "support/model_definition_cache_probe.h"
#include "support/temp_folder.h"
#include "platform/path_resolver.h"
#include "world/sky/time_of_day.h"

namespace {

// Writes a definition text to a file, parses it and looks at the resulting objects. The cache
// tests further down build on the same fixture.
class ModelDefinitionTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        // A fixed seed makes the weighted picks repeat from run to run.
        CrtSeed(1);
    }
    // The cache is static and outlives the test, so a file left in it would be handed to a later
    // test asking for the same name.
    void TearDown() override { EXPECT_TRUE(ModelDefinitionCacheProbe::Files().empty()) << "a test left files in the cache"; }

    // The file data\m\NAME with the given text, loaded.
    std::unique_ptr<ModelDefinitionFile> Load(const std::string& text, const char* name = "t.model") {
        const std::string path = std::string("data\\m\\") + name;
        folder.Write(path, text);
        // Kept on the heap because definitions hold a pointer to their file, so the file object
        // must stay at one address.
        auto file = std::make_unique<ModelDefinitionFile>();
        EXPECT_TRUE(file->Load(path.c_str()));
        return file;
    }
    // The one definition of (model data\m\a.mdl KEYS).
    std::unique_ptr<ModelDefinitionFile> One(const std::string& keys, const char* path = "data\\m\\a.mdl") {
        // The keys are placed after the path inside one model list, so an empty string tests the
        // defaults.
        auto file = Load(std::string("(model ") + path + " " + keys + ")");
        EXPECT_EQ(file->definitions.size(), 1u) << keys;
        return file;
    }

    DataFolder folder;
};

// --- Keys ---

TEST_F(ModelDefinitionTest, EveryKeyStoresWhatItReads) {
    using Field = std::function<int64_t(const ModelDefinition&)>;
    // Packs two results into one number so that a single field serves each case: 50 to 150 reads
    // as 50150. With "auto" the numbers are factors of 50, so (size auto 1 3) gives 50 and 150,
    // while plain numbers are taken as they are.
    const Field scale = [](const ModelDefinition& d) { return static_cast<int64_t>(d.scaleMin * 1000 + d.scaleMax); };
    // A switch takes a pair of bits, one saying that the key was given and one holding its value:
    // (noShadow 0) gives 0x0100 and (noShadow) 0x0300. An explicit "off" thus differs from a key
    // left out.
    const Field flags = [](const ModelDefinition& d) { return d.overrideFlags; };
    // One word is hexadecimal with alpha first; separate numbers are red, green, blue and an
    // optional alpha, full when left out. They are clamped to 0..1 and cut to whole bytes: 2 -1
    // 0.5 0.25 becomes FF, 00, 7F, 3F and is stored as 3FFF007F.
    const Field colour = [](const ModelDefinition& d) { return d.colour; };
    // The mode counts in hundreds, the collide flags in units. camCollide sets flag 4 besides its
    // mode, and a later collide replaces the flags but keeps the mode: UP then MISSILE gives 2 *
    // 100 + 8.
    const Field cam = [](const ModelDefinition& d) { return d.camCollideMode * 100 + d.collideFlags; };
    // One bit for each path number: 0 and 3 give 1 + 8 = 9.
    const Field mask = [](const ModelDefinition& d) { return d.collisionMask; };
    struct Case {
        const char* keys;
        Field field;
        // Wide enough to hold a 32-bit colour such as FFFF7F00 as a positive number.
        int64_t expected;
    };
    // In the time key, numbers and bracketed words add nothing, and a second key replaces the
    // first. Names are matched with their letter case, so "wood" leaves the ground type at 255.
    // The last case shows that (weight 3) changes nothing: 0.25 * 100 plus the standing weight of
    // 100 is 125.
    const Case cases[] = {
        {"", scale, 50 * 1000 + 50},
        {"(size auto 2)", scale, 100 * 1000 + 100},
        {"(size auto 1 3)", scale, 50 * 1000 + 150},
        {"(size auto)", scale, 50 * 1000 + 50},
        {"(size 40 60)", scale, 40 * 1000 + 60},
        {"(size 30)", scale, 30 * 1000 + 30},
        {"(noShadow 0)", flags, 0x0100},
        {"(noShadow)", flags, 0x0300},
        {"(transparent 5)", flags, 0x0017},
        {"(transparent 0)", flags, 0x0001},
        {"(transparent)", flags, 0x0003},
        {"(transparent [x])", flags, 0x0001},  // not a word: 0
        {"(twosided) (sortFaces 0) (noLight 2)", flags, 0x0060 | 0x1000 | 0x0C00},
        {"(invisible)", flags, 0},  // sub-mesh sets only
        {"(color 80FF0010)", colour, 0x80FF0010},
        {"(color 1 0.5 0)", colour, 0xFFFF7F00},
        {"(color 2 -1 0.5 0.25)", colour, 0x3FFF007F},
        {"(camCollide)", cam, 1 * 100 + 4},
        {"(camCollide 0)", cam, 0},
        {"(camCollide UP AHEAD)", cam, 3 * 100 + 4},
        {"(camCollide 8 LEFT [1])", cam, 8 * 100 + 4},
        {"(collide MISSILE CAM)", cam, 12},
        {"(collide MISSILE CAM) (collide)", cam, 0},
        {"(camCollide UP) (collide MISSILE)", cam, 2 * 100 + 8},
        {"(paths 0 3)", mask, 0x09},
        {"(paths 9 -1 40 7)", mask, 0x80},  // only 0..7 reach the mask
        {"(time DAY NIGHT 5 [SUNSET])", [](const ModelDefinition& d) { return d.timeMask; }, 10},
        {"(time ANY) (time SUNRISE)", [](const ModelDefinition& d) { return d.timeMask; }, 1},
        {"(build OUTER)", [](const ModelDefinition& d) { return d.buildKind; }, 16},
        {"(build door)", [](const ModelDefinition& d) { return d.buildKind; }, 0},
        {"(groundType WOOD)", [](const ModelDefinition& d) { return d.groundType; }, 8},
        {"(groundType wood)", [](const ModelDefinition& d) { return d.groundType; }, 255},
        {"(area -1) (area 3)", [](const ModelDefinition& d) { return d.areaSubMesh; }, 3},
        {"", [](const ModelDefinition& d) { return d.areaSubMesh; }, -1},
        {"(rotToCam)", [](const ModelDefinition& d) { return d.rotateToCamera; }, 1},
        {"(rotToCam 0)", [](const ModelDefinition& d) { return d.rotateToCamera; }, 0},
        {"(realTimeLights 2) (shadow 0)", [](const ModelDefinition& d) { return d.realTimeLights * 10 + d.shadow; }, 10},
        {"(shadowTolerance 0.25) (weight 3) odd words (unknown 1)",
         [](const ModelDefinition& d) { return static_cast<int64_t>(d.shadowTolerance * 100 + d.weight); }, 125},
    };
    for (const Case& c : cases) {
        auto file = One(c.keys);
        if (!file->definitions.empty()) {
            EXPECT_EQ(c.field(*file->definitions[0]), c.expected) << c.keys;
        }
    }
}

TEST_F(ModelDefinitionTest, TheModelPathDecidesTheKindAndTheRig) {
    struct Case {
        const char* path;
        uint8_t kind;
        uint8_t rigBits;  // 0: no rig
    };
    // The whole extension counts, in any letter case: .mdl2 is not .mdl, and the dot in the folder
    // "m.x" does not start an extension.
    const Case cases[] = {
        {"data\\m\\Tree.MDL", kModelKindMesh, ModelRig::kMesh},
        {"data\\m\\rock.x", kModelKindMesh, ModelRig::kMesh},
        {"data\\m\\door.anim", kModelKindSkeletal, ModelRig::kSkeletal},
        {"data\\m\\door.CAL", kModelKindSkeletal, ModelRig::kSkeletal},
        {"data\\m\\a.mdl2", kModelKindNone, 0},
        {"data\\m.x\\a", kModelKindNone, 0},
    };
    for (const Case& c : cases) {
        // Two bracketed lists feed one rig: the second changes the mirror setting again, to 2,
        // which still counts as true, and leaves the bone "hand" from the first.
        auto file = One("[(paChuck hand) word (invChuck 1) (aChuck root) (anim a (frameRate 5))] [(invChuck 0) (invChuck 2)]", c.path);
        const ModelDefinition& d = *file->definitions[0];
        EXPECT_EQ(d.modelKind, c.kind) << c.path;
        EXPECT_EQ(d.modelPath, LowerCaseAscii(c.path));
        // Without a known kind the bracketed lists are read but make no rig.
        if (!c.rigBits) {
            EXPECT_EQ(d.rig, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(d.rig, nullptr) << c.path;
        EXPECT_EQ(d.rig->kindBits, c.rigBits);
        EXPECT_EQ(d.rig->parentBone, "hand");
        EXPECT_TRUE(d.rig->mirror);
        // The mesh rig has no bone of its own to check, so aChuck is looked at for the skeletal
        // kind alone.
        if (auto* skeletal = dynamic_cast<SkeletalModelRig*>(d.rig.get())) {
            EXPECT_EQ(skeletal->ownBone, "root");
        }
        if (auto* mesh = dynamic_cast<MeshModelRig*>(d.rig.get())) {
            EXPECT_TRUE(mesh->animations.empty());  // an anim without frames is dropped
        }
    }
}

TEST_F(ModelDefinitionTest, SubMeshSetsAndSubModelsTakeTheDefinitionAsItStandsWhenRead) {
    // The order of keys is the subject here. What stands before the inner model list reaches the
    // leaf; the noShadow and red colour after it must not.
    auto file = One(R"((subMesh 1 (mat a)) (twosided) (color 1 1 1) (size 10 20) (time DAY) (groundType ROCK)
        (area 2) (paths 1) (collide CAM) (rotToCam) (onObstructView ALPHA 3 4) (subMesh 2)
        [(paChuck top)]
        (model data\m\Leaf.x (size auto 3) (subMesh 0 (twosided 0))
            (model data\m\bud.mdl (noLight))
            (model data\m\seed.mdl))
        (subMesh 1 (noShadow)) (noShadow) (color 1 0 0))");
    const ModelDefinition& d = *file->definitions[0];
    // A set starts from the flags as they stand at its key; a later set of a number replaces it.
    ASSERT_EQ(d.materialSets.size(), 2u);
    // The second (subMesh 1) starts afresh from the twosided bits 0x0060 and adds its own noShadow
    // 0x0300. The material of the first set is gone with it.
    EXPECT_EQ(d.GetMaterialSet(1)->overrideFlags, 0x0060u | 0x0300u);
    EXPECT_TRUE(d.GetMaterialSet(1)->materials.empty());
    EXPECT_EQ(d.GetMaterialSet(2)->overrideFlags, 0x0060u);
    // Asking for a number that has no set gives null, not an empty set.
    EXPECT_EQ(d.GetMaterialSet(0), nullptr);
    // The same value as set 1, but reached by the definition's own noShadow key at the end.
    EXPECT_EQ(d.overrideFlags, 0x0360u);

    ASSERT_EQ(d.subModels.size(), 1u);
    const ModelDefinition& leaf = *d.subModels[0];
    EXPECT_EQ(leaf.parent, &d);
    EXPECT_EQ(leaf.file, file.get());
    EXPECT_EQ(leaf.index, 0);
    EXPECT_EQ(leaf.modelPath, "data\\m\\leaf.x");
    // Inherited as they stood at the model key: flags, colour, time, ground type, area; not the
    // paths, collide flags, obstruct settings, rotation to the camera, sets or rig.
    EXPECT_EQ(leaf.overrideFlags, 0x0060u);
    // White from (color 1 1 1); the later red belongs to the outer definition alone.
    EXPECT_EQ(leaf.colour, 0xFFFFFFFFu);
    // The factor 3 times 50. The outer 10 to 20 does not enter into it.
    EXPECT_EQ(leaf.scaleMin, 150.0f);  // its own size key
    EXPECT_EQ(leaf.timeMask, kDay);
    EXPECT_EQ(leaf.groundType, 2);
    EXPECT_EQ(leaf.areaSubMesh, 2);
    EXPECT_EQ(leaf.collisionMask, 0);
    EXPECT_EQ(leaf.collideFlags, 0);
    EXPECT_EQ(leaf.obstructFlags, 0);
    EXPECT_FALSE(leaf.rotateToCamera);
    // The leaf has a rig because of its own .x path, and the empty bone name shows that "top" was
    // not handed down.
    ASSERT_NE(leaf.rig, nullptr);
    EXPECT_EQ(leaf.rig->parentBone, "");
    // (twosided 0) turns the inherited 0x0060 into 0x0020: the value bit goes, the bit that says
    // "given" stays.
    EXPECT_EQ(leaf.GetMaterialSet(0)->overrideFlags, 0x0020u);
    ASSERT_EQ(leaf.subModels.size(), 2u);
    EXPECT_EQ(leaf.subModels[0]->overrideFlags, 0x0060u | 0x0C00u);
    // The inner model has no size key, so it takes over the leaf's 150.
    EXPECT_EQ(leaf.subModels[0]->scaleMax, 150.0f);
    EXPECT_EQ(leaf.subModels[1]->index, 1);
    EXPECT_EQ(leaf.subModels[1]->parent, &leaf);
}

TEST_F(ModelDefinitionTest, ObstructSettingsKeepOneValueAtATime) {
    struct Case {
        const char* keys;
        uint16_t flags;
        // Two 16-bit numbers in one word, the first in the low half: 40 and 120 give 40 | 120 <<
        // 16. A single number leaves the high half 0, and -1 is cut to FFFF without spilling into
        // the other half.
        uint32_t alpha;
        const char* model;  // null: none
    };
    // ALPHA contributes flag 1 and MODEL flag 2, next to the bits of the option list. After any
    // other word the options still count. The obstruct model path keeps its letter case, unlike
    // the path of the definition itself.
    const Case cases[] = {
        {"(onObstructView [CAM_COLLIDE FAST GROUP_HIDE other] ALPHA 40 120)", 0x00A5, 40 | 120 << 16, nullptr},
        // In a parenthesised list the first word is its name and sets nothing.
        {"(onObstructView (TWOSIDED RECT_COLLIDE AT_ONCE) MODEL data\\m\\Low.mdl)", 0x004A, 0, "data\\m\\Low.mdl"},
        {"(onObstructView ALPHA 7)", 0x0001, 7, nullptr},
        {"(onObstructView ALPHA -1 2)", 0x0001, 0xFFFF | 2 << 16, nullptr},
        {"(onObstructView [TWOSIDED] OTHER 5)", 0x0010, 0, nullptr},
        // A later key clears what an earlier one set, the model path included.
        {"(onObstructView MODEL a.mdl) (onObstructView ALPHA 1 2)", 0x0001, 1 | 2 << 16, nullptr},
        {"(onObstructView [FAST] ALPHA 1 2) (onObstructView MODEL b.mdl)", 0x0002, 0, "b.mdl"},
    };
    for (const Case& c : cases) {
        auto file = One(c.keys);
        const ModelDefinition& d = *file->definitions[0];
        EXPECT_EQ(d.obstructFlags, c.flags) << c.keys;
        EXPECT_EQ(d.ObstructAlphaValue(), c.alpha) << c.keys;
        // This comparison accepts null, and null matches nothing but null, so an empty path would
        // fail where none is expected.
        EXPECT_STREQ(d.ObstructModelPath(), c.model) << c.keys;
    }
}

// --- Files ---

TEST_F(ModelDefinitionTest, AFileHoldsItsModelListsInOrderAndPicks) {
    // Just the two lower-case "model" lists at the top level count. "Model", the list nested
    // inside "other" and the loose word are passed over and take up no index.
    auto file = Load(R"((model data\m\a.mdl) (Model data\m\x.mdl) (other (model data\m\y.mdl))
        (model data\m\b.mdl (size 2)) word)");
    EXPECT_EQ(file->name, "data\\m\\t.model");
    ASSERT_EQ(file->definitions.size(), 2u);
    EXPECT_EQ(file->definitions[1]->modelPath, "data\\m\\b.mdl");
    EXPECT_EQ(file->definitions[1]->index, 1);
    EXPECT_EQ(file->definitions[1]->file, file.get());
    // Each of the two definitions weighs 100; the size key has no part in it.
    EXPECT_EQ(file->totalWeight, 200.0f);
    EXPECT_EQ(file->useCount, 0);

    EXPECT_EQ(file->Pick(1), file->definitions[1].get());
    // Out of range: at random by weight, every definition alike.
    int picked[2] = {0, 0};
    // Alternates between one past the end and -1. About 100 picks are expected for each
    // definition, so the limit of 50 leaves ample room for chance.
    for (int i = 0; i < 200; ++i) {
        ModelDefinition* d = file->Pick(i % 2 ? 2 : -1);
        ASSERT_NE(d, nullptr);
        ++picked[d->index];
    }
    EXPECT_GT(picked[0], 50);
    EXPECT_GT(picked[1], 50);
    // The one pick by index plus the 200 random ones; a pick counts as a use, loading does not.
    EXPECT_EQ(file->useCount, 201);

    auto single = Load("(model data\\m\\a.mdl)", "one.model");
    EXPECT_EQ(single->Pick(1), single->definitions[0].get());  // falls back to the only one
    auto empty = Load("(modelx a.mdl) # no model list", "none.model");
    EXPECT_TRUE(empty->definitions.empty());
    EXPECT_EQ(empty->Pick(0), nullptr);
    EXPECT_EQ(empty->Pick(-1), nullptr);
    // A pick that finds nothing must not count, or the file would wait for a release that nobody
    // owes.
    EXPECT_EQ(empty->useCount, 0);

    ModelDefinitionFile missing;
    // A missing file is an ordinary false, whereas a malformed one, as the next test shows, ends
    // in a fatal error.
    EXPECT_FALSE(missing.Load("data\\m\\missing.model"));
}

TEST_F(ModelDefinitionTest, AMissingRequiredValueNamesTheFileAndLine) {
    struct Case {
        const char* text;
        int line;  // of the innermost list being read
    };
    const Case cases[] = {
        {"(model)", 1},
        {"(model a.mdl\n (shadowTolerance))", 2},
        {"(model a.mdl\n (color 1 0.5))", 2},
        {"(model a.mdl\n (model b.mdl\n\n  (subMesh 0 (mat a\n (moveUV 1)))))", 5},
        {"(model a.mdl (size 2)\n\n (subMesh))", 3},
        {"(model a.mdl\n (onObstructView [FAST] MODEL))", 2},
        {"(model a.mdl\n [(anim walk\n (frameRate))])", 3},
    };
    for (const Case& c : cases) {
        folder.Write("data\\m\\bad.model", c.text);
        ModelDefinitionFile file;
        // Loading these texts does not return normally; the helper hands back the message of the
        // fatal error instead.
        const std::string error = FatalText([&] { file.Load("data\\m\\bad.model"); });
        EXPECT_NE(error.find("data\\m\\bad.model"), std::string::npos) << error;
        EXPECT_NE(error.find("Linia: " + std::to_string(c.line)), std::string::npos) << c.text << "\n" << error;
    }
}

TEST_F(ModelDefinitionTest, SubModelsNestedTooDeepAreLeftOutWithAMessage) {
    // The outer model and kMaxSubModelDepth + 5 nested ones make kMaxSubModelDepth + 6 open lists,
    // hence the number of closing brackets below.
    std::string text = "(model a.mdl";
    for (int i = 0; i < ModelDefinition::kMaxSubModelDepth + 5; ++i) text += "\n(model a.mdl";
    text += std::string(ModelDefinition::kMaxSubModelDepth + 6, ')');
    LogCapture log;
    auto file = Load(text);
    int depth = 0;
    // Follows the first sub-model down until a definition has none, counting the levels that were
    // kept.
    for (const ModelDefinition* d = file->definitions[0].get(); !d->subModels.empty(); d = d->subModels[0].get())
        ++depth;
    EXPECT_EQ(depth, ModelDefinition::kMaxSubModelDepth);
    EXPECT_NE(LogCapture::Text().find("data\\m\\t.model, line 34: sub-models nested deeper than 32"),
              std::string::npos)
        << LogCapture::Text();
}

// --- Cache ---

class ModelDefinitionCacheTest : public ModelDefinitionTest {
protected:
    void SetUp() override {
        ModelDefinitionTest::SetUp();
        // Sends the user data, among it the list of missing models, to a temporary folder that
        // Missing can read.
        setenv("VELTOR_DATA_DIR", user.path.c_str(), 1);
    }
    // Resets the global switches before the base class checks that the cache is empty.
    void TearDown() override {
        developerMode = 0;
        unsetenv("VELTOR_DATA_DIR");
        ModelDefinitionTest::TearDown();
    }
    // A list that was never written reads as an empty string, so "no file" and "no entries" look
    // the same to the tests.
    std::string Missing() const {
        std::ifstream in(user / "model_missing.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder user{"veltor_user"};
};

TEST_F(ModelDefinitionCacheTest, FilesAreSharedByExactNameUntilTheLastUseGoes) {
    // Loaded as b, B, a, which is not the sorted order, so the order found below must come from
    // the cache.
    folder.Write("data\\m\\b.model", "(model data\\m\\b.mdl)");
    folder.Write("data\\m\\a.model", "(model data\\m\\a.mdl) (model data\\m\\a2.mdl)");
    ModelDefinitionFile* b = ModelDefinitionCache::Get("data\\m\\b.model");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ModelDefinitionCache::Get("data\\m\\b.model"), b);
    EXPECT_EQ(b->useCount, 0);  // loading alone counts no use
    // Letter case makes another entry (the resolver still finds the file).
    ModelDefinitionFile* upper = ModelDefinitionCache::Get("data\\m\\B.model");
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, b);
    // Two picks from one file: one cache entry with two uses, so it takes two releases to drop it.
    ModelDefinition* first = ModelDefinitionCache::GetAndPick("data\\m\\a.model", 0);
    ModelDefinition* second = ModelDefinitionCache::GetAndPick("data\\m\\a.model", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second->index, 1);
    // A reference to the live list, so the sizes checked below change with the releases.
    const auto& files = ModelDefinitionCacheProbe::Files();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]->name, "data\\m\\B.model");  // byte order: capitals first
    EXPECT_EQ(files[1]->name, "data\\m\\a.model");

    ModelDefinitionCache::ReleaseDefinition(first);
    EXPECT_EQ(files.size(), 3u);
    // The last use takes the file and its definitions with it; first and second must not be
    // touched from here on.
    ModelDefinitionCache::ReleaseDefinition(second);
    EXPECT_EQ(files.size(), 2u);
    // A file loaded but never picked goes at its first release.
    ModelDefinitionCache::Release(b);
    ModelDefinitionCache::Release(upper);
    EXPECT_TRUE(files.empty());

    // A file the cache does not hold is still destroyed when its count drops below 1 (the leak
    // checker sees to it), and the cached file of the same name stays.
    ModelDefinitionFile* cached = ModelDefinitionCache::Get("data\\m\\b.model");
    // Made with plain new because the release below is what deletes it.
    auto* stray = new ModelDefinitionFile;
    ASSERT_TRUE(stray->Load("data\\m\\b.model"));
    ModelDefinitionCache::Release(stray);
    ASSERT_EQ(files.size(), 1u);
    // Gives back the cached file too, as TearDown expects an empty cache.
    ModelDefinitionCache::Release(cached);
}

TEST_F(ModelDefinitionCacheTest, AMissingFileIsTriedEachTimeAndNotedInDeveloperMode) {
    EXPECT_EQ(ModelDefinitionCache::Get("data\\m\\gone.model"), nullptr);
    EXPECT_EQ(ModelDefinitionCache::GetAndPick("data\\m\\gone.model", 0), nullptr);
    EXPECT_TRUE(ModelDefinitionCacheProbe::Files().empty());
    // With developer mode off, the two failed attempts leave no note.
    EXPECT_EQ(Missing(), "");

    developerMode = 1;
    EXPECT_EQ(ModelDefinitionCache::Get("data\\m\\gone.model"), nullptr);
    EXPECT_EQ(ModelDefinitionCache::Get("data\\m\\gone.model"), nullptr);
    // Two attempts, two lines: the cache does not remember that a file was missing.
    EXPECT_EQ(Missing(), "data\\m\\gone.model\ndata\\m\\gone.model\n");

    // It is tried again: once it exists it loads.
    folder.Write("data\\m\\gone.model", "(model data\\m\\a.mdl)");
    // Index 5 is out of range, and the pick falls back to the one definition there is.
    ModelDefinition* d = ModelDefinitionCache::GetAndPick("data\\m\\gone.model", 5);
    ASSERT_NE(d, nullptr);
    ModelDefinitionCache::ReleaseDefinition(d);
}

}  // namespace
