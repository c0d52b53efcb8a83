#pragma once
// The running effect instances of a location (or of a generator effect): ids, the per-frame update
// that removes finished instances, collection for drawing, stopping by name, and saving.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/math/vector.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"

class ChunkWriter;
class FxAttachment;
class GameObject;
class Location;

class EffectList {
public:
    // tracking 1 keeps combinedGroups (a generator's list); 0 does not (a location's).
    explicit EffectList(Location* owner = nullptr, uint8_t tracking = 0) : listOwner(owner), groupTracking(tracking) {}
    ~EffectList();
    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;

    // Gives the instance the next id and the list's location and keeps it; returns it.
    EffectInstance* Add(std::unique_ptr<EffectInstance> instance);
    // Updates every instance from the last to the first and removes those that switched off,
    // telling their owner object and listener first. Instances added meanwhile (hit effects,
    // scripts) wait for the next pass.
    void UpdateAll();
    // Appends, in list order, the instances to draw this frame: those without an owner object and
    // those whose owner is not faded out. The new count of the render list.
    int CollectVisible(std::vector<GameObject*>& renderList);
    // Draws, from the last to the first, the instances whose draw groups meet groupMask.
    void RenderByMask(int groupMask, uint32_t colour);
    // For every definition in order: a fresh instance (setup sees it), placed at the point (and the
    // end point when given), added and started; appended to out when given. The list owns them.
    void SpawnAttachments(const std::vector<std::unique_ptr<FxAttachment>>& definitions, const Vec3& point,
                          const Vec3* end, EffectSetup setup, void* context, int32_t value,
                          std::vector<EffectInstance*>* out);
    // Stops every instance whose name equals name byte for byte and marks it stopped.
    void StopByName(const char* name);
    // Destroys every instance that hangs on no object, keeping the order of the rest.
    void RemoveUnowned();
    // Looks the floor of every instance that stands on one up again at its position.
    void RelinkPaths();
    // One "fx" list per instance that is worth restoring (named, on no object, not stopped by name,
    // with life left or an endless effect) in a list tagged tag; nothing when none is.
    void WriteSave(ChunkWriter& writer, const char* tag) const;
    // Every record of a saved list that still loads, started and added.
    void ReadSave(Chunk* list);
    void Clear();

    int32_t serial = 0;  // the last id given
    std::vector<std::unique_ptr<EffectInstance>> instances;  // in order of addition
    Location* listOwner = nullptr;  // given to every added instance
    uint8_t groupTracking = 0;      // 0 off; 1 on and unchanged; 2 changed
    uint16_t combinedGroups = 0;    // OR of the instances' draw groups while tracking

private:
    void MarkChanged() {
        if (groupTracking == 1) groupTracking = 2;
    }
};
