// Steps 11 .. 16 of the demo played by mouse and keys: saving, quick save and load, two deaths (a kit
// drunk on the way to the first), the restarts that load from the menu, and an option kept over a restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/text/localisation.h"
#include "gl/demo_by_input.h"
#include "gui/widgets/gui_image.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "screens/widgets/gui_slide_bar.h"
#include "world/location/location.h"

namespace demo_by_input {

namespace fs = std::filesystem;

namespace {

// What the player remembers of the game at the save they expect back: where the hero stood, the
// life the HUD showed and what the inventory held.
struct Remembered {
    Vec3 at{};
    int life = 0;
    std::vector<std::string> items;
};

// The life as the HUD shows it; -1 when it shows none.
int LifeShown(InputDriver& d) { return d.HudNumber("hpValue").value_or(-1); }

// The hero's items as the inventory lists them (what is carried and what is worn), by name.
std::vector<std::string> ItemsHeld() {
    std::vector<std::string> names;
    Actor* hero = Hero();
    if (!hero) return names;
    for (const DynArray<Item*>* list : {&hero->carriedItems, &hero->equippedItems})
        for (int32_t i = 0; i < list->count; ++i)
            if ((*list)[i]) names.push_back((*list)[i]->definitionName);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
    return "[" + joined + "]";
}

Remembered Remember(InputDriver& d) { return {Hero()->position, LifeShown(d), ItemsHeld()}; }

// The game shows the hero alive with no window of the menu over it.
bool Playing(InputDriver& d) {
    return Hero() && Here() && !Hero()->IsDead() && d.Shown("main") && !d.MenuPage("main") && !d.MenuPage("mainInGame") &&
           !d.CutSceneBarsShown();
}

// Whether someone other than the hero stands on or beside the point, where a walk there would end
// short of it: a person clicks on the free ground beside a standing trader, not under his feet.
bool SomeoneStandsAt(const Vec3& point) {
    constexpr float kClearance = 30.0f;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (actor && actor != Hero() && !actor->IsDead() && GroundDistance(actor->position, point) < kClearance)
            return true;
    }
    return false;
}

// Open ground the hero can walk to, at about distance from it: a point on the screen where the
// cursor points at nothing and nobody stands, tried in eight directions.
std::optional<Vec3> OpenGroundNear(InputDriver& d, float distance) {
    const Vec3 from = Hero()->position;
    // The nearest ring first; where the valley is crowded there (crates, foes, a fallen one), a wider one.
    for (const float reach : {distance, distance * 2.0f, distance * 3.0f})
        for (int i = 0; i < 8; ++i) {
            const float angle = static_cast<float>(i) * 0.785398f;
            const Vec3 goal{from.x + reach * std::cos(angle), from.y, from.z + reach * std::sin(angle)};
            if (SomeoneStandsAt(goal)) continue;
            const auto point = d.ScreenPointOf(goal);
            if (!point) continue;
            d.MoveTo(point->first, point->second, 3);
            if (Here()->cursorObject == nullptr && Here()->areaObject == nullptr) return goal;
        }
    return std::nullopt;
}

// The memo of one run for the next: what the player remembers across a restart. It lies beside the
// user's folder, not in it, so the game's own lists never see it.
fs::path MemoFile(InputDriver& d, const char* name) { return d.UserFolder().parent_path() / name; }

void WriteMemo(InputDriver& d, const char* name, const std::string& text) {
    std::ofstream out(MemoFile(d, name));
    out << text;
    EXPECT_TRUE(out.good()) << "the memo " << name << " was not written";
}

std::string ReadMemo(InputDriver& d, const char* name) {
    std::ifstream in(MemoFile(d, name));
    std::string text;
    std::getline(in, text);
    return text;
}

// The brute at the head of the valley, while it lives.
Actor* TheBrute() {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == "brute")
            if (Actor* actor = AsActor(object); actor && !actor->IsDead()) return actor;
    return nullptr;
}

// The brute's first blow wounds the hero: the player drinks a kit with a click on the life bar. A
// kit gives the whole life back: the life shown rises to it, and the HUD counts a kit less. The
// next blow is a swing and a pause away, so nothing takes the life again meanwhile.
void DrinkAKit(InputDriver& d, int wounded, int whole, int kits) {
    std::printf("the brute's blow left the hero %d of %d life; a kit is drunk\n", wounded, whole);
    // The player drinks once the brute's swing is over, as one would between its blows: a blow
    // landing with the drink would hide the whole life the kit gave.
    d.FramesUntil([] {
        const Actor* brute = TheBrute();
        const bool swinging = brute && brute->model && brute->model->instance && brute->model->instance->currentAnimation &&
                              brute->model->instance->currentAnimation->name.rfind("attack", 0) == 0;
        return !swinging;
    }, 90);
    ASSERT_TRUE(d.ClickWidget("main", "life", 1, 1));
    EXPECT_TRUE(d.FramesUntil([&] { return LifeShown(d) == whole; }, 5))
        << "a click on the life bar did not give back the whole life " << whole << ": it shows " << LifeShown(d)
        << " (wounded " << wounded << ")";
    EXPECT_EQ(d.HudNumber("potions"), kits - 1) << "the kit count after drinking one of " << kits;
}

// The player lets the hero die: it walks up the valley to the brute, a step at a time with clicks
// on open ground whenever it stands idle, and stays there until the death question shows. Given
// where to tell it, the player drinks a kit when the brute first wounds the hero.
bool LetTheHeroDie(InputDriver& d, bool* kitDrunk = nullptr) {
    // The guardian is sent away first with its HUD button (it shows the guardian's life while the
    // guardian is here), so that it does not win the fight for the hero.
    constexpr int32_t kGuardianHere = 1;
    if (Hero() && Hero()->HelperState(0) == kGuardianHere) {
        d.ClickWidget("main", "helper0", 1, 10);
        // It sinks to the ground first, and goes when its collapse ends (up to about four seconds).
        EXPECT_TRUE(d.FramesUntil([] { return Hero()->HelperState(0) != kGuardianHere; }, 180))
            << "the HUD's helper button did not send the guardian away";
    }
    // The life and the kits as the HUD shows them before the walk (the fights may have left him
    // hurt), and the whole life a kit gives back.
    const int before = LifeShown(d);
    const int whole = static_cast<int>(Hero()->maxHitPoints);
    const int kits = d.HudNumber("potions").value_or(0);
    if (kitDrunk) {
        EXPECT_GT(kits, 0) << "the hero carries no kit";
    }
    return d.FramesUntil(
        [&] {
            if (d.Shown("msg_restart_after_die")) return true;
            Actor* hero = Hero();
            if (kitDrunk && !*kitDrunk && hero && !hero->IsDead() && LifeShown(d) > 0 && LifeShown(d) < before) {
                *kitDrunk = true;
                DrinkAKit(d, LifeShown(d), whole, kits);
                return false;
            }
            if (!hero || hero->IsDead() || !(hero->actionState & Actor::kActionIdle)) return false;
            Actor* enemy = TheBrute();
            if (!enemy) return false;
            const float distance = GroundDistance(hero->position, enemy->position);
            if (distance < 25.0f) return false;
            StepTowards(d, enemy->position);
            return false;
        },
        30 * 240);
}

// The death question shows, in words, asking whether to load the last save.
void ExpectTheDeathQuestion(InputDriver& d, const char* shot) {
    const std::string text = d.Text("msg_restart_after_die", "memo");
    EXPECT_FALSE(text.empty()) << "the death question shows no text; " << d.ShownNames();
    EXPECT_EQ(text.find("not found"), std::string::npos) << "the death question reads: " << text;
    if (shot) d.Screenshot(shot);
}

// A load ends when the game shows again, with the hero standing where the save had it.
void ExpectTheHeroAt(InputDriver& d, const Vec3& at, const char* what) {
    EXPECT_TRUE(d.FramesUntil([&] { return Playing(d); }, 600)) << what << " did not bring the game back; " << d.ShownNames();
    ASSERT_NE(Hero(), nullptr) << what << ": no hero";
    EXPECT_LT(GroundDistance(Hero()->position, at), 1.0f)
        << what << ": the hero stands at " << Hero()->position.x << ", " << Hero()->position.z << ", not at " << at.x << ", " << at.z;
}

// A walk by a click on the ground: the game goes on.
void ExpectTheHeroWalks(InputDriver& d, const char* what) {
    const auto goal = OpenGroundNear(d, 40.0f);
    ASSERT_TRUE(goal.has_value()) << what << ": no open ground around the hero on the screen";
    const Vec3 from = Hero()->position;
    ASSERT_TRUE(d.ClickWorld(*goal));
    EXPECT_TRUE(d.FramesUntil([&] { return Hero() && GroundDistance(Hero()->position, from) > 20.0f; }, 300))
        << what << ": the hero does not walk, the game stands still";
}

}  // namespace

void ExpectNoMissingStrings(InputDriver&) {
    EXPECT_EQ(Joined(localStrings.MissingKeys()), "[]") << "the run showed texts whose keys the strings lack";
}

// 11. Saving from the game menu: Esc -> Save -> Save new -> a name typed -> Enter, Enter; the row appears.
void SaveFromTheGameMenu(InputDriver& d) {
    // Escape first closes the windows docked at the screen's edges, then opens the game menu.
    for (int i = 0; i < 4 && !d.MenuPage("mainInGame"); ++i) d.Strike("esc", 10);
    ASSERT_NE(d.MenuPage("mainInGame"), nullptr) << "Esc did not open the game menu; " << d.ShownNames();
    ASSERT_TRUE(d.ClickWidget("mainInGame", "save", 1, 10));
    ASSERT_NE(d.MenuPage("saveGame"), nullptr) << "Save did not open the save page; " << d.ShownNames();
    const size_t filesBefore = d.UserFiles(".sav").size();
    ASSERT_TRUE(d.ClickWidget("saveGame", "new", 1, 10));
    ASSERT_NE(d.Shown("input"), nullptr) << "Save new asked for no name; " << d.ShownNames();
    // The box offers the place's name; the player erases it and types one.
    for (int i = 0; i < 24; ++i) d.Strike("Backspace", 1);
    d.Type("by the road");
    d.Strike("enter", 5);
    d.Strike("enter", 20);
    EXPECT_EQ(d.Shown("input"), nullptr) << "Enter, Enter left the name box open; " << d.ShownNames();
    const std::vector<std::string> rows = d.Rows("saveGame", "games");
    // A row reads the save's date, its time and its name.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row.size() > 14 && row.ends_with("] by the road"); }))
        << "the save's row is not listed: " << Joined(rows);
    EXPECT_EQ(d.UserFiles(".sav").size(), filesBefore + 1) << "no new .sav file in the user folder";
    // Back to the game: Esc leaves the save page, Return the menu.
    d.Strike("esc", 10);
    ASSERT_NE(d.MenuPage("mainInGame"), nullptr) << "Esc did not leave the save page; " << d.ShownNames();
    ASSERT_TRUE(d.ClickWidget("mainInGame", "return", 1, 10));
    ASSERT_TRUE(d.FramesUntil([&] { return Playing(d); }, 60)) << "Return did not go back to the game; " << d.ShownNames();
}

// 12. Quick save and load: F5, then F9 after the hero has moved; the hero is back where it was.
void QuickSaveAndLoad(InputDriver& d) {
    ASSERT_TRUE(Playing(d)) << d.ShownNames();
    const Remembered saved = Remember(d);
    const auto before = d.UserFiles(".sav");
    d.Strike("F5", 10);
    const auto after = d.UserFiles(".sav");
    EXPECT_TRUE(after.size() > before.size() || std::any_of(after.begin(), after.end(), [](const fs::path& file) {
                    return file.filename().string().find("quick") != std::string::npos;
                })) << "F5 wrote no save";
    const auto goal = OpenGroundNear(d, 40.0f);
    ASSERT_TRUE(goal.has_value()) << "no open ground around the hero on the screen";
    ASSERT_TRUE(d.ClickWorld(*goal));
    ASSERT_TRUE(d.FramesUntil([&] { return GroundDistance(Hero()->position, saved.at) > 20.0f; }, 300))
        << "the hero did not walk to the clicked point";
    d.Frames(30);
    // The checks look at the first frame the game shows again: an enemy near the place may strike
    // soon after.
    d.Strike("F9", 0);
    ExpectTheHeroAt(d, saved.at, "F9");
    EXPECT_EQ(LifeShown(d), saved.life) << "the life shown is not the quick save's";
    EXPECT_EQ(Joined(ItemsHeld()), Joined(saved.items)) << "the inventory is not the quick save's";
    // The place of the last save, for the restarts.
    WriteMemo(d, "last_save_at", std::to_string(saved.at.x) + " " + std::to_string(saved.at.z));
}

// 13. Death: the brute's first blow is answered with a kit, his next ones kill; the death question
// shows its text, and Yes loads the last save (the kit drunk with the rest).
void DieAndLoadTheLastSave(InputDriver& d) {
    ASSERT_TRUE(Playing(d)) << d.ShownNames();
    // The last save is the quick save just loaded: the game stands as it was then.
    const Remembered saved = Remember(d);
    bool drunk = false;
    ASSERT_TRUE(LetTheHeroDie(d, &drunk)) << "the hero did not die, or no death question showed; life " << LifeShown(d)
                                                << "; " << d.ShownNames();
    EXPECT_TRUE(drunk) << "the brute killed the hero with no blow before that left him alive: no kit was drunk";
    ExpectTheDeathQuestion(d, "13_death");
    ASSERT_TRUE(d.ClickCaption("msg_restart_after_die", "Yes", 0));
    ExpectTheHeroAt(d, saved.at, "Yes to the death question");
    EXPECT_EQ(d.Shown("msg_restart_after_die"), nullptr) << "the death question stays";
    EXPECT_EQ(LifeShown(d), saved.life) << "the life shown is not the last save's";
    EXPECT_EQ(Joined(ItemsHeld()), Joined(saved.items)) << "the inventory is not the last save's";
}

// 14. A second death answered No returns to the menu.
void DieAndReturnToTheMenu(InputDriver& d) {
    ASSERT_TRUE(Playing(d)) << d.ShownNames();
    ASSERT_TRUE(LetTheHeroDie(d)) << "the hero did not die a second time; " << d.ShownNames();
    ExpectTheDeathQuestion(d, nullptr);
    ASSERT_TRUE(d.ClickCaption("msg_restart_after_die", "No", 30));
    EXPECT_TRUE(d.FramesUntil([&] { return d.MenuPage("main") != nullptr; }, 300))
        << "No did not return to the menu; " << d.ShownNames();
}

// After a restart the player finds the players and their saves: New game shows the players (one
// was made before), and Continue (F2) the current player's saved games.
void OpenTheSavedGames(InputDriver& d) {
    ASSERT_TRUE(d.ClickWidget("main", "newGame", 1, 10));
    ASSERT_NE(d.MenuPage("selectUser"), nullptr) << "New game with a player made did not show the players; " << d.ShownNames();
    d.Strike("F2", 10);
    ASSERT_NE(d.MenuPage("selectGame"), nullptr) << "Continue (F2) did not show the saved games; " << d.ShownNames();
}

Vec3 LastSaveAt(InputDriver& d) {
    float x = 0, z = 0;
    EXPECT_EQ(std::sscanf(ReadMemo(d, "last_save_at").c_str(), "%f %f", &x, &z), 2) << "the first run left no memo";
    return {x, 0, z};
}

// The slider's knob as drawn: where its centre lies along the bar, from 0 at the left end to 1 at
// the right.
std::optional<float> KnobShare(InputDriver& d, const char* slider) {
    auto* bar = dynamic_cast<GUISlideBar*>(d.Widget("options", slider));
    const auto drawn = d.DrawnRect("options", slider);
    if (!bar || !bar->indicator || !drawn) return std::nullopt;
    const GUIImage& knob = *bar->indicator;
    const float travel = drawn->width - knob.screenWidth;
    if (travel <= 0) return std::nullopt;
    return (knob.screenX + knob.screenMoveX - drawn->left) / travel;
}

bool OpenTheSoundOptions(InputDriver& d) {
    if (!d.ClickWidget("main", "options", 1, 10)) return false;
    if (!d.MenuPage("options")) {
        ADD_FAILURE() << "Options did not open its page; " << d.ShownNames();
        return false;
    }
    if (!d.ClickWidget("options", "tabSound", 1, 10)) return false;
    if (!d.DrawnRect("options", "music")) {
        ADD_FAILURE() << "the sound tab shows no music slider; " << d.ShownNames();
        return false;
    }
    return true;
}

// 15, 16. The restarts.
void PlayTheRestarts(const Runner& run) {
    // A click on the newest save after New game -> Continue loads it; the game goes on from it.
    run("load by a click", [](InputDriver& d) {
        LeaveTitle(d);
        if (testing::Test::HasFatalFailure()) return;
        const Vec3 at = LastSaveAt(d);
        OpenTheSavedGames(d);
        if (testing::Test::HasFatalFailure()) return;
        const std::vector<std::string> rows = d.Rows("selectGame", "games");
        EXPECT_GE(rows.size(), 2u) << "the saved games are not all listed: " << Joined(rows);
        d.Screenshot("15_saved_games");
        ASSERT_TRUE(d.ClickRow("selectGame", "games", 0, 10));
        ExpectTheHeroAt(d, at, "a click on the newest save");
        if (testing::Test::HasFatalFailure()) return;
        ExpectTheHeroWalks(d, "after a click on the newest save");
        QuitFromTheMenu(d);
    });
    // Enter on the saved games' page loads the newest.
    run("load by Enter", [](InputDriver& d) {
        LeaveTitle(d);
        if (testing::Test::HasFatalFailure()) return;
        const Vec3 at = LastSaveAt(d);
        OpenTheSavedGames(d);
        if (testing::Test::HasFatalFailure()) return;
        d.Strike("enter", 10);
        ExpectTheHeroAt(d, at, "Enter on the saved games");
        if (testing::Test::HasFatalFailure()) return;
        ExpectTheHeroWalks(d, "after Enter on the saved games");
        QuitFromTheMenu(d);
    });
    // A second player: New game -> New player (F1), a name, a hero, Play; the intro is skipped.
    run("a second player", [](InputDriver& d) {
        LeaveTitle(d);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(d.ClickWidget("main", "newGame", 1, 10));
        ASSERT_NE(d.MenuPage("selectUser"), nullptr) << d.ShownNames();
        d.Strike("F1", 10);
        ASSERT_NE(d.MenuPage("newGame"), nullptr) << "New player (F1) did not open the new game's page; " << d.ShownNames();
        ASSERT_TRUE(d.ClickWidget("newGame", "user"));
        for (int i = 0; i < 12; ++i) d.Strike("Backspace", 1);
        d.Type("Bob");
        ASSERT_TRUE(d.ClickWidget("newGame", "heroMIRE", 1, 10));
        ASSERT_TRUE(d.ClickWidget("newGame", "play", 1, 10));
        ASSERT_TRUE(d.FramesUntil([&] { return Hero() && Here() && !d.Shown("newGame"); }, 900))
            << "Play did not begin a game; " << d.ShownNames();
        ASSERT_TRUE(d.FramesUntil(
            [&] {
                if (d.Shown("csDialog") && d.DrawnRect("csDialog", "skip")) d.ClickWidget("csDialog", "skip", 1, 5);
                return Playing(d);
            },
            3000))
            << "the second player's intro did not end; " << d.ShownNames();
        QuitFromTheMenu(d);
    });
    // The players list the first player, whose row opens her saves; then an option is changed and
    // the program quit.
    run("the other player and the options", [](InputDriver& d) {
        LeaveTitle(d);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(d.ClickWidget("main", "newGame", 1, 10));
        ASSERT_NE(d.MenuPage("selectUser"), nullptr) << d.ShownNames();
        // After a restart with two players neither is current, so both are listed.
        const std::vector<std::string> players = d.Rows("selectUser", "users");
        ASSERT_EQ(Joined(players), "[Ala, Bob]") << "the players are not listed";
        ASSERT_TRUE(d.ClickRow("selectUser", "users", 0, 10));
        ASSERT_NE(d.MenuPage("selectGame"), nullptr) << "the other player's row did not open her saves; " << d.ShownNames();
        EXPECT_EQ(d.Text("selectGame", "title"), "Ala") << "the saved games' page is not headed by the player's name";
        const std::vector<std::string> games = d.Rows("selectGame", "games");
        EXPECT_TRUE(std::any_of(games.begin(), games.end(), [](const std::string& row) { return row.find("by the road") != std::string::npos; }))
            << "the other player's saves are not listed: " << Joined(games);
        // Back to the start page.
        for (int i = 0; i < 3 && !d.MenuPage("main"); ++i) d.Strike("esc", 10);
        ASSERT_NE(d.MenuPage("main"), nullptr) << "Esc did not lead back to the start page; " << d.ShownNames();

        // 16. The music volume: a click on its slider, away from where the knob is.
        ASSERT_TRUE(OpenTheSoundOptions(d));
        const float before = KnobShare(d, "music").value_or(-1.0f);
        const float aim = before > 0.5f ? 0.2f : 0.8f;
        const auto bar = d.DrawnRect("options", "music");
        d.ClickAt(static_cast<int>(bar->left + bar->width * aim), bar->CentreY(), 1, 10);
        const float chosen = KnobShare(d, "music").value_or(-1.0f);
        ASSERT_GT(std::fabs(chosen - before), 0.2f) << "the click did not move the music slider's knob";
        WriteMemo(d, "music_knob", std::to_string(chosen));
        d.Strike("esc", 10);
        EXPECT_NE(d.MenuPage("main"), nullptr) << "Esc did not leave the options; " << d.ShownNames();
        QuitFromTheMenu(d);
    });
}

// 16, after the last start: the music slider's knob stands where the player left it.
void CheckTheOptionKept(InputDriver& d) {
    float chosen = -1.0f;
    ASSERT_EQ(std::sscanf(ReadMemo(d, "music_knob").c_str(), "%f", &chosen), 1) << "the options' run left no memo";
    ASSERT_TRUE(OpenTheSoundOptions(d));
    const auto shown = KnobShare(d, "music");
    ASSERT_TRUE(shown.has_value()) << "the music slider shows no knob";
    EXPECT_NEAR(*shown, chosen, 0.02f) << "the music volume was not kept over the restart";
    d.Strike("esc", 10);
    EXPECT_NE(d.MenuPage("main"), nullptr) << "Esc did not leave the options; " << d.ShownNames();
}

}  // namespace demo_by_input
