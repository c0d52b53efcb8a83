// The editor's view of the navigation map on the Null backend: picking a quad along a ray and the
// colours the quads are drawn in.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/draw_test_util.h"
#include "level/nav_fixture.h"
#include "level/navigation_map.h"
#include "platform/render_test_util.h"

namespace {

class NavigationMapDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        ApplyPerspective(d, Vec3{0, 100, 0}, Vec3{0, -1, 0}, 60, 0.75f, 1, 5000);
        d.SetLookAt(Vec3{0, 99, 0}, Vec3{0, 1, 0}, Vec3{0, 0, -1});
    }
    // The colour of each filled quad drawn (indexed draws), in order.
    std::vector<uint32_t> Fills() const {
        // The vertices of all draws follow one another, so the position moves on by each draw's
        // vertex count, even for draws without indices whose colour is not kept. Otherwise later
        // fills would read their colour from the wrong vertex.
        const std::vector<SharedVertex> v = Written();
        std::vector<uint32_t> out;
        size_t next = 0;
        for (const std::string& line : Draws()) {
            int count = 0, indices = 0;
            std::sscanf(line.c_str(), "draw type=%*d fvf=%*s vertices=%d indices=%d", &count, &indices);
            if (indices > 0) out.push_back(v[next].colour);
            next += static_cast<size_t>(count);
        }
        return out;
    }
};

TEST_F(NavigationMapDrawTest, PicksAQuadAndColoursBlockedSelectedAndPassageQuads) {
    Location location;
    nav_test::MakeTerrain(location, {"...", "...", "..."});
    NavigationMap& map = *location.navigationMap;
    map.Rebuild(nullptr);
    map.CellAt(-10, -10)->quads[0]->SetBlocked(1);
    map.area.triangles[map.CellAt(10, 10)->quads[0]->triangleA].passageFlags = 1;
    map.UpdateTreeVisibility();
    EXPECT_EQ(map.root.visible, 2);

    // The ray runs straight down from y 50 and meets the quad at its height of 0.5, after 49.5
    // units. The stored distance is the square of that, about 2450.
    map.EditorPick(Vec3{-10, 50, -15}, Vec3{-10, -50, -15});
    ASSERT_EQ(map.selectedQuad, map.CellAt(-10, -10)->quads[0]);
    EXPECT_NEAR(map.pickPoint.y, 0.5f, 1e-4f);
    EXPECT_NEAR(map.pickDistance, 49.5f * 49.5f, 0.1f);

    map.Render(true);
    EXPECT_EQ(Fills(), (std::vector<uint32_t>{0xAAFF7777u, 0x3399FF99u, 0x3399FF99u, 0xAA0000FFu}))
        << "the selected blocked quad, two plain ones, one only side 1 may enter";
    // One fill and two border lines for each of the four quads make 12 draws.
    EXPECT_EQ(Draws().size(), 4u * 3u) << "each quad has two sides without a neighbour";

    // The trace keeps growing from call to call, so it is emptied to count the second Render
    // alone.
    nd.backend->trace.clear();
    map.Render(false);
    EXPECT_EQ(Draws().size(), 3u * 3u) << "without the selection the selected quad is left out";
}

}  // namespace
