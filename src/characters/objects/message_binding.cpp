/*
 * Maps names to hit handlers in one sorted table, which Register and Destroy search by halving.
 */
#include "characters/objects/message_binding.h"

#include <algorithm>
#include <cstring>

std::vector<std::pair<std::string, ShieldHitHandler>>& MessageBinding::Table() {
    // Built on first use, so Register also works during static initialisation.
    static std::vector<std::pair<std::string, ShieldHitHandler>> table;
    return table;
}

namespace {

auto LowerBound(std::vector<std::pair<std::string, ShieldHitHandler>>& table, const char* name) {
    // Must order names as the table is sorted, or the search misses entries.
    return std::lower_bound(table.begin(), table.end(), name, [](const auto& entry, const char* key) {
        return std::strcmp(entry.first.c_str(), key) < 0;
    });
}

}  // namespace

void MessageBinding::Register(const char* name, ShieldHitHandler handler) {
    if (!name) return;
    auto& table = Table();
    auto at = LowerBound(table, name);
    // LowerBound may return the next larger name, hence the equality check; inserting there keeps
    // the order.
    if (at != table.end() && at->first == name) at->second = handler;
    else table.emplace(at, name, handler);
}

void MessageBinding::Destroy(const char* name) {
    if (!name) return;
    auto& table = Table();
    auto at = LowerBound(table, name);
    if (at != table.end() && at->first == name) table.erase(at);
}
