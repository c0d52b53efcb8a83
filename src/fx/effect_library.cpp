#include "fx/effect_library.h"

#include <algorithm>

#include "foundation/debug_log.h"
#include "fx/effect.h"
#include "fx/effect_instance.h"

EffectLibrary effectLibrary;

namespace {

std::string LowerCased(const char* text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

EffectLibraryEntry::EffectLibraryEntry() = default;
EffectLibraryEntry::~EffectLibraryEntry() = default;

bool EffectLibraryEntry::Load(const std::string& lowerPath) {
    auto loaded = std::make_unique<EffectInstance>();
    if (!loaded->LoadEffect(lowerPath.c_str())) return false;
    // The entry keeps the name; clones carry none of their own.
    name = std::move(loaded->effect->fileName);
    loaded->effect->fileName.clear();
    prototype = std::move(loaded);
    return true;
}

std::unique_ptr<EffectInstance> EffectLibraryEntry::Instantiate(EffectSetup setup, void* context, int32_t value) {
    std::unique_ptr<EffectInstance> clone = prototype->CloneInstance();
    clone->libraryEntry = this;
    ++uses;
    if (setup) setup(clone->effect.get(), context, value);
    return clone;
}

std::vector<EffectLibraryEntry*>::iterator EffectLibrary::LowerBound(const std::string& name) {
    return std::lower_bound(entries.begin(), entries.end(), name,
                            [](const EffectLibraryEntry* entry, const std::string& key) { return entry->name < key; });
}

EffectLibraryEntry* EffectLibrary::Get(const char* path) {
    if (!path) return nullptr;
    // A longer path would be cut, and two long paths would share one entry.
    if (std::char_traits<char>::length(path) > kMaxPath) {
        debugLog->Printf("EffectLibrary: effect path longer than %zu characters refused: \"%.64s...\"\n", kMaxPath,
                         path);
        return nullptr;
    }
    const std::string key = LowerCased(path);
    auto at = LowerBound(key);
    if (at != entries.end() && (*at)->name == key) {
        ++(*at)->uses;
        return *at;
    }
    // An effect that names itself, directly or through others, would load for ever.
    if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
        debugLog->Printf("EffectLibrary: \"%s\" names itself while it loads; refused\n", key.c_str());
        return nullptr;
    }
    auto entry = std::make_unique<EffectLibraryEntry>();
    loading.push_back(key);
    struct Unmark {
        std::vector<std::string>& loading;
        ~Unmark() { loading.pop_back(); }
    } unmark{loading};
    if (!entry->Load(key)) return nullptr;
    // Loading may have added the entries of the effects this one holds.
    at = LowerBound(entry->name);
    entry->uses = 1;
    return *entries.insert(at, entry.release());
}

void EffectLibrary::Release(EffectLibraryEntry* entry) {
    if (clearing || !entry) return;
    // Found by identity before it is touched: holders destroyed after Clear still give back entries
    // that no longer exist.
    auto at = std::find(entries.begin(), entries.end(), entry);
    if (at == entries.end()) return;
    if (entry->uses > 1) {
        --entry->uses;
        return;
    }
    entries.erase(at);
    delete entry;
}

std::unique_ptr<EffectInstance> EffectLibrary::Instantiate(const char* path) {
    EffectLibraryEntry* entry = Get(path);
    if (!entry) return nullptr;
    std::unique_ptr<EffectInstance> instance = entry->Instantiate();
    Release(entry);
    return instance;
}

void EffectLibrary::Clear() {
    clearing = 1;
    // Prototypes of container effects give back the entries they hold while they go.
    std::vector<EffectLibraryEntry*> doomed;
    doomed.swap(entries);
    for (EffectLibraryEntry* entry : doomed) delete entry;
    clearing = 0;
}
