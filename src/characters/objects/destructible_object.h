#pragma once
// A dynamic object with hit points: it takes damage, dies, drops items on its first death, sets
// named flags when it dies, fades out and switches itself off after a set time, and can be
// resurrected. Barrels, crates and chests are plain destructible objects; the actors derive from
// it.

#include <cstdint>

#include "characters/objects/dynamic_object.h"
#include "foundation/containers/dyn_array.h"

class AttributeRule;
class Item;
struct Flag;

class DestructibleObject : public DynamicObject {
public:
    DestructibleObject();
    // Deletes the drop items and the rules with their items; the flags stay in the global set.
    ~DestructibleObject() override;

    // --- Overrides ---
    // GenerateDropItems: the normal drop is rolled when the location is first prepared.
    void OnLocationPrepare() override { GenerateDropItems(); }
    void Animate() override;
    void AnimateOffScreen() override;
    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "TODESTROY"; }
    // normItOnDie, extItOnDie, flagsOnDie; then the base keys.
    bool ReadInstance(ParconCursor* cursor) override;
    void CopyFrom(const DynamicObject& other) override;
    // character, hp, toDestroyType, extraItemOnDie, removeTime; then the base keys.
    bool ReadDefinition(ParconCursor& cursor) override;
    void WriteInstance(Stream& out) override;
    // Then plays "idle" while standing (not while loading).
    void PlaceAt(LevelObject* areaObject, AreaTriangle* triangle, const Vec3& point) override;
    void OnAddedToLocation() override;
    bool IsDead() override { return (actionState & kActionDead) != 0; }
    void SaveState(ChunkWriter& writer) override;
    void LoadState(ChunkReader& reader) override;
    bool LoadStateChunk(ChunkReader& reader) override;
    // Damage from fields and missiles: amount, source point, attacker, damage-kind bits, recoil
    // strength, recoil kind. The damage applied: 0 while the state refuses it or when immortal.
    float TakeDamage(float amount, const Vec3& from, DynamicObject* attacker, uint32_t kindBits,
                     int32_t recoilStrength, int32_t recoilKind) override;
    void HealFraction(float fraction) override { AddHitPointsFraction(fraction); }

    // --- Own virtual operations ---
    // Rolls dropItems from dropClass through the location's item generator.
    virtual void GenerateDropItems();
    // hitPoints = value limited to 0 .. maxHitPoints.
    virtual void SetHitPoints(float value);
    virtual void SetActionState(uint32_t state) { actionState = state; }
    // Plays "hit"; true.
    virtual bool OnHit(float amount, const Vec3& from, uint32_t kindBits, int32_t recoilStrength, int32_t recoilKind);
    virtual void Die();

    // --- Other operations ---
    void AddHitPoints(float delta);
    void AddHitPointsFraction(float fraction) { AddHitPoints(fraction * maxHitPoints); }
    // At full health the object stays full; otherwise hitPoints is only lowered to the new maximum.
    void SetMaxHitPoints(float maximum);
    // False unless dead; back to state 1 with full hit points.
    bool Resurrect();
    // The point others aim at; reference may be null.
    Vec3& ActorTargetPoint(Vec3& out, const Vec3* reference);
    // The bar under the screen point: the part hitPoints / maxHitPoints in colour.
    void DrawHealthBar(uint32_t colour, float opacity);
    // The hit area under a living object strikes it; then the delay, the fade, and switched off
    // (nothing before the first death). The strike may delete the object: nothing follows it then.
    void UpdateRemoval();
    // The rule's list at the cursor; kept when it has an item.
    void ReadAttributeRule(ParconCursor& cursor, bool fromDefinition);

    // actionState values.
    static constexpr uint32_t kStateAlive = 1, kStateDead = 0xC0;
    // While any of these is set the object takes no damage.
    static constexpr uint32_t kNoDamageStates = 0x011300C0u;
    // Placing the object plays its idle animation while any of these is set.
    static constexpr uint32_t kIdleStates = 0x2801u;

    // --- Fields ---
    uint8_t dropClass = 0;      // the normal drop's class; 0 none
    uint8_t deathCount = 0;     // at most 255
    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
    DynArray<Item*> dropItems;  // owned; the normal drop
    DynArray<AttributeRule*> attributeRules;  // owned; extra items dropped on the first death
    uint8_t normItOnDie = 1;    // drop dropItems on death
    uint8_t immortal = 0;       // damage only plays the hit
    uint8_t aiIgnores = 0;      // the AI does not target the object
    float fadeTime = 0.0f;      // "removeTime": seconds of fading after death ...
    float fadeLeft = 0.0f;
    float removeDelay = 0.0f;   // ... after this many seconds
    float delayLeft = 0.0f;
    DynArray<Flag*> flagsOnDie;  // flags of the global set, set to 1 on death

private:
    void DeleteDropItems();
    void DeleteRules();
    // Drops the item at the object's position; false (the item deleted) when it has nowhere to lie.
    bool DropItem(Item* item);
};
