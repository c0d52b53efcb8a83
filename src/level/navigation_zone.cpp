// Navigation zones: claiming quads by priority, their effects, and their lifetime.

#include "level/navigation_zone.h"

#include <algorithm>

#include "app/shell/frame_loop.h"
#include "fx/core/effect_instance.h"

void PriorityItem::WriteState(ChunkWriter& writer) {
    MagicCallback::WriteState(writer);
    writer.AddInt("prio", priority);
}

void PriorityItem::ReadChunk(ChunkReader& reader) {
    if (reader.tag == TagFromString("prio"))
        priority = reader.GetInt(0, false);
    else
        MagicCallback::ReadChunk(reader);
}

// The type is copied here because PriorityItem::CopyFrom carries only the priority.
PriorityItem* PriorityItem::Clone() const {
    auto* copy = new PriorityItem;
    copy->type = type;
    copy->CopyFrom(*this);
    return copy;
}

bool NavZone::AddQuad(NavQuad* quad) {
    // The former owner's list is not touched, so a listing alone does not prove ownership;
    // quad->zone decides.
    if (quad->zone == this) return false;
    quads.Append(quad);
    quad->zone = this;
    return true;
}

bool NavZone::Claim(NavQuad* quad) {
    // An equal priority is refused too, so the first zone to arrive keeps its ground against one
    // of the same strength.
    if (quad->zone && quad->zone->Priority() >= Priority()) return false;
    return AddQuad(quad);
}

void NavZone::SetEffects(std::vector<EffectInstance*>* list) {
    effects = list;
    if (list)
        for (EffectInstance* effect : *list) effect->zone = this;
}

void NavZone::ForgetEffect(EffectInstance* effect) {
    if (!effects) return;
    effects->erase(std::remove(effects->begin(), effects->end(), effect), effects->end());
}

void FreeZoneEffects(std::vector<EffectInstance*>* list) {
    if (!list) return;
    // Each effect loses its zone before Stop, so that stopping cannot lead back through that
    // pointer to the list being walked.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        (*it)->zone = nullptr;
        (*it)->Stop();
    }
    delete list;
}

void NavZone::Release() {
    FreeZoneEffects(effects);
    effects = nullptr;
    // Listed quads may belong to another zone by now, and clearing those would rob their new
    // owner.
    for (NavQuad* quad : quads)
        if (quad->zone == this) quad->zone = nullptr;
    quads.Clear();
}

int32_t NavZone::OwnedCount() const {
    int32_t owned = 0;
    for (NavQuad* quad : quads) owned += quad->zone == this ? 1 : 0;
    return owned;
}

namespace {

// Index of the first zone whose key is not below key.
int32_t LowerBound(const DynArray<NavZone*>& zones, uintptr_t key) {
    // Needs zones sorted by key. With keys 3, 7, 9, a search for 7 gives 1, for 8 gives 2, and for
    // 10 gives 3, which equals the count, so callers check the bound before indexing.
    int32_t low = 0, high = zones.count;
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        if (zones[mid]->key < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void RemoveAt(DynArray<NavZone*>& zones, int32_t index) { zones.RemoveAt(index); }

}  // namespace

NavZone* NavigationMap::FindZone(uintptr_t key) const {
    const int32_t at = LowerBound(zones, key);
    return at < zones.count && zones[at]->key == key ? zones[at] : nullptr;
}

bool NavigationMap::InsertZone(NavZone* zone) {
    const int32_t at = LowerBound(zones, zone->key);
    // On a duplicate key the zone is neither stored nor freed, and stays with the caller.
    if (at < zones.count && zones[at]->key == zone->key) return false;
    zones.Insert(at, &zone, 1);
    return true;
}

// Spreads breadth first from start over the four neighbours, one ring per level: depth 0 takes
// start alone, and depth 2 on open, unclaimed ground takes 1 + 4 + 8 = 13 quads. A quad that
// refuses the claim is not walked through, and that includes quads this zone already holds.
NavZone* NavigationMap::ClaimZone(uintptr_t key, NavQuad* start, NavZoneCallback callback, const PriorityItem* item,
                                  int32_t depth) {
    if (!start) return nullptr;
    NavZone* zone = FindZone(key);
    if (!zone) {
        // Only a new zone takes the callback and a copy of the item; an existing zone under the
        // key keeps its own.
        zone = new NavZone(callback, item ? item->Clone() : nullptr, key);
        InsertZone(zone);
    }
    if (start->zone == zone || zone->Claim(start)) {
        // A fresh stamp marks visited quads, so no marks have to be cleared between searches.
        const int32_t stamp = NextSearchStamp();
        start->stamp = stamp;
        std::vector<NavQuad*> current{start}, next;
        for (int32_t level = 0; level < depth && !current.empty(); ++level) {
            next.clear();
            for (NavQuad* q : current)
                for (NavQuad* n : {q->lowX, q->lowZ, q->highX, q->highZ}) {
                    if (!n || n->stamp == stamp) continue;
                    n->stamp = stamp;
                    if (zone->Claim(n)) next.push_back(n);
                }
            std::swap(current, next);
        }
        return zone;
    }
    // The start was refused. A zone without ground, such as one just created, is removed, while
    // one that still owns quads elsewhere lives on although the result is null.
    if (zone->OwnedCount() == 0) {
        RemoveAt(zones, LowerBound(zones, key));
        zone->Destroy();
    }
    return nullptr;
}

void NavigationMap::SetZoneEffects(uintptr_t key, float lifetime, std::vector<EffectInstance*>* effects) {
    NavZone* zone = FindZone(key);
    if (!zone) {
        // The list belongs to this method once passed in, so it is freed even when no zone has the
        // key.
        FreeZoneEffects(effects);
        return;
    }
    FreeZoneEffects(zone->effects);
    zone->effects = nullptr;
    zone->SetEffects(effects);
    if (lifetime != 0.0f) {
        zone->lifetime = lifetime;
        return;
    }
    // A lifetime of 0 ends the zone at once, together with the effects just handed over.
    RemoveAt(zones, LowerBound(zones, key));
    zone->Destroy();
}

void NavigationMap::UpdateZones() {
    // Runs backwards because removing an entry shifts only those already visited.
    for (int32_t i = zones.count - 1; i >= 0; --i) {
        NavZone* zone = zones[i];
        bool drop;
        if (zone->lifetime == 0.0f) {
            drop = zone->OwnedCount() == 0;
        } else {
            zone->lifetime -= static_cast<float>(frameTime);
            // Exactly 0 must drop as well: left in place, the zone would count as one without a
            // lifetime on the next update.
            drop = !(zone->lifetime > 0.0f);
        }
        if (!drop) continue;
        RemoveAt(zones, i);
        zone->Destroy();
    }
}

void NavigationMap::ClearZones() {
    // The array holds dangling pointers until the Clear that follows.
    for (int32_t i = zones.count - 1; i >= 0; --i) zones[i]->Destroy();
    zones.Clear();
}
