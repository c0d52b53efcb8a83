#include "foundation/math/face_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Faces of 3, 0, 1, 5, 2 and 4 vertices.
const std::vector<uint32_t> kFaces = {3, 0, 1, 2, 0, 1, 7, 5, 0, 1, 2, 3, 4, 2, 8, 9, 4, 5, 6, 7, 8};
}  // namespace

TEST(FaceList, SkipFacesFindsEachFaceAndStopsAtTheEnd) {
    const struct {
        uint32_t n;
        long offset;  // -1: null
    } cases[] = {{0, 0}, {1, 4}, {2, 5}, {3, 7}, {4, 13}, {5, 16}, {6, 21}, {7, -1}};
    for (const auto& c : cases) {
        const uint32_t* face = SkipFaces(kFaces, c.n);
        if (c.offset < 0) {
            EXPECT_EQ(face, nullptr) << c.n;
        } else {
            EXPECT_EQ(face, kFaces.data() + c.offset) << c.n;
        }
    }
    // A vertex count that claims more indices than the list holds.
    const std::vector<uint32_t> overlong = {3, 0, 1, 2, 0xFFFFFFFFu, 1};
    EXPECT_EQ(SkipFaces(overlong, 1), overlong.data() + 4);
    EXPECT_EQ(SkipFaces(overlong, 2), nullptr);
}

TEST(FaceList, CountFanIndicesGivesSmallFacesNothing) {
    // 3 + 0 + 0 + 9 + 0 + 6: faces of 0 and 1 vertices take nothing from the others' share.
    EXPECT_EQ(CountFanIndices(kFaces, 6), 18u);
    EXPECT_EQ(CountFanIndices(kFaces, 3), 3u);
    EXPECT_EQ(CountFanIndices(kFaces, 100), 18u);  // counting stops with the list
    const std::vector<uint32_t> overlong = {4, 0, 1, 2, 3, 0xFFFFFFFFu, 1};
    EXPECT_EQ(CountFanIndices(overlong, 2), 6u);
}
