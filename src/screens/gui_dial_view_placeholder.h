#pragma once
// Stand-ins for the four view windows until the game screens land: each keeps what it was filled
// with; the pages, lists, captions and faces come with the real classes.

#include <cstdint>

#include "foundation/dyn_array.h"
#include "gui/gui_window.h"

class Actor;
class Dialogue;
class Quest;

// One dialogue read page by page.
class GUIDialView : public GUIWindow {
public:
    void SetContent(Dialogue* dialogue_, bool notesOnly_) {
        dialogue = dialogue_;
        notesOnly = notesOnly_ ? 1 : 0;
    }

    Dialogue* dialogue = nullptr;  // not owned
    uint8_t notesOnly = 0;
};

// A list of dialogues; the base of the quest view.
class GUIDialogueListView : public GUIWindow {
public:
    virtual void Fill(const DynArray<Dialogue*>* dialogues_, bool notesOnly_) {
        dialogues = dialogues_;
        notesOnly = notesOnly_ ? 1 : 0;
    }

    const DynArray<Dialogue*>* dialogues = nullptr;  // not owned
    uint8_t notesOnly = 0;
};

class GUIQuestView : public GUIDialogueListView {
public:
    void Fill(const DynArray<Dialogue*>* dialogues_, bool notesOnly_) override {
        quest = nullptr;
        GUIDialogueListView::Fill(dialogues_, notesOnly_);
    }
    void ShowQuest(Quest* quest_) {
        GUIDialogueListView::Fill(nullptr, true);
        quest = quest_;
    }

    Quest* quest = nullptr;  // not owned
};

// A conversation partner and what it offers.
class GUIActorView : public GUIWindow {
public:
    void Fill(Actor* actor_, Actor* partner_) {
        actor = actor_;
        partner = partner_;
    }

    Actor* actor = nullptr;  // not owned
    Actor* partner = nullptr;
};
