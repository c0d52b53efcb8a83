/*
 * Fills the game's list widgets with rows and carries out what choosing a row starts.
 * CreateListGame turns a word into one of the list classes; a fill method clears the old rows,
 * adds a widget per accepted entry and hangs the entry's data on that row's GameListItem.
 * OnItemActivated later finds the row by index and acts on the stored data, through guiManager for
 * views and questions and through gameSession for loading a save. Replacing a save is a chain of
 * two boxes and a write, with a ReplaceRecord handed along from step to step.
 */
#include "screens/windows/game_lists.h"

#include <cstring>
#include <string>

#include "app/shell/developer_mode.h"
#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "foundation/logging/missing_lookup.h"
#include "foundation/text/checked_format.h"
#include "foundation/files/file_names.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_window.h"
#include "items/gui_shop.h"
#include "screens/windows/gui_menu.h"
#include "screens/windows/gui_screen.h"
#include "foundation/text/text_helpers.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the game's lists and their LIST_GAME kinds.
constexpr auto kGameListKeys = MakeKeyTable("LIST_GAME", "gui/*",
    "imgCompl",
    "imgIncompl",
    "gamesListType",
    "autoFontColor",
    "autoFontColorOver",
    "QUESTS",
    "DIALOGS",
    "BOOK",
    "ACTOR",
    "USERS",
    "GAMES");
const KeyTableRegistration kGameListKeysRegistered(kGameListKeys);

}  // namespace

namespace {

// A title, or in developer mode the name when there is no title.
const char* RowText(const char* title, const std::string& name) {
    if (title) return title;
    // Never null, so callers can pass the result straight on. It points into title or name and is
    // good only as long as they are.
    return developerMode ? name.c_str() : "";
}

// The localised text of a key made from the pattern and one name; empty when missing.
std::string TopicText(const char* pattern, const std::string& name, bool* found = nullptr) {
    // With the pattern "gui.%s.trade" and the name "smith" the key is "gui.smith.trade".
    const std::string key = CheckedFormat(255, pattern, name.c_str());
    const char* text = localStrings.Get(key.c_str(), true);
    // Tells a missing text from one that is present but empty, which the returned string alone
    // cannot; SetActor chooses its fallback by it.
    if (found) *found = text != nullptr;
    return text ? text : "";
}

// What the replace question and the name box carry: the save to replace and its list.
struct ReplaceRecord {
    // A copy, not a pointer to the row's SaveInfo: the list may be refilled while the boxes wait,
    // and that destroys the row's data.
    SaveInfo save;
    WeakRef<SavedGameList> list;  // gone with its page while the boxes wait
};

// Last step of the replace chain, called by the name box. The new save goes to the path of the old
// one, so text changes only the name it is stored under.
void ReplaceWithName(const char* text, void* object) {
    auto* record = static_cast<ReplaceRecord*>(object);
    if (!record || !text) return;
    gameSession.WriteSave(record->save.path, text, false);
    // Read after the write and held in a plain pointer, so the test and the call below see the
    // same list. If the list has gone, the save is still written and just nobody is told.
    SavedGameList* list = record->list;
    if (list && list->actionScreen) list->actionScreen->OnListChanged(list);
}

// Middle step of the chain, called by the replace question. It writes nothing itself and only asks
// for the name.
void AskSaveName(GUIButton* /*button*/, void* object) {
    auto* record = static_cast<ReplaceRecord*>(object);
    if (!record) return;
    std::string name;
    // The suggested name is the current location's short title, then the old save's display name,
    // then an empty text.
    if (const char* title = LocationShortTitle()) name = title;
    else name = record->save.DisplayName().value_or("");
    // The name box gets a record of its own, so it does not depend on how long the question box
    // keeps the first one.
    guiManager.InputBox(localStrings.Get("msg.giveSaveName", true), name.c_str(), ReplaceWithName,
                        OwnedCloseObject(new ReplaceRecord(*record)), 300.0f);
}

}  // namespace

const char* LocationShortTitle() {
    const Location* location = gameSession.GetLocation();
    return location ? location->shortName : nullptr;
}

// --- Base ---

std::unique_ptr<GUIListItem> GameList::CreateItemRecord() { return std::make_unique<GameListItem>(); }

// The cast relies on the rows' records being made by CreateItemRecord. With 3 rows, indices 0 to 2
// give a row while -1 and 3 give null, which the OnItemActivated methods here take as nothing to
// do.
GameListItem* GameList::ItemAt(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<GameListItem*>(items[static_cast<size_t>(index)].get());
}

GameListItem* GameList::AddMemoRow(const char* text, GUIMemo** made) {
    if (!memoTmp || !ownerWindow) return nullptr;
    auto* memo = new GUIMemo;
    // The row is a full copy of the template, so changing its text or picture later leaves memoTmp
    // as it was loaded.
    memo->CopyFrom(*memoTmp);
    memo->SetScreenSize(ownerWindow->screenWidth, ownerWindow->screenHeight, ownerWindow->referenceWidth,
                        ownerWindow->referenceHeight);
    auto* row = static_cast<GameListItem*>(AddItem(memo));
    memo->SetText(text, 0, true);
    // Lets QuestList::Fill reach the memo itself, since the returned row is only the record beside
    // it.
    if (made) *made = memo;
    return row;
}

// --- QUESTS ---

QuestList::~QuestList() = default;

bool QuestList::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    std::unique_ptr<GUIImage>* target = !key                                                 ? nullptr
                                        : std::strcmp(key, kGameListKeys("imgCompl")) == 0   ? &imgCompl
                                        : std::strcmp(key, kGameListKeys("imgIncompl")) == 0 ? &imgIncompl
                                                                                             : nullptr;
    // A null key or one that is neither mark belongs to the base list's own definition.
    if (!target) return GameList::LoadKeyword(c);
    // Loaded into a local first: if Load throws, the mark loaded earlier stays in place, and the
    // half-made picture is freed.
    auto image = std::make_unique<GUIImage>();
    image->Load(c, ownerWindow);
    *target = std::move(image);
    return true;
}

void QuestList::FitImages(int32_t referenceWidth, int32_t referenceHeight) {
    GameList::FitImages(referenceWidth, referenceHeight);
    // The marks take the list's own rectangle. Either is null when the definition left it out.
    for (GUIImage* image : {imgCompl.get(), imgIncompl.get()})
        if (image) image->SetRect(x, y, width, height, referenceWidth, referenceHeight);
}

void QuestList::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) {
    GameList::SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    // Unscaled, a mark has neither texture nor size, and the label that copies it shows nothing.
    for (GUIImage* image : {imgCompl.get(), imgIncompl.get()})
        if (image) image->SetScreenSize(screenW, screenH, ownerWindow);
}

void QuestList::OnWindowShown(bool shown) {
    GUIObject::OnWindowShown(shown);
    // The window's own visible flag decides here, not the shown argument; a list without a window
    // is emptied.
    if (ownerWindow && ownerWindow->visible) {
        DynArray<Quest*> quests;
        questLog.FillList(quests);
        Fill(quests);
    } else {
        ClearItems();
    }
}

void QuestList::Fill(const DynArray<Quest*>& quests) {
    ClearItems();
    if (!memoTmp) return;
    for (Quest* quest : quests) {
        // A quest counts as started once it has a dialogue, so one without any gets no row.
        if (quest->dialogues.count == 0) continue;
        GUIMemo* memo = nullptr;
        // The row begins without text because the mark has to be put into the memo first; the real
        // text follows at the end of the loop body.
        GameListItem* row = AddMemoRow(nullptr, &memo);
        if (!row) continue;
        const GUIImage* mark = quest->completed ? imgCompl.get() : imgIncompl.get();
        if (memo->innerImage && mark) memo->innerImage->CopyFrom(*mark);
        // Without the template's label image the mark has nowhere to show.
        if (!memo->innerImage && mark) ReportMissing("widget picture", "label", (name + ".memoTmp").c_str());
        row->quest = quest;
        memo->SetText(RowText(quest->title, quest->name), 0, true);
    }
    selected = quests.count - 1;
}

void QuestList::OnItemActivated(int32_t index) {
    GameListItem* row = ItemAt(index);
    if (Quest* quest = row ? row->quest.Get() : nullptr) guiManager.ShowQuestView("quest_view", quest, true);
}

// --- DIALOGS and BOOK ---

void DialogueList::FillDialogues(const std::vector<Dialogue*>& dialogues) {
    ClearItems();
    if (!memoTmp) return;
    for (Dialogue* dialogue : dialogues) {
        GameListItem* row = AddMemoRow(RowText(dialogue->title, dialogue->name));
        // Held weakly: the dialogue belongs to someone else, and a row that outlives it finds null
        // when chosen.
        if (row) row->dialogue = dialogue;
    }
    selected = 0;
}

void DialogueList::OnItemActivated(int32_t index) {
    GameListItem* row = ItemAt(index);
    if (Dialogue* dialogue = row ? row->dialogue.Get() : nullptr)
        guiManager.ShowTextView("dialog_view", dialogue, viewFlag != 0, true);
}

void BookList::OnWindowShown(bool shown) {
    GUIObject::OnWindowShown(shown);
    FillDialogues(notesManager.books);
}

// --- ACTOR ---

void ActorTopicList::SetActor(Actor* newActor, Actor* newCustomer) {
    // Old rows go before the new actor is set, so no row offers a topic of the actor shown before.
    // With a null actor the list stays empty.
    ClearItems();
    actor = newActor;
    customer = newCustomer;
    const std::string windowName = ownerWindow ? ownerWindow->name : std::string();
    if (newActor && newActor->dialogues.count > 0) {
        // The row remembers its topic number because its index says nothing certain: an actor with
        // a shop but no dialogues has the trade row at index 0, where another has the talk row.
        if (GameListItem* row = AddMemoRow(TopicText("gui.%s.dialogs", windowName).c_str())) row->topic = 1;
    }
    if (newActor && newActor->shop) {
        // The shop window's own text first; the list's window gives the text shops share.
        bool found = false;
        // For a shop named "smith" in a window named "talk", "gui.smith.trade" is tried first and
        // "gui.talk.trade" second. A text that exists but is empty still counts as found.
        std::string text = TopicText("gui.%s.trade", newActor->shop->name, &found);
        if (!found) text = TopicText("gui.%s.trade", windowName);
        if (GameListItem* row = AddMemoRow(text.c_str())) row->topic = 2;
    }
    selected = 0;
}

void ActorTopicList::OnItemActivated(int32_t index) {
    GameListItem* row = ItemAt(index);
    if (!row) return;
    Actor* talker = actor;
    if (row->topic == 1) {
        guiManager.ShowActorView("quest_view", talker, true);
    } else if (Actor* buyer = customer; row->topic == 2 && buyer) {
        // The trade is opened from the customer's side, so without a customer the row does
        // nothing.
        buyer->OpenTrade(talker);
    }
}

// --- USERS ---

void UserList::FillUsers(const std::vector<std::unique_ptr<UserProfile>>& profiles) {
    ClearItems();
    for (const auto& profile : profiles) {
        // Skipped entries make row and profile indices differ: if the current player is first of
        // three profiles, row 0 is the second profile. Choosing must therefore go by the row's
        // data, never by the index into profiles.
        if (!profile || gameSession.IsCurrentUser(profile.get())) continue;
        auto* row = static_cast<GameListItem*>(AddText(profile->name.c_str()));
        // A copy, so the row does not depend on the caller's vector after this method returns.
        if (row) row->profile = std::make_unique<UserProfile>(*profile);
    }
    selected = 0;
}

void UserList::OnItemActivated(int32_t index) {
    GameListItem* row = ItemAt(index);
    if (!row || !row->profile || !guiManager.IsMenuModeOn()) return;
    // The active menu may be another kind of window; the cast then gives null and the choice is
    // ignored.
    if (auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu))
        menu->OpenPageByName("selectGame", false, GUIScreen::kValueString, row->profile->folder.c_str());
}

// --- GAMES ---

void SavedGameList::Load(ParconCursor& cursor) {
    // Set before the definition is read, so that "autoFontColor" and "autoFontColorOver" in it
    // override these defaults; done afterwards, it would wipe them out.
    if (ownerWindow) autoFontColor = autoFontColorOver = ownerWindow->fontColor;
    GameList::Load(cursor);
}

bool SavedGameList::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (key && std::strcmp(key, kGameListKeys("gamesListType")) == 0) {
        const char* word = c.NextString(true, "");
        // The word is kept as a packed tag for cheap comparison. Without a word the type is 0,
        // which matches neither "LOAD" nor "SAVE", so choosing a row does nothing.
        gamesListType = word && *word ? MakeTag4(word) : 0;
    } else if (key && std::strcmp(key, kGameListKeys("autoFontColor")) == 0) {
        autoFontColor = ReadGuiColour(c);
    } else if (key && std::strcmp(key, kGameListKeys("autoFontColorOver")) == 0) {
        autoFontColorOver = ReadGuiColour(c);
    } else {
        return GameList::LoadKeyword(c);
    }
    return true;
}

void SavedGameList::FillGames(std::vector<SaveInfo>& saves) {
    ClearItems();
    for (SaveInfo& save : saves) {
        // The label and the automatic test must read the save before it is moved into the row
        // below.
        auto* row = static_cast<GameListItem*>(AddText(save.TimeLabel().c_str()));
        if (!row) continue;
        if (save.IsAuto()) {
            if (auto* label = dynamic_cast<GUILabel*>(row->widget)) {
                label->text.fontColour = autoFontColor;
                label->text.overColour = autoFontColorOver;
            }
        }
        row->save = std::make_unique<SaveInfo>(std::move(save));
    }
    // The entries that got a row are moved-from by now, so the caller gets an empty vector back
    // instead of hollow saves.
    saves.clear();
    selected = 0;
}

void SavedGameList::OnItemActivated(int32_t index) {
    GameListItem* row = ItemAt(index);
    if (!row || !row->save) return;
    const SaveInfo& save = *row->save;
    if (gamesListType == MakeTag4("LOAD")) {
        std::string folder;
        // The save may belong to another player: if this part of its path names a known profile,
        // that profile is selected before the load. Otherwise the load goes on under the current
        // one.
        if (GetPathComponent(save.path, folder, 1))
            if (UserProfile* owner = gameSession.FindUserByFolder(folder.c_str())) gameSession.SelectProfile(owner);
        gameSession.LoadGame(save.path, false);
    } else if (gamesListType == MakeTag4("SAVE")) {
        // Automatic saves can be loaded but not replaced; the player is told so and the chain
        // never starts.
        if (save.IsAuto()) {
            guiManager.MessageBox(localStrings.Get("msg.cantReplaceGame", true), GUIManager::kBoxOk,
                                  "msg_cant_replace_game", nullptr);
            return;
        }
        // The localised question is a format of its own: only a single string goes into it.
        const char* pattern = localStrings.Get("msg.replaceGame", true);
        const std::string question = pattern ? CheckedFormat(255, pattern, save.TimeLabel().c_str()) : std::string();
        // Nothing is written yet: a yes leads to AskSaveName and from there to ReplaceWithName.
        // The record takes a copy of the save and a weak reference to this list.
        guiManager.MessageBox(question.c_str(), GUIManager::kBoxYes | GUIManager::kBoxNo, "msg_replace_game",
                              AskSaveName, OwnedCloseObject(new ReplaceRecord{save, this}));
    }
}

// --- Factory ---

std::unique_ptr<GUIObject> CreateListGame(const char* subKind) {
    // The match is exact and case-sensitive: "QUESTS" gives a list, "quests" gives null.
    if (!subKind) return nullptr;
    if (std::strcmp(subKind, kGameListKeys("QUESTS")) == 0) return std::make_unique<QuestList>();
    if (std::strcmp(subKind, kGameListKeys("DIALOGS")) == 0) return std::make_unique<DialogueList>();
    if (std::strcmp(subKind, kGameListKeys("BOOK")) == 0) return std::make_unique<BookList>();
    if (std::strcmp(subKind, kGameListKeys("ACTOR")) == 0) return std::make_unique<ActorTopicList>();
    if (std::strcmp(subKind, kGameListKeys("USERS")) == 0) return std::make_unique<UserList>();
    if (std::strcmp(subKind, kGameListKeys("GAMES")) == 0) return std::make_unique<SavedGameList>();
    return nullptr;
}
