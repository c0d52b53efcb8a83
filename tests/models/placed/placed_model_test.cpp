// The placed MODEL object: loading by extension family, definitions with children and pick on
// clone, the text form and saved state, the per-frame animation (shake, end events, sounds),
// view fading, stored lighting and colours, the walkable area, and material stepping.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/draw/light_manager.h"
#include "characters/actor/actor.h"
#include "models/editor_object_fixture.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "level/area.h"
#include "level/building.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/object_group.h"
#include "models/mesh_model_test_util.h"
#include "models/placed/animated_model.h"
#include "models/mesh/material_state.h"
#include "models/definitions/model_definition.h"
#include "models/definitions/model_definition_cache.h"
#include "models/placed/placed_model.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "models/skeletal_fixture.h"
#include "models/skeletal/model_animation.h"
#include "models/mesh/sub_mesh_materials.h"
#include "platform/render/render_types.h"
#include "support/model_definition_cache_probe.h"
#include "support/scoped_value.h"

namespace {

// Each test builds its objects through Make or Loaded, which put them in owned, and TearDown
// destroys whatever is there. A test that clones an object adds the clone to owned itself. Model
// and definition files are written anew by SetUp or by the test, so no test depends on another's
// files.
class PlacedModelTest : public EditorObjectTest {
protected:
    void SetUp() override {
        EditorObjectTest::SetUp();
        location.editMode = 0;
        // Many expected values below hang on this step: a plain fade step of 0.125, one unit of
        // movement at speed 20, and half a key frame of 0.1.
        frameTime = 0.05;
        // A fixed seed makes the random definition picks the same in each run, so the clone test
        // cannot fail by bad luck on one run only.
        CrtSeed(7);
        // Three pieces: "bark" and "leaf" by material name, the third unnamed; key frames of the same
        // shape moved along x.
        data.Write("data\\m\\a.mdl", WriteMdl2({Upright("t0", "bark", 0), Upright("t1", "leaf", 2), Upright("t2", "", 4)}));
        // The names k0, k1 and k2 are what the pattern k%d with a count of 3 in kAnims asks for.
        // Changing one side means changing the other.
        for (int i = 0; i < 3; ++i) {
            const float x = static_cast<float>(i);
            data.Write("data\\m\\k" + std::to_string(i) + ".mdl",
                       WriteMdl2({Upright("t0", "bark", x), Upright("t1", "leaf", 2 + x), Upright("t2", "", 4 + x)}));
        }
        data.Write("data\\m\\low.mdl", WriteMdl2({Upright("t0", "bark", 0), Upright("t1", "leaf", 9)}));
    }
    // The objects must go first, because each one loaded from a definition file holds a use of it
    // and the probe expects none left. The naming switch is global and one test turns it on, so it
    // is put back here for the next.
    void TearDown() override {
        for (PlacedModel* o : owned) DestroyObject(o);
        owned.clear();
        gameSession.saveMaterialNames = 0;
        EXPECT_TRUE(ModelDefinitionCacheProbe::Files().empty()) << "a definition file use was not given back";
        EditorObjectTest::TearDown();
    }
    // An object gets its id when it is registered. A registered one is given up through the
    // manager that lists it and not deleted directly; one that was never registered has id 0 and
    // is simply deleted.
    void DestroyObject(PlacedModel* o) {
        if (o->id != 0) location.levelObjects->Unregister(o, true);
        else delete o;
    }
    // The returned reference stays good while further objects are made: the vector may move its
    // pointers, but not the objects they point to.
    PlacedModel& Make() { return *owned.emplace_back(new PlacedModel); }
    // A definition file data\m\NAME holding the text, loaded into a new object.
    PlacedModel& Loaded(const std::string& text, int index = 0, const char* name = "t.model") {
        // A later call with the default name overwrites the file. Tests that need two different
        // definitions alive together therefore give the second its own name, such as "lit.model";
        // those that reuse "t.model" write the same text again.
        data.Write(std::string("data\\m\\") + name, text);
        PlacedModel& o = Make();
        EXPECT_TRUE(o.Load((std::string("data\\m\\") + name).c_str(), index)) << text;
        return o;
    }
    // Collects the colours piece by piece along the chain, so two results can be compared whole to
    // see whether any vertex changed.
    static std::vector<uint32_t> AllColours(SubMesh* first) {
        std::vector<uint32_t> out;
        for (SubMesh* p = first; p; p = p->next)
            for (int i = 0; i < p->vertexCount; ++i) out.push_back(p->vertices[i].colour);
        return out;
    }

    // The models, loaded, made members of a group whose members hide together, with the obstruct
    // flags, and seen (so each knows its group).
    void HideTogether(ObjectGroup& group, std::initializer_list<PlacedModel*> members, uint16_t flags) {
        group.scale = {1, 1, 1};
        group.obstructFlag = 1;
        for (PlacedModel* o : members) {
            // An ASSERT leaves only this helper, not the test that called it. Callers therefore
            // check HasFatalFailure straight afterwards, before they use members that may not be
            // set up.
            ASSERT_TRUE(o->Load("data\\m\\a.mdl", -1));
            o->SetLocation(&location);
            o->obstructFlags = flags;
            group.AddMember(o);
            ASSERT_TRUE(o->CheckVisible());
        }
    }

    // Three frames of 0.1 make a cycle of 0.3 seconds. The tests that set frameTime to 0.5 thus
    // pass the end of a cycle in a single step.
    static constexpr const char* kAnims =
        R"([(anim idle (frames data\m\k%d.mdl 3) (frameTime 0.1)) (anim shake (frames data\m\k%d.mdl 3) (frameTime 0.1))])";
    // Pieces are numbered from the head of the chain, which runs against the file order: in a.mdl
    // 0 is the unnamed piece, 1 is "leaf" and 2 is "bark". So the unnamed piece and "leaf" get
    // material sets, and "bark" has none.
    static constexpr const char* kMaterials = R"((subMesh 0 (mat plain) (mat rough)) (subMesh 1 (mat green 1) (mat red)))";

    // Tests assign these two globals freely and do not reset them by hand; these guards are what
    // keeps the values from before the test.
    ScopedValue<double> keepFrameTime{frameTime};
    ScopedValue<int> keepFrameCounter{frameCounter};
    std::vector<PlacedModel*> owned;
};

// --- Loading and definitions ---

TEST_F(PlacedModelTest, LoadPicksTheFamilyByTheLowerCasedExtension) {
    data.Write("data\\m\\t.model", R"((model data\m\a.mdl (size 30)))");
    data.Write("data\\m\\none.model", "(other 1)");
    struct Case {
        const char* name;
        bool loads;
        bool hasDefinition;
    };
    // The order matters: the checks after the loop take owned[0] as the definition file, owned[1]
    // as the bare model and owned[2] as a failed load, so new cases belong at the end.
    // "none.model" exists but holds no model entry, which fails just as the absent "gone.model"
    // does.
    const Case cases[] = {
        {"data\\m\\T.MODEL", true, true},   {"data\\m\\A.Mdl", true, false},  {"data\\m\\a.mdlx", false, false},
        {"data\\m\\a", false, false},       {"data\\m\\gone.model", false, false},
        {"data\\m\\none.model", false, false},
    };
    for (const Case& c : cases) {
        PlacedModel& o = Make();
        EXPECT_EQ(o.Load(c.name, -1), c.loads) << c.name;
        EXPECT_EQ(o.definition != nullptr, c.hasDefinition) << c.name;
        EXPECT_EQ(o.ShouldDiscard(), !c.loads) << c.name;
    }
    Vec3 s;
    EXPECT_FLOAT_EQ(owned[0]->GetScale(s).x, 30) << "the definition's size";
    EXPECT_FLOAT_EQ(owned[1]->GetScale(s).x, 50) << "a bare model file";
    // Starts at a value neither call should give, so both results are seen to be written: 0 for
    // the place in the definition file, then -1 for a bare model, which has no such place.
    int32_t index = 7;
    EXPECT_STREQ(owned[0]->GetModelFile(&index), "data\\m\\t.model");
    EXPECT_EQ(index, 0);
    EXPECT_STREQ(owned[1]->GetModelFile(&index), "data\\m\\a.mdl");
    EXPECT_EQ(index, -1);
    EXPECT_STREQ(owned[0]->GetResourceName(), "t.model") << "the definition file, without its folders";
    EXPECT_STREQ(owned[1]->GetResourceName(), "a.mdl");
    EXPECT_EQ(owned[2]->GetResourceName(), nullptr) << "nothing loaded";
}

TEST_F(PlacedModelTest, DefinitionBuildsChildrenBitsObstructionAndIdle) {
    PlacedModel& o = Loaded(std::string(R"((model data\m\a.mdl (size 40) (build WALL) (collide MISSILE) (time NIGHT)
        (onObstructView [CAM_COLLIDE] MODEL data\m\low.mdl) )") + kAnims +
                            R"( (model data\m\low.mdl (build FLOOR)) (model data\m\a.mdl)))");
    ASSERT_NE(o.instance, nullptr);
    EXPECT_EQ(o.kindMask & 2, 2u);
    EXPECT_EQ(o.buildPartBits, kBuildWall);
    // The definition's collide word adds its bit to the 1 that is there already; it does not
    // replace it.
    EXPECT_EQ(o.pickBits, 1 | kCollideMissile);
    EXPECT_EQ(o.timeMask, 8);
    EXPECT_EQ(o.obstructFlags, kObstructModel | kObstructCamCollide);
    // The obstruct entry names a second model to show in place of this one. It is loaded along
    // with the definition and takes the same size of 40, so the swap does not change the scale.
    ASSERT_NE(o.replacement, nullptr);
    EXPECT_FLOAT_EQ(o.replacement->GetScale().x, 40);
    EXPECT_EQ(o.animationFlags, PlacedModel::kHasIdle | PlacedModel::kHasShake);
    EXPECT_TRUE(o.IsAnimationPlaying()) << "idle plays at once";
    ASSERT_EQ(o.children.count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(o.children[i]->parent, &o);
        // Sub-models are built again from the parent's definition whenever it is loaded, so they
        // are not saved as objects of their own. The top model is, as checked below.
        EXPECT_FALSE(o.children[i]->IsSaved());
        Vec3 s;
        EXPECT_FLOAT_EQ(o.children[i]->GetScale(s).y, 40) << "the parent's scale";
        // The instances are linked as well as the objects, so the child's drawn shape hangs on the
        // parent's.
        EXPECT_EQ(o.children[i]->instance->parent, o.instance.get());
    }
    EXPECT_EQ(o.children[0]->buildPartBits, kBuildFloor);
    EXPECT_TRUE(o.IsSaved());

    // Registration carries the children; moving and turning carry them along.
    location.levelObjects->Register(&o);
    EXPECT_NE(o.children[0]->id, 0);
    // Moved after registration, and only through the parent: the child's own position and angle
    // are read below to show that they were carried along.
    o.SetPosition({10, 0, 5});
    o.SetAngleY(1.0f);
    EXPECT_FLOAT_EQ(o.children[1]->position.x, 10);
    EXPECT_FLOAT_EQ(o.children[1]->angles.y, 1.0f);

    // Relations: 3 for the parent chain, 5 for the child chain, 9 for group mates.
    EXPECT_EQ(o.GetRelation(&o), 1);
    EXPECT_EQ(o.children[0]->GetRelation(&o), 3);
    EXPECT_EQ(o.GetRelation(o.children[1]), 5);
    // Siblings meet by going up to the shared parent, so the answer is 3, as for the parent
    // itself, and not 5.
    EXPECT_EQ(o.children[0]->GetRelation(o.children[1]), 3);
    EXPECT_EQ(o.GetRelation(nullptr), 0);
}

TEST_F(PlacedModelTest, CloneDrawsAgainButCopyKeepsTheDefinition) {
    std::string three;
    // The sizes tell the definitions apart: index 1, loaded next, is the one of size 20.
    for (const char* size : {"10", "20", "30"}) three += std::string("(model data\\m\\a.mdl (size ") + size + "))";
    PlacedModel& o = Loaded(three, 1);
    o.SetPosition({5, 0, 0});
    o.SetAngleY(0.5f);
    std::vector<int> picked;
    // Twelve clones among three definitions make it very unlikely that a working pick gives the
    // same index each time, and the fixed seed keeps the outcome stable.
    for (int i = 0; i < 12; ++i) {
        auto* clone = static_cast<PlacedModel*>(o.Clone());
        // A clone belongs to the caller, so it goes into owned at once and is destroyed even if a
        // later check fails.
        owned.push_back(clone);
        picked.push_back(clone->definition->index);
        EXPECT_FLOAT_EQ(clone->position.x, 5);
        EXPECT_FLOAT_EQ(clone->angles.y, 0.5f);
    }
    EXPECT_NE(std::count(picked.begin(), picked.end(), picked[0]), 12) << "a fresh pick each time";
    PlacedModel& copy = Make();
    copy.CopyFrom(o);
    // CopyFrom takes the very same definition, where Clone picks one anew. The size of 20 below
    // confirms that index 1 came across.
    EXPECT_EQ(copy.definition, o.definition);
    Vec3 s;
    EXPECT_FLOAT_EQ(copy.GetScale(s).x, 20);
    EXPECT_FLOAT_EQ(copy.position.x, 5);
}

// A copy's sub-models are the original's, however many definitions their file holds: cloned for the
// copy, they keep their definitions and hang no sub-models of their own.
TEST_F(PlacedModelTest, ACopysSubModelsKeepTheirDefinitions) {
    // Two definitions, each with a sub-model, make a wrong pick visible: a child that drew its
    // definition again from the file could change definition or gain a sub-model of its own.
    PlacedModel& o = Loaded(R"((model data\m\low.mdl (model data\m\a.mdl ))(model data\m\a.mdl (model data\m\low.mdl )))");
    ASSERT_EQ(o.children.count, 1);
    // Repeated because a single copy could agree by chance if a random pick were made; twelve in a
    // row would hardly do so.
    for (int i = 0; i < 12; ++i) {
        PlacedModel& copy = Make();
        copy.CopyFrom(o);
        ASSERT_EQ(copy.children.count, 1);
        EXPECT_EQ(copy.children[0]->definition, o.children[0]->definition) << "copy " << i;
        EXPECT_EQ(copy.children[0]->children.count, 0) << "copy " << i;
    }
}

// A copy's sub-models are clones of the original's: one with an idle animation plays it at once, in a
// plain copy (the editor's) and in a clone of a model with a single definition.
TEST_F(PlacedModelTest, ASubModelOfACopyPlaysItsIdle) {
    PlacedModel& o = Loaded(std::string(R"((model data\m\low.mdl (model data\m\a.mdl )") + kAnims + "))");
    // The original is registered before it is copied, and each copy is registered in the loop
    // below before its child is looked at.
    location.levelObjects->Register(&o);
    ASSERT_EQ(o.children.count, 1);
    // Both starting points are needed: the child is animated and the top model is not, so an
    // animation seen on a copy's child can only be the child's own.
    ASSERT_TRUE(o.children[0]->IsAnimationPlaying());
    ASSERT_FALSE(o.IsAnimationPlaying()) << "the top model has no idle";
    PlacedModel& copy = Make();
    copy.CopyFrom(o);
    // With one definition in the file the clone's fresh pick can only land on the same one, so the
    // loop can hold the clone and the plain copy to the same expectations.
    PlacedModel& clone = *owned.emplace_back(static_cast<PlacedModel*>(o.Clone()));
    for (PlacedModel* made : {&copy, &clone}) {
        location.levelObjects->Register(made);
        ASSERT_EQ(made->children.count, 1);
        PlacedModel& child = *made->children[0];
        EXPECT_EQ(child.parent, made);
        EXPECT_EQ(child.definition, o.children[0]->definition);
        EXPECT_EQ(child.instance->parent, made->instance.get());
        EXPECT_TRUE(child.IsAnimationPlaying());
    }
}

// --- Text form and saved state ---

TEST_F(PlacedModelTest, ModelEntriesRoundTripThroughTheTextForm) {
    data.Write("data\\m\\t.model", std::string(R"((model data\m\a.mdl )") + kMaterials + ")");
    // Compared character for character with what is written back, so the indents, the order of the
    // entries and the three decimals are part of the check. The bark piece has no state and so no
    // line in the list.
    const std::string entry =
        " (obj MODEL\n  (id 1)\n  (pos 1.000 2.000 3.000 0.500)\n  (angs 0.000 1.000 0.000)\n"
        "  (file \"data\\m\\t.model\" 0)\n  (mats\n   (mat 0 \"rough\")\n   (mat 1 \"red\")\n  )\n"
        "  (scale 2.000 3.000 4.000)\n  (vis 0)\n )\n";
    PlacedModel& o = Make();
    Read(entry, o);
    ASSERT_NE(o.instance, nullptr);
    // The fourth number of the pos entry raises the drawn instance: 2.0 plus 0.5 gives 2.5.
    EXPECT_FLOAT_EQ(o.instance->GetPosition().y, 2.5f) << "the instance takes the placement read before it";
    EXPECT_EQ(o.queryable, 0);
    EXPECT_EQ(Written(o), entry);

    // By name while the switch is on; the unnamed piece (first in the chain) keeps its place.
    gameSession.saveMaterialNames = 1;
    SubMesh* bark = o.instance->FindByName("bark", nullptr);
    // Lends bark the set of the unnamed piece, because the definition gives it none and it would
    // otherwise have no material to write.
    bark->materialSet = o.instance->GetAt(0)->materialSet;
    // The release hands the new state to the piece as a bare pointer, so the test must not free
    // it.
    bark->SetMaterialState(bark->materialSet->CreateInstance("plain").release());
    const std::string named = Written(o);
    // The lines follow the chain: the unnamed piece by its number, then leaf and bark by name.
    EXPECT_NE(named.find("   (mat 0 \"rough\")\n   (matN \"leaf\" \"red\")\n   (matN \"bark\" \"plain\")\n"),
              std::string::npos)
        << named;
    PlacedModel& again = Make();
    // Read into a new object from the same definition file. There bark again has no set, so the
    // line naming "plain" for it has nothing to choose from and is passed over.
    Read(named, again);
    ASSERT_NE(again.instance->FindByName("leaf", nullptr)->materialState, nullptr);
    EXPECT_EQ(again.instance->FindByName("leaf", nullptr)->materialState->material->name, "red");
    EXPECT_EQ(again.instance->FindByName("bark", nullptr)->materialState, nullptr) << "bark has no set of its own";
}

TEST_F(PlacedModelTest, MaterialListsIgnoreWhatDoesNotExist) {
    data.Write("data\\m\\t.model", std::string(R"((model data\m\a.mdl )") + kMaterials + ")");
    PlacedModel& o = Make();
    // One good entry stands among several that lead nowhere: 7 is past the last piece, 2 is a
    // piece without a material set, "nope" names no piece, and "other" is an unknown word. Only
    // piece 1 may change, and reading must get through to the end.
    Read(R"((obj MODEL (file "data\m\t.model" 0) (mats (mat 1 "red") (mat 7 "red") (mat 2 "red") (matN "nope" "red")
        (other 1))))",
         o);
    EXPECT_EQ(o.instance->GetAt(1)->materialState->material->name, "red");
    EXPECT_EQ(o.instance->GetAt(2)->materialState, nullptr) << "no material set on piece 2";
    EXPECT_EQ(o.instance->GetAt(0)->materialState, nullptr) << "not named by an existing piece";
    // A name not in the set takes the state away; a word between the lists is passed by.
    PlacedModel& cleared = Make();
    // The first entry gives piece 1 its red state and the last asks for "blue", which its set
    // lacks. The null result shows both that the stray word did not stop the reading and that the
    // failed lookup cleared the earlier state.
    Read(R"((obj MODEL (file "data\m\t.model" 0) (mats (mat 1 "red") stray (mat 1 "blue"))))", cleared);
    EXPECT_EQ(cleared.instance->GetAt(1)->materialState, nullptr);
    // A bare model: visible objects write no vis line, and the file has no index.
    PlacedModel& bare = Make();
    Read(R"((obj MODEL (file "data\m\a.mdl") (vis 3)))", bare);
    const std::string text = Written(bare);
    // The scale follows the file line directly and the object closes right after it, so this one
    // search also proves that neither a material list nor a vis line was written. A vis of 3 is
    // read as a plain 1.
    EXPECT_NE(text.find("  (file \"data\\m\\a.mdl\")\n  (scale 50.000 50.000 50.000)\n )"), std::string::npos) << text;
    EXPECT_EQ(bare.queryable, 1);
}

TEST_F(PlacedModelTest, RequestedAnimationsAreSavedAndRestored) {
    PlacedModel& o = Loaded(std::string(R"((model data\m\a.mdl )") + kAnims + ")");
    // An object that only plays its idle has nothing to save, and with no request there is nothing
    // to hang an end event on, so the setter refuses. After PlayAnimation the same call succeeds.
    EXPECT_FALSE(o.HasSaveState());
    EXPECT_FALSE(o.SetAnimationEndEvent(12));
    ASSERT_TRUE(o.PlayAnimation("shake", 3, 1.0f, 0, 0, true));
    EXPECT_TRUE(o.SetAnimationEndEvent(12));
    // One step is taken first, so that the state is saved from a request already under way.
    o.Animate();
    ChunkWriter writer;
    writer.BeginList("obj", 0);
    o.SaveState(writer);
    writer.EndList();
    // The writer gives up its chunk to the caller, who must call Free on it and then delete it.
    // Holding it in a unique_ptr does both even when an ASSERT leaves the test early.
    struct FreeChunk {
        void operator()(Chunk* chunk) const {
            chunk->Free();
            delete chunk;
        }
    };
    std::unique_ptr<Chunk, FreeChunk> saved(writer.Detach());
    ASSERT_NE(saved, nullptr);

    // A fresh object with no request of its own, so whatever request it has after LoadState came
    // from the saved chunk.
    PlacedModel& restored = Loaded(std::string(R"((model data\m\a.mdl )") + kAnims + ")");
    ChunkReader reader(saved.get());
    restored.LoadState(reader);
    ASSERT_NE(restored.request, nullptr);
    EXPECT_EQ(restored.request->name, "shake");
    EXPECT_FLOAT_EQ(restored.request->length, 3);
    // Compared with the original's time and not with a fixed number, since that request had
    // already been stepped.
    EXPECT_FLOAT_EQ(restored.request->time, o.request->time);
    EXPECT_EQ(restored.request->endEvent, 12);
}

// --- Animation ---

TEST_F(PlacedModelTest, ShakeChecksAreStaggeredByIdAndReturnToIdle) {
    DynamicObjectManager& actors = *location.dynamicObjects;
    // The grid needs its size before any actor is added, because actors are kept by cell.
    actors.SetGrid(4, 4);
    const std::string text = std::string(R"((model data\m\a.mdl )") + kAnims + ")";
    PlacedModel& a = Loaded(text);
    PlacedModel& b = Loaded(text);
    location.levelObjects->Register(&a);
    location.levelObjects->Register(&b);
    // The turn to look for nearby actors depends on the id, so the test needs two neighbouring ids
    // to put the objects out of step.
    ASSERT_EQ(b.id, a.id + 1);
    // Repeats the object's shake radius: 0.3 of the shorter of the box's two ground sides. The
    // actors are placed by it, so it must follow any change to the rule.
    const float r = 0.3f * std::min(a.boxMax.x - a.boxMin.x, a.boxMax.z - a.boxMin.z);
    Vec3 at;
    a.GetWorldPosition(at);
    // An idle actor just inside the shake radius, and one just outside the height band.
    Actor* inside = new Actor;
    inside->actionState = 0x2;
    inside->SetPosition({at.x + 0.9f * r, at.y, at.z});
    actors.Add(inside, true);
    Actor* above = new Actor;
    above->actionState = 0x2;
    // This actor stands right over the object and stays for the whole test, so the last check also
    // shows that it never sets off a shake by itself.
    above->SetPosition({at.x, at.y + 51.0f, at.z});
    actors.Add(above, true);
    // Makes the sum of the frame counter and a's id a multiple of 5, which is a's turn. With id 1
    // the counter becomes 4 and the sum 5; b, with id 2, has 6 and does not look in this frame.
    frameCounter = 5 - a.id % 5;
    a.Animate();
    b.Animate();
    EXPECT_EQ(a.animationState, PlacedModel::kShaking);
    EXPECT_EQ(b.animationState, PlacedModel::kIdle) << "its turn is the next frame";
    // One cycle of the shake (it stops on the step after its end), then idle again.
    frameTime = 0.5;
    // The counter must advance too. Otherwise it would still be a's turn, and the actor inside the
    // radius could set the shake off again.
    ++frameCounter;
    a.Animate();
    ++frameCounter;
    a.Animate();
    EXPECT_EQ(a.animationState, PlacedModel::kIdle);
    EXPECT_TRUE(a.IsAnimationPlaying());
    EXPECT_EQ(a.instance->animation->name, "idle");
    EXPECT_EQ(a.instance->animation->position, 0.0f) << "from where the shake left it, not a random point";
    // Out of reach (moved beyond the radius), the next turn stays idle.
    inside->SetPosition({at.x + 2.0f * r + 100.0f, at.y, at.z});
    // The actor is moved directly, so the grid is told afterwards to list it in the cell where it
    // now stands.
    actors.UpdateCell(inside);
    // Goes forward to a's next turn: with id 1 and the counter at 6, the sum is 7, so 3 is added
    // and the sum becomes 10. On any other frame the object would stay idle without having looked.
    frameCounter += 5 - (frameCounter + a.id) % 5;
    a.Animate();
    EXPECT_EQ(a.animationState, PlacedModel::kIdle);
}

TEST_F(PlacedModelTest, AnEndEventRunsOnceWhenTheAnimationStops) {
    ASSERT_NE(location.behaviours, nullptr);  // the event goes to the location's own behaviours
    PlacedModel& o = Loaded(std::string(R"((model data\m\a.mdl )") + kAnims + ")");
    ASSERT_TRUE(o.PlayAnimation("shake", 1, 1.0f, 0, 0, true));
    // Must come after PlayAnimation, since the event is kept in the request.
    o.SetAnimationEndEvent(12);
    o.Animate();
    EXPECT_EQ(o.request->endEvent, 12) << "still playing";
    frameTime = 0.5;
    o.Animate();
    o.Animate();  // the step after its end stops it
    EXPECT_FALSE(o.IsAnimationPlaying());
    EXPECT_EQ(o.request->endEvent, 0) << "ran and cleared";
    // A further step with the animation already stopped: the event stays cleared, so there is
    // nothing left to run a second time.
    o.Animate();
    EXPECT_EQ(o.request->endEvent, 0);
}

TEST_F(PlacedModelTest, SoundEventsPlayOnlyWhileTheObjectIsSeen) {
    PlacedModel& o = Loaded(R"((model data\m\a.mdl))");
    SoundEventData sound;
    sound.name = "click.wav";
    // The object counts as seen if it was visible in either of two passes. Both are cleared first,
    // then the second alone is set, which is enough.
    o.visibleInPass[0] = o.visibleInPass[1] = 0;
    EXPECT_FALSE(o.listener.OnAnimationEvent(kEventSound, &sound));
    o.visibleInPass[1] = 1;
    EXPECT_TRUE(o.listener.OnAnimationEvent(kEventSound, &sound));
    // The object is still seen here, so the refusal comes from the kind of event: it answers a
    // sound event but not a step event.
    EXPECT_FALSE(o.listener.OnAnimationEvent(kEventStep, &sound));
}

// --- Fading and drawing ---

TEST_F(PlacedModelTest, FadeStepsByTheObstructFlags) {
    struct Case {
        uint16_t flags;
        float start;
        bool hides;
        float expected;
    };
    // At 0.05 seconds a frame the fade moves by 0.125, by 0.5 with the fast flag, and all the way
    // with the at-once flag. Values within a hair of either end are left alone, as with 0.99995
    // and 0.00005. A step past the end is held there: 0.96 plus 0.125 gives 1.0.
    const Case cases[] = {
        {kObstructCamCollide, 0, true, 0.125f},
        {kObstructCamCollide | kObstructFast, 0, true, 0.5f},
        {kObstructCamCollide | kObstructFast | kObstructAtOnce, 0, true, 1.0f},
        {kObstructCamCollide, 0.99995f, true, 0.99995f},
        {kObstructCamCollide, 0.5f, false, 0.375f},
        {kObstructCamCollide, 0.00005f, false, 0.00005f},
        {kObstructCamCollide, 0.96f, true, 1.0f},
    };
    frameTime = 0.05;
    for (const Case& c : cases) {
        PlacedModel& o = Make();
        ASSERT_TRUE(o.Load("data\\m\\a.mdl", -1));
        o.obstructFlags = c.flags;
        o.fade = c.start;
        // The covering mark is set by hand in place of a real view test. CheckObstruction turns it
        // into a state, and UpdateFade then moves the fade by that state, so the two calls must
        // keep this order.
        o.coversView = c.hides ? 1 : 0;
        o.CheckObstruction({0, 0, 0, 0});
        o.UpdateFade();
        EXPECT_FLOAT_EQ(o.fade, c.expected) << c.flags << " from " << c.start;
        EXPECT_EQ(o.GetCameraFlags(), 4);
    }
}

TEST_F(PlacedModelTest, FloorsAboveTheOpenLevelFadeFastAndFreeTheCamera) {
    Building house;
    house.scale = {1, 1, 1};
    for (int i = 0; i < 2; ++i) house.levels.push_back(new BuildingLevel(&house));
    house.RenumberLevels();
    // Points the member list at the upper storey, so that AddMember below puts the model there.
    house.memberLinks = &house.levels[1]->links;
    PlacedModel& o = Make();
    ASSERT_TRUE(o.Load("data\\m\\a.mdl", -1));
    o.obstructFlags = kObstructModel;
    house.AddMember(&o);
    o.groupLink->frameProvider = house.levels[1];
    house.openLevel = 1;
    o.queryable = 1;
    // Looks from z 500 straight at the origin, where the model stands, because CheckVisible must
    // succeed: the building checked next is known once the model has been seen.
    ApplyPerspective(d, Vec3{0, 0, 500}, Vec3{0, 0, -1}, 60, 0.75f, 1, 5000);
    ASSERT_TRUE(o.CheckVisible());
    EXPECT_EQ(o.building, &house);
    o.UpdateFade();
    EXPECT_EQ(o.obstructState, PlacedModel::kAboveFloor);
    // A single step of 0.5 is the fast rate, although this model has no fast flag: being above the
    // open level is enough.
    EXPECT_FLOAT_EQ(o.fade, 0.5f);
    EXPECT_EQ(o.GetCameraFlags(), 0);
    int level = 0, second_ = 0, third = 0;
    EXPECT_EQ(o.GetBuildingLevel(&level, &second_, &third), &house);
    // Storeys are numbered from 1, so levels[1] is 2. With level 1 open the model is above it and
    // lets the camera through; with level 2 open it is not, and its camera flag of 2 comes back.
    EXPECT_EQ(level, 2);
    house.openLevel = 2;
    EXPECT_EQ(o.GetCameraFlags(), 2);
    o.UpdateFade();
    EXPECT_EQ(o.obstructState, PlacedModel::kNotHiding);
    // Comes back at the fast rate as well: one step takes it from 0.5 to 0.
    EXPECT_FLOAT_EQ(o.fade, 0.0f);
    // The building lives on the stack and the model lives until TearDown, so the link must be
    // undone while both still exist.
    house.RemoveMember(o.groupLink);
}

// A sub-model belongs to its parent's storey: above the open level it fades with the model it hangs
// on, and frees the camera as the model does.
TEST_F(PlacedModelTest, ASubModelFadesWithItsStorey) {
    Building house;
    house.scale = {1, 1, 1};
    for (int i = 0; i < 2; ++i) house.levels.push_back(new BuildingLevel(&house));
    house.RenumberLevels();
    house.memberLinks = &house.levels[1]->links;
    PlacedModel& o = Loaded(R"((model data\m\a.mdl (model data\m\low.mdl)))");
    location.levelObjects->Register(&o);
    ASSERT_EQ(o.children.count, 1);
    // Only the parent joins the building. The sub-model has no membership of its own and must find
    // the storey through the model it hangs on.
    house.AddMember(&o);
    o.groupLink->frameProvider = house.levels[1];
    house.openLevel = 1;
    ApplyPerspective(d, Vec3{0, 0, 500}, Vec3{0, 0, -1}, 60, 0.75f, 1, 5000);
    for (PlacedModel* piece : {&o, o.children[0]}) {
        SCOPED_TRACE(piece == &o ? "the storey's model" : "its sub-model");
        piece->queryable = 1;
        ASSERT_TRUE(piece->CheckVisible());
        EXPECT_EQ(piece->building, &house);
        piece->UpdateFade();
        EXPECT_EQ(piece->obstructState, PlacedModel::kAboveFloor);
        EXPECT_FLOAT_EQ(piece->fade, 0.5f);
        EXPECT_EQ(piece->GetCameraFlags(), 0);
    }
    house.RemoveMember(o.groupLink);
}

TEST_F(PlacedModelTest, AGroupHidesTogetherAndGroupHideDrawsNothing) {
    ObjectGroup group;
    PlacedModel& hider = Make();
    PlacedModel& mate = Make();
    HideTogether(group, {&hider, &mate}, kObstructCamCollide | kObstructGroupHide);
    ASSERT_FALSE(HasFatalFailure());
    // A recognisable frame number, so the group's stamp below can be seen to come from it.
    location.frameNumber = 40;
    hider.coversView = 1;
    hider.CheckObstruction({0, 0, 0, 0});
    // Checked after the hider, which is the one that stamps the group. The mate covers nothing
    // itself, so its state can only come from that stamp.
    mate.CheckObstruction({0, 0, 0, 0});
    EXPECT_EQ(hider.obstructState, PlacedModel::kHiddenWithGroup);
    EXPECT_EQ(group.obstructStamp, 40);
    mate.UpdateFade();
    EXPECT_EQ(mate.obstructState, PlacedModel::kHiddenWithGroup);
    // Drops whatever was recorded before, so that the draws counted next come from this Render
    // alone.
    nd.backend->trace.clear();
    mate.Render(1, 0, 0, 0);
    EXPECT_TRUE(Draws().empty());
    // Without the group-hide flag the same hidden mate is drawn again, so it is the flag and not
    // the state alone that suppresses drawing.
    mate.obstructFlags = kObstructCamCollide;
    mate.Render(1, 0, 0, 0);
    EXPECT_FALSE(Draws().empty());
    for (PlacedModel* o : {&hider, &mate}) group.RemoveMember(o->groupLink);
}

// The group's mark of a hiding member holds for the frame it was set in: once the location's update
// has moved on and no member hides the hero, the others come back.
TEST_F(PlacedModelTest, AGroupHiddenTogetherShowsAgainInALaterFrame) {
    ASSERT_TRUE(location.CreateTerrainGrid(4, 4, "group.trn"));
    ObjectGroup group;
    PlacedModel& hider = Make();
    PlacedModel& mate = Make();
    HideTogether(group, {&hider, &mate}, kObstructCamCollide | kObstructAtOnce);
    ASSERT_FALSE(HasFatalFailure());
    auto frame = [&](bool covers) {
        // The update comes first because it moves the frame number on which the group's mark
        // depends. All members are then checked before any of them fades, so a mark set by one is
        // in place when the others read it, whatever their order.
        location.Update();
        hider.coversView = covers ? 1 : 0;
        for (PlacedModel* o : {&hider, &mate}) o->CheckObstruction({0, 0, 0, 0});
        for (PlacedModel* o : {&hider, &mate}) o->UpdateFade();
    };
    frame(false);
    EXPECT_EQ(mate.obstructState, PlacedModel::kNotHiding) << "no member has hidden the hero yet";
    // With the at-once flag a single frame reaches either end, so the fades can be compared with
    // exactly 1 and 0.
    frame(true);
    EXPECT_EQ(mate.obstructState, PlacedModel::kHiddenWithGroup);
    EXPECT_EQ(mate.fade, 1.0f);
    const int32_t hidden = location.frameNumber;
    frame(false);
    EXPECT_GT(location.frameNumber, hidden);
    EXPECT_EQ(mate.obstructState, PlacedModel::kNotHiding) << "the mark of an earlier frame";
    EXPECT_EQ(mate.fade, 0.0f);
    for (PlacedModel* o : {&hider, &mate}) group.RemoveMember(o->groupLink);
}

// A model made a member of a group, by framing it alone or by adding it to a turned group that
// stands elsewhere, stays where it stands: the placement it is drawn with becomes relative too, and
// its world box stays.
TEST_F(PlacedModelTest, AModelMadeAMemberStaysWhereItStands) {
    // Both ways of joining must keep the model in place: a group built around it, and a group that
    // already has a place and a turn of its own.
    for (const bool framed : {true, false}) {
        SCOPED_TRACE(framed ? "framed" : "added");
        PlacedModel& o = Loaded(R"((model data\m\a.mdl))");
        o.SetLocation(&location);
        o.SetPosition({100, 5, -40});
        o.SetAngleY(0.5f);
        // Taken by value, since joining the group rewrites the placement that the pointer leads
        // to.
        const Mat34 before = *WorldMatrixOf(&o);
        const Vec3 low = o.boxMin, high = o.boxMax;
        ObjectGroup group;
        group.scale = {1, 1, 1};
        group.SetLocation(&location);
        if (framed) {
            group.BuildFromObjects({&o}, nullptr);
        } else {
            // Moved and turned before the model joins, so the relative placement must differ from
            // the world one; a group at the origin without a turn would hide a missing conversion.
            group.SetPosition({30, 0, 10});
            group.SetAngleY(0.3f);
            ASSERT_TRUE(group.AddMember(&o));
        }
        ASSERT_EQ(o.GetContainer(), &group);
        const Mat34 after = *WorldMatrixOf(&o);
        EXPECT_VEC3_NEAR(after.pos, before.pos.x, before.pos.y, before.pos.z, 1e-3f);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(after.rot.m[i], before.rot.m[i], 1e-4f) << i;
        // The box the sectors list it by.
        EXPECT_VEC3_NEAR(o.boxMin, low.x, low.y, low.z, 1e-3f);
        EXPECT_VEC3_NEAR(o.boxMax, high.x, high.y, high.z, 1e-3f);
        group.RemoveMember(o.groupLink);
    }
}

// A grouped model with sub-models: a mate is related through the model's own membership (9), not
// through a child chain, and a sub-model reaches the group through its parent (11).
TEST_F(PlacedModelTest, GroupMatesRelateThroughTheModelsOwnMembership) {
    ObjectGroup group, other;
    group.scale = other.scale = {1, 1, 1};
    PlacedModel& top = Loaded(R"((model data\m\a.mdl (model data\m\low.mdl)))");
    ASSERT_EQ(top.children.count, 1);
    PlacedModel& mate = Make();
    PlacedModel& stranger = Make();
    // The mate and the stranger share a model file but not a group, so only membership can make
    // the difference in the results below.
    for (PlacedModel* o : {&mate, &stranger}) ASSERT_TRUE(o->Load("data\\m\\a.mdl", -1));
    group.AddMember(&top);
    group.AddMember(&mate);
    other.AddMember(&stranger);

    EXPECT_EQ(top.GetRelation(&mate), 9);
    EXPECT_EQ(mate.GetRelation(&top), 9);
    // The sums from before apply: 1 for related, 2 for going up to the parent and 8 for the shared
    // group make 11.
    EXPECT_EQ(top.children[0]->GetRelation(&mate), 11);
    EXPECT_EQ(top.GetRelation(&stranger), 0);
    EXPECT_EQ(stranger.GetRelation(top.children[0]), 0);
    for (PlacedModel* o : {&top, &mate}) group.RemoveMember(o->groupLink);
    other.RemoveMember(stranger.groupLink);
}

// --- Stored lighting and colours ---

TEST_F(PlacedModelTest, StoredLightingTakesListColoursAndTheCallbackBeyondThem) {
    // Light and ambient alike: the location's light rule gives that colour whatever the normal.
    location.lightColour = location.ambientColour = LocationColour{0.0f, 1.0f, 0.0f, 1.0f, 0xFF00FF00u};
    PlacedModel& plain = Loaded(R"((model data\m\a.mdl))");
    plain.SetLocation(&location);
    plain.ComputeLighting();
    // The colours come out as pure green in every vertex, which is the location's colour and so
    // the callback's result.
    for (uint32_t c : AllColours(plain.instance->First())) EXPECT_EQ(c, 0xFF00FF00u);

    // 66 pieces with a definition colour: only the first 64 take it.
    std::vector<Mdl2MeshDesc> many;
    for (int i = 0; i < 66; ++i) many.push_back(Upright("t", "", static_cast<float>(i)));
    data.Write("data\\m\\many.mdl", WriteMdl2(many));
    // The definition's colour of 1 0 0 becomes 0xFFFF0000. Pieces count from the head of the
    // chain, so 63 is the last to take it, while 64 and 65 fall back to the callback's green.
    PlacedModel& big = Loaded(R"((model data\m\many.mdl (color 1 0 0)))", 0, "many.model");
    big.SetLocation(&location);
    big.ComputeLighting();
    EXPECT_EQ(big.instance->GetAt(63)->vertices[0].colour, 0xFFFF0000u);
    EXPECT_EQ(big.instance->GetAt(64)->vertices[0].colour, 0xFF00FF00u);
    EXPECT_EQ(big.instance->GetAt(65)->vertices[0].colour, 0xFF00FF00u);

    PlacedModel& lit = Loaded(R"((model data\m\a.mdl (realTimeLights 1)))", 0, "lit.model");
    lit.SetLocation(&location);
    const std::vector<uint32_t> before = AllColours(lit.instance->First());
    // A model lit in real time keeps its vertex colours as they are, so the call must change
    // nothing, even though the location's light is set.
    lit.ComputeLighting();
    EXPECT_EQ(AllColours(lit.instance->First()), before);
}

TEST_F(PlacedModelTest, LightsComeFromTheLocationsManager) {
    LightManager lights;
    lights.Reset();
    Light lamp;
    InitPointLight(&lamp, Vec3{0, 0, 10}, 0xFFFFFFFFu, 1000, 1.0f, 0.0f, 0.0f, 1.0f);
    lights.AddLight(&lamp, 0);
    location.lightManager = &lights;
    // With the callback giving black, any other colour in the stored lighting must have come from
    // the lamp.
    location.lightColour.packed = 0xFF000000u;

    // Stored lighting: the static lights brighten what the callback gave.
    PlacedModel& baked = Loaded(R"((model data\m\a.mdl))");
    baked.SetLocation(&location);
    baked.SetPosition({0, 0, 0});
    baked.ComputeLighting();
    EXPECT_NE(baked.instance->First()->vertices[0].colour, 0xFF000000u);
    EXPECT_EQ(lights.selection.count, 0) << "the selection is cleared";

    // Real-time lights: the device's lights near the box and the location's ambient colour.
    PlacedModel& live = Loaded(R"((model data\m\a.mdl (realTimeLights 1)))", 0, "live.model");
    live.SetLocation(&location);
    live.SetPosition({0, 0, 0});
    ASSERT_TRUE(live.UsesRealTimeLights());
    // Takes the other path: nothing is stored in the vertices, and the one lamp in reach is
    // switched on along with the location's ambient colour.
    live.SelectLights(&lights);
    EXPECT_EQ(lights.ambient, location.ambientColour.packed);
    EXPECT_EQ(lights.enabledCount, 1);
    lights.Clear();
    // The manager is local to this test, so the location must let go of it before it is destroyed.
    location.lightManager = nullptr;
}

TEST_F(PlacedModelTest, RealTimeLightsWriteOnlyTheChildrensColourBlocks) {
    PlacedModel& o = Loaded(R"((model data\m\a.mdl (realTimeLights 1)
        (model data\m\low.mdl (realTimeLights 0)) (model data\m\low.mdl (realTimeLights 0))))");
    ASSERT_EQ(o.children.count, 2);
    // A block is two bytes followed by four for each vertex colour. The parent is lit in real time
    // and adds no block of its own, so the total is just the two children's.
    const int block = 2 + 4 * o.children[0]->instance->totalVertexCount;
    EXPECT_EQ(o.GetVertexColoursSize(), 2 * block);
    char* bytes = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&bytes, &size);
    o.WriteVertexColours(f);
    // The stream must be closed before bytes and size are read, because only a flush or a close
    // brings them up to date. The buffer then belongs to the caller and is freed below.
    std::fclose(f);
    EXPECT_EQ(size, static_cast<size_t>(2 * block));
    std::vector<uint8_t> buffer(static_cast<size_t>(2 * block));
    int at = 0;
    o.StoreVertexColours(buffer.data(), at);
    EXPECT_EQ(at, 2 * block);
    // The form written to a file and the form stored in memory must match byte for byte, since the
    // same reader has to find its way through both.
    EXPECT_EQ(std::string(bytes, size), std::string(buffer.begin(), buffer.end()));
    std::free(bytes);
    at = 0;
    // Finds each block's place in the buffer and moves the offset on. The parent gets -1 for
    // having none, and the second child's colours begin after one whole block and its own two
    // leading bytes.
    o.LocateVertexColours(buffer.data(), at, 2 * block);
    EXPECT_EQ(at, 2 * block);
    EXPECT_EQ(o.instance->colourOffset, -1);
    EXPECT_EQ(o.children[1]->instance->colourOffset, block + 2);
}

// --- Walkable area ---

TEST_F(PlacedModelTest, TheAreaFollowsTheObjectsTurnsAndMoves) {
    data.Write("data\\m\\floor.mdl",
               WriteMdl2({MeshOf("t", "", {Vec3{0, 0, 0}, Vec3{2, 0, 0}, Vec3{0, 0, -2}}), Upright("t", "", 5)}));
    PlacedModel& none = Loaded(R"((model data\m\floor.mdl))");
    EXPECT_EQ(none.pathArea, nullptr);
    PlacedModel& o = Loaded(R"((model data\m\floor.mdl (size 10) (area 1)))", 0, "floor.model");
    ASSERT_NE(o.pathArea, nullptr);
    // The area comes from the flat triangle. It is first in the file and so last in the chain,
    // which makes it number 1 here and not 0.
    EXPECT_EQ(o.pathsPart, o.instance->GetAt(1));
    o.SetPosition({100, 0, 0});
    o.OnPlaced();
    const Vec3 corner = o.pathArea->vertices[1];
    // Vertex 1 lies at x 2 in the file; times the size of 10, plus the position of 100, gives 120.
    EXPECT_NEAR(corner.x, 120, 1e-3f) << "world positions after placing";

    // A quarter turn about y carries the area exactly where the turned model's vertices go.
    o.SetAngleY(1.5707964f);
    const Vec3 turned = o.pathArea->vertices[1];
    // Marks the area as out of date so that UpdatePathArea works it out afresh from the model. The
    // result must agree with what SetAngleY had already done to the vertices.
    o.pathArea->dirty = 1;
    o.UpdatePathArea();
    EXPECT_NEAR(turned.x, o.pathArea->vertices[1].x, 1e-3f);
    EXPECT_NEAR(turned.z, o.pathArea->vertices[1].z, 1e-3f);
    // Guards against a turn that did nothing, which would pass the two comparisons above: the
    // corner's arm is 20 long, so a quarter turn moves its z by far more than 10.
    EXPECT_GT(std::abs(turned.z - corner.z), 10);
    o.SetAngles({0, 0, 0});
    EXPECT_NEAR(o.pathArea->vertices[1].z, turned.z, 1e-3f) << "SetAngles leaves the area";

    o.OnMoveStarted();
    EXPECT_EQ(o.pathArea->spare, 1);
    o.OnMovedBy({0, 0, 7});
    EXPECT_EQ(o.pathArea->dirty, 1);
    // The area moves by the given step alone. It still has the quarter turn, because SetAngles did
    // not undo it.
    EXPECT_NEAR(o.pathArea->vertices[1].z, turned.z + 7, 1e-3f);
    o.SetShiftY(3);
    EXPECT_NEAR(o.pathArea->vertices[1].y, 3, 1e-3f);
}

// A group that a behaviour moves towards a target takes its member's walkable area along step by
// step; the member knows while the move lasts, and the manager's next update of the member finds the
// area where the model stands.
TEST_F(PlacedModelTest, AGroupMovingToItsTargetTakesItsMembersAreaAlong) {
    data.Write("data\\m\\floor.mdl",
               WriteMdl2({MeshOf("t", "", {Vec3{0, 0, 0}, Vec3{2, 0, 0}, Vec3{0, 0, -2}}), Upright("t", "", 5)}));
    PlacedModel& floor = Loaded(R"((model data\m\floor.mdl (size 10) (area 1)))", 0, "floor.model");
    ASSERT_NE(floor.pathArea, nullptr);
    floor.SetLocation(&location);
    floor.SetPosition({100, 0, 0});
    floor.OnPlaced();
    const Vec3 corner = floor.pathArea->vertices[1];
    ObjectGroup group;
    group.scale = {1, 1, 1};
    group.SetLocation(&location);
    // Joins after it was placed, so the area already has world positions when the group begins to
    // move.
    ASSERT_TRUE(group.AddMember(&floor));

    // One unit a frame (speed 20, frames of 0.05 s).
    group.SetMoveTarget({0, 0, 40}, 20.0f, 0);
    EXPECT_EQ(floor.pathArea->spare, 1) << "the member is told the move began";
    // Ten updates at one unit each bring the model and its area to z 10, a quarter of the way,
    // where a lagging area would show.
    for (int i = 0; i < 10; ++i) group.Update();
    Vec3 at;
    floor.GetWorldPosition(at);
    EXPECT_NEAR(at.z, 10.0f, 1e-3f);
    EXPECT_NEAR(floor.pathArea->vertices[1].z, corner.z + 10.0f, 1e-3f) << "the area stayed behind";
    EXPECT_NEAR(floor.pathArea->vertices[1].x, corner.x, 1e-3f);
    // Thirty more steps are needed to reach 40. The cap of 40 ends the loop even if the target
    // were never dropped, and the next check then fails instead of the test hanging.
    for (int i = 0; i < 40 && group.moveTarget; ++i) group.Update();
    EXPECT_EQ(group.moveTarget, nullptr);
    EXPECT_EQ(floor.pathArea->spare, 0) << "the member is told the move ended";
    // The member's own update must agree with the steps added up so far, so the area neither jumps
    // nor counts the move twice.
    floor.Update();
    EXPECT_NEAR(floor.pathArea->vertices[1].z, corner.z + 40.0f, 1e-3f);
    group.RemoveMember(floor.groupLink);
}

// --- The camera's hit test ---

// The camera's pitch is kept down by the wall part of the models that keep it out: a segment that
// meets only drawn pieces passes, one through the "_wall" piece (never drawn) is stopped.
TEST_F(PlacedModelTest, TheWallPartStopsTheCamerasSegmentWhereDrawnPiecesDoNot) {
    // At scale 50, in the plane z = 0: drawn pieces at x 0..50 and 200..250, the wall at 100..150,
    // each a triangle up to 50.
    data.Write("data\\m\\walled.mdl",
               WriteMdl2({Upright("t0", "bark", 0), Upright("w", "_wall", 2), Upright("t2", "", 4)}));
    // The three models differ in one thing each: the second lacks the camera word and the third
    // lacks the wall piece. Both the flag and the piece are needed to stop the camera.
    PlacedModel& keeper = Loaded(R"((model data\m\walled.mdl (camCollide UP)))", 0, "up.model");
    PlacedModel& plain = Loaded(R"((model data\m\walled.mdl))", 0, "plain.model");
    PlacedModel& unwalled = Loaded(R"((model data\m\a.mdl (camCollide UP)))", 0, "unwalled.model");
    for (PlacedModel* o : {&keeper, &plain, &unwalled}) {
        o->SetPosition({0, 0, 0});
        location.levelObjects->Register(o);
    }
    ASSERT_NE(keeper.instance->wallPart, nullptr);
    ASSERT_EQ(keeper.GetCameraFlags(), 2);
    ASSERT_EQ(plain.GetCameraFlags(), 0);
    struct Case {
        float x, y;
        bool hit;
    };
    // At x 110 the segment meets the wall at height 10 but passes beside the triangle at height
    // 45, though still within its box. The points at 10 and 210 go through drawn pieces, and 75
    // goes through the gap between pieces.
    const Case cases[] = {{110, 10, true}, {110, 45, false}, {10, 10, false}, {210, 10, false}, {75, 10, false}};
    for (const Case& c : cases) {
        Vec3 hit;
        EXPECT_EQ(keeper.HitWallPart(hit, {c.x, c.y, 100}, {c.x, c.y, -100}, nullptr), c.hit) << c.x << ", " << c.y;
    }
    Vec3 hit;
    float nearest = 1e9f;
    ASSERT_TRUE(keeper.HitWallPart(hit, {110, 10, 100}, {110, 10, -100}, &nearest));
    // The value handed back is a squared distance: the segment starts at z 100 and meets the plane
    // at 0, so it is 100 times 100.
    EXPECT_NEAR(nearest, 100.0f * 100.0f, 1.0f);
    EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
    EXPECT_FALSE(unwalled.HitWallPart(hit, {110, 10, 100}, {110, 10, -100}, nullptr)) << "no wall part";

    // Only models drawn this frame (pass 0) whose camera flags have 2 count.
    LevelObjectManager& objects = *location.levelObjects;
    const Vec3 from = {110, 10, 100}, to = {110, 10, -100};
    EXPECT_FALSE(objects.HitTestPlacedModels(from, to)) << "nothing drawn";
    // The list is filled by hand in place of a drawn frame. It is cleared at the end so that it
    // does not keep pointers to objects that TearDown destroys.
    objects.passLists[0].Append(&plain);
    EXPECT_FALSE(objects.HitTestPlacedModels(from, to)) << "a model that lets the camera through";
    objects.passLists[0].Append(&keeper);
    EXPECT_TRUE(objects.HitTestPlacedModels(from, to));
    EXPECT_FALSE(objects.HitTestPlacedModels({10, 10, 100}, {10, 10, -100})) << "through a drawn piece";
    objects.passLists[0].Clear();
}

// --- Editor ---

TEST_F(PlacedModelTest, CyclingMaterialsWrapsAndReachesTheReplacement) {
    PlacedModel& o = Loaded(std::string(R"((model data\m\a.mdl (onObstructView MODEL data\m\low.mdl) )") + kMaterials + ")");
    ASSERT_NE(o.replacement, nullptr);
    SubMesh* leaf = o.instance->GetAt(1);
    const char* forward[] = {"green", "red", "green"};
    // From no state the first step forward gives the first material, the next gives the last, and
    // the third wraps round to the first.
    for (const char* expected : forward) {
        o.CycleSubMeshMaterial(leaf, true);
        EXPECT_EQ(leaf->materialState->material->name, expected);
        // Looked up by name, because the replacement is another model whose pieces need not sit at
        // the same numbers.
        SubMesh* twin = o.replacement->FindByName("leaf", nullptr);
        ASSERT_NE(twin->materialState, nullptr);
        EXPECT_EQ(twin->materialState->material->name, expected);
    }
    leaf->SetMaterialState(nullptr);
    o.CycleSubMeshMaterial(leaf, false);
    EXPECT_EQ(leaf->materialState->material->name, "red") << "backward from none gives the last";
    o.CycleSubMeshMaterial(o.instance->GetAt(2), true);
    EXPECT_EQ(o.instance->GetAt(2)->materialState, nullptr) << "no set, no change";

    // The editor's pick names the piece under the cursor, and its part step cycles that piece.
    o.SetPosition({0, 0, 0});
    Vec3 hit;
    // The pick counts pieces from 1 along the chain, leaving 0 for a miss. So leaf, which GetAt
    // knows as 1, is 2 here.
    EXPECT_EQ(o.RayPick(hit, {110, 10, 100}, {110, 10, -100}, nullptr, false, 0), 2) << "leaf, the second piece";
    EXPECT_EQ(o.RayPick(hit, {10, 10, 100}, {10, 10, -100}, nullptr, false, 0), 3) << "the file's first, last in the chain";
    EXPECT_EQ(o.RayPick(hit, {75, 10, 100}, {75, 10, -100}, nullptr, false, 0), 0);
    // StepPart takes the number just as RayPick returns it, so the two can be joined without a
    // change of counting.
    o.StepPart(2, true);
    EXPECT_EQ(leaf->materialState->material->name, "green") << "red steps on to the first";
    o.StepPart(2, false);
    EXPECT_EQ(leaf->materialState->material->name, "red");
    // The numbers on both sides of the valid range of 1 to 3, including the 0 of a missed pick,
    // must be ignored.
    for (int32_t none : {0, 4, -1}) o.StepPart(none, true);
    EXPECT_EQ(leaf->materialState->material->name, "red") << "no piece there";
}

// The editor's information lines: the id; the definition file with the definition's place in it, or
// the bare model file; the mesh animation playing with its key frames (a skeletal model plays none
// of those, so its line stays empty); the picked piece with its texture and material.
TEST_F(PlacedModelTest, InformationLinesNameTheFileTheAnimationAndThePickedPiece) {
    const std::string second = std::string(R"((model data\m\a.mdl )") + kAnims + " " + kMaterials + ")";
    PlacedModel& o = Loaded("(model data\\m\\low.mdl) " + second, 1);
    ASSERT_TRUE(o.PlayAnimation("shake", 3, 1.0f, 0, 0, true));
    o.Animate();  // half of the first frame's time
    char line[GameObject::kDebugTextSize];
    const auto text = [&](PlacedModel& model, int n, const SubMesh* picked) {
        // Tells a line that does not exist, which gives null, from one that exists but is empty.
        const char* got = model.DebugText(n, line, picked);
        return got ? std::string(got) : std::string("(none)");
    };
    EXPECT_EQ(text(o, 0, nullptr), "id: " + std::to_string(o.id));
    EXPECT_EQ(text(o, 1, nullptr), "\"data\\m\\t.model\" 1");
    EXPECT_EQ(text(o, 2, nullptr), "Anim: \"shake\"  [k0  ->  k1]");
    EXPECT_EQ(text(o, 3, nullptr), "") << "nothing picked";
    SubMesh* leaf = o.instance->GetAt(1);
    o.CycleSubMeshMaterial(leaf, true);
    // The piece number shown here counts from 0, unlike the pick, so leaf reads as 1.
    EXPECT_EQ(text(o, 3, leaf), "SubMesh: 1   \"leaf\"   \"data\\m\\t1\"   \"green\"");
    EXPECT_EQ(text(o, 3, o.instance->GetAt(0)), "SubMesh: 0   \"\"   \"data\\m\\t2\"   \"\"") << "no name, no material";
    EXPECT_EQ(text(o, 4, leaf), "(none)");
    // The virtual form has no picked piece.
    EXPECT_STREQ(static_cast<GameObject&>(o).DebugText(3, line, nullptr), "");

    PlacedModel& bare = Make();
    ASSERT_TRUE(bare.Load("data\\m\\a.mdl", -1));
    EXPECT_EQ(text(bare, 1, nullptr), "data\\m\\a.mdl");
    EXPECT_EQ(text(bare, 2, nullptr), "") << "no animation";
    // The picked piece belongs to the other model and is not found in this one's chain, so it is
    // not described.
    EXPECT_EQ(text(bare, 3, leaf), "") << "a piece of another model";

    // A skeletal model playing its idle.
    SkeletalModelManager skeletons;
    // The manager is local, and the guard sets the global pointer to it for the rest of this test.
    ScopedValue<SkeletalModelManager*> skeletonsInUse{skeletalModelManager, &skeletons};
    using namespace skeletal_fixture;
    const auto bytes = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
    data.Write("data\\m\\body.csf", bytes(SkeletonBytes(3)));
    data.Write("data\\m\\skin.cmf", bytes(MeshBytes(3)));
    data.Write("data\\m\\bend.caf", bytes(AnimationBytes(3, 2.0f)));
    data.Write("data\\m\\bend.cal", "(skeleton body.csf) (mesh skin.cmf [skin.tga]) (animation bend.caf idle)");
    {
        // Kept on the stack in a block of its own, not made through Make: it must be destroyed
        // while the local skeleton manager still exists, and TearDown would come too late.
        PlacedModel skeletal;
        ASSERT_TRUE(skeletal.Load("data\\m\\bend.cal", -1)) << skeletal.loadProblem;
        ASSERT_NE(skeletal.instance->skeletal, nullptr);
        skeletal.Animate();
        EXPECT_EQ(text(skeletal, 1, nullptr), "data\\m\\bend.cal");
        EXPECT_EQ(text(skeletal, 2, nullptr), "");
        EXPECT_STREQ(skeletal.GetResourceName(), "bend.cal");
    }
}

}  // namespace
