// The editor's plain markers: the invisible model's keys, its path cutting and copies, and the water
// and point markers that always show their editor model.

#include <memory>

#include "models/editor_object_fixture.h"
#include "models/mesh_model_test_util.h"
#include "models/objects/dev_markers.h"
#include "models/mesh/mesh_model.h"

namespace {

class DevMarkersTest : public EditorObjectTest {
protected:
    void SetUp() override {
        EditorObjectTest::SetUp();
        // A triangle x 0..1, y 0..1 in the plane z = 0, drawn 50 times its size.
        data.Write("data\\m\\wall.mdl", WriteMdl2({Upright("t", "", 0)}));
    }
};

// The scale differs by axis (100 along x, 50 along y and z), so the rays below also show that each
// axis is scaled by its own factor before the model is moved to x = 10.
TEST_F(DevMarkersTest, InvisibleModelRoundTripsAndCutsPathsOnlyWhenAsked) {
    const std::string entry =
        " (obj DEV_INVIS_MODEL\n"
        "  (model \"data\\m\\wall.mdl\")\n"
        "  (scale 100.000 50.000 50.000)\n"
        "  (cutPaths 1)\n"
        "  (id 1)\n"
        "  (pos 10.000 0.000 0.000 0.000)\n"
        "  (angs 0.000 0.000 0.000)\n"
        "  (name \"the \\\"blocked\\\" pass\")\n"
        " )\n";
    DevInvisModel o;
    Read(entry, o);
    EXPECT_EQ(Written(o), entry);
    // Both bits have to be set; other bits are left open.
    EXPECT_EQ(o.kindMask & 0x404u, 0x404u);
    EXPECT_EQ(o.editRotateAxes, 7);
    EXPECT_EQ(o.GetPathMeshFlags(), 3);

    // The triangle now spans x 10..110, y 0..50 at z = 0.
    Vec3 hit;
    float distance = 1e9f;
    // The ray runs along z at x 20, y 10, which is (20 - 10) / 100 = 0.1 and 10 / 50 = 0.2 in the
    // model's own units, inside the triangle.
    EXPECT_TRUE(o.HitCutPaths(hit, {20, 10, 100}, {20, 10, -100}, &distance));
    EXPECT_FLOAT_EQ(hit.z, 0.0f);
    // The distance comes back squared: the ray starts 100 in front of the plane, and 100 * 100 =
    // 10000.
    EXPECT_FLOAT_EQ(distance, 10000.0f);
    // x = 5 lies left of the model's edge at 10. The distance pointer may be null when the caller
    // does not want it.
    EXPECT_FALSE(o.HitCutPaths(hit, {5, 10, 100}, {5, 10, -100}, nullptr)) << "beside the model";
    // The ray that hits for path cutting misses here: the model blocks paths without being a
    // collision mesh.
    EXPECT_FALSE(o.HitCollisionMesh(hit, {20, 10, 100}, {20, 10, -100}, nullptr));

    // Clearing the field works at once, with the model still loaded: the same ray now misses and
    // the flags drop from 3 to 0.
    o.cutPaths = 0;
    EXPECT_FALSE(o.HitCutPaths(hit, {20, 10, 100}, {20, 10, -100}, nullptr));
    EXPECT_EQ(o.GetPathMeshFlags(), 0);
}

// A zero cutPaths is left out of the text, and any missing model leaves out its key too, so the
// writer's output depends on which values are set.
TEST_F(DevMarkersTest, InvisibleModelWithoutCutPathsOrModel) {
    DevInvisModel plain;
    Read(" (obj DEV_INVIS_MODEL (model \"data\\m\\wall.mdl\") (cutPaths 0))\n", plain);
    EXPECT_EQ(plain.cutPaths, 0);
    EXPECT_EQ(plain.GetPathMeshFlags(), 0);
    EXPECT_EQ(Written(plain).find("cutPaths"), std::string::npos);

    // Without a model there is nothing to draw, test or name; the entry reads back the same.
    DevInvisModel empty;
    // A value of 7 is written back as 1: the text only tells set from not set.
    Read(" (obj DEV_INVIS_MODEL (cutPaths 7))\n", empty);
    EXPECT_EQ(empty.model, nullptr);
    EXPECT_FALSE(empty.CheckVisible());
    empty.Render(kOpaqueContent, 0, 0, 0);
    EXPECT_TRUE(Draws().empty());
    Vec3 hit;
    EXPECT_FALSE(empty.HitCutPaths(hit, {20, 10, 100}, {20, 10, -100}, nullptr));
    const std::string text = Written(empty);
    EXPECT_EQ(text.find("(model"), std::string::npos);
    EXPECT_NE(text.find("  (scale 50.000 50.000 50.000)\n  (cutPaths 1)\n"), std::string::npos) << text;
    DevInvisModel again;
    Read(text, again);
    // The id is part of the written text, so it is made equal before the two texts are compared.
    again.id = empty.id;
    EXPECT_EQ(Written(again), text);
}

TEST_F(DevMarkersTest, CopyKeepsModelScaleAndCutPaths) {
    DevInvisModel o;
    Read(" (obj DEV_INVIS_MODEL (model \"data\\m\\wall.mdl\") (scale 1 2 3) (cutPaths 1))\n", o);
    std::unique_ptr<GameObject> clone(o.Clone());
    auto* copy = dynamic_cast<DevInvisModel*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->model, o.model);
    // The clone shares the loaded model and holds its own reference, which makes two.
    EXPECT_EQ(o.model->refCount, 2);
    EXPECT_FLOAT_EQ(copy->scale.z, 3.0f);
    EXPECT_EQ(copy->cutPaths, 1);
}

// Runs the same checks on both markers; the expected text has no model or scale key, although each
// marker has a model after reading.
TEST_F(DevMarkersTest, WaterAndPointShowTheirMarkerWithoutKeys) {
    // The word serves twice, to build the entry that is read and to check what is written. The
    // object is owned by its case, which makes a case movable but not copyable.
    struct Case {
        std::unique_ptr<LevelObject> object;
        const char* word;
        uint32_t bit;
        const char* model;
    };
    Case cases[] = {
        {std::make_unique<DevWater>(), "DEV_WATER", 0x80, "data\\models\\dev\\water\\water.mdl"},
        {std::make_unique<DevPoint>(), "DEV_POINT", 0x40, "data\\models\\dev\\point\\point.mdl"},
    };
    // Taken by reference because a Case cannot be copied.
    for (Case& c : cases) {
        auto& marker = dynamic_cast<ModelObject&>(*c.object);
        Read(std::string(" (obj ") + c.word + ")\n", marker);
        ASSERT_NE(marker.model, nullptr) << c.word;
        EXPECT_EQ(marker.model->fileName, c.model);
        // An exact comparison, so a stray extra bit fails: 0x84 for the water marker and 0x44 for
        // the point marker.
        EXPECT_EQ(marker.kindMask, 0x4u | c.bit);
        // These markers have 2 here, where the invisible model has 7.
        EXPECT_EQ(marker.editRotateAxes, 2);
        const std::string entry = std::string(" (obj ") + c.word +
                                  "\n  (id 1)\n  (pos 0.000 0.000 0.000 0.000)\n  (angs 0.000 0.000 0.000)\n )\n";
        // The expected text holds id 1, so the id is set by hand, whichever one reading gave.
        marker.id = 1;
        EXPECT_EQ(Written(marker), entry);
        std::unique_ptr<GameObject> clone(marker.Clone());
        char kind[32];
        // The kind word is asked through the base pointer, so it shows that Clone made the
        // marker's own class.
        EXPECT_STREQ(clone->GetTypeName(kind), c.word);
        EXPECT_EQ(dynamic_cast<ModelObject&>(*clone).model, marker.model);
    }
}

}  // namespace
