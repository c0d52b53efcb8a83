#pragma once
// A small location for the level lists of fields and generators: a grid of dynamic-object cells
// around the origin, fake actors that log what is done to them, and a dump of chunk trees to
// compare saves.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/formats/chunk.h"
#include "level/dynamic_object_manager.h"
#include "support/math_tables.h"
#include "world/location/location.h"

namespace level_fields {

// An actor that logs the damage the lists deal it, and can be marked dead.
class FakeActor : public Actor {
public:
    FakeActor() { kindMask |= kKindToDestroy; }
    float TakeDamage(float amount, const Vec3&, DynamicObject* attacker, uint32_t kindBits, int32_t, int32_t) override {
        damageTaken.push_back(amount);
        lastAttacker = attacker;
        lastKindBits = kindBits;
        if (onDamage) onDamage();
        return amount;
    }
    bool IsDead() override { return dead; }

    std::vector<float> damageTaken;
    DynamicObject* lastAttacker = nullptr;
    uint32_t lastKindBits = 0;
    bool dead = false;
    std::function<void()> onDamage;  // what the actor's death events would do
};

class LevelFieldsTest : public testing::Test {
protected:
    void SetUp() override { location.dynamicObjects->SetGrid(4, 4); }

    // A registered actor at the point, owned by the location.
    FakeActor* Place(float x, float z, float y = 0.0f) {
        auto* actor = new FakeActor;
        actor->position = {x, y, z};
        location.dynamicObjects->Add(actor, true);
        return actor;
    }

    Location location;
};

// The tree as text: tag, type, values in hex, children indented.
inline void DumpChunk(const Chunk& chunk, std::string& out, int depth) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += chunk.NameString();
    out += ' ';
    out += static_cast<char>(chunk.type ? chunk.type : '0');
    if (chunk.type == 'L') {
        out += '\n';
        for (uint32_t i = 0; i < chunk.Count(); ++i) DumpChunk(*chunk.Child(i), out, depth + 1);
        return;
    }
    int size = 0;
    uint32_t count = 0;
    const auto* bytes = static_cast<const uint8_t*>(chunk.Data(&size, &count));
    char hex[4];
    for (uint32_t i = 0; bytes && i < static_cast<uint32_t>(size) * count; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
        out += hex;
    }
    out += '\n';
}

inline std::string Dump(const Chunk* chunk) {
    std::string out;
    if (chunk) DumpChunk(*chunk, out, 0);
    return out;
}

}  // namespace level_fields
