#pragma once
// LIST_GAME: lists that know where their rows come from and what choosing a row does. The word
// after the kind picks the class: "QUESTS" the quest log, "DIALOGS" the dialogues a dialogue view
// hands in, "BOOK" the books of the notes, "ACTOR" the topics an actor offers (talk, trade),
// "USERS" the player profiles, "GAMES" the saved games. Every row carries its data in a
// GameListItem.
//
// Definition keys (besides the list's): QUESTS "imgCompl" and "imgIncompl" nested picture
// definitions (a second one replaces the first). GAMES "gamesListType" word ("LOAD" loads the
// chosen save, "SAVE" offers to replace it); "autoFontColor", "autoFontColorOver" r g b a (0..1),
// the text colours of automatic saves' rows.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"
#include "game/session/game_session.h"
#include "game/saves/save_info.h"
#include "screens/widgets/gui_list.h"

class Actor;
class Dialogue;
class GUIImage;
class GUIMemo;
class Quest;

// A row and what it stands for: a quest, a dialogue, a topic number or a profile copy.
class GameListItem : public GUIListItem {
public:
    // A row whose quest or dialogue has gone does nothing when chosen.
    WeakRef<Quest> quest;
    WeakRef<Dialogue> dialogue;
    int32_t topic = 0;             // 1 talk, 2 trade
    std::unique_ptr<UserProfile> profile;
    std::unique_ptr<SaveInfo> save;
};

// The base of the game lists: rows made from the memo template.
class GameList : public GUIList {
public:
    std::unique_ptr<GUIListItem> CreateItemRecord() override;
    GameListItem* ItemAt(int32_t index) const;

protected:
    // A copy of memoTmp scaled to the window, appended as a row; its text is set afterwards. Null
    // without memoTmp or a window.
    GameListItem* AddMemoRow(const char* text, GUIMemo** made = nullptr);
};

class QuestList : public GameList {
public:
    ~QuestList() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    void FitImages(int32_t referenceWidth, int32_t referenceHeight) override;
    // The marks are scaled with the list: a row's label copies a mark's texture and screen size.
    void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) override;
    // Filled from the quest log whenever the window shows; emptied when it hides.
    void OnWindowShown(bool shown) override;
    void OnItemActivated(int32_t index) override;

    // A row per started quest, in array order; the selection becomes the array's last index.
    void Fill(const DynArray<Quest*>& quests);

    std::unique_ptr<GUIImage> imgCompl, imgIncompl;
};

class DialogueList : public GameList {
public:
    void OnItemActivated(int32_t index) override;
    // A row per dialogue; the selection becomes 0.
    void FillDialogues(const std::vector<Dialogue*>& dialogues);

    uint8_t viewFlag = 0;  // handed to the text view
};

class BookList : public DialogueList {
public:
    // The books of the notes on every show and hide.
    void OnWindowShown(bool shown) override;
};

class ActorTopicList : public GameList {
public:
    void OnItemActivated(int32_t index) override;
    // A talk row when the actor has dialogues, a trade row when it has a shop.
    void SetActor(Actor* newActor, Actor* newCustomer);

    // Either may be gone by the time a row is chosen (the list shows again after a load or from a
    // script): its row then does nothing.
    WeakRef<Actor> actor;
    WeakRef<Actor> customer;
};

class UserList : public GameList {
public:
    // While the menu is open: its "selectGame" page for the chosen player's folder.
    void OnItemActivated(int32_t index) override;
    // A text row per profile except the current player's; the selection becomes 0.
    void FillUsers(const std::vector<std::unique_ptr<UserProfile>>& profiles);
};

class SavedGameList : public GameList {
public:
    // The automatic-save colours start as the window's font colour.
    void Load(ParconCursor& cursor) override;
    bool LoadKeyword(ParconCursor& cursor) override;
    void OnItemActivated(int32_t index) override;
    // A text row per save, newest first as given; takes over the entries that got a row, drops the
    // rest. The selection becomes 0.
    void FillGames(std::vector<SaveInfo>& saves);

    uint32_t gamesListType = 0;
    uint32_t autoFontColor = 0xFFFFFFFFu, autoFontColorOver = 0xFFFFFFFFu;
};

// The short title of the session's location, or null without a location or title.
const char* LocationShortTitle();

// The list of the sub-kind word, or null for another word (or none).
std::unique_ptr<GUIObject> CreateListGame(const char* subKind);
