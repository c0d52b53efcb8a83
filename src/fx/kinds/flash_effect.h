#pragma once
// The flash ("*.flash"): one dynamic point light at the effect's position whose range runs once
// through a list of key values, each reached at the speed its time gives, for a one-shot flash or
// pulse. It draws nothing itself; it finishes after its last key and keeps its light until it is
// stopped.

#include <vector>

#include "fx/core/effect.h"
#include "fx/kinds/effect_light.h"

class FlashEffect : public Effect {
public:
    // Key "move": a range value reached in time seconds.
    struct Key {
        float value;
        float time;
    };

    bool ReadKey(ParconCursor& key) override;
    std::unique_ptr<Effect> Clone() const override;
    // The colour, the light's fields and the keys; the copy starts at the beginning.
    void CopyFrom(const Effect& other) override;
    // False once the last key is passed.
    bool Update() override;
    void SetPosition(const Vec3& point) override;
    // Aims at the first key. A flash runs once: starting again does not rewind it.
    void Start() override;
    void Stop() override;
    void Resume() override { PlaceLight(); }
    void Detach(int /*removed*/) override { light.Remove(); }
    void OnDayTimeChanged() override { PlaceLight(); }

    void PlaceLight();

    std::vector<Key> keys;
    int32_t keyIndex = 0;
    float speed = 0.0f;         // range units per second
    float target = 0.0f;
    float startValue = 0.0f;    // of the current step
    uint32_t colour = 0xFFFFBB33u;
    float currentRange = 0.0f;
    int32_t lightFlags = 0;
    float linearFactor = 1.0f;
    float quadraticFactor = 0.75f;
    uint8_t rising = 1;
    float holdTimer = 0.0f;     // seconds the range still holds
    EffectLight light;

private:
    void NextKey();
};
