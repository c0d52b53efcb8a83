/*
 * Chooses the texture each slot shows from a looping animation and an optional running one-shot.
 * SetSlot and AddNamed fill the set, Start points active at a named entry's animation, and Update
 * advances the slots and writes the results to current. The vectors permanent, active and current
 * are indexed by slot and share one length, while named is kept sorted for the binary search.
 */
#include "models/mesh/texture_animation_set.h"

#include <cstring>

#include "foundation/containers/binary_search.h"

namespace {

int CompareTextureAnimationName(const char* name, const std::unique_ptr<NamedTextureAnimation>& entry) {
    return std::strcmp(name, entry->name.c_str());
}

}  // namespace

// A negative count becomes 0; cast to size_t it would ask for an enormous vector.
TextureAnimationSet::TextureAnimationSet(int32_t slotCount_) : slotCount(slotCount_ > 0 ? slotCount_ : 0) {
    const size_t n = static_cast<size_t>(slotCount);
    permanent.resize(n);
    active.assign(n, nullptr);
    current.assign(n, nullptr);
}

bool TextureAnimationSet::SetSlot(int32_t slot, std::unique_ptr<TextureAnimation> animation) {
    if (!HasSlot(slot)) return false;
    const size_t i = static_cast<size_t>(slot);
    permanent[i] = std::move(animation);
    // The slot must not keep showing a frame of the animation just deleted.
    current[i] = permanent[i] ? permanent[i]->Advance(0) : nullptr;
    return true;
}

bool TextureAnimationSet::AddNamed(int32_t slot, const char* name, std::unique_ptr<TextureAnimation> animation) {
    if (!HasSlot(slot) || !name) return false;
    int32_t at = 0;
    // Whether the name was found does not matter, since names may repeat; only the insertion place
    // is used. The slot was checked above, which lets Start index active without a check.
    BinarySearch(named.data(), static_cast<int32_t>(named.size()), name, CompareTextureAnimationName, &at);
    auto entry = std::make_unique<NamedTextureAnimation>();
    entry->slot = slot;
    entry->name = name;
    entry->animation = std::move(animation);
    named.insert(named.begin() + at, std::move(entry));
    return true;
}

void TextureAnimationSet::Update(float dt) {
    for (int32_t slot = slotCount - 1; slot >= 0; --slot) {
        const size_t i = static_cast<size_t>(slot);
        if (active[i]) {
            bool wrapped = false;
            current[i] = active[i]->Advance(dt, &wrapped);
            if (!wrapped) continue;
            // Only the pointer is dropped: the named entry still owns the animation, so it can be
            // started again.
            active[i] = nullptr;
            current[i] = nullptr;
            // Restarted first, then advanced by the line below, so the slot has no step without
            // its looping texture.
            if (permanent[i]) permanent[i]->Restart();
        }
        if (permanent[i]) current[i] = permanent[i]->Advance(dt);
    }
}

bool TextureAnimationSet::Start(const char* name) {
    if (!name) return false;
    int32_t at = 0;
    if (!BinarySearch(named.data(), static_cast<int32_t>(named.size()), name, CompareTextureAnimationName, &at)) return false;
    NamedTextureAnimation& entry = *named[static_cast<size_t>(at)];
    if (!entry.animation) return false;
    entry.animation->Restart();
    // Replaces any one-shot already running on the slot; current changes only at the next Update.
    active[static_cast<size_t>(entry.slot)] = entry.animation.get();
    return true;
}

std::unique_ptr<TextureAnimationSet> TextureAnimationSet::Clone() const {
    // The copy's active entries stay null; copied pointers would refer to animations owned by this
    // set.
    auto copy = std::make_unique<TextureAnimationSet>(slotCount);
    for (int32_t slot = 0; slot < slotCount; ++slot) {
        if (const auto& animation = permanent[static_cast<size_t>(slot)]) copy->SetSlot(slot, animation->Clone());
    }
    for (const auto& entry : named) {
        auto clone = std::make_unique<NamedTextureAnimation>();
        clone->slot = entry->slot;
        clone->name = entry->name;
        if (entry->animation) clone->animation = entry->animation->Clone();
        copy->named.push_back(std::move(clone));  // already in order
    }
    return copy;
}
