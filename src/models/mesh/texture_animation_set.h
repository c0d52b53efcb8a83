#pragma once
// The texture frame animations of one model tree node: one slot per cached submesh of its skeletal
// instance, each with an optional looping animation and any number of named one-shot animations
// that animation events start. A running one-shot replaces the looping animation of its slot until
// it has shown its last frame. Every frame the set yields the texture each slot shows (null: the
// submesh keeps its material's texture), which the node hands to the instance's drawing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/mesh/texture_animation.h"

struct Texture;

struct NamedTextureAnimation {
    int32_t slot = 0;
    std::string name;
    std::unique_ptr<TextureAnimation> animation;
};

class TextureAnimationSet {
public:
    explicit TextureAnimationSet(int32_t slotCount);
    TextureAnimationSet(const TextureAnimationSet&) = delete;
    TextureAnimationSet& operator=(const TextureAnimationSet&) = delete;

    // The slot's looping animation (taken over; null removes it), showing its current frame at once
    // (nothing without one).
    // False, and nothing changes, for a slot outside the set.
    bool SetSlot(int32_t slot, std::unique_ptr<TextureAnimation> animation);
    // A one-shot animation (taken over) for the slot under name; names may repeat. False for a slot
    // outside the set.
    bool AddNamed(int32_t slot, const char* name, std::unique_ptr<TextureAnimation> animation);
    // Advances every slot by dt seconds, the last slot first. On the step in which a one-shot ends
    // its slot already shows the looping animation, started again and advanced by dt.
    void Update(float dt);
    // Restarts the one-shot of that name on its slot; false when no entry has the name. Of entries
    // sharing a name, the one the binary search meets is started.
    bool Start(const char* name);
    // The same slots with copies of the looping and named animations; running one-shots are not
    // carried over.
    std::unique_ptr<TextureAnimationSet> Clone() const;

    int32_t SlotCount() const { return slotCount; }
    // The texture each slot shows now, one per slot.
    const std::vector<Texture*>& Current() const { return current; }

    std::vector<std::unique_ptr<NamedTextureAnimation>> named;  // sorted by name, byte-wise
    std::vector<std::unique_ptr<TextureAnimation>> permanent;
    std::vector<TextureAnimation*> active;  // owned by their named entries
    std::vector<Texture*> current;

private:
    bool HasSlot(int32_t slot) const { return slot >= 0 && slot < slotCount; }

    int32_t slotCount = 0;
};
