/*
 * Keeps command lists in one map keyed by manager and slot id, which owns each list until it is
 * replaced, removed or cleared; the functions below all work on that map.
 */
#include "events/behaviour/global_behaviours_placeholder.h"

#include <map>
#include <memory>
#include <utility>

#include "characters/behaviour_command.h"

namespace {

using SlotKey = std::pair<const BehaviourManager*, int32_t>;

std::map<SlotKey, std::unique_ptr<BehaviourCommandList>>& Slots() {
    static std::map<SlotKey, std::unique_ptr<BehaviourCommandList>> slots;
    return slots;
}

}  // namespace

void SetGlobalBehaviour(BehaviourManager* manager, int32_t id, BehaviourCommandList* list) {
    Slots()[{manager, id}].reset(list);
}

void RemoveGlobalBehaviour(BehaviourManager* manager, int32_t id) { Slots().erase({manager, id}); }

BehaviourCommandList* FindGlobalBehaviour(BehaviourManager* manager, int32_t id) {
    auto it = Slots().find({manager, id});
    return it == Slots().end() ? nullptr : it->second.get();
}

void ClearGlobalBehaviours(BehaviourManager* manager) {
    auto& slots = Slots();
    // Continuing from the iterator that erase returns keeps the walk valid while entries are
    // dropped.
    for (auto it = slots.begin(); it != slots.end();)
        it = it->first.first == manager ? slots.erase(it) : std::next(it);
}
