// The stored states of the locations left: one "trn" list per location inside the save tree's
// "trns", kept sorted by the location's name (its "file" element) for binary search.

#include <cstring>
#include <string_view>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "game/session/game_session.h"
#include "game/session/stored_states.h"
#include "world/location/location.h"

// Keeps the state of each location left inside the save tree and finds it again by name.
// StoreLocationState opens the location's list, lets the location write into it and sorts the
// siblings, because FindStoredLocation searches them by the same name order. The name is read from
// the first child only, so the "file" element must stay first; a list without one compares as an
// empty name. Found lists still belong to the tree, so they must not be used after FreeSaveTree.
std::string_view StoredName(const Chunk* list) {
    const Chunk* file = list ? list->Child(0) : nullptr;
    if (!file || file->tag != MakeTag("file") || file->type != 'C') return {};
    const auto* text = static_cast<const char*>(file->Data(nullptr, nullptr));
    if (!text) return {};
    const size_t length = strnlen(text, file->Count());
    return {text, length};
}

int CompareNameToList(const void* key, const void* element) {
    return std::string_view(static_cast<const char*>(key)).compare(StoredName(static_cast<const Chunk*>(element)));
}

int CompareLists(const void* a, const void* b) {
    return StoredName(static_cast<const Chunk*>(a)).compare(StoredName(static_cast<const Chunk*>(b)));
}

Chunk* StoredStates(Chunk* tree) {
    return tree && tree->type == 'L' ? tree->FindChildByTag("trns", Chunk::kMaxCount) : nullptr;
}

void GameSession::StoreLocationState(Location* location) {
    if (!location || !location->filePath) return;
    if (!saveTree) saveTree = new Chunk();
    ChunkWriter writer;
    writer.Attach(saveTree);
    writer.OpenChildList("trns", Chunk::kMaxCount, false, false, 0);
    writer.OpenChildListBy(location->filePath, CompareNameToList, Chunk::kMaxCount, true, true, 0);
    // The list was opened by comparing names, which gives it no tag, so the tag is set here.
    writer.RenameList("trn");
    location->WriteSaveState(writer);
    writer.EndList();
    // This EndList yields the list that holds all locations. A new entry may sit out of name
    // order, so it is sorted before the next search.
    Chunk* states = writer.EndList();
    states->SortChildren(CompareLists, states->Count());
    writer.EndList();
    writer.Detach();
    // The tree now holds state of this run and no longer matches the last save, which
    // SetSaveSource would otherwise be told.
    lastSavePath.clear();
}

Chunk* GameSession::FindStoredLocation(const char* name) const {
    Chunk* states = StoredStates(saveTree);
    if (!states || !name) return nullptr;
    return states->SearchChild(name, CompareNameToList, states->Count());
}

ChunkReader* GameSession::OpenStoredLocation(const char* name, ChunkReader& reader) const {
    Chunk* list = FindStoredLocation(name);
    if (!list || list->type != 'L') return nullptr;
    // The values read from it are warned about as the last save's, or as state of this run.
    SetSaveSource(lastSavePath);
    reader.Begin(list);
    reader.Next();
    return &reader;
}

void GameSession::FreeSaveTree() {
    if (!saveTree) return;
    saveTree->Free();
    delete saveTree;
    // StoreLocationState creates a new tree only when this is null.
    saveTree = nullptr;
    lastSavePath.clear();
}
