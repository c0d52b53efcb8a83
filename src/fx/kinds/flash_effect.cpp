#include "fx/kinds/flash_effect.h"

#include <cmath>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a flash.
constexpr auto kFlashKeys = MakeKeyTable("effect FLASH", "*.flash",
    "color",
    "move");
const KeyTableRegistration kFlashKeysRegistered(kFlashKeys);

}  // namespace

namespace {

// Range units per second from one value to the next in time seconds. A step that cannot move (a
// time of 0 or less, or values less than 1 apart) gets 0, and Update takes it to its value at once:
// a time of 0 would divide by zero, and a step of speed 0 that moved by its speed would never
// arrive, so the flash would never end and its light would stay in the location for ever. A
// designer's opening pause, "(move 0 0.5)" before the rise, is such a step once its hold is over.
float StepSpeed(float from, float to, float time) {
    if (!(time > 0.0f)) return 0.0f;
    return std::fabs(std::trunc(from - to)) / time;
}

}  // namespace

bool FlashEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (name && std::strcmp(name, kFlashKeys("color")) == 0) {
        colour = key.NextColor(true, 0);
    } else if (name && std::strcmp(name, kFlashKeys("move")) == 0) {
        const float value = key.NextFloat(true, 0.0f);
        const float time = key.NextFloat(true, 0.0f);
        keys.push_back(Key{value, time});
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

std::unique_ptr<Effect> FlashEffect::Clone() const {
    auto copy = std::make_unique<FlashEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void FlashEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* from = dynamic_cast<const FlashEffect*>(&other);
    if (!from) return;
    colour = from->colour;
    lightFlags = from->lightFlags;
    linearFactor = from->linearFactor;
    quadraticFactor = from->quadraticFactor;
    keys = from->keys;
}

void FlashEffect::Start() {
    Effect::Start();
    if (keys.empty()) return;
    target = keys[0].value;
    speed = StepSpeed(startValue, target, keys[0].time);
    if (target == startValue)
        holdTimer = keys[0].time;
    else
        rising = target > currentRange;  // a first key below 0 is approached falling
}

void FlashEffect::NextKey() {
    ++keyIndex;
    if (keyIndex >= static_cast<int32_t>(keys.size())) return;
    const Key& key = keys[static_cast<size_t>(keyIndex)];
    if (key.value == target) {
        holdTimer = key.time;
        return;
    }
    startValue = target;
    speed = StepSpeed(target, key.value, key.time);
    target = key.value;
    rising = target > startValue;
    currentRange = startValue;
}

bool FlashEffect::Update() {
    const float step = static_cast<float>(frameTime);
    if (holdTimer > 0.0f) {
        holdTimer -= step;
        PlaceLight();
        return true;
    }
    if (keyIndex >= static_cast<int32_t>(keys.size())) return false;
    if (speed == 0.0f) {
        currentRange = target;
        NextKey();
    } else if (rising) {
        currentRange += speed * step;
        if (currentRange > target) NextKey();
    } else {
        currentRange -= speed * step;
        if (currentRange < target) NextKey();
    }
    PlaceLight();
    return true;
}

void FlashEffect::PlaceLight() {
    light.Place(owner, position, colour, currentRange, lightFlags, linearFactor, quadraticFactor);
}

void FlashEffect::SetPosition(const Vec3& point) {
    Effect::SetPosition(point);
    PlaceLight();
}

void FlashEffect::Stop() {
    Effect::Stop();
    light.Remove();
}
