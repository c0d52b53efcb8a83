/*
 * Keeps one point light in the light manager of the object's location in step with the object
 * itself. The hooks for registration, matrix rebuilds, day time changes and the end of reading all
 * lead to UpdateLight, which rebuilds the light from the object's fields and adds, refreshes or
 * removes it. registeredWith records the manager that holds the light, so that a change of
 * location or destruction takes it out of the right one.
 */
#include "events/dev_light.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/draw/light_manager.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "models/definitions/editor_text_keys.h"
#include "world/location/location.h"

namespace {
constexpr float kIntensity = 0.4f;
constexpr int kStaticLight = 4;

// The keys of a light in a location's objects, below those of every level object.
constexpr auto kDevLightKeys = MakeKeyTable("light", "*.trn", "color", "range", "dynamic");
const KeyTableRegistration kDevLightKeysRegistered(kDevLightKeys);

}  // namespace

DevLight::DevLight() { kindMask |= kKindEditorMarker | kKindDevLight; }

// The manager was given the address of a member, so the light must leave it before this object's
// memory goes.
DevLight::~DevLight() {
    if (registeredWith) registeredWith->RemoveLight(&light);
}

void DevLight::UpdateLight() {
    LightManager* manager = location ? location->lightManager : nullptr;
    // After a move to another location, or out of any, the old manager must let go first:
    // registeredWith can name only one holder.
    if (registeredWith && registeredWith != manager) {
        registeredWith->RemoveLight(&light);
        registeredWith = nullptr;
    }
    if (!manager) return;
    // Outside its hours the light is taken out rather than dimmed; the next call at an allowed
    // time adds it again.
    if (!IsActiveAtDayTime()) {
        if (registeredWith) manager->RemoveLight(&light);
        registeredWith = nullptr;
        return;
    }
    Vec3 at;
    GetWorldPosition(at);
    // The flags take the constant term of the fall-off; the two factors scale its linear and
    // quadratic terms.
    InitPointLight(&light, at, 0xFF000000u | color, range, static_cast<float>(lightFlags), attenuation0, attenuation1,
                   kIntensity);
    // Registered anew whenever the manager does not hold it (a location entered again, a display mode
    // changed: both empty the manager); refreshed when it does.
    if (manager->AddLight(&light, isStatic ? kStaticLight : 0)) registeredWith = manager;
    else manager->UpdateLight(&light);
}

// Colour 0 in arg1 means none was given. The alpha byte is then filled in, so 0xFFEE99 is drawn as
// 0xFFFFEE99.
void DevLight::Render(int passBits, int arg1, int arg2, int arg3) {
    ModelObject::Render(passBits, arg1 == 0 ? static_cast<int>(0xFF000000u | color) : arg1, arg2, arg3);
}

GameObject* DevLight::Clone() {
    // The unique_ptr frees the copy if CopyFrom throws; after release the caller owns it.
    auto copy = std::make_unique<DevLight>();
    copy->CopyFrom(*this);
    return copy.release();
}

// The buffer must hold at least 10 bytes: nine characters and the terminator.
const char* DevLight::GetTypeName(char* buffer) { return std::strcpy(buffer, "DEV_LIGHT"); }

void DevLight::CopyFrom(const LevelObject& other) {
    ModelObject::CopyFrom(other);
    // Another kind of object gives only its base part. light and registeredWith are left alone,
    // since they describe the source's own registration.
    const auto* source = dynamic_cast<const DevLight*>(&other);
    if (!source || source == this) return;
    color = source->color;
    range = source->range;
    lightFlags = source->lightFlags;
    attenuation0 = source->attenuation0;
    attenuation1 = source->attenuation1;
    isStatic = source->isStatic;
}

void DevLight::WriteText(FILE* file, int arg) {
    LevelObject::WriteText(file, arg);
    std::fprintf(file, "  (color %x)\n", color & 0xFFFFFFu);
    std::fprintf(file, "  (range %s)\n", FixedText(range, 1).c_str());
    if (isStatic) std::fprintf(file, "  (dynamic 0)\n");
}

bool DevLight::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (!k) return LevelObject::ReadKey(key, colours);
    if (std::strcmp(k, kDevLightKeys("color")) == 0) {
        color = static_cast<uint32_t>(key.NextIntBase(16, true, 0)) & 0xFFFFFFu;
    } else if (std::strcmp(k, kDevLightKeys("range")) == 0) {
        range = key.NextFloat(true, 0.0f);
    } else if (std::strcmp(k, kDevLightKeys("dynamic")) == 0) {
        // The key has the opposite sense to the field: "dynamic 0" sets isStatic to 1, and any
        // other number sets it to 0.
        isStatic = key.NextInt(true, 0) == 0 ? 1 : 0;
    } else {
        return LevelObject::ReadKey(key, colours);
    }
    return true;
}

bool DevLight::LoadDefaultModel() {
    const bool loaded = LoadModel("data\\models\\dev\\light\\light.mdl");
    // The scale is set even when loading failed; only the result tells the caller.
    SetScale({20.0f, 20.0f, 20.0f});
    return loaded;
}
