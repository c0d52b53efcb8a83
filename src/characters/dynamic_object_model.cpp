// Model, animation, drawing and time scale of a dynamic object, and its definition files and
// instance text. Until these land in full the operations keep the simple forms the level, world
// and GUI code already rely on: a readable definition file, the instance keys, nothing drawn.

#include "characters/dynamic_object.h"

#include <string_view>

#include "foundation/float_to_byte.h"
#include "foundation/parcon.h"
#include "foundation/stream.h"

void DynamicObject::Render(int /*passBits*/, int /*arg1*/, int /*arg2*/, int /*arg3*/) {}

void DynamicObject::RenderShadow(uint32_t /*colour*/) {}

void DynamicObject::Animate() {}

void DynamicObject::AnimateOffScreen() {}

void DynamicObject::UpdateScreenRect() {}

void DynamicObject::PrepareRender(const Vec3& /*cameraPosition*/) {}

void DynamicObject::SelectLights(LightManager* /*lights*/) {}

void DynamicObject::UpdateDrawState() {}

void DynamicObject::UpdateScreenPoint() {}

bool DynamicObject::PlayAnimationSimple(const char* name, float fadeTime, float repeat, float speed) {
    return PlayAnimation(name, fadeTime, repeat, speed, 0, 0, -1, -1, false) != nullptr;
}

ModelAnimation* DynamicObject::PlayAnimation(const char* /*name*/, float /*fadeTime*/, float /*repeat*/,
                                             float /*speed*/, uint32_t /*tag1*/, uint32_t /*tag2*/,
                                             int32_t /*low*/, int32_t /*high*/, bool /*allSubModels*/) {
    return nullptr;
}

void DynamicObject::SetAnimationSpeed(float /*factor*/) {}

void DynamicObject::SetAlpha(float value) {
    const float scaled = value * 255.0f;
    alpha = FloatToByte(scaled + 0.5f);  // rounded
}

// Stand-in until the time scale fades: takes the target and the hold at once.
float DynamicObject::ChangeTimeScale(float target, float /*transition*/, float total) {
    timeScale = target;
    timeScaleHold = total;
    return 0.0f;
}

ModelEffectInstance* DynamicObject::StartModelEffect(const char* /*name*/, float /*duration*/) { return nullptr; }

ModelEffectInstance* DynamicObject::CallLayer(const char* /*name*/, float /*duration*/) { return nullptr; }

void DynamicObject::StartModelEffectRecord(ModelEffectDefinition* /*record*/, float /*duration*/) {}

void DynamicObject::CallByName(const char* /*name*/) {}

void DynamicObject::SetModelFlagA(uint8_t /*flag*/) {}

void DynamicObject::SetModelFlagB(uint8_t /*flag*/) {}

bool DynamicObject::LoadDefinitionFile(const char* path) {
    // The definition's own keys are not read yet; here the file only has to be readable.
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;
    SetDefinitionPath(path);
    OnDefinitionLoaded();
    return true;
}

void DynamicObject::ReadDefinitionNodes(ParconCursor& cursor) {
    while (cursor.NextList()) {
        ParconCursor key(cursor.CurrentList());
        ReadDefinition(key);
    }
    OnDefinitionLoaded();
}

bool DynamicObject::ReadDefinition(ParconCursor& /*cursor*/) { return false; }

bool DynamicObject::ReadInstance(ParconCursor* cursor) {
    const char* key = cursor && cursor->list ? cursor->list->Name() : nullptr;
    if (!key) return false;
    const std::string_view name(key);
    if (name == "id") {
        fileId = cursor->NextInt(false, 0);
    } else if (name == "pos") {
        Vec3 read;
        read.x = cursor->NextFloat(false, 0.0f);
        read.y = cursor->NextFloat(false, 0.0f);
        read.z = cursor->NextFloat(false, 0.0f);
        SetPosition(read);
    } else if (name == "ang") {
        SetYaw(cursor->NextFloat(false, 0.0f));
    } else if (name == "scale") {
        Vec3 read;
        read.x = cursor->NextFloat(false, 50.0f);
        read.y = cursor->NextFloat(false, 50.0f);
        read.z = cursor->NextFloat(false, 50.0f);
        SetScale(read);
    } else if (name == "off") {
        disabled = cursor->NextInt(false, 0) != 0 ? 1 : 0;
    } else if (name == "name") {
        SetOwnName(cursor->NextString(false, nullptr));
    } else {
        return false;
    }
    return true;
}

void DynamicObject::ReadInstanceNodes(ParconCursor& entry) {
    ParconCursor keys(entry.list, entry.index);
    while (keys.NextList()) {
        ParconCursor key(keys.CurrentList());
        ReadInstance(&key);
    }
}

void DynamicObject::WriteInstance(Stream& out) {
    StreamPrintf(out, "  (id %d)\n", id);
    StreamPrintf(out, "  (pos %.3f %.3f %.3f)\n", position.x, position.y, position.z);
    StreamPrintf(out, "  (ang %.3f)\n", yaw);
    if (scale.x != 50.0f || scale.y != 50.0f || scale.z != 50.0f)
        StreamPrintf(out, "  (scale %.3f %.3f %.3f)\n", scale.x, scale.y, scale.z);
    if (disabled) StreamPrintf(out, "  (off 1)\n");
    if (!ownName.empty()) StreamPrintf(out, "  (name \"%s\")\n", ParconEscapeQuoted(ownName).c_str());
}
