#include "foundation/math/polygon_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Faces of 3, 0, 1, 5, 2 and 4 vertices.
const std::vector<uint32_t> kFaces = {3, 0, 1, 2, 0, 1, 7, 5, 0, 1, 2, 3, 4, 2, 8, 9, 4, 5, 6, 7, 8};
}  // namespace

TEST(PolygonList, AdvanceFindsEachRecordAndStopsAtTheEnd) {
    const struct {
        uint32_t n;
        long offset;  // -1: null
    } cases[] = {{0, 0}, {1, 4}, {2, 5}, {3, 7}, {4, 13}, {5, 16}, {6, 21}, {7, -1}};
    for (const auto& c : cases) {
        const uint32_t* face = PolygonListAdvance(kFaces, c.n);
        if (c.offset < 0) {
            EXPECT_EQ(face, nullptr) << c.n;
        } else {
            EXPECT_EQ(face, kFaces.data() + c.offset) << c.n;
        }
    }
    // A vertex count that claims more indices than the list holds.
    const std::vector<uint32_t> overlong = {3, 0, 1, 2, 0xFFFFFFFFu, 1};
    EXPECT_EQ(PolygonListAdvance(overlong, 1), overlong.data() + 4);
    EXPECT_EQ(PolygonListAdvance(overlong, 2), nullptr);
}

TEST(PolygonList, IndexCountGivesSmallPolygonsNothing) {
    // 3 + 0 + 0 + 9 + 0 + 6: faces of 0 and 1 vertices take nothing from the others' share.
    EXPECT_EQ(PolygonListIndexCount(kFaces, 6), 18u);
    EXPECT_EQ(PolygonListIndexCount(kFaces, 3), 3u);
    EXPECT_EQ(PolygonListIndexCount(kFaces, 100), 18u);  // counting stops with the list
    const std::vector<uint32_t> overlong = {4, 0, 1, 2, 3, 0xFFFFFFFFu, 1};
    EXPECT_EQ(PolygonListIndexCount(overlong, 2), 6u);
    // A triangle and a quad: 3 + 6 indices, and the quad starts 4 words in.
    const std::vector<uint32_t> pair = {3, 0, 1, 2, 4, 3, 4, 5, 6};
    EXPECT_EQ(PolygonListIndexCount(pair, 2), 9u);
    EXPECT_EQ(PolygonListAdvance(pair, 1), pair.data() + 4);
}
