/*
 * Owns running instances and takes them from Add to removal. UpdateAll is the step that notices an
 * instance has switched off, tells its owner object and listener, and destroys it; stopping by
 * name only starts that course. Updates and destructors may change the list while it is being
 * walked, which is why the loops go by index or move instances out first. Additions and removals
 * mark a tracking list as changed, and UpdateAll then rebuilds the combined draw groups.
 */
#include "fx/core/effect_list.h"

#include <algorithm>
#include <cstring>

#include "characters/objects/dynamic_object.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/fx_attachment.h"
#include "level/navigation_map.h"
#include "world/location/location.h"

EffectList::~EffectList() { Clear(); }

EffectInstance* EffectList::Add(std::unique_ptr<EffectInstance> instance) {
    if (!instance) return nullptr;
    // Ids start at 1, and a null instance uses none up. The returned pointer stays valid while the
    // vector grows, because the vector holds pointers, not the instances themselves.
    instance->id = ++serial;
    instance->location = listOwner;
    instances.push_back(std::move(instance));
    MarkChanged();
    return instances.back().get();
}

void EffectList::UpdateAll() {
    for (size_t i = instances.size(); i-- > 0;) {
        // If an update at index 7 cuts the list to 4 instances, indices 6, 5 and 4 are passed over
        // and the walk goes on at 3.
        if (i >= instances.size()) continue;  // an update took instances away
        EffectInstance* instance = instances[i].get();
        instance->Update();
        if (instance->state == 0) continue;
        if (GameObject* owner = instance->ownerObject; owner && (owner->classFlags & kDynamicObjectClass))
            static_cast<DynamicObject*>(owner)->ForgetFxInstance(instance);
        if (instance->listener) instance->listener->OnInstanceRemoved(instance);
        // The calls above may have changed the list; the instance is found again by identity.
        auto at = std::find_if(instances.begin(), instances.end(),
                               [instance](const std::unique_ptr<EffectInstance>& held) { return held.get() == instance; });
        if (at == instances.end()) continue;
        // Moved out and erased before it is destroyed, so a destructor that reaches back finds a
        // list that no longer holds it.
        std::unique_ptr<EffectInstance> removed = std::move(*at);
        instances.erase(at);
        removed.reset();
        MarkChanged();
    }
    if (groupTracking == 2) {
        // Rebuilt from nothing, since a bit may be cleared only when no remaining instance has it.
        combinedGroups = 0;
        for (const auto& instance : instances) combinedGroups |= static_cast<uint16_t>(instance->contentFlags);
    }
}

int EffectList::CollectVisible(std::vector<GameObject*>& renderList) {
    for (const auto& instance : instances) {
        bool selected = true;
        GameObject* owner = instance->ownerObject;
        if (owner && (owner->classFlags & kDynamicObjectClass)) selected = static_cast<DynamicObject*>(owner)->alpha != 0;
        instance->reserved0 = selected ? 1 : 0;
        if (selected) renderList.push_back(instance.get());
    }
    // This counts what the render list held before as well: 10 entries and 3 appended give 13.
    return static_cast<int>(renderList.size());
}

void EffectList::RenderByMask(int groupMask, uint32_t colour) {
    for (size_t i = instances.size(); i-- > 0;) {
        EffectInstance* instance = instances[i].get();
        // Any shared bit is enough: groups 4 meet a mask of 6, groups 8 do not.
        if (instance->contentFlags & groupMask) instance->Render(groupMask, static_cast<int>(colour), 0, 0);
    }
}

void EffectList::SpawnAttachments(const std::vector<std::unique_ptr<FxAttachment>>& definitions, const Vec3& point,
                                  const Vec3* end, EffectSetup setup, void* context, int32_t value,
                                  std::vector<EffectInstance*>* out) {
    for (const auto& definition : definitions) {
        // Definitions without a library entry are skipped, so out may gain fewer instances than
        // there are definitions.
        if (!definition->libraryEntry) continue;
        std::unique_ptr<EffectInstance> fresh = definition->libraryEntry->Instantiate(setup, context, value);
        fresh->SetPosition(point);
        if (end) fresh->SetEndPosition(*end);
        // Added before Start, so the instance already has its id and location when the effect
        // starts.
        EffectInstance* instance = Add(std::move(fresh));
        instance->Start();
        if (out) out->push_back(instance);
    }
}

void EffectList::StopByName(const char* name) {
    if (!name) return;
    for (const auto& instance : instances) {
        if (instance->name != name) continue;
        instance->Stop();
        // The instance stays listed until its effect has run out; the mark keeps it out of saves
        // meanwhile, and Start clears it.
        instance->stopped = 1;
    }
    MarkChanged();
}

void EffectList::RemoveUnowned() {
    // These are destroyed at once, even with life left, and do not run out first.
    std::erase_if(instances, [](const std::unique_ptr<EffectInstance>& instance) { return !instance->ownerObject; });
    MarkChanged();
}

void EffectList::RelinkPaths() {
    NavigationMap* map = listOwner ? listOwner->navigationMap : nullptr;
    for (const auto& instance : instances) {
        if (!instance->navFloor) continue;
        Vec3 at;
        instance->GetPosition(at);
        NavQuad* floor = nullptr;
        // Whatever a failed lookup left in floor is dropped. Without a map the instances lose
        // their floor, and with it the hiding that Render takes from it.
        if (!map || !map->QuadBelowHeight(at.x, at.y, at.z, floor)) floor = nullptr;
        instance->navFloor = floor;
    }
}

void EffectList::WriteSave(ChunkWriter& writer, const char* tag) const {
    if (instances.empty()) return;
    writer.BeginList(tag, 0);
    for (const auto& instance : instances) {
        if (instance->ownerObject || instance->name.empty() || instance->stopped) continue;
        // A timed effect whose time is up is only running out.
        const bool endless = instance->libraryEntry && instance->libraryEntry->prototype->life == 0.0f;
        if (instance->life == 0.0f && !endless) continue;
        writer.BeginList("fx", 0);
        instance->WriteSave(writer);
        writer.EndList();
    }
    writer.EndList();
}

void EffectList::ReadSave(Chunk* list) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        Chunk* record = reader.Current();
        if (record->type != 'L') continue;
        std::unique_ptr<EffectInstance> instance = EffectInstance::RestoreFromSave(record, listOwner);
        if (!instance) continue;
        instance->Start();
        // Ids are not part of the record, so a restored instance gets the next one of this list.
        Add(std::move(instance));
    }
}

void EffectList::Clear() {
    // Destroying an instance may reach back into the list (a container's own effects).
    std::vector<std::unique_ptr<EffectInstance>> doomed;
    doomed.swap(instances);
    doomed.clear();
    // The serial runs on, so ids given before the clear are not handed out again.
    combinedGroups = 0;
}
