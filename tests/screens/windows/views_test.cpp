// The dialogue view made by the manager from its definition on the Null screen: pages timed by
// their text on a simulated clock, the buttons that stop the page turns, notes-only dialogues, and
// what hiding commits (SET flags, gifts once); the voice file pattern and the text view's mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/note_list.h"
#include "events/dialogue/quest_log.h"
#include "foundation/text/localisation.h"
#include "game/session/game_config.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_button.h"
#include "gui/widgets/gui_label.h"
#include "gui/gui_manager_fixture.h"
#include "gui/widgets/gui_memo.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/game_lists.h"
#include "screens/windows/views.h"
#include "support/scoped_value.h"
#include "world/location/location.h"
#include "support/fixed_width_font.h"

namespace {

// A hero that keeps every item it is given.
class TakingHero : public Actor {
public:
    // The raw pointer goes straight into a unique_ptr, so the hero owns the item from here on and
    // deletes it when the test ends. Returning true reports the item as accepted, whatever
    // allowDrop says.
    bool TakeItem(Item* item, bool /*allowDrop*/) override {
        taken.emplace_back(item);
        return true;
    }
    std::vector<std::unique_ptr<Item>> taken;
};

// The fixture gives each test a dialogue view, a font and a fast reading speed. SetUp writes the
// window definition and has the manager make the view from it. Tests then fill the dialogue with
// Make, hand it to the view, let time pass with Frames and read the shown page with Text. The
// globals it changes are put back by the ScopedValue members and by TearDown, so no test sees what
// another left.
class DialViewTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        RegisterGameScreenClasses();
        MakeFixedWidthFont(font);
        data.Write("data\\gui\\dialog_view.GUIDialView",
                   "(screenSize 800 600) (size 400 300)\n"
                   "(memo (name text) (pos 10 250) (size 380 200))\n"
                   "(caption (name caption) (pos 10 40) (size 380 30))\n"
                   "(page (name page) (pos 10 290) (size 60 20))\n"
                   "(forward (name forward) (pos 300 290) (size 20 20))\n"
                   "(backward (name backward) (pos 330 290) (size 20 20))\n"
                   "(bSound (name sound) (pos 360 290) (size 20 20))\n"
                   "(speaksMask speech\\%s.ogg)\n");
        view = dynamic_cast<GUIDialView*>(guiManager.CreateWindow("data\\gui\\dialog_view.GUIDialView", nullptr, false));
        ASSERT_NE(view, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // widgets without checking them again.
        ASSERT_TRUE(view->memo && view->caption && view->page && view->forward && view->backward && view->bSound);
        EXPECT_EQ(view->speaksMask, "speech\\%s.ogg");
    }
    void TearDown() override {
        // A test may have pointed this at a Location on its own stack, which is already destroyed
        // when TearDown runs.
        gameSession.currentLocation = nullptr;
        // The flags are global and two tests use met_smith. One left set would break the test that
        // expects it to be 0 after hiding.
        globalFlags.Destroy();
        GuiManagerTest::TearDown();
    }

    // A dialogue of entries with these texts; note entries where marked.
    Dialogue& Make(const std::vector<std::string>& texts, const std::vector<bool>& notes = {}) {
        for (size_t i = 0; i < texts.size(); ++i) {
            // Entries are numbered from 1, while the view's pages are counted from 0. The true
            // makes an entry that does not exist yet.
            DialogueEntry* entry = dialogue.FindEntry(static_cast<int32_t>(i + 1), true);
            entry->lines = {texts[i]};
            // The notes list may be shorter than the texts or left out. Texts beyond its end
            // become ordinary entries.
            entry->note = i < notes.size() && notes[i] ? 1 : 0;
        }
        return dialogue;
    }
    // Frames of 0.25 s game time.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            frameTime = 0.25;
            // The view reads frameTime while it handles input, so this call is what moves the page
            // timer. With the reading speed set below, four frames make one second, the time for a
            // text of 8 characters.
            view->HandleInput(false, false);
        }
    }
    // Gives the first line of the memo only, so it suits page texts short enough not to wrap. An
    // empty memo gives an empty string.
    std::string Text() const { return view->memo->lines.empty() ? "" : view->memo->lines[0].text; }

    Font font;
    // Declared after font so that it is destroyed before it: guiFont has its earlier value back by
    // the time the font goes.
    ScopedValue<Font*> fontInUse{guiFont, &font};
    // Takes no new value. It is here to restore frameTime, which Frames overwrites.
    ScopedValue<double> step{frameTime};
    ScopedValue<float> perCharacter{readSpeed, 0.125f};  // 8 characters: 1 s
    // A member rather than a local of the test, so it is still alive in TearDown while the view
    // may point at it.
    Dialogue dialogue;
    GUIDialView* view = nullptr;
};

TEST_F(DialViewTest, PagesTurnAfterTheirReadingTimeAndStopAfterTheLast) {
    view->SetContent(&Make({"aaaaaaaa", "bbbbbbbb", "cccccccccccccccc"}), false);
    EXPECT_TRUE(view->forward->visible && view->backward->visible && view->page->visible);
    EXPECT_EQ(view->page->text.ShownText(), "1 / 3");
    EXPECT_EQ(Text(), "aaaaaaaa");
    EXPECT_FALSE(view->bSound->visible) << "no voice file: the sound button hides";
    // 3 x 0.25 = 0.75 s is short of the 1 s that 8 characters take. The fourth frame reaches
    // exactly 1 s and turns the page. Both 0.25 and 0.125 are exact in binary, so no rounding can
    // shift the turn by a frame.
    Frames(3);
    EXPECT_EQ(view->current, 0);
    Frames(1);
    EXPECT_EQ(view->current, 1);
    EXPECT_EQ(view->page->text.ShownText(), "2 / 3");
    Frames(4);
    EXPECT_EQ(view->current, 2);
    // The timer has just been set for the new page: 16 x 0.125 = 2 s, with none of it used up yet.
    EXPECT_FLOAT_EQ(view->pageTimer, 2.0f) << "16 characters";
    // Five seconds, well past the 2 s of the last page. It must stay there instead of starting
    // again at the first, and the turning switches itself off.
    Frames(20);
    EXPECT_EQ(view->current, 2);
    EXPECT_EQ(Text(), "cccccccccccccccc");
    EXPECT_EQ(view->autoAdvance, 0);
}

TEST_F(DialViewTest, OneEntryHasNoPageControlsAndNeverTurns) {
    view->SetContent(&Make({"only"}), false);
    EXPECT_FALSE(view->forward->visible || view->backward->visible || view->page->visible);
    EXPECT_EQ(view->autoAdvance, 0);
    // The four characters would take 0.5 s to read, but with no page to turn to the timer is not
    // started.
    EXPECT_EQ(view->pageTimer, 0.0f);
    EXPECT_EQ(view->closeOnClick, 12);
}

TEST_F(DialViewTest, TheBackwardAndSoundButtonsStopThePageTurns) {
    view->SetContent(&Make({"aaaaaaaa", "bbbbbbbb", "cccccccc"}), false);
    view->OnButtonClick(view->forward);
    EXPECT_EQ(view->current, 1);
    EXPECT_EQ(view->autoAdvance, 1) << "forward keeps the pages turning";
    view->OnButtonClick(view->backward);
    EXPECT_EQ(view->current, 0);
    EXPECT_EQ(view->autoAdvance, 0);
    // Five seconds would be enough for several turns at 1 s a page, so staying on page 0 shows
    // that the turning has really stopped.
    Frames(20);
    EXPECT_EQ(view->current, 0);

    // The same dialogue is set again so that the sound button is tried on new content and not on
    // the state the backward button left.
    view->SetContent(&dialogue, false);
    view->OnButtonDown(view->bSound);  // nothing plays after the press
    EXPECT_EQ(view->autoAdvance, 0);
    EXPECT_EQ(view->soundWanted, 0);
    Frames(20);
    EXPECT_EQ(view->current, 0);
}

TEST_F(DialViewTest, NotesOnlyTakesTheNoteEntriesAndWithoutThemShowsNothing) {
    view->SetContent(&Make({"talk", "note one", "talk", "note two"}, {false, true, false, true}), true);
    ASSERT_EQ(view->pages.size(), 2u);
    // The number is the entry's own in the dialogue, not its place among the pages: the second
    // note is entry 4.
    EXPECT_EQ(view->pages[1]->number, 4);
    EXPECT_EQ(Text(), "note one");

    Dialogue silent;
    silent.FindEntry(1, true)->lines = {"talk"};
    view->SetContent(&silent, true);
    EXPECT_TRUE(view->pages.empty());
    // Without pages even index 0 is refused. The memo must also be empty, not still showing "note
    // one" from the dialogue before.
    EXPECT_FALSE(view->ShowPage(0));
    EXPECT_TRUE(view->memo->lines.empty());
}

TEST_F(DialViewTest, HidingSetsTheFlagsOnceReportedAndGivesTheGiftsOnce) {
    Location location;
    gameSession.currentLocation = &location;
    DynamicObjectManager::RegisterKind("GIFTITEM", [] { return static_cast<DynamicObject*>(new Item); });
    data.Write("data\\items\\ring.giftitem", "(weight 1)\n");
    Make({"hello"});
    // Find with true makes the flag but does not set it. Its value changes only when the view is
    // hidden.
    dialogue.flagLists[Dialogue::kSet].Append(globalFlags.Find("met_smith", true));
    dialogue.AddGift(0, "data\\items\\ring.giftitem");

    TakingHero hero;
    ASSERT_EQ(guiManager.ShowTextView("dialog_view", &dialogue, false, true), view);
    view->giftReceiver = &hero;
    // Cleared right before the hiding, so that the 1 expected below can come only from Hide and
    // not from anything done while showing.
    location.notes->dirty = 0;
    Hide(*view);
    EXPECT_EQ(globalFlags.Lookup("met_smith", nullptr), 1);
    EXPECT_EQ(location.notes->dirty, 1) << "a flag changed: the location refreshes";
    EXPECT_EQ(hero.taken.size(), 1u);

    // Shown again without new content: the flags are already set, the gifts already given.
    location.notes->dirty = 0;
    Show(*view);
    Hide(*view);
    EXPECT_EQ(location.notes->dirty, 0);
    EXPECT_EQ(hero.taken.size(), 1u);
}

TEST_F(DialViewTest, TheQuestViewCaptionsTheQuestAndTheChosenSpeaker) {
    data.Write("data\\gui\\quest_view.GUIQuestView",
               "(screenSize 800 600) (size 400 300)\n"
               "(caption (name caption) (pos 10 40) (size 380 40))\n"
               "(list (name list) (pos 10 290) (size 380 200) (memoTmp (size 380 20)))\n");
    auto* quests = dynamic_cast<GUIQuestView*>(guiManager.CreateWindow("data\\gui\\quest_view.GUIQuestView", nullptr, false));
    ASSERT_NE(quests, nullptr);
    ASSERT_TRUE(quests->caption && quests->list);
    EXPECT_EQ(quests->closeOnClick, 12);
    // The caption looks up the speaker's name under "obj." plus toldBy, here obj.smith, and so
    // shows Borin rather than smith.
    localStrings.Set("obj.smith", "Borin");
    Make({"hello"});
    dialogue.toldBy = "smith";
    Quest quest;
    quest.title = "The blade";
    quest.dialogues.Append(&dialogue);

    quests->ShowQuest(&quest);
    EXPECT_EQ(quests->list->viewFlag, 1) << "a quest's dialogues are read as notes";
    std::vector<std::string> caption;
    for (const auto& line : quests->caption->lines) caption.push_back(line.text);
    // The quest's title comes first and the speaker's name below it, without any row having been
    // clicked.
    EXPECT_EQ(caption, (std::vector<std::string>{"The blade", "Borin"}));

    // Fill also drops the quest set by ShowQuest. If it stayed, the caption would keep "The blade"
    // above a list that no longer belongs to it.
    quests->Fill(&quest.dialogues, false);  // a character's dialogues: no quest title
    EXPECT_EQ(quests->quest, nullptr);
    ASSERT_EQ(quests->caption->lines.size(), 1u);
    EXPECT_EQ(quests->caption->lines[0].text, "Borin");
    localStrings.Clear();
}

// The dialogues and quests go when the game's services stop, before the windows that show them: a
// view left holding them turns no page, commits nothing when hidden, captions nothing and opens
// nothing from its rows.
TEST_F(DialViewTest, ViewsOfADialogueAndAQuestThatWentShowNone) {
    data.Write("data\\gui\\quest_view.GUIQuestView",
               "(screenSize 800 600) (size 400 300)\n"
               "(caption (name caption) (pos 10 40) (size 380 40))\n"
               "(list (name list) (pos 10 290) (size 380 200) (memoTmp (size 380 20)))\n");
    auto* quests = dynamic_cast<GUIQuestView*>(guiManager.CreateWindow("data\\gui\\quest_view.GUIQuestView", nullptr, false));
    ASSERT_TRUE(quests && quests->list && quests->caption);
    // On the heap, so that the test can destroy the dialogue and the quest while both views still
    // refer to them.
    auto told = std::make_unique<Dialogue>();
    for (int32_t number : {1, 2}) told->FindEntry(number, true)->lines = {"aaaaaaaa"};
    told->toldBy = "smith";
    told->flagLists[Dialogue::kSet].Append(globalFlags.Find("met_smith", true));
    auto quest = std::make_unique<Quest>();
    quest->title = "The blade";
    quest->dialogues.Append(told.get());
    quests->ShowQuest(quest.get());
    ASSERT_EQ(quests->list->Count(), 1);
    ASSERT_FALSE(quests->caption->lines.empty());
    ASSERT_EQ(guiManager.ShowTextView("dialog_view", told.get(), false, true), view);

    quest.reset();
    told.reset();
    // Two seconds, twice the reading time of the first page, so a view still using the dialogue
    // would have turned to its second entry.
    Frames(8);
    EXPECT_EQ(view->current, 0) << "a page of a dialogue that went was shown";
    Hide(*view);
    EXPECT_EQ(globalFlags.Lookup("met_smith", nullptr), 0);
    quests->Refresh();
    EXPECT_TRUE(quests->caption->lines.empty());
    // Activates the row directly, with no mouse involved. The dialogue view was hidden above, so
    // if it is visible afterwards, this row opened it.
    quests->list->OnItemActivated(0);
    EXPECT_FALSE(view->visible) << "the row of a dialogue that went opened it";
}

// Talking to a character whose dialogues have all been told opens its topic list; a click on the talk
// topic lists the character's dialogues, in priority order, in the quest view.
TEST_F(DialViewTest, TheTalkTopicListsTheCharactersDialogues) {
    data.Write("data\\gui\\actor_list.GUIActorView",
               "(screenSize 800 600) (size 400 300)\n"
               "(caption (name caption) (pos 10 40) (size 380 30))\n"
               "(list (name list) (pos 10 250) (size 380 200) (memoTmp (size 380 20)))\n");
    data.Write("data\\gui\\quest_view.GUIQuestView",
               "(screenSize 800 600) (size 400 300)\n"
               "(caption (name caption) (pos 10 40) (size 380 40))\n"
               "(list (name list) (pos 10 250) (size 380 200) (memoTmp (size 380 20)))\n");
    auto* talk = dynamic_cast<GUIActorView*>(guiManager.CreateWindow("data\\gui\\actor_list.GUIActorView", nullptr, false));
    auto* topics = dynamic_cast<GUIQuestView*>(guiManager.CreateWindow("data\\gui\\quest_view.GUIQuestView", nullptr, false));
    ASSERT_TRUE(talk && talk->list && topics && topics->list);
    localStrings.Set("gui.actor_list.dialogs", "Tell me again");
    // The names sort opposite to the ids, and the loop below adds the newer one first. The
    // expected order, older then newer, can therefore come neither from the names nor from the
    // order of adding.
    Dialogue older, newer;
    older.SetName("z_older");
    older.id = 1;
    newer.SetName("a_newer");
    newer.id = 2;
    Actor smith, hero;
    smith.ownName = "smith";
    smith.position = {10.0f, 0.0f, 0.0f};
    for (Dialogue* told : {&newer, &older}) {
        // Both count as told, so Accost has no new dialogue to start and opens the topic list
        // instead.
        told->state = Dialogue::kFinished;
        smith.AddDialogue(told);
    }
    smith.SplitDialogues();

    ASSERT_TRUE(hero.Accost(&smith));
    ASSERT_TRUE(talk->visible) << Stack();
    ASSERT_EQ(talk->list->Count(), 1) << "the talk topic alone: the smith keeps no shop here";
    // Drawn once before the row's rectangle is read to aim the click at its middle.
    Drawn();
    const GUIObject& row = *talk->list->ItemAt(0)->widget;
    mouse.pressed = GUIButton::kLeftButton;
    Pass((row.left + row.right) / 2, (row.top + row.bottom) / 2, GUIButton::kLeftButton);
    // The button is let go and a second pass runs without it, so the windows see a press followed
    // by a release.
    mouse.Reset();
    Pass(0, 0);

    ASSERT_TRUE(topics->visible) << Stack();
    EXPECT_EQ(topics->quest, nullptr);
    ASSERT_EQ(topics->list->Count(), 2);
    EXPECT_EQ(topics->list->ItemAt(0)->dialogue, &older);
    EXPECT_EQ(topics->list->ItemAt(1)->dialogue, &newer);
    EXPECT_EQ(topics->list->viewFlag, 0) << "read whole, not as notes";

    // Both windows are hidden while the actors and dialogues they show still exist. These are
    // locals and go before TearDown runs.
    guiManager.ShowWindow(topics, false, 0, false);
    guiManager.ShowWindow(talk, false, 0, false);
    localStrings.Clear();
}

constexpr uint32_t kViewTestTalkingState = 0x800000u;  // the actor's action state while it talks

// Closing the talk ends the mood pose that opening it gave both the speaker and the hero.
TEST_F(DialViewTest, ClosingTheActorViewEndsBothTalkPoses) {
    Actor speaker, hero;
    speaker.SetMoodFirst(true, 0.1f);
    hero.SetMoodFirst(true, 0.1f);
    speaker.actionState = kViewTestTalkingState;
    // Made directly, without the manager or a definition, so it has only the two actors set here.
    // The talking bit is set by hand for the same reason: no talk was opened.
    GUIActorView talk;
    talk.actor = &speaker;
    talk.partner = &hero;
    talk.OnVisibilityChanged(false);
    EXPECT_EQ(speaker.OwnVariant(), 0u);
    EXPECT_EQ(hero.OwnVariant(), 0u);
    EXPECT_FALSE(speaker.actionState & kViewTestTalkingState);
}

TEST(ViewVoiceTest, TheMaskFormatsTheKeyAndNothingElse) {
    struct Case {
        const char* mask;
        const char* key;
        const char* path;
    } cases[] = {
        {"speech\\%s.ogg", "intro_@1", "speech\\intro_@1.ogg"},
        {"%s%n", "intro", "%s%n"},         // a conversion that writes: taken literally
        {"%d.ogg", "intro", "%d.ogg"},     // not a string conversion
        {"%s\\%s.ogg", "intro", "%s\\%s.ogg"},  // two strings asked for, one given
        {"", "intro", ""},
        {"speech\\%s.ogg", "", ""},
    };
    GUIDialView view;
    for (const Case& c : cases) {
        view.speaksMask = c.mask;
        // The key is put in only when the mask has exactly one %s and no other conversion. Any
        // other mask comes back unchanged, which keeps a mask from a data file from making the
        // formatter read or write arguments that were not passed. An empty key gives an empty
        // path, whatever the mask holds.
        EXPECT_EQ(view.VoicePath(c.key), c.path) << c.mask;
    }
}

TEST_F(DialViewTest, TheTextViewsControlModeIgnoresCaseAndKeepsItForUnknownWords) {
    const struct {
        const char* keys;
        // The third case reads two control keys in turn: full gives 2, then bogus matches nothing
        // and leaves the 2. With no key at all the value stays 0.
        int32_t control;
    } cases[] = {{"(control Click)", 1}, {"(control FULL)", 2}, {"(control full) (control bogus)", 2}, {"", 0}};
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own file, text0 to text3, so each window is made from its own
        // definition.
        const std::string path = "data\\gui\\text" + std::to_string(n++) + ".GUITextView";
        data.Write(path, std::string("(screenSize 800 600) (size 100 100) ") + c.keys);
        auto* text = dynamic_cast<GUITextView*>(guiManager.CreateWindow(path.c_str(), nullptr, false));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->control, c.control) << c.keys;
    }
}

}  // namespace
