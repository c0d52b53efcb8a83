// The editor's drawing of a camera path on the Null backend's trace (curve and tick lines, the key
// markers with their tints) and picking keys by their markers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_models.h"
#include "events/camera/camera_marker.h"
#include "events/camera/camera_path.h"
#include "models/mesh/mesh_model.h"
#include "support/data_folder.h"
#include "support/draw_test_util.h"

namespace {

constexpr const char* kMarkerPath = "data\\models\\dev\\camera\\camera.mdl";

class CameraPathEditorTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        folder.Write(kMarkerPath, MakeCameraMarker());
        folder.Write("data\\models\\dev\\camera\\camera.tga", MakeCameraMarkerTexture());
        for (float x : {0.0f, 300.0f, 600.0f}) path.AddKey(Vec3{x, 0, 0}, 0, 0, false);
    }
    void TearDown() override {
        FreeCameraMarkerModel();
        DrawTest::TearDown();
    }
    // The draw lines of the trace that start with prefix.
    std::vector<std::string> DrawsOf(int type) const {
        const std::string prefix = "draw type=" + std::to_string(type) + " ";
        std::vector<std::string> out;
        for (const std::string& line : Draws())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    DataFolder folder;
    CameraPath path;
};

TEST_F(CameraPathEditorTest, DrawsTenCurveAndTickLinesPerSegmentThenTintedMarkers) {
    LoadCameraMarkerModel(kMarkerPath);
    MeshModel* marker = CameraMarkerModel();
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(marker->meshCount, 1);
    const int markerVertices = marker->meshes->vertexCount;

    path.selected = 1;
    path.hovered = 1;
    path.Draw();
    // Two segments of an open path, a tick then a curve line per step; then the keys from the last.
    EXPECT_EQ(DrawsOf(D3DPT_LINELIST).size(), 40u);
    ASSERT_EQ(DrawsOf(D3DPT_TRIANGLELIST).size(), 3u);
    const std::vector<SharedVertex> v = Written();
    ASSERT_EQ(v.size(), 80u + 3 * static_cast<size_t>(markerVertices));
    EXPECT_EQ(v[0].colour, 0xFF77FFBBu);   // segment 0: tick
    EXPECT_EQ(v[2].colour, 0xFF00FF00u);   // and curve
    EXPECT_EQ(v[40].colour, 0xFFFFDD00u);  // segment 1 starts at the selected key: highlighted
    EXPECT_EQ(v[42].colour, 0xFFFF9900u);
    EXPECT_VEC3_NEAR(v[79], 600, 0, 0, 0.05f);  // the curve ends at the last key
    EXPECT_VEC3_NEAR(v[0], 0, 0, 0, 0.05f);
    EXPECT_VEC3_NEAR(v[1], 0, 0, -7, 0.05f);  // a tick 7 along the key's direction
    const size_t markers = 80;
    EXPECT_EQ(v[markers].colour, 0xFFFFFFFFu);  // key 2: the model's own colours
    EXPECT_EQ(v[markers + markerVertices].colour, 0xFFFFAAFFu);  // selected and hovered
    EXPECT_EQ(v[markers + 2 * markerVertices].colour, 0xFFFFFFFFu);  // key 0: plain

    // While a key is dragged the hover shows nowhere; a hovered key that is not selected.
    nd.backend->trace.clear();
    const int before = static_cast<int>(Written().size());
    path.dragged = 2;
    path.Draw();
    path.dragged = -1;
    path.hovered = 0;
    path.Draw();
    const std::vector<SharedVertex> w = Written();
    const int second = before + 80;
    EXPECT_EQ(w[second + markerVertices].colour, 0xFFFFAA55u);  // selected, hover suppressed
    const int third = before + 2 * (80 + 3 * markerVertices);
    EXPECT_EQ(w[third - markerVertices].colour, 0xFF55AAFFu);  // key 0 hovered
    EXPECT_EQ(w[third - 2 * markerVertices].colour, 0xFFFFAA55u);

    // Without the model only the curve is drawn.
    FreeCameraMarkerModel();
    nd.backend->trace.clear();
    path.Draw();
    EXPECT_EQ(DrawsOf(D3DPT_TRIANGLELIST).size(), 0u);
    EXPECT_EQ(DrawsOf(D3DPT_LINELIST).size(), 40u);
}

TEST_F(CameraPathEditorTest, PicksTheNearestMarkerOnTheRay) {
    EXPECT_EQ(path.PickPoint(Vec3{-1000, 0, 0}, Vec3{1000, 0, 0}), -1);  // no model: nothing to hit
    LoadCameraMarkerModel(kMarkerPath);
    ASSERT_NE(CameraMarkerModel(), nullptr);
    // Off the centre lines, where the faces' diagonals would count as edges and let the ray through.
    EXPECT_EQ(path.PickPoint(Vec3{-1000, 1, 2}, Vec3{1000, 1, 2}), 0);
    EXPECT_EQ(path.PickPoint(Vec3{1000, 1, 2}, Vec3{-1000, 1, 2}), 2);
    EXPECT_EQ(path.PickPoint(Vec3{301, 1000, 2}, Vec3{301, -1000, 2}), 1);
    EXPECT_EQ(path.PickPoint(Vec3{-1000, 0, 100}, Vec3{1000, 0, 100}), -1);  // passes beside them

    LoadCameraMarkerModel("data\\models\\dev\\camera\\none.mdl");  // the old one goes, none comes
    EXPECT_EQ(CameraMarkerModel(), nullptr);
}

}  // namespace
