#pragma once

#include <gtest/gtest.h>

#include "foundation/math/vector.h"

// A vector's components, each within a tolerance of the expected ones.
inline void ExpectVecNear(const Vec3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}
