#pragma once
// The windows that show the game's conversations: a partner and its topics, a list of dialogues
// (and a quest's), one dialogue page by page, and a plain text window. The GUI manager fills and
// shows the first four by window name ("actor_list", "quest_view", "dialog_view").
//
// Keys (each a sub-list): the actor and list views take "caption" (MEMO), "list" (LIST_GAME
// definition: ACTOR or DIALOGS) and "face" (a picture of the window); the dialogue view takes
// "forward", "backward" (BUTTON_EX), "page" (LABEL), "memo", "caption" (MEMO), "bSound"
// (BUTTON_SOUND), "face" (picture) and "speaksMask" (the voice file of a page: a pattern with one %s
// for the entry's text key); the text view takes "control" ("none", "click", "full").

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/dyn_array.h"
#include "gui/windows/gui_window.h"

class Actor;
class ActorTopicList;
class Dialogue;
class DialogueEntry;
class DialogueList;
class GUIButtonEx;
class GUIButtonSound;
class GUIImage;
class GUILabel;
class GUIMemo;
class Quest;

// A widget of the class loaded from the cursor into the window, which owns it.
template <class Widget>
Widget* LoadViewWidget(GUIWindow& window, ParconCursor& cursor) {
    auto widget = std::make_unique<Widget>();
    window.LoadWidget(widget.get(), cursor);
    return widget.release();
}

// The speaker's shown name: "obj." + name localised, the name itself in developer mode; null
// otherwise.
const char* SpeakerDisplayName(const std::string& speaker);

// A conversation partner: its name, face and the topics it offers.
class GUIActorView : public GUIWindow {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    // Leaving the view ends the partner's talk pose.
    void OnVisibilityChanged(bool notify) override;

    void Fill(Actor* actor_, Actor* partner_);

    GUIMemo* caption = nullptr;     // widgets of the window
    ActorTopicList* list = nullptr;
    GUIImage* face = nullptr;       // one of the window's pictures
    // The talk's two sides; either may be gone by the time the view shows or hides again (a load, a
    // script that frees the locations).
    WeakRef<Actor> actor;
    WeakRef<Actor> partner;
};

// A list of dialogues with the chosen one's speaker; the base of the quest view.
class GUIDialogueListView : public GUIWindow {
public:
    GUIDialogueListView() { closeOnClick = 12; }

    bool LoadKeyword(ParconCursor& cursor) override;
    void OnListSelectionChanged(GUIList* changed) override;
    virtual void Fill(const DynArray<Dialogue*>* dialogues, bool notesOnly);
    virtual void ShowFace(Dialogue* dialogue);
    virtual void ShowText(Dialogue* dialogue);
    // Face and caption follow the selected row.
    void Refresh();

    GUIMemo* caption = nullptr;
    DialogueList* list = nullptr;
    GUIImage* face = nullptr;
};

class GUIQuestView : public GUIDialogueListView {
public:
    void Fill(const DynArray<Dialogue*>* dialogues, bool notesOnly) override;
    void ShowText(Dialogue* dialogue) override;
    // The quest's dialogues, notes only.
    void ShowQuest(Quest* quest_);

    Quest* quest = nullptr;  // not owned
};

// One dialogue read page by page, one entry a page. Pages turn by themselves while nobody touches
// the view: when the page's voice ends, or after its characters times the reading speed.
class GUIDialView : public GUIWindow {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    bool HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // Hiding commits the dialogue's SET flags and hands its gifts to the receiver.
    void OnVisibilityChanged(bool notify) override;
    void OnButtonClick(GUIButton* button) override;
    void OnButtonDown(GUIButton* button) override;
    void OnButtonShortcut(GUIButton* button) override { OnButtonClick(button); }

    void SetContent(Dialogue* dialogue_, bool notesOnly_);
    // False when there is no such page.
    bool ShowPage(int32_t index);
    // The voice file of a page, from speaksMask with exactly one string argument; empty without a
    // mask or when the result could leave the data folders.
    std::string VoicePath(const std::string& textKey) const;

    GUIButtonEx* forward = nullptr;  // widgets of the window
    GUIButtonEx* backward = nullptr;
    GUILabel* page = nullptr;
    GUIMemo* memo = nullptr;
    GUIButtonSound* bSound = nullptr;
    GUIMemo* caption = nullptr;
    GUIImage* face = nullptr;        // one of the window's pictures
    Dialogue* dialogue = nullptr;    // not owned
    std::vector<DialogueEntry*> pages;  // not owned; one entry a page
    uint8_t notesOnly = 0;
    int32_t current = 0;
    std::string speaksMask;          // empty: pages have no voice
    uint8_t autoAdvance = 0;
    uint8_t soundWanted = 0;         // the player lets the voices play
    float pageTimer = 0.0f;          // seconds left on the page
    uint8_t waitForSound = 0;        // the page turns when its voice ends
    WeakRef<Actor> giftReceiver;     // set by the talk after showing
};

// A plain window with a control mode nothing else reads.
class GUITextView : public GUIWindow {
public:
    bool LoadKeyword(ParconCursor& cursor) override;

    int32_t control = 0;  // 0 none, 1 click, 2 full
};
