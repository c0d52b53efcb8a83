#pragma once
// A concrete level object for tests: a scale, an optional local box placed by a translation matrix
// at the world position, and counters of the hooks the base class calls.

#include <vector>

#include "models/objects/level_object.h"

class TestLevelObject : public LevelObject {
public:
    void SetScale(const Vec3& s) override {
        scale = s;
        OnScaleChanged(0);
    }
    Vec3& GetScale(Vec3& out) override {
        out = scale;
        return out;
    }
    void Render(int, int, int, int) override {}
    void Animate() override {}
    bool CheckVisible() override { return false; }
    bool GetBoundingBox(Vec3& min, Vec3& max, Mat34& m) override {
        if (!hasBox) return false;
        min = localMin;
        max = localMax;
        m = *GetLocalMatrix();
        return true;
    }
    // The translation to position + shiftY (no rotation or scale).
    const Mat34* GetLocalMatrix() override {
        matrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {position.x, position.y + shiftY, position.z}};
        return &matrix;
    }
    void OnMovedBy(const Vec3& d) override { moves.push_back(d); }
    void OnMoveStarted() override { ++moveStarts; }
    void OnMoveStopped() override { ++moveStops; }
    bool OnContainerLeft() override {
        ++containersLeft;
        return false;
    }

    Vec3 scale = {1.0f, 1.0f, 1.0f};
    bool hasBox = false;
    Vec3 localMin = {0.0f, 0.0f, 0.0f}, localMax = {0.0f, 0.0f, 0.0f};
    Mat34 matrix = {};
    std::vector<Vec3> moves;
    int moveStarts = 0, moveStops = 0, containersLeft = 0;
};
