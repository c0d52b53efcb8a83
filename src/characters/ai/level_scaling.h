#pragma once
// The level scaling of enemies: the first time an actor type is met, its actors are scaled to a level
// derived from the experience value of all enemies met before, and the type's profile remembers that
// level and its hit-point and damage factors for every later actor of the type. The record also keeps
// the running total of kill experience. One process-wide record, levelScaling, saved as "acto".
//
//   levelScaling.Update(location->dynamicObjects, DynamicObject::kEnemySides);  // on entering
//   float damage = levelScaling.Scale(base);

#include <cstdint>
#include <vector>

class Actor;
class ChunkWriter;
class DynamicObject;
class DynamicObjectManager;
struct Chunk;

class LevelScaling {
public:
    static constexpr int32_t kMaxLevel = 40;

    // The growth G(L) = (1 + a m) p^m, m = max(L - 1, 0) (balance enemyForceAdd, enemyForcePow).
    static float Growth(float level);
    static float HitPointFactor(float growth);  // 1 + (G - 1) x enemyHpProgress
    static float DamageFactor(float growth);    // 1 + (G - 1) x enemyDamProgress
    // The level offset of a strength class (balance levelMod).
    static int32_t ClassOffset(int32_t strengthClass);
    // (level - 1) / (kMaxLevel - 1) within 0 .. 1.
    static float LevelFraction(float level);

    // On entering a location: scales its new enemies at the level of the scaled experience.
    void Update(DynamicObjectManager* objects, uint32_t sideMask);
    // One object created while the location runs, at the level of the checkpoint experience.
    void AddObject(DynamicObject* object);
    // The scaling step over the objects (last to first); the sum of the scaled enemies' experience values.
    float ScaleObjects(const std::vector<DynamicObject*>& objects, uint32_t sideMask, float level);
    float Scale(float value) const { return value * damageFactor; }
    float ScaleHitPoints(float value) const { return value * hitPointFactor; }
    // The level, 1 .. 40, of the smaller of the experience (when not 0) and the previous experience.
    float LevelOf(int32_t experience) const;
    void SetCheckpoint() { checkpointExperience = previousExperience; }
    // A killed actor's experience value, when above 1, joins the previous experience.
    void AddKill(Actor* actor);
    // The record and every scaled profile back to their initial values.
    void Reset();
    // The "acto" list's children; Read takes them in any order.
    void Write(ChunkWriter& writer) const;
    void Read(Chunk* list);

    int32_t scaledExperience = 0;
    int32_t previousExperience = 0;  // the running total the keep-experience cheat tops the hero up to
    float hitPointFactor = 1.0f;
    float damageFactor = 1.0f;
    int32_t checkpointExperience = 0;
};

extern LevelScaling levelScaling;
