#include "fx/core/effect_library.h"

#include <algorithm>
#include <string_view>

#include "foundation/formats/chunk_reader.h"
#include "foundation/logging/debug_log.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "platform/path_resolver.h"

EffectLibrary effectLibrary;

namespace {

// Lower-cases text (at most EffectLibrary::kMaxPath characters) into buffer.
std::string_view LowerCased(const char* text, size_t length, char* buffer) {
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        buffer[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::string_view(buffer, length);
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

std::vector<EffectLibraryEntry*>::iterator EffectLibrary::LowerBound(std::string_view name) {
    return std::lower_bound(entries.begin(), entries.end(), name, [](const EffectLibraryEntry* entry, std::string_view key) {
        return std::string_view(entry->name) < key;
    });
}

EffectLibraryEntry* EffectLibrary::Get(const char* path) {
    if (!path) return nullptr;
    // A longer path would be cut, and two long paths would share one entry.
    const size_t length = std::char_traits<char>::length(path);
    if (length > kMaxPath) {
        debugLog->Printf("EffectLibrary: effect path longer than %zu characters refused: \"%.64s...\"\n", kMaxPath,
                         path);
        return nullptr;
    }
    char buffer[kMaxPath];
    const std::string_view key = LowerCased(path, length, buffer);
    auto at = LowerBound(key);
    if (at != entries.end() && (*at)->name == key) {
        ++(*at)->uses;
        return *at;
    }
    // An effect that names itself, directly or through others, would load for ever.
    if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
        debugLog->Printf("EffectLibrary: \"%s\" names itself while it loads; refused\n", path);
        return nullptr;
    }
    auto entry = std::make_unique<EffectLibraryEntry>();
    const std::string lowerPath(key);
    loading.push_back(lowerPath);
    struct Unmark {
        std::vector<std::string>& loading;
        ~Unmark() { loading.pop_back(); }
    } unmark{loading};
    if (!entry->Load(lowerPath)) return nullptr;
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

const char* SavedEffectFile(Chunk* record) {
    ChunkReader reader(record);
    if (reader.AtEnd() || reader.tag != MakeTag("file")) return nullptr;
    const char* file = reader.GetString(nullptr, false);
    if (file && !IsSafeGamePath(file)) {
        debugLog->Printf("saved effect \"%s\" lies outside the data folders; skipped\n", file);
        return nullptr;
    }
    return file;
}
