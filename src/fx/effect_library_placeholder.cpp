/*
 * Keeps one use-counted entry for each lower-cased effect file name, in a list sorted by name that
 * Get and Release both search. Get adds a use and Release takes it back; the file is opened only
 * to see that it exists.
 */
#include "fx/effect_library_placeholder.h"

#include "foundation/binary_search.h"
#include "foundation/pak_stream.h"
#include "platform/path_resolver.h"

EffectLibrary effectLibrary;

namespace {

int CompareEntryName(const std::string& name, const std::unique_ptr<EffectLibraryEntry>& entry) {
    return name.compare(entry->name);
}

}  // namespace

EffectLibraryEntry* EffectLibrary::Get(const char* path) {
    const std::string name = LowerCaseAscii(path ? path : "");
    // On a miss the search leaves in at the place where the name belongs, so the insert keeps the
    // order later searches need.
    int32_t at = 0;
    if (!BinarySearch(entries.data(), static_cast<int32_t>(entries.size()), name, CompareEntryName, &at)) {
        PakStream stream;
        if (stream.Open(name.c_str(), 'r') != 0) return nullptr;
        auto entry = std::make_unique<EffectLibraryEntry>();
        entry->name = name;
        entries.insert(entries.begin() + at, std::move(entry));
    }
    EffectLibraryEntry* entry = entries[static_cast<size_t>(at)].get();
    entry->uses += 1;
    return entry;
}

void EffectLibrary::Release(EffectLibraryEntry* entry) {
    // While Clear runs, a release must not touch the list being emptied.
    if (clearing || !entry) return;
    if (entry->uses > 1) {
        entry->uses -= 1;
        return;
    }
    int32_t at = 0;
    if (BinarySearch(entries.data(), static_cast<int32_t>(entries.size()), entry->name, CompareEntryName, &at) &&
        entries[static_cast<size_t>(at)].get() == entry) {
        entries.erase(entries.begin() + at);
    }
}

void EffectLibrary::Clear() {
    clearing = 1;
    entries.clear();
    clearing = 0;
}
