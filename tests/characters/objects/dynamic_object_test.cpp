/*
 * Exercises a dynamic object first on its own and then inside a location that draws and searches
 * it. A definition path is split into the names and tag that the name lookup builds on; placement
 * setters mark cached data dirty, and the matrix is rebuilt on request; Update advances height
 * changes, turning and flights by the global frame time. Besides that frame time, the tests share
 * the string table, the math tables and the static counter behind the runtime ids. Values that
 * depend on time are therefore checked only after a test has set frameTime itself.
 */
#include "characters/objects/dynamic_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/objects/flight_path.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "gui/widgets/gui_memo.h"
#include "level/dynamic_object_manager.h"
#include "platform/render_test_util.h"
#include "support/draw_test_util.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

class DynamicObjectTest : public testing::Test {
protected:
    // The math tables are filled once, before the first test of the suite. The string table is
    // global and is emptied after each test, so that names set by one cannot resolve in the next.
    static void SetUpTestSuite() { InitMathTables(); }
    void TearDown() override { localStrings.Clear(); }
    // Tests assign the global frameTime directly; this member wraps it for the life of the fixture
    // object, which gtest builds anew for each test.
    ScopedValue<double> keepFrameTime{frameTime};
};

TEST_F(DynamicObjectTest, AFreshObjectHasTheDocumentedDefaults) {
    DynamicObject object;
    EXPECT_EQ(object.scale.x, 50.0f);
    EXPECT_EQ(object.scale.z, 50.0f);
    EXPECT_EQ(object.radius, 12.0f);
    EXPECT_EQ(object.radius2, 8.0f);
    EXPECT_EQ(object.radius3, 10.0f);
    EXPECT_EQ(object.direction.z, 1.0f);
    EXPECT_EQ(object.lightDirection.y, -1.0f);
    EXPECT_EQ(object.lightDirection.z, -1.0f);
    EXPECT_EQ(object.noShadowStates, 0x80u);
    EXPECT_EQ(object.actionState, 1u);
    EXPECT_EQ(object.alpha, 255);
    EXPECT_EQ(object.targetAlpha, 255);
    EXPECT_EQ(object.timeScale, 1.0f);
    EXPECT_EQ(object.timeScaleTarget, -1.0f);
    // The three low bits start set, so nothing counts as up to date on a new object.
    EXPECT_EQ(object.dirtyFlags, 7);
    EXPECT_EQ(object.shown, 1);
    EXPECT_EQ(object.kindMask, 0u);
    // The root fields the constructor changes.
    EXPECT_EQ(object.classFlags & kDynamicObjectClass, kDynamicObjectClass);
    EXPECT_EQ(object.editPlaceFlags, 2);
    EXPECT_EQ(object.contentFlags, 1);
    EXPECT_EQ(object.mirror, 0);
    EXPECT_EQ(object.castsShadow, 1);
}

TEST_F(DynamicObjectTest, UniqueIdsCountUpAndWrapToOne) {
    DynamicObject first, second;
    // The counter is static and other tests use it too, so only the difference between two
    // neighbours can be checked, not a fixed number.
    EXPECT_EQ(second.uniqueId, first.uniqueId + 1);
    EXPECT_EQ(second.savedUniqueId, second.uniqueId);
    // The counter is raised before it is handed out: from one below the limit, the next object
    // gets the limit 0x7FFFFFFF itself and the one after it gets 1, so 0 and negative ids are
    // skipped. The counter is not put back, and later objects count on from there.
    DynamicObject::lastUniqueId = DynamicObject::kLastUniqueId - 1;
    DynamicObject last, wrapped;
    EXPECT_EQ(last.uniqueId, 0x7FFFFFFF);
    EXPECT_EQ(wrapped.uniqueId, 1);
}

TEST_F(DynamicObjectTest, TheDefinitionPathIsSplitAndLowerCased) {
    struct Case {
        const char* path;
        const char* fileName;
        const char* definitionName;
        const char* tag;
    };
    // The file name is what follows the last backslash, and the definition name ends at the dot in
    // it. In the third path the dot belongs to a directory, so "ab" has no extension to lose. The
    // tag is the first four characters of the file name, which is why "box.todestroy" gives "box."
    // with the dot, and a shorter name is filled up with zeros.
    const Case cases[] = {
        {"Data\\Dyn\\Barrel.DEF", "barrel.def", "barrel", "barr"},
        {"box.todestroy", "box.todestroy", "box", "box."},
        {"data\\a.b\\ab", "ab", "ab", "ab\0\0"},
    };
    for (const Case& k : cases) {
        DynamicObject object;
        object.SetDefinitionPath(k.path);
        EXPECT_EQ(object.fileName, k.fileName) << k.path;
        EXPECT_EQ(object.definitionName, k.definitionName) << k.path;
        char tag[4];
        // Copying the bytes out checks their order in memory, with the first character at the
        // lowest address.
        std::memcpy(tag, &object.fileTag, 4);
        // The explicit length of 4 makes the comparison include the zero bytes of "ab", where a
        // plain C string would stop.
        EXPECT_EQ(std::string(tag, 4), std::string(k.tag, 4)) << k.path;
    }
    DynamicObject object;
    object.SetDefinitionPath("Data\\Dyn\\Barrel.DEF");
    EXPECT_EQ(object.definitionPath, "data\\dyn\\barrel.def");
    // extensionDot is an index into fileName, not into the whole path: for "barrel.def" it is 6.
    EXPECT_EQ(object.fileName.substr(object.extensionDot), ".def");
}

// The editor's information lines: the runtime id, then the stored definition path in quotes; an
// object without a path has no second line, and none has a third.
TEST_F(DynamicObjectTest, InformationLinesGiveTheIdAndTheQuotedDefinitionPath) {
    DynamicObject object;
    object.id = 41;
    char line[GameObject::kDebugTextSize];
    EXPECT_STREQ(object.DebugText(0, line, nullptr), "id: 41");
    EXPECT_EQ(object.DebugText(1, line, nullptr), nullptr) << "no definition path";
    object.SetDefinitionPath("Data\\Dyn\\Barrel.DEF");
    EXPECT_STREQ(object.DebugText(1, line, nullptr), "\"data\\dyn\\barrel.def\"");
    EXPECT_EQ(object.DebugText(2, line, nullptr), nullptr);
}

TEST_F(DynamicObjectTest, NamesResolveThroughTheStringTableInOrder) {
    // The keys are "obj." and the raw name. A text may open with a mark such as "@f ": GetName
    // gives only "Tonne", and the letter goes into nameMark.
    localStrings.Set("obj.barrel", "@f Tonne");
    localStrings.Set("obj.chief", "Old Joe");
    DynamicObject object;
    object.SetDefinitionPath("data\\dyn\\barrel.def");
    // Comes after SetDefinitionPath, since the name looked up is the definition name taken from
    // the path.
    object.OnDefinitionLoaded();
    EXPECT_STREQ(object.GetName(), "Tonne");
    EXPECT_EQ(object.nameMark, 'f');
    EXPECT_STREQ(object.RawName(), "barrel");

    // The instance's name comes first; one without a text falls back to the next name.
    object.SetOwnName("chief");
    EXPECT_STREQ(object.GetLabel(), "Old Joe");
    // This text has no mark, so the 'f' left by the previous lookup must be cleared.
    EXPECT_EQ(object.nameMark, 0);
    object.SetOwnName("nobody");
    EXPECT_STREQ(object.GetLabel(), "Tonne");
    // The raw name remains the instance's own, even though the label had to fall back to the
    // definition's text.
    EXPECT_EQ(object.CopyRawName(), "nobody");

    // An override equal to the shown name is not kept.
    object.SetName("Tonne");
    EXPECT_TRUE(object.nameOverride.empty());
    EXPECT_STREQ(object.GetName(), "Tonne");
    // "Fass" is not in the string table; an override is shown as it stands.
    object.SetName("Fass");
    EXPECT_STREQ(object.GetName(), "Fass");

    DynamicObject unnamed;
    // Without any name the pointer getters answer null, while CopyRawName gives an empty string,
    // so callers of the first two must check.
    EXPECT_EQ(unnamed.GetName(), nullptr);
    EXPECT_EQ(unnamed.RawName(), nullptr);
    EXPECT_EQ(unnamed.CopyRawName(), "");
}

// What a hovered object tells the info memo: its name for property 1, nothing for the other bits a
// plain object does not describe, nothing without a name.
TEST_F(DynamicObjectTest, DescribingWritesTheNameLineForPropertyOneOnly) {
    localStrings.Set("obj.crate", "Skrzynia");
    DynamicObject named;
    named.SetDefinitionPath("data\\dyn\\crate.def");
    named.OnDefinitionLoaded();
    DynamicObject unnamed;
    struct Case {
        DynamicObject* object;
        uint32_t mask;
        std::vector<std::string> lines;
    } cases[] = {
        {&named, 0x1001, {"Skrzynia"}},  // the hero control's mask
        {&named, 0x1, {"Skrzynia"}},
        {&named, 0x1FFF, {"Skrzynia"}},
        {&named, 0x1FFE, {}},
        {&named, 0x0, {}},
        {&unnamed, 0x1001, {}},
    };
    for (const Case& c : cases) {
        GUIMemo memo;
        c.object->DescribeAllProperties(&memo, c.mask);
        std::vector<std::string> texts;
        for (const MemoKeptText& kept : memo.keptTexts) texts.push_back(kept.text);
        EXPECT_EQ(texts, c.lines) << "mask " << c.mask;
    }
    named.DescribeAllProperties(nullptr, 0x1001);  // no memo: nothing to write into
}

TEST_F(DynamicObjectTest, ACloneKeepsTheDefinitionButNotTheInstance) {
    DynamicObject original;
    original.SetDefinitionPath("data\\dyn\\barrel.def");
    original.SetBaseName("Fass");
    original.SetOwnName("mine");
    original.SetName("Special");
    original.SetPosition({1, 2, 3});
    original.SetYaw(90.0f);
    original.radius = 20.0f;
    original.radius3 = 4.0f;
    original.actionState = 0x40;
    original.soundIds = {3, 7};
    original.alpha = 100;
    // Gives the original a running flight, so that the null flight checked on the copy means
    // something.
    ASSERT_TRUE(original.FlyStraightTo({10, 2, 3}, 5.0f));
    // Clone returns a new object through a base pointer, and the caller has to delete it.
    std::unique_ptr<DynamicObject> copy(static_cast<DynamicObject*>(original.Clone()));
    EXPECT_EQ(copy->definitionPath, original.definitionPath);
    EXPECT_EQ(copy->definitionName, "barrel");
    EXPECT_EQ(copy->fileTag, original.fileTag);
    EXPECT_EQ(copy->baseName, "Fass");
    EXPECT_EQ(copy->position.z, 3.0f);
    EXPECT_EQ(copy->yaw, 90.0f);
    EXPECT_NEAR(copy->direction.x, original.direction.x, 1e-6f);
    EXPECT_EQ(copy->radius, 20.0f);
    EXPECT_EQ(copy->radius3, 4.0f);
    EXPECT_EQ(copy->actionState, 0x40u);
    // From here on come the things a copy does not take over: both instance names, the sounds, the
    // flight, the faded alpha, which is back at 255, and the runtime id.
    EXPECT_TRUE(copy->ownName.empty());
    EXPECT_TRUE(copy->nameOverride.empty());
    EXPECT_TRUE(copy->soundIds.empty());
    EXPECT_EQ(copy->flight, nullptr);
    EXPECT_EQ(copy->alpha, 255);
    EXPECT_NE(copy->uniqueId, original.uniqueId);
}

TEST_F(DynamicObjectTest, TheWorldMatrixIsCachedUntilThePlacementChanges) {
    DynamicObject object;
    object.SetPosition({4, 5, 6});
    object.SetShiftY(2.0f);
    const Mat34* matrix = object.GetWorldMatrix();
    EXPECT_EQ(matrix->pos.x, 4.0f);
    EXPECT_EQ(matrix->pos.y, 7.0f) << "shiftY is added to the height";
    EXPECT_EQ(matrix->rot.m[0], 1.0f);
    // Writing the field sets no dirty flag, so code that moves an object this way keeps getting
    // the old matrix.
    object.position.x = 100.0f;  // not through SetPosition: the cache stays
    EXPECT_EQ(object.GetWorldMatrix()->pos.x, 4.0f);
    object.SetPosition({8, 5, 6});
    EXPECT_EQ(object.GetWorldMatrix()->pos.x, 8.0f);

    Vec3 min, max;
    Mat34 box;
    ASSERT_TRUE(object.GetBoundingBox(min, max, box));
    // With no model the box shrinks to the object's position. Its height is 5, not 7: the shift of
    // 2 that goes into the matrix is not part of it.
    EXPECT_EQ(min.x, 8.0f);
    EXPECT_EQ(max.y, 5.0f);
}

TEST_F(DynamicObjectTest, UpdateRunsTheTimedHeightChangeAndTheTurning) {
    DynamicObject object;
    frameTime = 0.25;
    object.SetShiftYOver(10.0f, 1.0f);
    // The rate is the difference over the duration, 10 units in 1 s, so one frame of 0.25 s adds
    // 2.5.
    EXPECT_EQ(object.shiftYRate, 10.0f);
    object.Update();
    EXPECT_NEAR(object.shiftY, 2.5f, 1e-5f);
    // Five more frames would lead to 15; the change has to be cut off at 10 and the rate reset.
    for (int i = 0; i < 5; ++i) object.Update();
    EXPECT_EQ(object.shiftY, 10.0f) << "stops on the target";
    EXPECT_EQ(object.shiftYRate, 0.0f);
    // Downwards, and a small difference at once.
    object.SetShiftYOver(0.0f, 0.5f);
    object.Update();
    // From 10 to 0 in 0.5 s is 20 units a second, so one frame takes off 5.
    EXPECT_NEAR(object.shiftY, 5.0f, 1e-5f);
    // The difference is only 0.05, so the shift is set immediately and the 3 seconds are ignored.
    object.SetShiftYOver(5.05f, 3.0f);
    EXPECT_EQ(object.shiftY, 5.05f);
    EXPECT_EQ(object.shiftYRate, 0.0f);

    object.yawSpeed = 40.0f;
    object.Update();
    // 40 degrees a second over a frame of 0.25 s.
    EXPECT_EQ(object.yaw, 10.0f);
    EXPECT_EQ(object.dirtyFlags & DynamicObject::kDirtyModelMatrix, 0) << "the matrix work is done";
}

TEST_F(DynamicObjectTest, UpdateCarriesTheObjectAlongItsFlight) {
    DynamicObject object;
    object.SetPosition({0, 0, 0});
    ASSERT_TRUE(object.FlyStraightTo({0, 0, 20}, 10.0f));
    // The position is still at the start here; CurrentPosition already answers with the end of the
    // flight.
    EXPECT_EQ(object.CurrentPosition().z, 20.0f) << "a straight flight stands at its end";
    // 20 units at a speed of 10 take 2 s, so two updates of one second finish the flight.
    frameTime = 1.0;
    object.Update();
    EXPECT_EQ(object.position.z, 10.0f);
    EXPECT_EQ(object.direction.x, 0.0f);
    EXPECT_GT(object.direction.z, 0.0f) << "facing along the flight";
    object.Update();
    EXPECT_EQ(object.position.z, 20.0f);
    EXPECT_EQ(object.flight, nullptr) << "arrived and deleted";

    // A throw straight up makes no flight.
    EXPECT_FALSE(object.ThrowTo({0, 50, 20}, 45.0f, 500.0f));
    // The object landed at (0, 0, 20), right below the target, so there is no horizontal distance
    // to throw across.
    EXPECT_EQ(object.flight, nullptr);
}

TEST_F(DynamicObjectTest, TheWalkableAreaMovesAndTurnsTheObject) {
    DynamicObject object;
    object.SetPosition({10, 0, 0});
    // Cleared so that the grid cell bit checked below can only come from MoveBy.
    object.dirtyFlags = 0;
    // The calls go through the listener interface, as the walkable area would make them.
    AreaPosListener& listener = object;
    listener.MoveBy({5, 1, 0});
    EXPECT_EQ(object.position.x, 15.0f);
    EXPECT_EQ(object.position.y, 1.0f);
    EXPECT_EQ(object.dirtyFlags & DynamicObject::kDirtyGridCell, DynamicObject::kDirtyGridCell);
    // A quarter turn about (5, 0, 0): +x turns toward +z.
    listener.RotateAbout({5, 0, 0}, 1.5707963f);
    // The object stood at x = 15, ten units from the pivot in +x; after the turn those ten units
    // lie in +z and the yaw has gone from 0 to 90.
    EXPECT_NEAR(object.position.x, 5.0f, 0.01f);
    EXPECT_NEAR(object.position.z, 10.0f, 0.01f);
    EXPECT_NEAR(object.yaw, 90.0f, 1e-3f);
}

TEST_F(DynamicObjectTest, TheDynamicKindIsRegistered) {
    // The kinds must be registered before one can be created by name.
    RegisterCharacterKinds();
    std::unique_ptr<DynamicObject> made(DynamicObjectManager::CreateByKind("DYNAMIC"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kindMask, 0u);
    // typeid on a reference gives the dynamic type, so a derived class would fail here where a
    // mere null check would pass.
    const DynamicObject& object = *made;
    EXPECT_EQ(typeid(object), typeid(DynamicObject));
}

// A location seen from straight above its middle, whose frame collects the objects it draws.
class DynamicObjectViewTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        objects.SetGrid(4, 4);
        ApplyPerspective(d, Vec3{0, 200, 0}, Vec3{0, -1, 0}, 60, 1.0f, 1, 5000);
        d.SetLookAt(Vec3{0, 199, 0}, Vec3{0, 1, 0}, Vec3{0, 0, -1});
    }
    // An object placed by its entry of the location's object list (the keys after the definition).
    DynamicObject* Placed(const char* keys) {
        const std::string text = std::string("obj \"data\\dyn\\thing.dynamic\" ") + keys;
        size_t at = 0;
        std::string token;
        std::unique_ptr<ParconList, void (*)(ParconList*)> entry(ParconParseString(true, text.c_str(), &at, token),
                                                                 ParconFreeNodeList);
        auto* object = new DynamicObject;
        if (entry) {
            ParconCursor cursor(entry.get());
            // Steps over the definition path, since ReadInstanceNodes expects the cursor on the
            // first key after it.
            cursor.NextString(true, nullptr);
            object->ReadInstanceNodes(cursor);
        }
        // The location owns the object from here on; the returned pointer is only for the test to
        // look at and change.
        objects.Add(object, true);
        return object;
    }
    bool Drawn(DynamicObject* object) {
        // The list is collected again on each call, so changes made to an object between two calls
        // count.
        objects.CollectVisible();
        const std::vector<DynamicObject*>& drawn = objects.passLists[0];
        return std::find(drawn.begin(), drawn.end(), object) != drawn.end();
    }

    Location location;
    // Bound to the member above, which has to be declared first so that it exists by then.
    DynamicObjectManager& objects = *location.dynamicObjects;
};

// An object switched off in the level data ("off") is still drawn; only the queries pass it by. One
// made invisible is drawn only while the location is edited.
TEST_F(DynamicObjectViewTest, AnObjectSwitchedOffIsDrawnAndAnInvisibleOneOnlyInTheEditor) {
    DynamicObject* plain = Placed("(pos -20 0 0)");
    DynamicObject* off = Placed("(pos 20 0 0) (off 1)");
    ASSERT_EQ(off->disabled, 1);
    EXPECT_TRUE(Drawn(plain));
    EXPECT_TRUE(Drawn(off));
    std::vector<DynamicObject*> found;
    // Both objects stand 20 units from the centre, well within the radius of 50, so only the off
    // switch can keep the second one out.
    objects.FindInRadius({0, 0, 0}, 50.0f, 100.0f, 0, 0, &found, nullptr, nullptr, false, nullptr, nullptr);
    EXPECT_EQ(found, std::vector<DynamicObject*>{plain});

    plain->queryable = 0;
    EXPECT_FALSE(Drawn(plain));
    location.editMode = 1;
    EXPECT_TRUE(Drawn(plain));
}

}  // namespace
