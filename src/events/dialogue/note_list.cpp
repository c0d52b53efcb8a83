// The location's note list: registration by actors, lazy evaluation of dialogue availability.
#include "events/dialogue/note_list.h"

#include <algorithm>
#include <functional>

#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"

namespace {

// The index of value in the address-sorted array, or where it belongs.
template <typename T, typename Key>
int32_t SearchByAddress(const DynArray<T>& array, const Key* key, const Key* (*keyOf)(T), bool* found) {
    // The key lies in the half-open range from low to high if it is present at all; when the range
    // is empty, low is the first place whose address is not below the key.
    int32_t low = 0, high = array.count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const Key* at = keyOf(array[middle]);
        if (at == key) {
            *found = true;
            return middle;
        }
        // std::less orders pointers to unrelated objects consistently, which the plain < operator
        // does not promise.
        if (std::less<const Key*>()(at, key)) low = middle + 1;
        else high = middle;
    }
    *found = false;
    return low;
}

const Dialogue* EntryKey(NoteListEntry* entry) { return entry->dialogue; }

// Available: nothing excludes it and everything it requires is set.
bool IsAvailable(const Dialogue* dialogue) {
    return !dialogue->TestFlags(Dialogue::kExclude, 0) && dialogue->TestFlags(Dialogue::kRequire, 1);
}

}  // namespace

// References to deleted actors are dropped first. A null actor adds nothing but still triggers
// this cleanup.
void NoteListEntry::AddActor(Actor* actor) {
    std::erase_if(actors, [](const WeakRef<Actor>& held) { return !held; });
    if (actor && std::find(actors.begin(), actors.end(), actor) == actors.end()) actors.emplace_back(actor);
}

// Dead references go together with the actor, so the result counts living actors only and 0 tells
// UnregisterDialogue that nobody offers the dialogue any more.
int32_t NoteListEntry::RemoveActor(Actor* actor) {
    std::erase_if(actors, [actor](const WeakRef<Actor>& held) { return !held || held == actor; });
    return static_cast<int32_t>(actors.size());
}

void NoteList::Init() {
    // Forgets the pointers without deleting the entries, so Init is for a list that holds none;
    // Clear is what frees them.
    entries.Clear();
    dirty = 1;
}

void NoteList::Clear() {
    for (NoteListEntry* entry : entries) delete entry;
    entries.Resize(0);
    dirty = 1;
}

void NoteList::Destroy() {
    Clear();
    entries.Clear();
}

NoteListEntry* NoteList::FindEntry(Dialogue* dialogue, bool create, int32_t* outIndex) {
    bool found = false;
    const int32_t index = SearchByAddress<NoteListEntry*, Dialogue>(entries, dialogue, EntryKey, &found);
    if (outIndex) *outIndex = index;
    if (found) return entries[index];
    if (!create) return nullptr;
    auto* entry = new NoteListEntry;
    entry->dialogue = dialogue;
    // Inserting at the index the search gave keeps the entries sorted by address, on which the
    // next search depends.
    entries.Insert(index, &entry);
    return entry;
}

bool NoteList::RegisterDialogue(Dialogue* dialogue, Actor* actor) {
    if (!dialogue || dialogue->state == Dialogue::kFinished) return false;
    if (!dialogue->TestFlags(Dialogue::kStart, 1)) return false;
    // Evaluated at once, so the state is already right before the next Update. A finished dialogue
    // has been turned away above and cannot be reopened here.
    dialogue->state = IsAvailable(dialogue) ? Dialogue::kAvailable : Dialogue::kNotAvailable;
    FindEntry(dialogue, true, nullptr)->AddActor(actor);
    dirty = 1;
    return true;
}

// With two actors registered, removing the first leaves one and the entry stays; removing the
// second leaves none and the entry is deleted. The dialogue's state is not changed.
void NoteList::UnregisterDialogue(Dialogue* dialogue, Actor* actor) {
    int32_t index = 0;
    NoteListEntry* entry = FindEntry(dialogue, false, &index);
    if (!entry) return;
    if (actor && entry->RemoveActor(actor) != 0) return;
    delete entry;
    entries.RemoveAt(index);
}

void NoteList::RegisterActor(Actor* actor) {
    if (!actor) return;
    for (Dialogue* dialogue : actor->dialogues) RegisterDialogue(dialogue, actor);
}

void NoteList::UnregisterActor(Actor* actor) {
    if (!actor) return;
    for (Dialogue* dialogue : actor->dialogues) UnregisterDialogue(dialogue, actor);
}

void NoteList::RemoveFinished() {
    // Runs backwards so that RemoveAt shifts only entries already visited.
    for (int32_t i = entries.count; i-- > 0;) {
        NoteListEntry* entry = entries[i];
        Dialogue* dialogue = entry->dialogue;
        if (dialogue->state == Dialogue::kFinished) {
            delete entry;
            entries.RemoveAt(i);
            continue;
        }
        const uint8_t state = IsAvailable(dialogue) ? Dialogue::kAvailable : Dialogue::kNotAvailable;
        // Actors re-sort their topics only when the availability really changed.
        if (state == dialogue->state) continue;
        // Stored before the actors are called, so that SplitDialogues sees the new state.
        dialogue->state = state;
        // A copy, so the loop stays valid even if SplitDialogues changes the entry's own actors.
        // References to deleted actors read null and are skipped.
        const std::vector<WeakRef<Actor>> told = entry->actors;
        for (size_t a = told.size(); a-- > 0;)
            if (Actor* actor = told[a]) actor->SplitDialogues();
    }
    dirty = 0;
}
