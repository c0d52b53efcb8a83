#pragma once
// Fills the math tables once before the tests of a program that needs them.

#include <gtest/gtest.h>

#include "foundation/math/fast_math.h"

class MathTables : public testing::Environment {
public:
    void SetUp() override { InitMathTables(); }
};
[[maybe_unused]] inline testing::Environment* const kMathTables = testing::AddGlobalTestEnvironment(new MathTables);
