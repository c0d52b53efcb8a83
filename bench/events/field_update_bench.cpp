// One frame of 100 damage fields over 2,000 actors, each field ticking: the manager's update, whose
// fields ask the location's grid of dynamic-object cells for the objects in reach (ours), against
// the same ticks finding their objects by a linear scan of every object (ref).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characters/actor/actor.h"
#include "events/fields/field_effect_manager.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace {

constexpr int kFields = 100, kObjects = 2000;
constexpr float kSide = 1000.0f, kInterval = 0.1f;

class CountingActor : public Actor {
public:
    CountingActor() { kindMask |= kKindToDestroy; }
    float TakeDamage(float amount, const Vec3&, DynamicObject*, uint32_t, int32_t, int32_t) override {
        taken += amount;
        return amount;
    }
    float taken = 0.0f;
};

// Fields of radius 60 with their square boxes, scattered over the location; objects likewise.
struct Scene {
    Scene() {
        InitMathTables();
        location.dynamicObjects->SetGrid(4, 4);
        for (int i = 0; i < kObjects; ++i) {
            auto* actor = new CountingActor;
            actor->position = {std::fmod(i * 379.0f, kSide) - kSide / 2, 0.0f,
                               std::fmod(i * 613.0f, kSide) - kSide / 2};
            location.dynamicObjects->Add(actor, true);
        }
        for (int i = 0; i < kFields; ++i) {
            auto* field = new FieldEffect;
            field->position = {std::fmod(i * 157.0f, kSide) - kSide / 2, 0.0f,
                               std::fmod(i * 311.0f, kSide) - kSide / 2};
            field->radius = 60.0f;
            field->boxMin = {field->position.x - 60.0f, -50.0f, field->position.z - 60.0f};
            field->boxMax = {field->position.x + 60.0f, 50.0f, field->position.z + 60.0f};
            field->damage = 10.0f;
            field->interval = kInterval;
            field->immortal = 1;
            location.damageFields->Add(field);
        }
    }
    Location location;
};

void FieldUpdateOurs(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.location.damageFields->Update(kInterval);
}

// The same acts per field: every object tested for kind, state, height and distance.
void FieldUpdateRef(benchmark::State& state) {
    Scene scene;
    FieldEffectManager& fields = *scene.location.damageFields;
    const std::vector<DynamicObject*>& objects = scene.location.dynamicObjects->objects;
    std::vector<DynamicObject*> found;
    for (auto _ : state) {
        for (size_t f = fields.items.size(); f-- > 0;) {
            FieldEffect* field = fields.items[f];
            found.clear();
            for (DynamicObject* object : objects) {
                if (!(object->kindMask & static_cast<uint32_t>(field->targetMask))) continue;
                if (!(object->actionState & FieldEffect::kTargetStates)) continue;
                if (std::fabs(field->position.y - object->position.y) > field->height) continue;
                const float dx = field->position.x - object->position.x, dz = field->position.z - object->position.z;
                if (!(std::sqrt(dx * dx + dz * dz) <= field->radius)) continue;
                found.push_back(object);
            }
            const float amount = kInterval * field->damage;
            for (size_t i = found.size(); i-- > 0;)
                if ((found[i]->kindMask & DynamicObject::kKindToDestroy) && field->OwnsPoint(found[i]->position))
                    found[i]->TakeDamage(amount, field->position, nullptr, 0, 0, 5);
        }
    }
}

}  // namespace

BENCHMARK(FieldUpdateOurs)->Name("FieldUpdate/ours");
BENCHMARK(FieldUpdateRef)->Name("FieldUpdate/ref");
