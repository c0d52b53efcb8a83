#pragma once
// DEV_LIGHT: a point light placed with the editor. A marker model in the editor, a dynamic (or
// static) light of the location's light manager in the game, shining only at the times of day its
// time mask allows.

#include <cstdint>

#include "models/objects/model_object.h"
#include "platform/render/render_types.h"

class DevLight : public ModelObject {
public:
    DevLight();
    // Takes the light out of the light manager.
    ~DevLight() override;

    // Registers, refreshes or removes the light to match the object's place and the day time.
    void UpdateLight();

    // A marker drawn without an explicit colour takes the light's colour.
    void Render(int passBits, int arg1, int arg2, int arg3) override;
    GameObject* Clone() override;
    const char* GetTypeName(char* buffer) override;
    void OnDayTimeChanged() override { UpdateLight(); }
    void CopyFrom(const LevelObject& other) override;
    void OnRegistered() override { UpdateLight(); }
    void WriteText(FILE* file, int arg) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    // The marker model gives the light its place in the location's sectors.
    void BeginRead() override { LoadDefaultModel(); }
    void EndRead() override { UpdateLight(); }
    bool LoadDefaultModel() override;
    void OnMatrixRebuilt() override { UpdateLight(); }

    uint32_t color = 0xFFEE99;  // RGB; the alpha byte is not kept
    float range = 250.0f;
    uint32_t lightFlags = 0;                          // the light's constant fall-off term
    float attenuation0 = 1.0f, attenuation1 = 0.75f;  // its linear and quadratic fall-off factors
    Light light{};
    uint8_t isStatic = 0;

private:
    LightManager* registeredWith = nullptr;  // the manager holding light; null: none
};
