#pragma once
// A scene object whose abstract operations answer with nothing, over GameObject or any class derived
// from it; a test overrides only what it looks at.
//
//   class Hero : public StubObject<DynamicObject> { bool IsDead() override { return true; } };

#include "models/objects/game_object.h"

template <class Base = GameObject>
class StubObject : public Base {
public:
    void SetPosition(const Vec3&) override {}
    Vec3& GetPosition(Vec3& out) override { return out; }
    void SetShiftY(float) override {}
    float GetShiftY() override { return 0.0f; }
    void SetScale(const Vec3&) override {}
    Vec3& GetScale(Vec3& out) override { return out; }
    void Render(int, int, int, int) override {}
    void Update() override {}
    void Animate() override {}
    void AnimateOffScreen() override {}
    GameObject* Clone() override { return nullptr; }
    bool CheckVisible() override { return false; }
};
