#pragma once
// Dynamic objects for the registry's tests: a thing with a radius, a vertical extent and a ray test
// (a vertical post of its radius), which counts its deletion; and a location with a grid.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace dyn_test {

class Thing : public DynamicObject {
public:
    explicit Thing(int* deletions = nullptr) : deleted(deletions) {}
    ~Thing() override {
        if (deleted) ++*deleted;
    }
    float GetRadius() override { return radius; }
    bool IsDead() override { return (actionState & 0x80) != 0; }
    void VerticalExtent(float& low, float& high) override {
        low = position.y - 10.0f;
        high = position.y + 10.0f;
    }
    // A hit where the segment comes within radius of the post, at the post's position; squared
    // distances from the start.
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* best, bool, int) override {
        const float dx = to.x - from.x, dz = to.z - from.z;
        const float length2 = dx * dx + dz * dz;
        if (length2 == 0.0f) return 0;
        float t = ((position.x - from.x) * dx + (position.z - from.z) * dz) / length2;
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        const float px = from.x + t * dx - position.x, pz = from.z + t * dz - position.z;
        if (px * px + pz * pz > radius * radius) return 0;
        const float ax = position.x - from.x, az = position.z - from.z;
        const float d2 = ax * ax + az * az;
        if (best && d2 >= *best) return 0;
        if (best) *best = d2;
        hit = position;
        return 1;
    }
    void Update() override {
        ++updates;
        DynamicObject::Update();
    }
    // The registry's cell lists are tested here, not the object's own view test.
    bool CheckVisible() override {
        SetVisibleInPass(true);
        return true;
    }

    int* deleted;
    float radius = 5.0f;
    int updates = 0;
};

class TestActor : public Actor {
public:
    explicit TestActor(int32_t actorPoints = 0) { points = actorPoints; }
};

// A location with a grid of 4 x 4 cells: x and z from -500 to 500.
class DynTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override { m.SetGrid(4, 4); }

    template <class T = Thing>
    T* Place(float x, float z, uint32_t kind = 0, float y = 0.0f, T* object = nullptr) {
        if (!object) object = new T;
        object->position = {x, y, z};
        object->kindMask |= kind;
        m.Add(object, true);
        return object;
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (DynamicObject* object : m.objects) ids.push_back(object->id);
        return ids;
    }

    Location location;
    DynamicObjectManager& m = *location.dynamicObjects;
};

}  // namespace dyn_test
