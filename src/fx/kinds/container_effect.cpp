/*
 * Runs several effects as one by handing each call on to the parts it owns. ReadKey fills the list
 * in the prototype and CopyFrom clones it, so running instances share no parts. Update removes the
 * parts that have finished, and the container ends when the list is empty.
 */
#include "fx/kinds/container_effect.h"

#include <cstring>
#include <string>

#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "fx/core/effect_part.h"
#include "foundation/formats/key_table.h"

namespace {

// The key of an effect container.
constexpr auto kContainerKeys = MakeKeyTable("effect CONT", "*.cont",
    "fx");
const KeyTableRegistration kContainerKeysRegistered(kContainerKeys);

}  // namespace

bool ContainerEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (!name || std::strcmp(name, kContainerKeys("fx")) != 0) return Effect::ReadKey(key);
    std::string buffer;
    const char* path = key.NextPath(&buffer, true, "");
    if (std::strlen(path) > kMaxPartPath) {
        // A longer path would be cut short and name another file.
        const char* file = key.list->sourceFile ? key.list->sourceFile : "?";
        debugLog->Printf("%s: part path longer than %zu characters left out: \"%.64s...\"\n", file, kMaxPartPath, path);
        // The key counts as read although its part is left out, so the other parts still load.
        return true;
    }
    if (std::unique_ptr<Effect> part = LoadEffectPart(key, path)) {
        // The container takes on the groups of its parts, and Render tests each part again.
        renderGroups |= part->renderGroups;
        parts.push_back(std::move(part));
    }
    return true;
}

std::unique_ptr<Effect> ContainerEffect::Clone() const {
    auto copy = std::make_unique<ContainerEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void ContainerEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* from = dynamic_cast<const ContainerEffect*>(&other);
    if (!from || from->parts.empty()) return;
    // Parts already here are replaced, not added to; a source without parts leaves them alone.
    parts.clear();
    for (const auto& part : from->parts) parts.push_back(part->Clone());
}

bool ContainerEffect::Update() {
    if (parts.empty()) return false;
    // From the end, so finished parts can go during the walk.
    for (size_t i = parts.size(); i-- > 0;)
        if (!parts[i]->Update()) parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    // Of three parts, removing number 1 moves number 2, already updated, into its place, and the
    // walk goes on with number 0.
    return !parts.empty();
}

void ContainerEffect::Render(int groupMask, uint32_t colour) {
    for (size_t i = parts.size(); i-- > 0;)
        if (parts[i]->renderGroups & groupMask) parts[i]->Render(groupMask, colour);
}

void ContainerEffect::SetPosition(const Vec3& point) {
    Effect::SetPosition(point);
    for (auto& part : parts) part->SetPosition(point);
}

void ContainerEffect::Start() {
    Effect::Start();
    for (size_t i = parts.size(); i-- > 0;) {
        // The owner is set first so that a part can use it while it starts.
        parts[i]->owner = owner;
        parts[i]->Start();
    }
}

void ContainerEffect::Stop() {
    Effect::Stop();
    for (size_t i = parts.size(); i-- > 0;) {
        // Stopped parts stay in the list until their own Update returns false, so they can still
        // finish after the owner is gone.
        parts[i]->owner = nullptr;
        parts[i]->Stop();
    }
}

void ContainerEffect::SetModifier(int bit, float value) {
    if (bit == kModifierScale || bit == 8)
        for (auto& part : parts) part->SetModifier(kModifierScale, value);
    // The base class gets the bit as it came, even where the parts were given another.
    Effect::SetModifier(bit, value);
}
