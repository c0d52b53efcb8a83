// Skeletal model definitions (.mdl): the files they name and which reader takes each, the materials
// of library meshes, animations with their settings, events and box files, effects dropped when
// their file is missing, and the manager sharing, counting and unloading models.
#include <gtest/gtest.h>

#include <cal3d/cal3d.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo_models.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "fx/core/effect_library.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "models/skeletal_fixture.h"
#include "models/skeletal_model_test.h"
#include "support/fatal_text.h"

namespace {

using namespace skeletal_fixture;

// Builds the string from the whole byte range, so zero bytes inside a binary file are kept and its
// length stays right.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A .box file: the count, the unused value, then the boxes' floats.
std::string BoxBytes(int32_t count, const std::vector<float>& floats) {
    std::string out;
    // Appends the four bytes of a value just as they lie in memory. It must only be given pointers
    // to 4-byte values, as both int32_t and float are here.
    auto put = [&](const void* p) { out.append(static_cast<const char*>(p), 4); };
    // Differs from the counts the tests pass in, so a reader that took this word for the count
    // would expect seven boxes and find too few bytes.
    const int32_t unused = 7;
    put(&count);
    put(&unused);
    for (float f : floats) put(&f);
    return out;
}

// Gives each test a three-bone body.csf and a two-second walk.caf, so definitions can name them
// without further setup.
class SkeletalDefinition : public SkeletalModelTest {
protected:
    void SetUp() override {
        Put("body.csf", Text(SkeletonBytes(3)));
        Put("walk.caf", Text(AnimationBytes(3, 2.0f)));
    }
    void TearDown() override {
        SkeletalModelTest::TearDown();
        // Events of loaded models hold uses of library effects, so the library is emptied only
        // after the base class has finished its own teardown.
        effectLibrary.Clear();
    }

    // Loads the definition text as m.mdl (or the given name) and keeps the instance.
    SkeletalModel* Load(const std::string& text, const std::string& name = "m.mdl") {
        // The returned pointer is borrowed. The model lives only as long as an instance of it
        // does, and a failed load gives null with the reason left in error.
        SkeletalModelInstance* instance = Make(text, name);
        return instance ? instance->skeletalModel : nullptr;
    }
    // The fatal error's text when loading the definition.
    std::string LoadError(const std::string& text, const std::string& name = "m.mdl") {
        // Serves the failures that end in a fatal error, such as a missing file. A text file with
        // bad contents takes the other path, where Load returns null.
        return FatalText([&] { Load(text, name); });
    }
};

TEST_F(SkeletalDefinition, MaterialListsFillLibraryMeshesSubmeshes) {
    Put("three.cmf", Text(SubmeshesBytes(3)));
    Put("one.cmf", Text(SubmeshesBytes(1)));
    Put("Extra.crf", Text(MaterialBytes({"x.tga", "y.tga"})));
    // Each bracketed or parenthesised list fills the next submesh in order, and loose words use up
    // none. three.cmf takes a, b and c, so d and e have no submesh left; one.cmf takes f and
    // leaves g. The missing .crf adds nothing and does not fail the load.
    SkeletalModel* model = Load(
        "(skeleton body.csf)\n"
        "(mesh three.cmf [a.tga] (m b.tga twosided sort) [c.tga blendFunc src_alpha one_minus_src_alpha bogus]\n"
        "      loose [d.tga] [e.tga])\n"
        "(mesh one.cmf word [f.tga blendFunc one one] [g.tga])\n"
        "(material Extra.crf) (material missing.crf)\n");
    ASSERT_NE(model, nullptr) << error;
    CoreModelRecord& core = *model->core;
    struct Expected {
        const char* texture;
        MaterialFlags flags;
    } expected[] = {
        {"a.tga", 0x00210000},  // a texture alone: opaque, one-sided, unsorted
        {"b.tga", 0x40210002},
        {"c.tga", 0x80560000},
        {"f.tga", 0x80220000},
        {"x.tga", 0},  // the library's own material file
    };
    // Ids follow the order of the definition: three from the first mesh, one from the second, then
    // Extra.crf, which makes five.
    ASSERT_EQ(core.MaterialCount(), static_cast<int>(std::size(expected)));
    for (int id = 0; id < core.MaterialCount(); ++id) {
        CalCoreMaterial* material = core.Core()->getCoreMaterial(id);
        EXPECT_EQ(material->getMapFilename(0), expected[id].texture) << id;
        EXPECT_EQ(core.MapWord(id, 0)->flags, expected[id].flags) << id;
    }
    const CalCoreMaterial::Color& ambient = core.Core()->getCoreMaterial(0)->getAmbientColor();
    // The channels are added as int, so the sum of 639 (three at 128 and a full alpha) does not
    // wrap at 255.
    EXPECT_EQ(ambient.red + ambient.green + ambient.blue + ambient.alpha, 128 * 3 + 255);
    EXPECT_EQ(core.Core()->getCoreMaterial(0)->getMapCount(), 1);
}

TEST_F(SkeletalDefinition, PlacementValuesBoxAndTheirDefaults) {
    // The box file is found by the definition's own name, placed.mdl with placed.box. Its first
    // six floats give min (-1, -2, -3) and max (4, 5, 6); the second box, all nines, is not used
    // for the model.
    Put("placed.box", BoxBytes(2, {-1, -2, -3, 4, 5, 6, 9, 9, 9, 9, 9, 9}));
    SkeletalModel* placed =
        Load("(skeleton body.csf) (rotate90 5) (scale 2.5) (pivot 1 2 3) (unknown 1) loose", "placed.mdl");
    ASSERT_NE(placed, nullptr) << error;
    // The 5 in the definition is stored as 1, so the field acts as a flag and not as a number of
    // turns.
    EXPECT_EQ(placed->rotate90, 1);
    EXPECT_FLOAT_EQ(placed->scale, 2.5f);
    EXPECT_FLOAT_EQ(placed->pivot.y, 2);
    EXPECT_EQ(placed->hasBox, 1);
    EXPECT_FLOAT_EQ(placed->box.min.z, -3);
    EXPECT_FLOAT_EQ(placed->box.max.x, 4);
    EXPECT_FLOAT_EQ(instances.back()->boxMax.z, 6);  // each instance starts with the model's box

    SkeletalModel* plain = Load("(skeleton body.csf) (rotate90 0)", "plain.mdl");
    ASSERT_NE(plain, nullptr) << error;
    EXPECT_EQ(plain->rotate90, 0);
    EXPECT_FLOAT_EQ(plain->scale, 1.0f);
    EXPECT_FLOAT_EQ(plain->pivot.x + plain->pivot.y + plain->pivot.z, 0);
    EXPECT_EQ(plain->hasBox, 0);

    // A box file too short for its first box gives no box.
    Put("short.box", BoxBytes(1, {1, 2, 3}));
    EXPECT_EQ(Load("(skeleton body.csf)", "short.mdl")->hasBox, 0);

    // A known setting with too few values is fatal, while the unknown group and the loose word in
    // placed.mdl were simply skipped.
    EXPECT_NE(LoadError("(scale)", "bad.mdl").find("Parcon"), std::string::npos);
    EXPECT_NE(LoadError("(pivot 1 2)", "bad.mdl").find("Parcon"), std::string::npos);
}

TEST_F(SkeletalDefinition, NamesWithRawGoToTheTextReaders) {
    const std::string skeleton = MakeWormSkeleton();
    Put("body.RAW", skeleton);
    Put("body.raw.bak", skeleton);
    // The same readable text under a name without "raw" goes to the library's reader, which cannot
    // parse it. The name picks the reader, not the contents.
    Put("text.csf", skeleton);
    Put("skin.cmf", "not a mesh");
    for (const char* name : {"a.mdl", "b.mdl"}) {
        // a.mdl has the upper-case ending and b.mdl has ".raw" in the middle of the name, so the
        // match ignores case and position.
        SkeletalModel* model = Load(std::string("(skeleton ") + (name[0] == 'a' ? "body.RAW" : "body.raw.bak") + ")", name);
        ASSERT_NE(model, nullptr) << name << ": " << error;
        EXPECT_EQ(model->core->Core()->getCoreSkeleton()->getVectorCoreBone().size(), 3u) << name;
        EXPECT_EQ(model->core->skeletonId, 0) << name;
    }
    // The message tells the two library failures apart: "parser" when the file was found but could
    // not be read as its type, "file" when it was not found. The paths appear lower-cased,
    // gone.CSF as gone.csf.
    struct Case {
        const char* definition;
        const char* fatal;
    } cases[] = {
        {"(skeleton text.csf)", "Cal3d parser skeleton: data\\models\\m\\text.csf load error."},
        {"(skeleton gone.CSF)", "Cal3d file: data\\models\\m\\gone.csf load error."},
        {"(skeleton body.csf) (mesh skin.cmf)", "Cal3d parser mesh: data\\models\\m\\skin.cmf load error."},
        {"(skeleton body.csf) (mesh gone.cmf)", "Cal3d file: data\\models\\m\\gone.cmf load error."},
        {"(skeleton gone.raw)", "data\\models\\m\\gone.raw"},
        {"(skeleton body.csf) (animation gone.raw idle)", "data\\models\\m\\gone.raw"},
    };
    // Every case reuses the name c.mdl. That works only because a failed load registers no model;
    // otherwise the next case would be handed the earlier one.
    for (const Case& c : cases) {
        const std::string text = LoadError(c.definition, "c.mdl");
        EXPECT_NE(text.find(c.fatal), std::string::npos) << c.definition << ": " << text;
    }
    const std::string missing = FatalText([&] { manager.CreateInstance("data\\models\\m\\none.mdl"); });
    EXPECT_NE(missing.find("data\\models\\m\\none.mdl"), std::string::npos) << missing;
    // Only a.mdl and b.mdl remain, so none of the fatal loads left an entry behind.
    EXPECT_EQ(manager.models.size(), 2u);
}

TEST_F(SkeletalDefinition, TextReadersThatFailLeaveTheModelUnregistered) {
    Put("broken.raw", "(Skeleton SkeletonName b BonesCount 2 (Bones len 1 end))");
    Put("broken_mesh.raw", "(SubMesh id 1 VertexCount 100 FacesCount 0 TextureCoordinateCount 1)");
    Put("bad_anim.raw", "(Animation duration 1 Frames 2 BonesCount 0 (Frame))");
    Put("worm.raw", MakeWormSkeleton());
    struct Case {
        const char* definition;
        const char* file;
    } cases[] = {
        {"(skeleton broken.raw)", "data\\models\\m\\broken.raw: "},
        {"(skeleton body.csf) (animation bad_anim.raw idle)", "data\\models\\m\\bad_anim.raw: "},
        {"(skeleton worm.raw) (mesh broken_mesh.raw)", "data\\models\\m\\broken_mesh.raw: "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.definition), nullptr) << c.definition;
        // rfind with position 0 matches at the start only, so the error has to begin with the path
        // of the file at fault.
        EXPECT_EQ(error.rfind(c.file, 0), 0u) << c.definition << ": " << error;
        EXPECT_TRUE(manager.models.empty()) << c.definition;
    }
    // Influences are held by the manager and not by the model, so they outlive the failed load.
    // The worm case comes last in the table, so no later load has replaced them by this point.
    EXPECT_FALSE(manager.influences.empty()) << "the failed mesh left the worm's influences";
    // Fixed, the same path loads: nothing of the failures was kept.
    Put("m.mdl", "(skeleton body.csf) (animation walk.caf walk)");
    instances.push_back(manager.CreateInstance("data\\models\\m\\m.mdl", &error));
    ASSERT_NE(instances.back(), nullptr) << error;
    EXPECT_EQ(manager.models.size(), 1u);
    EXPECT_TRUE(manager.influences.empty());
}

TEST_F(SkeletalDefinition, AnimationsTakeNamesSettingsEventsAndBoxes) {
    Put("run.caf", Text(AnimationBytes(3, 1.0f)));
    Put("walk.box", BoxBytes(2, {0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 2, 2}));
    Put("run.box", BoxBytes(3, {0, 0, 0, 1, 1, 1}));  // says 3, holds 1: no boxes
    // Names may come as a bracketed list, a parenthesised list whose first word is not a name, or
    // a bare word. The first name is the animation's own and the rest become aliases. Unknown
    // groups such as (bogus 1) and loose words are passed over.
    SkeletalModel* model = Load(
        "(skeleton body.csf)\n"
        "(animation WALK.caf [walk walk.SLOW step..X.2] (speed 1.5) (pr 40) (step 0.5 1) loose (bogus 1)\n"
        "    (sound L 1.0 a.wav))\n"
        "(animation run.caf (names run) (step 0.1))\n"
        "(animation walk.caf walk2)\n");
    ASSERT_NE(model, nullptr) << error;
    ASSERT_EQ(model->animations.size(), 3u);
    const ModelAnimation& walk = *model->animations[0];
    EXPECT_EQ(walk.name, "walk");
    EXPECT_EQ(walk.aliases, (std::vector<std::string>{"walk.SLOW", "step..X.2"}));
    EXPECT_EQ(walk.filePath, "data\\models\\m\\walk.caf");
    EXPECT_FLOAT_EQ(walk.speed, 1.5f);
    EXPECT_EQ(walk.pickWeight, 40);
    EXPECT_EQ(walk.animationId, 0);
    // The step and the sound are the two events; speed and pr are settings and add none.
    ASSERT_EQ(walk.events.size(), 2u);
    EXPECT_EQ(walk.events[1].tag, PackAnimationTag("L"));
    ASSERT_EQ(walk.boxes.size(), 2u);
    EXPECT_FLOAT_EQ(walk.boxes[1].max.y, 2);

    const ModelAnimation& run = *model->animations[1];
    EXPECT_EQ(run.name, "run");
    EXPECT_TRUE(run.aliases.empty());
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.animationId, 1);
    // Each event carries the id of its animation. at() throws on an empty list, where [] would
    // read past its end.
    EXPECT_EQ(run.events.at(0).animationId, 1);
    EXPECT_FLOAT_EQ(run.speed, 1.0f);

    // The same file twice is one cached animation, used by the model twice.
    EXPECT_EQ(model->animations[2]->coreAnimation, walk.coreAnimation);
    EXPECT_EQ(manager.animations.size(), 2u);
    // The alias "step..X.2" is split at its dots into the name step, an empty part looked up as 0,
    // the tag X and the number 2. STEP finds it too, because names are compared without regard to
    // case.
    EXPECT_EQ(model->index.Find("STEP", 0, PackAnimationTag("X"), 2, 2), &walk);
    EXPECT_EQ(model->index.Find("walk", PackAnimationTag("SLOW"), 0, -1, -1), &walk);
    EXPECT_EQ(model->index.Find("walk", 0, 0, -1, -1), &walk);
    EXPECT_EQ(walk.variant->weight, 40);
}

TEST_F(SkeletalDefinition, EffectEventsWithoutTheirFileAreDropped) {
    data.Write("data\\fx\\spark.fx", "(time DAY)");
    // The first animation names one existing effect in two spellings and a missing one twice, with
    // a step and a sound between them. The second has a single effect whose path finds no file, so
    // it ends up with no events but still loads.
    SkeletalModel* model = Load(
        "(skeleton body.csf)\n"
        "(animation walk.caf walk (fx 0.1 data\\fx\\Spark.fx bone_0) (step 0.2) (fx 0.3 data\\fx\\gone.fx)\n"
        "    (sound 0.4 a.wav) (fx 0.5 data\\fx\\gone.fx) (fx 0.6 data\\fx\\spark.fx 2))\n"
        "(animation walk.caf other (fx 0.1 ..\\..\\..\\..\\x.fx))\n");
    ASSERT_NE(model, nullptr) << error;
    std::vector<float> times;
    for (const AnimationEvent& event : model->animations[0]->events) times.push_back(event.time);
    // The events at 0.3 and 0.5 are gone, and the others keep their order.
    EXPECT_EQ(times, (std::vector<float>{0.1f, 0.2f, 0.4f, 0.6f}));
    EXPECT_TRUE(model->animations[1]->events.empty());
    // The cast is unchecked and holds only because the first event is an fx event, whose payload
    // is EffectEventData.
    const auto* spark = static_cast<EffectEventData*>(model->animations[0]->events[0].payload.get());
    ASSERT_NE(spark->effect, nullptr);
    EXPECT_EQ(spark->effect->name, "data\\fx\\spark.fx");
    EXPECT_EQ(spark->unresolved, 0);
    EXPECT_TRUE(const_cast<EffectEventData*>(spark)->Resolve());  // once resolved, it stays
    ASSERT_EQ(effectLibrary.entries.size(), 1u);
    // Uses are counted per event: the ones at 0.1 and 0.6 share one entry despite their spelling,
    // and the repeated Resolve above added none.
    EXPECT_EQ(effectLibrary.entries[0]->uses, 2);

    // The model's last instance gives the effect's uses back with the model.
    instances.clear();
    EXPECT_TRUE(manager.models.empty());
    EXPECT_TRUE(effectLibrary.entries.empty());
}

TEST_F(SkeletalDefinition, ModelsAreSharedByLowerCasedPathAndUnloadedWithTheirLastInstance) {
    Put("hero.mdl", "(skeleton body.csf) (animation walk.caf walk) (scale 2)");
    auto first = manager.CreateInstance("Data\\Models\\M\\Hero.MDL");
    ASSERT_NE(first, nullptr);
    // A changed file is not read again while the model is loaded.
    Put("hero.mdl", "(skeleton body.csf) (animation walk.caf walk) (scale 3)");
    auto second = manager.CreateInstance("data\\models\\m\\hero.mdl");
    ASSERT_NE(second, nullptr);
    SkeletalModel* model = first->skeletalModel;
    EXPECT_EQ(second->skeletalModel, model);
    EXPECT_EQ(model->name, "data\\models\\m\\hero.mdl");
    EXPECT_EQ(model->useCount, 2);
    EXPECT_FLOAT_EQ(model->scale, 2);
    EXPECT_EQ(second->FindAnimation("walk"), model->animations[0].get());

    manager.Update();
    // Giving back one of two instances only lowers the count, so the model stays and nothing is
    // marked for purging.
    first.reset();
    EXPECT_EQ(manager.models.size(), 1u);
    EXPECT_FALSE(manager.purgePending);
    // Unloading has two stages. The last instance takes the model with it at once, but cached
    // animations stay until the next Update, which purgePending announces.
    second.reset();
    EXPECT_TRUE(manager.models.empty());
    EXPECT_TRUE(manager.purgePending);
    manager.Update();
    EXPECT_TRUE(manager.animations.empty()) << "no model uses the animation any more";

    // With the model gone the definition is read afresh, so the rewritten scale of 3 shows at last
    // and the use count starts again at 1.
    auto again = manager.CreateInstance("data\\models\\m\\hero.mdl");
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->skeletalModel->scale, 3);
    EXPECT_EQ(again->skeletalModel->useCount, 1);

    // Models stay sorted by name, byte-wise.
    Put("a.mdl", "(skeleton body.csf)");
    Put("z.mdl", "(skeleton body.csf)");
    // z is loaded before a, so load order alone would put them the wrong way round. Both
    // instances, and the hero one above, must stay alive for all three models to be counted.
    auto z = manager.CreateInstance("data\\models\\m\\z.mdl");
    auto a = manager.CreateInstance("data\\models\\m\\a.mdl");
    ASSERT_EQ(manager.models.size(), 3u);
    EXPECT_EQ(manager.models[0]->name, "data\\models\\m\\a.mdl");
    EXPECT_EQ(manager.models[2]->name, "data\\models\\m\\z.mdl");
}

TEST_F(SkeletalDefinition, FilesAreLookedForInsideTheDataRoots) {
    // A library material one folder above the data root would load if the name could leave it.
    const std::filesystem::path outside = data.dir.parent_path() / ("veltor_outside_" + data.dir.filename().string());
    std::filesystem::create_directories(outside);
    const std::vector<uint8_t> material = MaterialBytes({"x.tga"});
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the load looks for it.
    std::ofstream(outside / "x.crf", std::ios::binary).write(reinterpret_cast<const char*>(material.data()),
                                                              static_cast<std::streamsize>(material.size()));
    // From data\models\m, three steps up reach the folder that holds data, and the fourth leaves
    // it.
    const std::string escape = "..\\..\\..\\..\\" + outside.filename().string() + "\\x.crf";
    SkeletalModel* model = Load("(skeleton body.csf) (material " + escape + ")");
    // Removed before the checks, since a failing ASSERT returns from the test at once and would
    // leave the folder behind.
    std::filesystem::remove_all(outside);
    ASSERT_NE(model, nullptr) << error;
    // The file existed during the load, so a count of 0 means the name was not followed out of the
    // root. A material that is not found is skipped, whereas a skeleton is fatal.
    EXPECT_EQ(model->core->MaterialCount(), 0);
    EXPECT_NE(LoadError("(skeleton " + escape + ")", "e.mdl").find("Cal3d file:"), std::string::npos);
}

TEST(BoxFile, CountsAreCheckedAgainstTheBytes) {
    // A box takes 24 bytes after an 8-byte header. Eleven floats are 44 bytes where two boxes need
    // 48, seven bytes are one short of a header, and 0x7FFFFFFF boxes would need more bytes than
    // 32 bits can count. For ModelBounds the count plays no part: one box is read if its bytes are
    // there.
    struct Case {
        const char* what;
        std::string bytes;
        BoxFileUse use;
        BoxFileResult result;
        size_t boxes;
    } cases[] = {
        {"two boxes", BoxBytes(2, std::vector<float>(12, 1.0f)), BoxFileUse::AnimationFrames, BoxFileResult::Read, 2},
        {"none", BoxBytes(0, {}), BoxFileUse::AnimationFrames, BoxFileResult::Read, 0},
        {"short box", BoxBytes(2, std::vector<float>(11, 1.0f)), BoxFileUse::AnimationFrames, BoxFileResult::Damaged, 0},
        {"negative", BoxBytes(-1, {}), BoxFileUse::AnimationFrames, BoxFileResult::Damaged, 0},
        {"huge", BoxBytes(0x7FFFFFFF, std::vector<float>(6, 1.0f)), BoxFileUse::AnimationFrames, BoxFileResult::Damaged, 0},
        {"header", std::string(7, '\0'), BoxFileUse::AnimationFrames, BoxFileResult::Damaged, 0},
        {"bounds ignore the count", BoxBytes(0, std::vector<float>(6, 1.0f)), BoxFileUse::ModelBounds, BoxFileResult::Read, 1},
        {"bounds need a box", BoxBytes(1, {}), BoxFileUse::ModelBounds, BoxFileResult::Damaged, 0},
    };
    for (const Case& c : cases) {
        // Starts with three boxes, so the sizes checked below also show that old contents are
        // dropped, even when the file is damaged.
        std::vector<BoundingBox> boxes(3);
        std::string reason;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(ParseBoxBytes({bytes, c.bytes.size()}, c.use, &boxes, &reason), c.result) << c.what;
        EXPECT_EQ(boxes.size(), c.boxes) << c.what;
        // A reason is given exactly when the result is not Read.
        EXPECT_EQ(reason.empty(), c.result == BoxFileResult::Read) << c.what << ": " << reason;
    }
    // Only an extension in the last path part is replaced. The dot in the folder a.b is left
    // alone, and a name without an extension gets .box added.
    EXPECT_EQ(BoxFilePath("data\\a.b\\walk.caf"), "data\\a.b\\walk.box");
    EXPECT_EQ(BoxFilePath("data\\a.b\\walk"), "data\\a.b\\walk.box");
}

}  // namespace
