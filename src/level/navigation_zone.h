#pragma once
// Patches of navigation quads that apply an effect to everything standing on them (a ground
// missile's hit area, say). A zone claims quads by priority, so a stronger zone takes ground from a
// weaker one; it ends when its lifetime runs out or, without one, when it has lost all its ground.

#include <cstdint>
#include <vector>

#include "foundation/containers/dyn_array.h"
#include "level/navigation_map.h"
#include "magic/spells/magic_callback.h"

class EffectInstance;

// The saved object that carries a zone's priority ("prio").
class PriorityItem : public MagicCallback {
public:
    PriorityItem() = default;
    void WriteState(ChunkWriter& writer) override;
    void ReadChunk(ChunkReader& reader) override;
    virtual PriorityItem* Clone() const;
    virtual void CopyFrom(const PriorityItem& other) { priority = other.priority; }

    int32_t priority = 0;
};

class NavZone {
public:
    NavZone(NavZoneCallback zoneCallback, PriorityItem* ownedItem, uintptr_t zoneKey)
        : callback(zoneCallback), item(ownedItem), key(zoneKey) {}
    virtual ~NavZone() { delete item; }
    NavZone(const NavZone&) = delete;
    NavZone& operator=(const NavZone&) = delete;

    void Apply(DynamicObject* object) {
        if (callback) callback(object, item, this);
    }
    int32_t Priority() const { return item ? item->priority : 0; }
    // Takes the quad unless its owner is at least as strong (this zone included).
    bool Claim(NavQuad* quad);
    // False when the quad is this zone's already.
    bool AddQuad(NavQuad* quad);
    // The running effects shown on the zone; each learns its zone.
    void SetEffects(std::vector<EffectInstance*>* list);
    // An effect that ends on its own leaves the zone's list before it is destroyed.
    void ForgetEffect(EffectInstance* effect);
    // Ends the effects and gives the quads it still owns back.
    void Release();
    void Destroy() {
        Release();
        delete this;
    }
    // Quads this zone still owns.
    int32_t OwnedCount() const;

    NavZoneCallback callback;
    PriorityItem* item;  // owned
    uintptr_t key;
    DynArray<NavQuad*> quads{64};  // claimed; a quad lost to a stronger zone stays listed
    std::vector<EffectInstance*>* effects = nullptr;  // owned list
    float lifetime = 0.0f;  // seconds; 0 lives while it owns ground
};

// Ends each effect (last first) after clearing its zone, and frees the list.
void FreeZoneEffects(std::vector<EffectInstance*>* list);
