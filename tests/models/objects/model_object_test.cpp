// The one-model object: its cached matrix, drawing in edit mode only, the view test with the
// building-floor rule, picking, copies and clones, and model loading through the cache.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/textures/texture_manager.h"
#include "support/data_folder.h"
#include "level/level_object_manager.h"
#include "level/building.h"
#include "level/object_group.h"
#include "models/mesh_model_test_util.h"
#include "models/mesh_test_util.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "models/objects/model_object.h"
#include "platform/render_test_util.h"
#include "world/location/location.h"

namespace {

// Counts the hooks the setters and the matrix call.
class CountingModelObject : public ModelObject {
public:
    void OnAnglesChanged(int) override { ++anglesChanged; }
    void OnMatrixRebuilt() override { ++rebuilt; }
    const char* GetTypeName(char* buffer) override {
        std::strcpy(buffer, "DEV_POINT");
        return buffer;
    }
    int anglesChanged = 0, rebuilt = 0;
};

class ModelObjectTest : public MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        // Looking down -z at the origin from 500 away.
        ApplyPerspective(d, Vec3{0, 0, 500}, Vec3{0, 0, -1}, 60, 0.75f, 1, 5000);
        folder.Write("data\\m\\tri.mdl", WriteMdl2({Upright("t", "", 0)}));
        object.SetLocation(&location);
        location.editMode = 1;
    }
    void TearDown() override {
        meshModelCache.Release(object.model);
        object.model = nullptr;
        EXPECT_TRUE(meshModelCache.models.empty());
        textureManager.Clear();
        MeshTest::TearDown();
    }

    DataFolder folder;
    Location location;
    CountingModelObject object;
};

TEST_F(ModelObjectTest, MatrixIsScaleFiftyAtThePositionRaisedByShift) {
    EXPECT_EQ(object.editRotateAxes, 0);
    EXPECT_TRUE(object.pickBits & 2);
    ASSERT_TRUE(object.LoadModel("data\\m\\tri.mdl"));
    EXPECT_EQ(object.contentFlags, kOpaqueContent);
    object.SetPosition({1, 2, 3});
    object.SetShiftY(4);  // each setter's box update rebuilt the matrix
    EXPECT_EQ(object.rebuilt, 2);
    const Mat34& m = *object.GetWorldMatrix();
    const float diagonal[9] = {50, 0, 0, 0, 50, 0, 0, 0, 50};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m.rot.m[i], diagonal[i]) << i;
    EXPECT_FLOAT_EQ(m.pos.x, 1);
    EXPECT_FLOAT_EQ(m.pos.y, 6);
    EXPECT_FLOAT_EQ(m.pos.z, 3);
    // Cached until a setter runs; the same angles again still count as a change.
    EXPECT_EQ(object.rebuilt, 2);
    object.SetAngles({0, 0, 0});
    EXPECT_FALSE(object.matrixValid);
    EXPECT_EQ(object.anglesChanged, 1);
    object.model->modelScale = 2;
    object.SetScale({1, 2, 3});
    EXPECT_FLOAT_EQ(object.GetWorldMatrix()->rot.m[8], 6.0f);
    EXPECT_EQ(object.rebuilt, 3);
    // The world box follows: the triangle reaches x 0..2 and y 0..4 above the position.
    EXPECT_FLOAT_EQ(object.boxMax.x, 3.0f);
    EXPECT_FLOAT_EQ(object.boxMax.y, 10.0f);
}

TEST_F(ModelObjectTest, WithoutAModelNothingIsDrawnTestedOrPicked) {
    object.SetPosition({1, 2, 3});
    EXPECT_FLOAT_EQ(object.GetWorldMatrix()->rot.m[0], 50.0f);  // model scale 1
    Vec3 min, max, hit;
    Mat34 m;
    EXPECT_FALSE(object.GetBoundingBox(min, max, m));
    EXPECT_FALSE(object.CheckVisible());
    EXPECT_EQ(object.RayPick(hit, {0, 0, 10}, {0, 0, -10}, nullptr, false, 0), 0);
    object.Render(kOpaqueContent, 0, 0, 0);
    EXPECT_TRUE(Draws().empty());

    // A missing file still gives a model: empty, with the zero box.
    EXPECT_TRUE(object.LoadModel("data\\none.mdl"));
    ASSERT_TRUE(object.GetBoundingBox(min, max, m));
    EXPECT_FLOAT_EQ(max.x, 0.0f);
}

// The object draws its model's blended materials (a marker's material file makes them so) in the
// opaque pass, in edit mode only, while the editor shows markers; opaque materials it leaves out.
TEST_F(ModelObjectTest, DrawsOnlyInEditModeForTheOpaqueGroupWhileMarkersShow) {
    ASSERT_TRUE(object.LoadModel("data\\m\\tri.mdl"));
    object.model->meshes->material.stateKey = kStateKeyBlend;
    struct Case {
        uint8_t editMode;
        int passBits;
        int32_t tool;
        bool drawn;
    };
    const Case cases[] = {
        {1, 1, 0, true}, {0, 1, 0, false}, {1, 8, 0, false}, {1, 1, 0x20, false}, {1, 1, 0x80, true},
    };
    for (const Case& c : cases) {
        location.editMode = c.editMode;
        location.editorTool = c.tool;
        nd.backend->trace.clear();
        object.Render(c.passBits, 0xFF00FF00, 0, 0);
        EXPECT_EQ(Draws().size(), c.drawn ? 1u : 0u) << int{c.editMode} << " " << c.passBits << " " << c.tool;
    }
    location.editorTool = 0;
    location.editMode = 1;
    object.Render(kOpaqueContent, 0xFF00FF00, 0, 0);
    EXPECT_EQ(Last()[0].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(d.worldMatrix.rot.m[0], 50.0f);
    // An opaque material is not the object's to draw.
    object.model->meshes->material.stateKey = 0;
    nd.backend->trace.clear();
    object.Render(kOpaqueContent, 0, 0, 0);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ModelObjectTest, ViewTestAndPicking) {
    ASSERT_TRUE(object.LoadModel("data\\m\\tri.mdl"));
    EXPECT_TRUE(object.CheckVisible());
    EXPECT_EQ(object.visibleInPass[0], 1);
    EXPECT_EQ(object.frameStamp, 0);  // left to the caller
    // The tool word that hides markers leaves the view test and picking alone.
    location.editorTool = 0x20;
    Vec3 hit;
    float distance = 1e9f;
    ASSERT_EQ(object.RayPick(hit, {10, 10, 100}, {10, 10, -100}, &distance, true, 0), 1);
    EXPECT_FLOAT_EQ(hit.z, 0.0f);
    EXPECT_FLOAT_EQ(distance, 10000.0f);

    object.SetPosition({100000, 0, 0});
    EXPECT_FALSE(object.CheckVisible());
    EXPECT_EQ(object.visibleInPass[0], 0);
    EXPECT_EQ(object.RayPick(hit, {100010, 10, 100}, {100010, 10, -100}, nullptr, true, 0), 0);
    EXPECT_EQ(object.RayPick(hit, {100010, 10, 100}, {100010, 10, -100}, nullptr, false, 0), 1);
}

TEST_F(ModelObjectTest, FloorsAboveTheOpenOneOfTheHerosBuildingAreNotTested) {
    ASSERT_TRUE(object.LoadModel("data\\m\\tri.mdl"));
    Building building;
    Building other;
    BuildingLevel second(&building);
    second.number = 2;
    GroupMemberLink link;
    link.member = &object;
    link.container = &building;
    link.frameProvider = &second;
    object.groupLink = &link;
    struct Case {
        Building* hero;
        int8_t open;
        bool tested;
    };
    const Case cases[] = {
        {&building, 1, false},  // the member's floor lies above the open one
        {&building, 2, true},
        {&building, 0, true},  // no open level: every floor shows
        {&other, 1, true},     // another building
        {nullptr, 1, true},
    };
    for (const Case& c : cases) {
        location.heroBuilding = c.hero;
        building.openLevel = c.open;
        other.openLevel = c.open;
        object.visibleInPass[0] = 7;
        const bool visible = object.CheckVisible();
        EXPECT_EQ(object.visibleInPass[0] != 7, c.tested) << int{c.open};
        EXPECT_EQ(visible, c.tested) << int{c.open};
    }
    object.groupLink = nullptr;
    location.heroBuilding = nullptr;
}

TEST_F(ModelObjectTest, ClonesArePlainModelObjectsSharingTheModel) {
    ASSERT_TRUE(object.LoadModel("data\\m\\tri.mdl"));
    object.SetScale({2, 3, 4});
    object.SetPosition({5, 6, 7});
    object.contentFlags = 0x11;
    std::unique_ptr<GameObject> clone(object.Clone());
    auto* copy = dynamic_cast<ModelObject*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dynamic_cast<CountingModelObject*>(clone.get()), nullptr);
    char kind[16] = "";
    EXPECT_STREQ(copy->GetTypeName(kind), "BASE");
    EXPECT_EQ(copy->model, object.model);
    EXPECT_EQ(object.model->refCount, 2);
    EXPECT_EQ(copy->contentFlags, 0x11);
    EXPECT_FLOAT_EQ(copy->scale.z, 4.0f);
    EXPECT_FLOAT_EQ(copy->GetWorldMatrix()->pos.x, 5.0f);

    // Copying an object onto itself keeps its model.
    object.CopyFrom(object);
    EXPECT_EQ(object.model->refCount, 2);
    clone.reset();
    EXPECT_EQ(object.model->refCount, 1);
}

}  // namespace
