/*
 * Hands out clones of one loaded prototype per file and counts them. Get loads a file on its first
 * request and adds a use; Release takes one back and drops the entry at zero. Both work on the one
 * list, kept sorted for the binary search.
 */
#include "fx/particles/particle_manager.h"

#include <algorithm>

#include "foundation/containers/binary_search.h"
#include "fx/particles/particle_system.h"

ParticleManager particleManager;

namespace {

int CompareName(const std::string& name, const std::unique_ptr<ParticleManagerEntry>& entry) {
    return name.compare(entry->name);
}

}  // namespace

ParticleManager::~ParticleManager() { Clear(); }

void ParticleManager::Clear() { entries.clear(); }

std::unique_ptr<ParticleSystem> ParticleManager::Get(const char* path) {
    if (!path) return nullptr;
    std::string name = path;
    // Only ASCII letters change, so "Smoke.par" and "smoke.par" share an entry.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    int32_t index = 0;
    if (!BinarySearch(entries.data(), static_cast<int32_t>(entries.size()), name, CompareName, &index)) {
        auto prototype = std::make_unique<ParticleSystem>();
        if (!prototype->Load(name.c_str())) return nullptr;
        auto entry = std::make_unique<ParticleManagerEntry>();
        entry->prototype = std::move(prototype);
        entry->name = std::move(name);
        // The failed search left the place where the name belongs; inserting there keeps the
        // order. Entries are held by pointer, so managerEntry in earlier copies stays valid when
        // the list shifts.
        entries.insert(entries.begin() + index, std::move(entry));
    }
    ParticleManagerEntry* entry = entries[static_cast<size_t>(index)].get();
    std::unique_ptr<ParticleSystem> copy = entry->prototype->Clone();
    copy->managerEntry = entry;
    ++entry->uses;
    return copy;
}

bool ParticleManager::Release(ParticleManagerEntry* entry) {
    // Compares addresses without reading the entry, so a copy that outlives Clear can still be
    // given back.
    auto at = std::find_if(entries.begin(), entries.end(), [entry](const auto& e) { return e.get() == entry; });
    if (!entry || at == entries.end()) return false;
    if (--entry->uses > 0) return false;
    entries.erase(at);
    return true;
}
