#pragma once
// What the effect tests share: a host object placed in a location, effect files written into a
// temporary data root, and a clean sound-call record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "foundation/data_folder.h"
#include "foundation/fast_math.h"
#include "foundation/parcon.h"
#include "fx/effect.h"
#include "models/game_object.h"
#include "sound/sound_placeholder.h"
#include "world/location_placeholder.h"

// An object of class Base that does nothing of its own: placed nowhere, drawn as nothing, always
// in view.
template <class Base>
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
    bool CheckVisible() override { return true; }
};

// A host: visible in the current pass when asked, and a recorder of the "dyn" keys handed to it.
class FxHost : public StubObject<GameObject> {
public:
    bool ReadInstance(ParconCursor* key) override {
        const char* name = key->list->Name();
        instanceKeys.push_back(std::string(name ? name : "") + " " + key->NextString(false, ""));
        return true;
    }

    std::vector<std::string> instanceKeys;  // "name first-value"
};

class FxTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        sound3DCalls.clear();
        host.location = &location;
        renderState[0] = 0;
    }
    void TearDown() override {
        sound3DCalls.clear();
        renderState[0] = 0;
        frameTime = 0.0;
    }

    // Writes data\fx\<name> and loads it into the effect; the load's answer.
    bool Load(Effect& effect, const std::string& name, const std::string& text) {
        data.Write("data\\fx\\" + name, text);
        return effect.LoadFile(("data\\fx\\" + name).c_str());
    }

    DataFolder data;
    Location location;
    FxHost host;
};
