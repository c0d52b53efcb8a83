// What the demo's data lets a person see and hear, in one game played by keys and the mouse through
// the program's window procedure (demo_run.h): the Keys tab's captions, the names and lines on the
// info line when pointing at people, creatures and things, the cursors over an enemy and with Shift,
// the talk marker over the smith and in his face button, the pause text, the frame rate the cheat box
// switches on, the quick save's message and its name on the save page, the low-life warning, the last
// kill's message, the smith's dialogue by its title in his quest's view, the voice button's playing
// picture while his voice plays, the quest log's mark of an open and of a finished quest, and the
// texts of the skill tree and the combination window.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/textures/texture_library.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "foundation/draw/texture_ref.h"
#include "foundation/text/checked_format.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/widgets/gui_memo.h"
#include "gui/widgets/gui_image.h"
#include "gui/places/gui_place.h"
#include "items/gui_shop.h"
#include "items/item.h"
#include "items/item_types.h"
#include "magic/skills/skill.h"
#include "level/dynamic_object_manager.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "screens/hud/gui_skill_tree_button.h"
#include "gui/widgets/gui_label.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_list.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/widgets/gui_list_keys.h"
#include "screens/windows/gui_menu.h"
#include "screens/windows/game_lists.h"
#include "screens/windows/item_combination.h"
#include "sound/sound_channel.h"
#include "sound/sound_manager.h"
#include "support/draw_recorder.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_shows {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;

using draw_recording::Drawn;
using draw_recording::MakeRecorder;
using draw_recording::recorder;

// The draws of the next whole frame.
std::vector<Drawn> FrameDraws(DemoRun& run) {
    recorder->draws.clear();
    run.Frame();
    return recorder->draws;
}

// How many draws of one frame are in that colour (the alpha aside).
int DrawsInColour(const std::vector<Drawn>& draws, uint32_t rgb) {
    return static_cast<int>(
        std::count_if(draws.begin(), draws.end(), [rgb](const Drawn& d) { return (d.colour & 0xFFFFFFu) == rgb; }));
}

// The draws of one frame whose first corner lies on the widget's drawn place (the trace's y counts up
// from the screen's bottom).
std::vector<Drawn> DrawsOn(const std::vector<Drawn>& draws, const GUIObject& widget) {
    const auto h = static_cast<float>(renderDevice->height);
    std::vector<Drawn> on;
    for (const Drawn& d : draws)
        if (d.x >= static_cast<float>(widget.left) - 2 && d.x <= static_cast<float>(widget.right) + 2 &&
            d.y >= h - static_cast<float>(widget.bottom) - 3 && d.y <= h - static_cast<float>(widget.top) + 2)
            on.push_back(d);
    return on;
}

// The backend's texture a picture draws with; 0 when it has none.
uint32_t TextureOf(const GUIImage* picture) {
    return picture && picture->texture ? renderDevice->BackendTexture(picture->texture->handle) : 0;
}

// Whether one of the draws shows the picture: its texture, at its alpha.
bool ShowsPicture(const std::vector<Drawn>& draws, const GUIImage* picture) {
    const uint32_t texture = TextureOf(picture);
    return texture != 0 && std::any_of(draws.begin(), draws.end(), [&](const Drawn& d) {
               return d.texture == texture && d.colour >> 24 == picture->alpha;
           });
}

// The quest log opened by J: whether its first row shows the finished quests' mark (and not the
// open ones') when finished is set, else the open ones' mark (and not the finished ones'); the log
// is closed again.
void CheckTheQuestMark(DemoRun& run, bool finished) {
    run.Strike("j", 10);
    auto* quests = dynamic_cast<QuestList*>(DemoRun::VisibleWidget("quests", "quests"));
    ASSERT_TRUE(quests && quests->Count() > 0) << "the quest log lists no quest";
    ASSERT_TRUE(quests->imgCompl && quests->imgIncompl);
    const std::vector<Drawn> row = DrawsOn(FrameDraws(run), *quests->items[0]->widget);
    const GUIImage* mark = finished ? quests->imgCompl.get() : quests->imgIncompl.get();
    const GUIImage* other = finished ? quests->imgIncompl.get() : quests->imgCompl.get();
    EXPECT_TRUE(ShowsPicture(row, mark)) << "the row shows no " << mark->name << " mark";
    EXPECT_FALSE(ShowsPicture(row, other)) << "the row shows the " << other->name << " mark";
    run.Strike("j", 10);
}

// The lines of a memo as a person reads them: each drawn through the checked formatter, "|" between.
std::string Shown(const GUIMemo* memo) {
    std::string text;
    if (!memo) return text;
    for (const MemoLine& line : memo->lines) {
        if (!text.empty()) text += "|";
        text += CheckedFormat(2047, line.text.c_str());
    }
    return text;
}
std::string InfoLine() { return Shown(guiManager.defaultMemo); }
// The memo's wrapped lines read as one.
std::string Unwrapped(std::string text) {
    std::replace(text.begin(), text.end(), '|', ' ');
    return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The first object of the current location made from that definition; null when none.
DynamicObject* Placed(const char* definition) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == definition) return object;
    return nullptr;
}

// The mouse moved over the object, at a few heights up its body, until the info line names it;
// the info line then, or empty when it never named it or the object does not show.
std::string PointAt(DemoRun& run, DynamicObject* object, const std::string& name) {
    std::string last;
    for (float height : {12.0f, 6.0f, 20.0f, 30.0f, 3.0f}) {
        const Vec3 p = object->position;
        const auto shown = run.ScreenPointOf({p.x, p.y + height, p.z});
        if (!shown) continue;
        run.MoveTo(shown->first, shown->second, 2);
        last = InfoLine();
        if (Contains(last, name)) return last;
    }
    return "not named; last read: " + last;
}

// Whether the object shows in the screen's left half, clear of the equipment window on the right.
bool InLeftHalf(DemoRun& run, DynamicObject* object) {
    const Vec3 p = object->position;
    const auto shown = run.ScreenPointOf({p.x, p.y + 12.0f, p.z});
    return shown && shown->first > 40 && shown->first < 300 && shown->second > 60 && shown->second < 380;
}

// What the equipment window's description memo reads while the mouse points at the object: the
// camera keys (held) turn the view in steps until the object shows in the left half, the equipment
// window is opened (I), the object pointed at and the window closed again; the first reading that
// names the object, else the last one.
std::string DescribedByPointing(DemoRun& run, DynamicObject* object, const std::string& name) {
    std::string last = "never in the left half";
    PlatformEvent held;
    held.scanCode = demo_run::ScanCodeOf("eright");
    for (int step = 0; step < 24; ++step) {
        if (InLeftHalf(run, object)) {
            run.Strike("i", 3);
            last = PointAt(run, object, name);
            run.Strike("i", 3);
            if (Contains(last, name)) return last;
        }
        held.type = PlatformEventType::KeyDown;
        run.Post(held);
        run.Frames(8);
        held.type = PlatformEventType::KeyUp;
        run.Post(held);
        run.Frames(1);
    }
    return last;
}

// The sample a sound channel plays under that name; empty when none plays it.
bool SamplePlays(const std::string& name) {
    for (int i = 0; i < soundManager->channelCount; ++i) {
        SoundChannel& channel = *soundChannels[i];
        if (channel.IsPlaying() && channel.name == name) return true;
    }
    return false;
}

// Clicks on the smith, as the hero comes up to him, until his talk opens: his words or his topics.
bool ClickTheSmithUntilHeTalks(DemoRun& run, Actor* smith) {
    const auto shown = [](const char* name) { return guiManager.FindVisibleWindow(name) != nullptr; };
    Actor* hero = Hero();
    return run.FramesUntil(
        [&] {
            if (shown("actor_list") || shown("dialog_view")) return true;
            const Vec3 p = smith->position;
            if (hero->actionState & Actor::kActionIdle) run.ClickWorld({p.x, p.y + 12.0f, p.z}, 3);
            return false;
        },
        900);
}

class DemoShowsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::nullBackendMaker = MakeRecorder;
    }
    void TearDown() override { demo_run::nullBackendMaker = nullptr; }
    TempFolder home_{"veltor_demo_shows"};
};

// The Keys tab of the options lists each action by its caption with its keys' names.
void CheckTheKeysTab(DemoRun& run) {
    ASSERT_TRUE(run.ClickWidget("menu", "options"));
    ASSERT_TRUE(run.ClickWidget("menu", "tabKeys"));
    run.Frames(3);
    auto* list = dynamic_cast<GUIListKeys*>(DemoRun::VisibleWidget("menu", "keys"));
    ASSERT_NE(list, nullptr) << "no key list on the Keys tab";
    std::map<std::string, std::string> rows;  // caption -> the first key button's caption
    for (const auto& item : list->items) {
        auto* row = dynamic_cast<GUIShortcutLabel*>(item->widget);
        if (!row) continue;
        const std::string key = row->keyButtons[0] ? row->keyButtons[0]->text.ShownText() : "";
        rows[row->text.ShownText()] = key;
    }
    const struct {
        const char* caption;
        const char* key;
    } expected[] = {{"Camera up", "Up"},        {"Camera left", "Left"}, {"Zoom in", "Page Up"},
                    {"Zoom out", "Page Down"}, {"Standard view", "Home"}, {"Reload", "L"},
                    {"Pause", "P"},            {"Quick save", "F5"},     {"Quick load", "F9"},
                    {"Screenshot", "F12"},     {"Quick slot 1", "1"},    {"Quick slot 8", "8"}};
    for (const auto& row : expected) {
        SCOPED_TRACE(row.caption);
        ASSERT_TRUE(rows.count(row.caption)) << "the Keys tab lists no such caption; it lists "
                                             << testing::PrintToString(rows);
        EXPECT_EQ(rows[row.caption], row.key);
    }
    for (const auto& [caption, key] : rows) EXPECT_FALSE(key.empty()) << caption << " shows no key";
    run.Strike("esc", 5);
}

TEST_F(DemoShowsTest, OneGameShowsTheNamesMessagesMarkersAndKeysTheDataGives) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        ASSERT_NE(recorder, nullptr);
        run.Frames(5);
        run.Strike("enter");
        CheckTheKeysTab(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        for (const char* key : {"h", "f1", "enter"}) run.Strike(key);
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        // The guard's greeting at the shore lets the smith speak of his work.
        demo_run::HearTheGuardAtTheShore(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Frames(10);

        // A button's tooltip names its key.
        {
            SCOPED_TRACE("the Items button's tooltip");
            GUIWindow* hud = guiManager.FindVisibleWindow("main");
            ASSERT_NE(hud, nullptr);
            GUIObject* items = hud->FindWidget("inventory", 0);
            ASSERT_NE(items, nullptr);
            run.MoveTo((items->left + items->right) / 2, (items->top + items->bottom) / 2, 2);
            EXPECT_TRUE(Contains(InfoLine(), "Key: [I]")) << InfoLine();
        }

        // Every kind of character and object carries its name.
        const struct {
            const char* definition;
            const char* name;
        } named[] = {{"goblin", "Goblin"},   {"brawler", "Brawler"}, {"archer", "Archer"},
                     {"shaman", "Shaman"},   {"brute", "Brute"},     {"trader", "Borin the smith"},
                     {"barrel", "Barrel"},   {"torch", "Torch"}};
        for (const auto& kind : named) {
            DynamicObject* object = Placed(kind.definition);
            ASSERT_NE(object, nullptr) << kind.definition;
            const char* name = object->GetName();
            EXPECT_STREQ(name ? name : "(none)", kind.name) << kind.definition;
        }
        EXPECT_STREQ(Hero()->GetName() ? Hero()->GetName() : "(none)", "Velt");

        // Pointing at the goblin shows the target cursor.
        Actor* goblin = AsActor(Placed("goblin"));
        ASSERT_NE(goblin, nullptr);
        {
            SCOPED_TRACE("the cursor over the goblin");
            const Vec3 p = goblin->position;
            const auto shown = run.ScreenPointOf({p.x, p.y + 10.0f, p.z});
            ASSERT_TRUE(shown.has_value()) << "the goblin is off the screen";
            run.MoveTo(shown->first, shown->second, 2);
            const std::string cursor = guiManager.cursor;
            EXPECT_TRUE(cursor == "target" || cursor == "target_tofar" || cursor == "target_far") << cursor;
            const GUIImage* picture = guiManager.cursorWindow.images.Find(cursor.c_str());
            ASSERT_NE(picture, nullptr) << "cursors.def has no picture " << cursor;
            EXPECT_GT(picture->alpha, 0) << cursor << " is not shown";
        }

        // Shift held over open ground: the stop cursor.
        {
            PlatformEvent shift;
            shift.type = PlatformEventType::KeyDown;
            shift.scanCode = demo_run::ScanCodeOf("lshift");
            run.Post(shift);
            // Open ground between the hero and the goblin.
            const Vec3 h = Hero()->position, g = goblin->position;
            const auto ground = run.ScreenPointOf({h.x + 0.4f * (g.x - h.x), h.y, h.z + 0.4f * (g.z - h.z)});
            ASSERT_TRUE(ground.has_value());
            run.MoveTo(ground->first, ground->second, 2);
            EXPECT_EQ(guiManager.cursor, "stop");
            const GUIImage* picture = guiManager.cursorWindow.images.Find("stop");
            ASSERT_NE(picture, nullptr);
            EXPECT_GT(picture->alpha, 0);
            shift.type = PlatformEventType::KeyUp;
            run.Post(shift);
            run.Frames(2);
        }

        // Pointing at the goblin, the barrel and the smith names them in the equipment window's
        // description; the goblin's lines add its night strength and its fire resistance.
        {
            SCOPED_TRACE("the goblin described");
            const std::string info = DescribedByPointing(run, goblin, "Goblin");
            EXPECT_TRUE(Contains(info, "Goblin")) << info;
            EXPECT_TRUE(Contains(info, "Stronger at night")) << info;
            EXPECT_TRUE(Contains(info, "Resists: fire")) << info;
        }
        for (const auto& [definition, name] : std::vector<std::pair<const char*, const char*>>{
                 {"barrel", "Barrel"}, {"trader", "Borin the smith"}}) {
            SCOPED_TRACE(definition);
            DynamicObject* object = Placed(definition);
            ASSERT_NE(object, nullptr);
            const std::string info = DescribedByPointing(run, object, name);
            EXPECT_TRUE(Contains(info, name)) << info;
        }

        // The smith has something to say: his marker shows over him and in his face button.
        {
            SCOPED_TRACE("the smith's marker");
            auto* smith = AsActor(Placed("trader"));
            ASSERT_NE(smith, nullptr);
            run.MoveTo(5, 5, 2);
            const std::string marker = smith->talkMarker;
            ASSERT_FALSE(marker.empty()) << "the smith has no marker";
            const Texture* picture = textureLibrary2.Find(marker.c_str());
            ASSERT_NE(picture, nullptr) << "the balloons library has no " << marker;
            const std::vector<Drawn> draws = FrameDraws(run);
            const uint32_t loaded = renderDevice->BackendTexture(picture->handle);
            ASSERT_NE(loaded, 0u) << marker << "'s picture did not load";
            // Once over the smith, once in his face button.
            EXPECT_EQ(std::count_if(draws.begin(), draws.end(), [&](const Drawn& d) { return d.texture == loaded; }), 2);
        }

        // The smith's quest, taken by talking to him, lists his dialogue by its title in the quest's view.
        {
            SCOPED_TRACE("the quest's view");
            auto* smith = AsActor(Placed("trader"));
            auto shown = [](const char* name) { return guiManager.FindVisibleWindow(name) != nullptr; };
            auto clickOutside = [&] { run.Click(620, 20, 1, 1, 20); };
            ASSERT_TRUE(ClickTheSmithUntilHeTalks(run, smith)) << "clicks on the smith opened no talk";
            if (shown("dialog_view")) {
                // The voice button shows its playing picture while the smith's voice plays, its own
                // again once a click on it has stopped the voice.
                SCOPED_TRACE("the voice button");
                auto* voice = dynamic_cast<GUIButtonSound*>(DemoRun::VisibleWidget("dialog_view", "sound"));
                ASSERT_TRUE(voice && voice->IsPlaying()) << "the smith's words play no voice";
                const GUIImage* playing = voice->images.Find("off_play");
                const GUIImage* silent = voice->images.Find("off");
                ASSERT_NE(silent, nullptr);
                const std::vector<Drawn> whilePlaying = DrawsOn(FrameDraws(run), *voice);
                EXPECT_TRUE(std::any_of(whilePlaying.begin(), whilePlaying.end(),
                                        [&](const Drawn& d) {
                                            return playing && d.texture == TextureOf(playing) && (d.colour & 0xFFFFFFu) == (playing->colour & 0xFFFFFFu);
                                        }))
                    << "no playing picture on the voice button";
                ASSERT_TRUE(run.ClickWidget("dialog_view", "sound"));
                run.MoveTo(620, 20, 2);
                EXPECT_FALSE(voice->IsPlaying());
                const std::vector<Drawn> stopped = DrawsOn(FrameDraws(run), *voice);
                EXPECT_TRUE(std::any_of(stopped.begin(), stopped.end(),
                                        [&](const Drawn& d) {
                                            return d.texture == TextureOf(silent) && (d.colour & 0xFFFFFFu) == (silent->colour & 0xFFFFFFu);
                                        }))
                    << "the stopped voice's button shows not its own picture";
                EXPECT_FALSE(playing && std::any_of(stopped.begin(), stopped.end(),
                                                    [&](const Drawn& d) { return (d.colour & 0xFFFFFFu) == (playing->colour & 0xFFFFFFu); }))
                    << "the playing picture stays after the voice stopped";
                ASSERT_TRUE(run.ClickWidget("dialog_view", "forward"));
                clickOutside();
                ASSERT_TRUE(run.FramesUntil([&] { return shown("actor_list"); }, 60));
            }
            clickOutside();
            // The quest is taken, not yet done: its row in the log carries the open quests' mark.
            {
                SCOPED_TRACE("the open quest's mark");
                CheckTheQuestMark(run, false);
            }
            run.Strike("j", 10);
            auto* quests = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("quests", "quests"));
            ASSERT_TRUE(quests && quests->Count() > 0) << "the quest log lists no quest";
            GUIObject* row = quests->items[0]->widget;
            run.Click((row->left + row->right) / 2, (row->top + row->bottom) / 2, 1, 1, 10);
            auto* dialogues = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("quest_view", "list"));
            ASSERT_NE(dialogues, nullptr) << "the quest's row opened no quest view";
            std::vector<std::string> rows;
            for (const auto& item : dialogues->items)
                if (auto* memo = dynamic_cast<GUIMemo*>(item->widget)) rows.push_back(Unwrapped(Shown(memo)));
            EXPECT_NE(std::find(rows.begin(), rows.end(), "The smith's work"), rows.end()) << testing::PrintToString(rows);
            // A click beside both closes the view, J the quest log.
            run.Click(600, 200, 1, 1, 10);
            if (shown("quests")) run.Strike("j", 10);
            ASSERT_TRUE(!shown("quests") && !shown("quest_view") && InGame())
                << "the quest log or view stays open: " << shown("quests") << shown("quest_view") << guiManager.IsMenuModeOn();
        }

        // P pauses, and the pause is told on the screen.
        {
            SCOPED_TRACE("the pause");
            EXPECT_EQ(DrawsInColour(FrameDraws(run), 0xFFDDAA), 0);
            run.Strike("p", 2);
            EXPECT_TRUE(gameSession.IsPaused());
            EXPECT_GT(DrawsInColour(FrameDraws(run), 0xFFDDAA), 0) << "no pause text";
            run.Strike("p", 2);
            EXPECT_FALSE(gameSession.IsPaused());
        }

        // The cheat box's frame rate: Alt, Shift and Pause open it, "fps 1" shows the frame rate.
        {
            SCOPED_TRACE("the frame rate");
            constexpr uint32_t kFpsColour = 0xFFFF99;
            EXPECT_EQ(DrawsInColour(FrameDraws(run), kFpsColour), 0);
            PlatformEvent key;
            key.type = PlatformEventType::KeyDown;
            for (const char* held : {"lalt", "lshift"}) {
                key.scanCode = demo_run::ScanCodeOf(held);
                run.Post(key);
            }
            run.Strike("pause", 3);
            key.type = PlatformEventType::KeyUp;
            for (const char* held : {"lalt", "lshift"}) {
                key.scanCode = demo_run::ScanCodeOf(held);
                run.Post(key);
            }
            run.Frames(2);
            ASSERT_NE(guiManager.FindVisibleWindow("input"), nullptr) << "no cheat box";
            run.Type("fps 1");
            run.Return(2);  // ends the typing
            run.Return(5);  // hands the line on
            EXPECT_EQ(guiManager.FindVisibleWindow("input"), nullptr);
            EXPECT_GT(DrawsInColour(FrameDraws(run), kFpsColour), 0) << "no frame rate shown";
        }

        // F5 saves, and the small messages tell it.
        {
            SCOPED_TRACE("the quick save");
            run.Strike("f5", 1);
            auto* bigText = dynamic_cast<GUIBigText*>(guiManager.bigTextWindow);
            ASSERT_NE(bigText, nullptr);
            EXPECT_TRUE(run.FramesUntil([&] { return Contains(Shown(bigText->smallText), "Quick save done"); }, 60))
                << "the small messages show \"" << Shown(bigText->smallText) << "\"";
        }

        // The game menu's save page names the quick save by its text, not by its file's name.
        {
            SCOPED_TRACE("the save page");
            auto menu = [] { return dynamic_cast<GUIMenu*>(guiManager.activeMenu); };
            for (int i = 0; i < 4 && !(menu() && menu()->currentPage && menu()->currentPage->name == "mainInGame"); ++i)
                run.Strike("esc", 10);
            ASSERT_TRUE(run.ClickWidget("menu", "save"));
            auto* games = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("menu", "games"));
            ASSERT_NE(games, nullptr) << "no list of saves";
            std::vector<std::string> rows;
            for (const auto& item : games->items)
                if (auto* row = dynamic_cast<GUILabel*>(item->widget)) rows.push_back(row->text.ShownText());
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row.ends_with("] Quick save"); }))
                << testing::PrintToString(rows);
            run.Strike("esc", 10);
            ASSERT_TRUE(run.ClickWidget("menu", "return"));
            ASSERT_TRUE(run.FramesUntil(InGame, 60)) << "Return did not go back to the game";
        }

        // Low life sounds its warning.
        {
            SCOPED_TRACE("the low-life warning");
            Actor* hero = Hero();
            hero->SetHitPoints(hero->maxHitPoints * 0.2f);
            run.Frames(1);
            EXPECT_TRUE(SamplePlays("data\\sounds\\alert_life.wav"));
            hero->SetHitPoints(hero->maxHitPoints);
        }

        // The skill tree's node: the skill's level in its title once it has one, and its chance with a
        // single percent sign.
        {
            SCOPED_TRACE("the skill tree");
            GUIWindow* hud = guiManager.FindVisibleWindow("main");
            ASSERT_NE(hud, nullptr);
            auto* node = dynamic_cast<GUISkillTreeButton*>(hud->FindWidget("skillTree", 0));
            ASSERT_NE(node, nullptr);
            run.MoveTo((node->left + node->right) / 2, (node->top + node->bottom) / 2, 2);
            const std::string info = InfoLine();
            // The chance line's percent sign is written doubled for the formatter that draws it.
            EXPECT_TRUE(Contains(Unwrapped(info), "Chance: 10%")) << info;
            EXPECT_FALSE(Contains(info, "%%")) << info;
            if (node->GetSkill() && node->GetSkill()->level >= 1) {
                EXPECT_TRUE(Contains(info, "(level ")) << info;
            }
        }

        // The last enemy's fall is told (the others fall first, the goblin to the hero's blows).
        {
            SCOPED_TRACE("the last kill");
            for (DynamicObject* object : Here()->dynamicObjects->objects) {
                Actor* actor = AsActor(object);
                if (actor && actor != goblin && !actor->IsDead() && (actor->GetSide() & kSideEnemyGroup)) actor->Die();
            }
            run.Frames(2);
            Actor* hero = Hero();
            ASSERT_TRUE(run.FramesUntil(
                [&] {
                    if (goblin->IsDead() || hero->IsDead()) return true;
                    hero->SetHitPoints(hero->maxHitPoints);
                    if (hero->actionState & Actor::kActionIdle) hero->Attack(goblin, false, false);
                    return false;
                },
                1800))
                << "the goblin never fell";
            auto* bigText = dynamic_cast<GUIBigText*>(guiManager.bigTextWindow);
            EXPECT_TRUE(run.FramesUntil([&] { return Contains(Shown(bigText->bigText), "No enemy is left"); }, 60))
                << "the big messages show \"" << Shown(bigText->bigText) << "\"";
        }

        // The combination window as a person uses it: the sword by the road taken by clicks, a weapon
        // and a piece of armour bought at the smith's, the equipment window (I) and its combination
        // button. With the armour clicked into the upper place, the pointer over the sword shows its
        // bonus for armour; the window closed (its items go back) and opened again with the sword
        // there, the pointer over the bought weapon shows the weapons' line and over the armour the
        // armour's.
        {
            SCOPED_TRACE("the combination bonus");
            Actor* hero = Hero();
            auto shown = [](const char* name) { return guiManager.FindVisibleWindow(name) != nullptr; };
            auto centreOf = [](const GUIObject& widget) {
                return std::pair{(widget.left + widget.right) / 2, (widget.top + widget.bottom) / 2};
            };
            auto clickOn = [&](const GUIObject& widget, int button) {
                const auto [x, y] = centreOf(widget);
                run.Click(x, y, button, 1, 5);
            };
            // The item's cell as drawn in a shown window; null when it shows nowhere.
            auto cellOf = [](const Item* item) -> const GUIObject* {
                const GUIDynamic* cell = item ? item->guiObject : nullptr;
                return cell && cell->ownerWindow && cell->ownerWindow->visible && cell->right > cell->left ? cell
                                                                                                          : nullptr;
            };
            // What the description memo reads while the pointer rests on the item's cell.
            auto describedByPointing = [&](const Item* item) {
                const GUIObject* cell = cellOf(item);
                if (!cell) return std::string("the item shows nowhere");
                const auto [x, y] = centreOf(*cell);
                run.MoveTo(x, y, 3);
                return Unwrapped(InfoLine());
            };

            // The sword by the road, clicked (stepping towards it while the HUD's strip or the screen's
            // edge hides it).
            auto* sword = dynamic_cast<Item*>(Placed("sword"));
            ASSERT_NE(sword, nullptr);
            const Vec3 at = sword->position;
            // Not where the HUD lies over it: the pointer there rests on the HUD.
            auto clickInView = [&](const Vec3& p) {
                const auto point = run.ScreenPointOf(p);
                if (!point || point->second > 395) return false;
                run.MoveTo(point->first, point->second);
                if (!guiManager.mouseFree) return false;
                run.Click(point->first, point->second, 1, 1, 3);
                return true;
            };
            // First near it by clicks on open ground, where the sword may lie under the HUD's strip.
            demo_run::WalkToward(run, at.x, at.z, 25.0f, 600);
            bool clicked = false;
            ASSERT_TRUE(run.FramesUntil(
                [&] {
                    if (sword->owner == hero) return true;
                    // Clicked as soon as it shows, while he walks too; again only once he stands.
                    const bool idle = hero->actionState & Actor::kActionIdle;
                    if ((idle || !clicked) && clickInView({at.x, at.y + 3.0f, at.z})) return clicked = true, false;
                    if (!idle) return false;
                    const Vec3 h = hero->position;
                    const float dx = at.x - h.x, dz = at.z - h.z;
                    const float step = std::min(40.0f / std::max(std::hypot(dx, dz), 1.0f), 1.0f);
                    clickInView({h.x + dx * step, h.y, h.z + dz * step});
                    return false;
                },
                900))
                << "clicks on the sword did not give it to the hero";

            // The smith's trade topic; a right click on a shop's item buys it.
            auto* smith = AsActor(Placed("trader"));
            ASSERT_NE(smith, nullptr);
            hero->gold = 5000;  // the purse of a hero who has played a while
            ASSERT_TRUE(ClickTheSmithUntilHeTalks(run, smith)) << "clicks on the smith opened no talk";
            if (shown("dialog_view")) run.Click(600, 30, 1, 1, 10);
            ASSERT_TRUE(run.FramesUntil([&] { return shown("actor_list"); }, 60)) << "no topics after his words";
            auto* topics = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("actor_list", "list"));
            ASSERT_TRUE(topics && topics->Count() > 0 && topics->items.back()->widget);
            clickOn(*topics->items.back()->widget, 1);
            auto* shop = dynamic_cast<GUIShop*>(guiManager.FindVisibleWindow("shop"));
            ASSERT_TRUE(shop && shown("inventory")) << "the trade topic opened no shop";
            // The cheapest weapon of the arms page and piece of the armour page that the upper place takes.
            auto cheapest = [&](uint32_t kind) {
                Item* found = nullptr;
                for (GUIPlace* place : shop->places)
                    for (GUIDynamic* cell : place->placedWidgets)
                        if (Item* item = cell->item; item && (item->typeMask & kind) && !item->unidentified &&
                                                     !item->BaseRecordFlag() && cellOf(item) &&
                                                     (!found || item->Price() < found->Price()))
                            found = item;
                return found;
            };
            Item* weapon = cheapest(kItemWeapon);
            ASSERT_NE(weapon, nullptr) << "the shop's arms page shows no weapon";
            clickOn(*cellOf(weapon), 3);
            ASSERT_EQ(weapon->owner, hero) << "the right click did not buy the " << weapon->definitionName;
            ASSERT_TRUE(run.ClickWidget("shop", "pageArmour")) << "the shop shows no armour tab";
            Item* armour = cheapest(kItemArmour);
            ASSERT_NE(armour, nullptr) << "the shop's armour page shows no armour";
            clickOn(*cellOf(armour), 3);
            ASSERT_EQ(armour->owner, hero) << "the right click did not buy the " << armour->definitionName;
            run.Strike("esc", 10);
            ASSERT_FALSE(shown("shop") || shown("inventory")) << "Esc did not close the trade";

            // I, then the combination button.
            run.Strike("i", 5);
            ASSERT_TRUE(run.ClickWidget("inventory", "bComb")) << "I showed no equipment window";
            auto* comb = dynamic_cast<GUIItemComb*>(guiManager.FindVisibleWindow("itemComb"));
            ASSERT_TRUE(comb && comb->pMainItem) << "the combination button showed no combination window";
            // An item clicked up from the equipment window and clicked down on the upper place.
            auto intoTheUpperPlace = [&](Item* item) {
                const GUIObject* cell = cellOf(item);
                ASSERT_NE(cell, nullptr) << "the equipment window does not show the " << item->definitionName;
                clickOn(*cell, 1);
                clickOn(*comb->pMainItem, 1);
                ASSERT_EQ(comb->pMainItem->GetItem(0), item) << "the " << item->definitionName << " is not the main item";
            };
            const struct Case {
                Item* main;
                Item* ingredient;
                const char* line;
            } cases[] = {{armour, sword, "Combined into armour: more armour, less durability"},
                         {sword, weapon, "Combined into a weapon: more damage, less durability"},
                         {sword, armour, "Combined: mends the item and makes it last longer"}};
            for (const Case& one : cases) {
                SCOPED_TRACE(one.line);
                if (comb->pMainItem->GetItem(0) != one.main) {
                    if (comb->pMainItem->GetItem(0)) {
                        // Closed and opened again: the main item goes back to the hero.
                        ASSERT_TRUE(run.ClickWidget("inventory", "bComb"));
                        ASSERT_TRUE(run.ClickWidget("inventory", "bComb"));
                        ASSERT_TRUE(shown("itemComb"));
                    }
                    intoTheUpperPlace(one.main);
                }
                const std::string described = describedByPointing(one.ingredient);
                EXPECT_TRUE(Contains(described, one.line)) << described;
            }
            {
                // The armour put among the sacrificed items: the preview marks the sword's longer life
                // with the memo's gain picture.
                SCOPED_TRACE("the preview's change marks");
                const GUIObject* cell = cellOf(armour);
                ASSERT_NE(cell, nullptr);
                clickOn(*cell, 1);
                clickOn(*comb->pModItems, 1);
                ASSERT_NE(comb->mDescr, nullptr);
                std::string marks;
                for (const MemoLine& line : comb->mDescr->lines)
                    if (line.image && line.image->texture) marks += line.image->name;
                EXPECT_TRUE(Contains(marks, "+")) << "no line of the preview carries a drawn gain mark: \""
                                                  << Shown(comb->mDescr) << "\"";
            }
            ASSERT_TRUE(run.ClickWidget("inventory", "bComb"));
            EXPECT_FALSE(shown("itemComb"));
            run.Strike("i", 5);
        }

        // Back at the smith with the road's sword, the blade is mended: the quest's row in the log now
        // carries the finished quests' mark.
        {
            SCOPED_TRACE("the finished quest's mark");
            const Quest* quest = questLog.Find("mend_blade");
            ASSERT_NE(quest, nullptr);
            ASSERT_TRUE(run.FramesUntil([&] { return quest->completed != 0; }, 120)) << "the blade was never mended";
            CheckTheQuestMark(run, true);
        }

        // The titles of the dialogues this game does not reach (the smith's shows in his quest's view).
        for (const auto& [dialogue, title] : std::vector<std::pair<const char*, const char*>>{
                 {"welcome", "At the gate"}, {"old_chronicle", "An old chronicle"}}) {
            const Dialogue* found = notesManager.FindAnyDialogue(dialogue);
            ASSERT_NE(found, nullptr) << dialogue;
            EXPECT_STREQ(found->title ? found->title : "(none)", title);
        }

        // Those the location does not hold when a game begins (made last: a hero made and deleted takes
        // its equipment window, and the description memo in it, along).
        for (const auto& [path, name] : std::vector<std::pair<const char*, const char*>>{
                 {"data\\actors\\imp.demon", "Imp"},      {"data\\actors\\guardian.helper", "Guardian"},
                 {"data\\heroes\\mirel.hero", "Mire"},    {"data\\heroes\\kesh.hero", "Kesh"},
                 {"data\\actors\\trader.actor", "Trader"}}) {
            std::unique_ptr<DynamicObject> made(DynamicObjectManager::CreateByName(path, 0, nullptr));
            ASSERT_NE(made, nullptr) << path;
            const char* shown = made->GetName();
            EXPECT_STREQ(shown ? shown : "(none)", name) << path;
        }

        EXPECT_EQ(testing::PrintToString(localStrings.MissingKeys()), "{}")
            << "the run showed texts whose keys the strings lack";
    });
}

}  // namespace demo_shows
}  // namespace
