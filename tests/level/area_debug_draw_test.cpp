// The editor's view of an area on the Null backend: picking under a pixel and the debug drawing.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/draw_test_util.h"
#include "foundation/system/mouse.h"
#include "level/area.h"
#include "level/area_fixture.h"

namespace {

using area_test::Grid;
using area_test::MakeGrid;

// A camera 100 units above the strip, looking straight down.
class AreaDebugDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        ApplyPerspective(d, Vec3{20, 100, 5}, Vec3{0, -1, 0}, 60, 0.75f, 1, 5000);
        d.SetLookAt(Vec3{20, 99, 5}, Vec3{0, 1, 0}, Vec3{0, 0, -1});
    }
    void TearDown() override {
        mouse.x = mouse.y = 0;
        DrawTest::TearDown();
    }
    void PixelOf(const Vec3& p, int* x, int* y) {
        float fx, fy;
        ToScreen(d, p, &fx, &fy);
        *x = static_cast<int>(fx + 0.5f);
        *y = static_cast<int>(fy + 0.5f);
    }
    // Each draw of the trace as its kind and the colour of its first vertex; the trace's first draw
    // wrote the shared buffer from vertex `first` on.
    std::vector<std::string> Shapes(size_t first = 0) const {
        const std::vector<SharedVertex> v = Written();
        std::vector<std::string> out;
        size_t next = first;
        for (const std::string& line : Draws()) {
            int type = 0, count = 0;
            std::sscanf(line.c_str(), "draw type=%d fvf=%*s vertices=%d", &type, &count);
            const char* kind = type == D3DPT_TRIANGLEFAN ? "fill" : (count == 6 ? "marker" : "line");
            char text[40];
            std::snprintf(text, sizeof text, "%s %08x", kind, v[next].colour);
            out.push_back(text);
            next += static_cast<size_t>(count);
        }
        return out;
    }
};

TEST_F(AreaDebugDrawTest, PicksTheWalkableTriangleUnderThePixel) {
    Grid g = MakeGrid({".#x."});
    Area& a = *g.area;
    a.walkableCount = 6;
    struct Case {
        Vec3 at;
        int32_t skipFlags;
        bool skipBlocked;
        int32_t expected;
    } cases[] = {
        {{7, 0, 3}, 0, false, 0},  {{3, 0, 7}, 0, false, 1},  {{17, 0, 3}, 0, false, 2},
        {{17, 0, 3}, 0, true, -1}, {{27, 0, 3}, 4, false, -1}, {{27, 0, 3}, 1, false, 4},
        {{37, 0, 3}, 0, false, -1},  // past the walkable triangles
    };
    for (const Case& k : cases) {
        int x, y;
        PixelOf(k.at, &x, &y);
        Vec3 hit{0, 0, 0};
        EXPECT_EQ(a.PickTriangle(x, y, nullptr, &hit, k.skipFlags, k.skipBlocked), k.expected) << k.at.x;
        if (k.expected >= 0) {
            EXPECT_NEAR(hit.x, k.at.x, 0.2f);
            EXPECT_NEAR(hit.z, k.at.z, 0.2f);
        }
    }
}

TEST_F(AreaDebugDrawTest, DrawsTrianglesInTheColoursOfTheirStateWithBordersAndVertices) {
    // Walkable: a plain square, one with passage flags, one of a coloured ground type; the fourth
    // square lies past the walkable triangles.
    Grid g = MakeGrid({".pg."});
    Area& a = *g.area;
    a.walkableCount = 6;
    const GroundTypeColour grounds[] = {{7, 0xFF00FF00}};
    a.groundTypeColours = grounds;
    a.groundTypeColourCount = 1;
    PixelOf(Vec3{7, 0, 3}, &mouse.x, &mouse.y);

    a.DrawDebug();
    std::vector<std::string> expected = {
        "fill 33333333", "line ff333333",                  // under the cursor: its low-z border
        "fill 22222222", "line ff222222", "line ff222222",  // low-x and high-z borders
        "fill 88ff0000", "line ffff0000", "fill 88ff0000", "line ffff0000",
        "fill ff00ff00", "line ff00ff00", "fill ff00ff00", "line ff00ff00",
        "fill 11111111", "line ff111111", "line ff111111", "fill 11111111", "line ff111111",
    };
    expected.insert(expected.end(), 16, "marker ff000000");
    EXPECT_EQ(Shapes(), expected);

    // Index pairs (an index outside the vertices skipped) and draw mode 1: no cursor triangle, the
    // pairs in blue and the debug line in white.
    nd.backend->trace.clear();
    const size_t first = Written().size();
    for (int16_t i : {-1, 2, 0, 99}) a.indexPairs.Append(i);
    a.drawMode = 1;
    a.debugLine[1].Set(10, 0, 10);
    a.DrawDebug();
    expected[0] = "fill 22222222";
    expected[1] = "line ff222222";
    expected.insert(expected.end() - 16, "line ff0000ff");
    expected.push_back("line ffffffff");
    EXPECT_EQ(Shapes(first), expected);
}

}  // namespace
