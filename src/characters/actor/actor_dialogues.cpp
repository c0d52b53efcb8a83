// The actor's dialogues: those the dialogue library keeps under its name beside those of its instance
// lines, the two lists the talk window reads (talk dialogues and finished ones to read again), the
// registration with the location's notes and the talk marker above the actor.

#include <algorithm>
#include <string>
#include <vector>

#include "app/textures/texture_library.h"
#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/note_list.h"
#include "events/dialogue/notes_manager.h"
#include "world/location/location.h"

namespace {

constexpr float kMarkerSize = 10.0f;
// Compared with the low byte of the pass bits in Render.
constexpr int kMarkerPass = 4;

}  // namespace

// Takes out only the dialogues that the last rebuild added by name, then fetches those of the
// present owner name. Dialogues from the instance lines stay in the list throughout.
void Actor::RebuildDialogues() {
    for (Dialogue* dialogue : dialoguesByName) dialogues.RemoveAll(dialogue);
    dialoguesByName.clear();
    const std::string& owner = ownName.empty() ? definitionName : ownName;
    std::vector<Dialogue*> found;
    if (!owner.empty()) notesManager.AppendOwnerDialogues(owner.c_str(), found);
    for (Dialogue* dialogue : found) {
        // A dialogue already in the list is not noted in dialoguesByName either, so the next
        // rebuild does not remove one that came from an instance line.
        if (!dialogue || dialogues.Contains(dialogue)) continue;
        AddDialogue(dialogue);
        dialoguesByName.push_back(dialogue);
    }
    // The instance lines append theirs: the whole list is put in priority order again.
    std::stable_sort(dialogues.begin(), dialogues.end(),
                     [](const Dialogue* a, const Dialogue* b) { return a->id < b->id; });
}

// A dialogue in any other state goes into neither list.
void Actor::SplitDialogues() {
    talkDialogues.clear();
    availableDialogues.clear();
    for (Dialogue* dialogue : dialogues) {
        if (dialogue->state == Dialogue::kAvailable) talkDialogues.push_back(dialogue);
        else if (dialogue->state == Dialogue::kFinished) availableDialogues.push_back(dialogue);
    }
}

void Actor::RefreshNotes(bool unregisterFirst) {
    NoteList* notes = location ? location->notes : nullptr;
    if (unregisterFirst) {
        // The actor is unregistered while its dialogue list is still the old one; the rebuild then
        // changes the list before it is registered again.
        if (notes) notes->UnregisterActor(this);
        RebuildDialogues();
    }
    if (notes) notes->RegisterActor(this);
    SplitDialogues();
}

const char* Actor::TalkMarker() {
    if (location && location->cutsceneBlend != 0.0f) return nullptr;
    if (questGiver) return "quest";
    if (talkDialogues.empty()) return nullptr;
    // One dialogue that names a quest is enough to turn the marker from "dialog" to "quest".
    for (const Dialogue* dialogue : talkDialogues)
        if (!dialogue->quest.empty()) return "quest";
    return "dialog";
}

void Actor::SetOwnName(const char* name) {
    DestructibleObject::SetOwnName(name);
    if (location && location->notes) {
        RefreshNotes(true);
    } else {
        RebuildDialogues();
    }
    if (!aiProfile) AttachProfile();
}

bool Actor::CheckVisible() {
    const bool visible = DestructibleObject::CheckVisible();
    // For a hidden or dead actor the marker is not worked out anew and keeps its last value, which
    // IsTransparent, TestContentFlags and Render read.
    if (visible && !IsDead()) {
        const char* marker = TalkMarker();
        talkMarker = marker ? marker : "";
    }
    return visible;
}

bool Actor::IsTransparent() { return !talkMarker.empty() || DestructibleObject::IsTransparent(); }

bool Actor::TestContentFlags(int8_t bits) {
    if ((bits & kStateTalkMarker) && !talkMarker.empty()) return true;
    return DestructibleObject::TestContentFlags(bits);
}

void Actor::Render(int passBits, int arg1, int arg2, int arg3) {
    // In the marker pass an actor with a marker draws the icon alone; its other passes go to the
    // base class.
    if (talkMarker.empty() || (passBits & 0xFF) != kMarkerPass) {
        DestructibleObject::Render(passBits, arg1, arg2, arg3);
        return;
    }
    // The returned value is handed back after the icon is drawn.
    const bool lit = location && location->SetLightingCached(false);
    textureLibrary2.DrawIcon(talkMarker.c_str(), labelPoint, kMarkerSize, kMarkerSize, 0xFFFFFFFFu);
    if (location) location->SetLightingCached(lit);
}
