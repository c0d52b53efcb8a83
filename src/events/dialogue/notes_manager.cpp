/*
 * Holds the dialogues in sorted vectors and finds them by binary search. GetOrAddNote puts new
 * ones into general; BuildIndexes then moves owned dialogues and books out of it, while
 * allDialogues keeps the full list. From then on GetOrAddNote, FindEntry and FindDialogue see only
 * what stayed in general, and FindAnyDialogue sees them all. General, books and the groups own
 * their dialogues, and allDialogues only borrows them.
 */
#include "events/dialogue/notes_manager.h"

#include <algorithm>
#include <cstring>
#include <string_view>

NotesManager notesManager;

namespace {

// Index of name in a list sorted by name in descending order, or of its insertion point.
// std::string_view compares bytes as unsigned char, like strcmp.
size_t SearchDescending(const std::vector<Dialogue*>& list, std::string_view name, bool* found) {
    // Finds the first name that does not come after the key. In "c", "b", "a" the key "bb" passes
    // "c" and stops at "b", giving index 1, where inserting keeps the order descending.
    auto it = std::lower_bound(list.begin(), list.end(), name,
                               [](const Dialogue* d, std::string_view key) { return std::string_view(d->name) > key; });
    *found = it != list.end() && (*it)->name == name;
    return static_cast<size_t>(it - list.begin());
}

Dialogue* FindDescending(const std::vector<Dialogue*>& list, const char* name) {
    if (!name) return nullptr;
    bool found = false;
    const size_t index = SearchDescending(list, name, &found);
    return found ? list[index] : nullptr;
}

// Must order names exactly as SearchDescending does, or lookups in the sorted groups would miss.
bool NameAfter(const Dialogue* a, const Dialogue* b) { return std::strcmp(a->name.c_str(), b->name.c_str()) > 0; }

size_t SearchGroups(const std::vector<std::unique_ptr<DialogueGroup>>& groups, const char* owner, bool* found) {
    auto it = std::lower_bound(groups.begin(), groups.end(), owner, [](const std::unique_ptr<DialogueGroup>& g, const char* key) {
        return std::strcmp(g->owner, key) < 0;
    });
    *found = it != groups.end() && std::strcmp((*it)->owner, owner) == 0;
    return static_cast<size_t>(it - groups.begin());
}

}  // namespace

DialogueGroup::~DialogueGroup() {
    for (Dialogue* dialogue : dialogues) delete dialogue;
}

Dialogue* DialogueGroup::Find(const char* name) const { return FindDescending(dialogues, name); }

Dialogue* NotesManager::GetOrAddNote(const char* name, bool create) {
    if (!name) return nullptr;
    bool found = false;
    const size_t index = SearchDescending(general, name, &found);
    if (found) return general[index];
    if (!create) return nullptr;
    auto* dialogue = new Dialogue;
    dialogue->SetName(name);
    // Ids follow the order of creation, not the sorted place: the third dialogue made gets 3
    // wherever it is inserted. This holds while general only grows, that is, before BuildIndexes.
    dialogue->id = static_cast<int32_t>(general.size()) + 1;
    general.insert(general.begin() + static_cast<std::ptrdiff_t>(index), dialogue);
    return dialogue;
}

Dialogue* NotesManager::FindAnyDialogue(const char* name) const { return FindDescending(allDialogues, name); }

DialogueEntry* NotesManager::FindEntry(const char* name, int32_t number) {
    Dialogue* dialogue = GetOrAddNote(name, false);
    return dialogue ? dialogue->FindEntry(number, false) : nullptr;
}

DialogueEntry* NotesManager::FindDialogue(const char* reference) {
    if (!reference) return nullptr;
    std::string name;
    int32_t number = 0;
    ParseDialogueRef(reference, name, number);
    return FindEntry(name.c_str(), number);
}

DialogueGroup* NotesManager::FindGroup(const char* owner) const {
    if (!owner) return nullptr;
    bool found = false;
    const size_t index = SearchGroups(groups, owner, &found);
    return found ? groups[index].get() : nullptr;
}

void NotesManager::AppendOwnerDialogues(const char* owner, std::vector<Dialogue*>& list) const {
    const DialogueGroup* group = FindGroup(owner);
    if (!group) return;
    // The group is sorted descending, so reading it backwards appends the names in ascending
    // order: "c", "a" is added as "a", "c".
    list.insert(list.end(), group->dialogues.rbegin(), group->dialogues.rend());
}

void NotesManager::BuildIndexes() {
    // Copied while general is still complete, and already in the order FindAnyDialogue needs. A
    // second call would replace it with only what had stayed in general.
    allDialogues = general;
    for (Dialogue* dialogue : general) dialogue->LookupTitle();
    // Runs backwards so that erasing at i does not shift the dialogues still to be visited.
    for (size_t i = general.size(); i-- > 0;) {
        Dialogue* dialogue = general[i];
        // The owner is tested before the book flag, so an owned dialogue goes to its group even
        // when it is marked as a book.
        if (!dialogue->owner.empty()) {
            bool found = false;
            const size_t index = SearchGroups(groups, dialogue->owner.c_str(), &found);
            if (!found) {
                auto group = std::make_unique<DialogueGroup>();
                // Points into the dialogue's own string, so that string must not change while the
                // group exists. The group also owns this dialogue, so the two go together.
                group->owner = dialogue->owner.c_str();
                groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(index), std::move(group));
            }
            groups[index]->dialogues.push_back(dialogue);
        } else if (dialogue->propFlags & Dialogue::kBook) {
            books.push_back(dialogue);
        } else {
            continue;
        }
        general.erase(general.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The backward walk appended the names in ascending order, while DialogueGroup::Find needs
    // them descending.
    for (auto& group : groups) std::sort(group->dialogues.begin(), group->dialogues.end(), NameAfter);
}

void NotesManager::ResetDialogueStates() {
    for (Dialogue* dialogue : general) dialogue->ResetState();
    for (auto& group : groups)
        for (Dialogue* dialogue : group->dialogues) dialogue->ResetState();
}

void NotesManager::Destroy() {
    // Emptied first because its pointers refer to dialogues deleted below. Those in groups are
    // deleted by the group destructor when groups is cleared.
    allDialogues.clear();
    for (Dialogue* dialogue : general) delete dialogue;
    general.clear();
    for (Dialogue* dialogue : books) delete dialogue;
    books.clear();
    groups.clear();
    rawLine.clear();
    rawLine.shrink_to_fit();
}
