/*
 * Reads, copies and runs a set of random item definitions. Parse appends definitions, CopyFrom
 * replaces them, and Generate runs them in index order on the caller's item vector. A definition's
 * index is also the group number matched against an item's generatorGroup, so reordering the
 * definitions makes existing stock count for the wrong ones.
 */
#include "screens/random_item_def_list.h"

#include "characters/actor/actor.h"
#include "characters/ai/ai_profile_table.h"
#include "foundation/formats/parcon.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "world/location/location.h"

void RandomItemDefList::CopyFrom(const RandomItemDefList& other) {
    // Copying a list onto itself would clear the source before it is read.
    if (&other == this) return;
    definitions.clear();
    definitions.reserve(other.definitions.size());
    for (const auto& definition : other.definitions) {
        auto copy = std::make_unique<RandomItemDef>();
        copy->CopyFrom(*definition);
        definitions.push_back(std::move(copy));
    }
}

std::unique_ptr<RandomItemDefList> RandomItemDefList::Clone() const {
    auto copy = std::make_unique<RandomItemDefList>();
    copy->CopyFrom(*this);
    return copy;
}

void RandomItemDefList::Parse(ParconCursor& cursor) {
    while (cursor.Next()) {
        ParconList* child = cursor.CurrentList();
        if (!child) continue;
        ParconCursor definitionCursor(child);
        auto definition = std::make_unique<RandomItemDef>();
        definition->Parse(definitionCursor);
        definitions.push_back(std::move(definition));
    }
}

int32_t RandomItemDefList::Generate(std::vector<Item*>& items, float level) {
    // The present counts are rebuilt on each call, so nothing carries over from an earlier one.
    for (auto& definition : definitions) definition->present = 0;
    for (const Item* item : items) {
        // Null entries and groups outside the list count for no definition: with three definitions
        // only groups 0 to 2 do.
        const int32_t index = item ? item->generatorGroup : -1;
        if (index >= 0 && index < Count()) ++definitions[static_cast<size_t>(index)]->present;
    }
    DropPool scratch;
    for (int32_t i = 0; i < Count(); ++i) {
        // A fresh pool keeps one definition's drops out of the next.
        scratch = DropPool{};
        ItemGenerator::PreparePool(&scratch, *definitions[static_cast<size_t>(i)], level, true, false);
        ItemGenerator::GenerateDrop(&items, &scratch, 0, i);
    }
    return static_cast<int32_t>(items.size());
}

float RandomItemDefList::OwnerLevel(Actor* owner) {
    if (!owner || !owner->aiProfile) return 1.0f;
    const Location* location = owner->GetLocation();
    // Without a location the level is looked up with a basis of 0.
    return static_cast<float>(owner->aiProfile->LevelFor(location ? location->experienceBasis : 0));
}
