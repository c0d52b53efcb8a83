// The demo played as a person plays it, and the editor opened on it for a while, with every lookup of
// the demo's data that found nothing collected from the log ("missing <kind> "<what>", asked by
// <who>"). The run fails on each such miss that docs/missing_lookups.md does not list with its reason,
// so a text, picture, sound, definition, key binding or script function the data lacks cannot hide
// as a feature that silently does nothing; and on a gap the list holds as still open that the runs
// no longer meet, so the list shrinks as the data is mended. The game runs headless on the manual
// clock (demo_run.h): one game played in some two thousand frames, and a short game for each other
// hero's spells.

#include "game/demo_run.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "foundation/logging/missing_lookup.h"
#include "foundation/text/checked_format.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/widgets/gui_memo.h"
#include "gui/places/gui_place.h"
#include "gui/widgets/gui_image.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "magic/spells/spell.h"
#include "screens/hud/gui_hud_helper_buttons.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/widgets/gui_list.h"
#include "screens/windows/gui_magic.h"
#include "support/missing_lookups.h"
#include "support/temp_folder.h"

namespace {
namespace demo_lookups {

using demo_run::NearestEnemy;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;
using demo_run::ScanCodeOf;
namespace fs = std::filesystem;

constexpr int kRightButton = 2;  // the window layer's button bit

using Miss = std::pair<std::string, std::string>;  // kind, what

// The list's entries: each a line "- `missing <kind> "<what>"`: <reason>", under "## Allowed" or
// under "## Still open" (a gap being mended; its line goes when the data has it).
struct ListedMisses {
    std::set<Miss> allowed, open;
};

ListedMisses ReadTheList() {
    ListedMisses listed;
    std::ifstream doc(demo_run::Repository() / "docs" / "missing_lookups.md");
    EXPECT_TRUE(doc.good()) << "docs/missing_lookups.md cannot be read";
    const std::regex entry(R"re(^- `missing (.+?) "(.*)"`)re");
    std::set<Miss>* section = nullptr;
    std::string line;
    std::smatch match;
    while (std::getline(doc, line)) {
        if (line.rfind("## ", 0) == 0) section = line == "## Allowed" ? &listed.allowed : line == "## Still open" ? &listed.open : nullptr;
        else if (section && std::regex_search(line, match, entry)) section->emplace(match[1].str(), match[2].str());
    }
    return listed;
}

// Fails on each miss of the run the list does not name, prints all of them for the reader, and adds
// them to the file of the misses every run found.
void ExpectOnlyListedMisses(const char* run, const fs::path& found) {
    const ListedMisses listed = ReadTheList();
    std::string unlisted;
    std::ofstream out(found, std::ios::app);
    std::printf("the %s looked up without finding:\n", run);
    for (const MissingLookup& miss : MissingLookups()) {
        const Miss key{miss.kind, miss.what};
        const bool named = listed.allowed.count(key) || listed.open.count(key);
        const std::string line = MissingLookupLine(miss.kind.c_str(), miss.what.c_str(), miss.asker.c_str());
        std::printf("  %s%s (%d times)\n", named ? "" : "NOT LISTED: ", line.c_str(), miss.count);
        if (!named) unlisted += "\n  " + line;
        out << miss.kind << '\t' << miss.what << '\n';
    }
    EXPECT_EQ(unlisted, "") << "the " << run << " looked up data that is missing and not in docs/missing_lookups.md";
}

// A gap listed as still open that no run met any more has been mended: its line must go.
void ExpectNoMendedGapListed(const fs::path& found) {
    std::set<Miss> met;
    std::ifstream in(found);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) met.emplace(line.substr(0, tab), line.substr(tab + 1));
    }
    std::string mended;
    for (const Miss& open : ReadTheList().open)
        if (!met.count(open)) mended += "\n  missing " + open.first + " \"" + open.second + "\"";
    EXPECT_EQ(mended, "") << "docs/missing_lookups.md lists as still open what the demo now has";
}

// What a step took, for a reader of a slow run.
struct StepClock {
    void Done(const char* step, const DemoRun& run) {
        const auto now = std::chrono::steady_clock::now();
        std::printf("%-34s frame %5d, %5.1f s\n", step, run.frames, std::chrono::duration<double>(now - start).count());
        std::fflush(stdout);
    }
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// The windows shown, for a failure's message.
std::string Shown() {
    std::string names;
    for (int32_t i = 0; i < guiManager.visibleStack.count; ++i) {
        const GUIWindow* shown = guiManager.visibleStack[i];
        if (shown && shown->visible) names += (names.empty() ? "" : ", ") + shown->name;
    }
    if (auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu))
        if (menu->currentPage) names += "; menu page " + menu->currentPage->name;
    return "shown: " + names;
}

// A memo's lines as one text, a bar between lines.
std::string MemoText(const GUIMemo* memo) {
    std::string text;
    if (memo)
        for (const MemoLine& line : memo->lines) text += (text.empty() ? "" : "|") + CheckedFormat(2047, line.text.c_str());
    return text;
}

bool InLocation(const char* baseName) { return Here() && Here()->baseName && std::string(Here()->baseName) == baseName; }

Vec3 Raised(const Vec3& point, float height) { return {point.x, point.y + height, point.z}; }

// A key held down for some frames, then let go.
void Hold(DemoRun& run, const char* key, int frames) {
    PlatformEvent down;
    down.type = PlatformEventType::KeyDown;
    down.scanCode = ScanCodeOf(key);
    run.Post(down);
    run.Frames(frames);
    PlatformEvent up = down;
    up.type = PlatformEventType::KeyUp;
    run.Post(up);
    run.Frames(1);
}

// Where the way to the goal runs down the screen, under the HUD, the camera is turned with the
// arrow keys until it runs up the screen, as a player does.
void TurnTheCameraToward(DemoRun& run, const Vec3& goal) {
    for (int turn = 0; turn < 12; ++turn) {
        Actor* hero = Hero();
        if (!hero) return;
        const float dx = goal.x - hero->position.x, dz = goal.z - hero->position.z;
        const float distance = std::max(std::hypot(dx, dz), 1.0f);
        const Vec3 ahead{hero->position.x + dx / distance * 40.0f, hero->position.y, hero->position.z + dz / distance * 40.0f};
        const auto from = run.ScreenPointOf(hero->position), to = run.ScreenPointOf(ahead);
        if (from && to && to->second < from->second) return;
        Hold(run, "eleft", 8);  // the arrow key
    }
}

// The walks and fights are a person's, but the hero is kept alive between them, so that one game
// plays to the end; the hero's death is a test of its own.
float keptLife = 0.5f;  // the part of his life the hero keeps; low for the low-life warning
void KeepAlive() {
    if (Actor* hero = InGame() ? Hero() : nullptr; hero && !hero->IsDead())
        hero->hitPoints = std::max(hero->hitPoints, hero->maxHitPoints * keptLife);
}

// Steps the game until done, for at most the given frames however many the step itself runs; the
// hero kept alive meanwhile (the fighters the goblin's fight brings stay at him).
bool Within(DemoRun& run, int frames, const std::function<bool()>& done) {
    const int end = run.frames + frames;
    while (run.frames < end) {
        KeepAlive();
        if (done()) return true;
        run.Frame();
    }
    return done();
}

// Walks the hero by clicks on the ground toward a point until it is within reach or the frames run out.
bool WalkToward(DemoRun& run, const Vec3& goal, float reach, int frames) {
    return Within(run, frames,
        [&] {
            KeepAlive();
            if (guiManager.FindVisibleWindow("gateway")) run.Strike("esc", 5);
            Actor* hero = Hero();
            if (!hero) return false;
            const float dx = goal.x - hero->position.x, dz = goal.z - hero->position.z;
            const float distance = std::hypot(dx, dz);
            if (distance < reach) return true;
            if (hero->actionState & Actor::kActionIdle) {
                std::vector<Vec3> points;
                for (const float part : {1.0f, 0.75f, 0.5f, 0.3f, 0.15f}) {
                    const float step = std::min(distance * part, 120.0f) / distance;
                    points.push_back({hero->position.x + dx * step, goal.y, hero->position.z + dz * step});
                }
                if (!ClickWhereTheWorldShows(run, points)) TurnTheCameraToward(run, goal);
            }
            return false;
        });
}

// Shows the window with its HUD button, and hides it again.
void OpenAndClose(DemoRun& run, const char* button, const char* window) {
    if (!run.ClickWidget("main", button)) {
        ADD_FAILURE() << "the HUD shows no " << button << " button";
        return;
    }
    run.Frames(5);
    EXPECT_NE(guiManager.FindVisibleWindow(window), nullptr) << "the " << button << " button did not show " << window;
    if (guiManager.FindVisibleWindow(window)) run.ClickWidget("main", button);
    run.Frames(3);
}

// The pointer rests on each item cell the window shows: its description is drawn.
void PointAtEveryCell(DemoRun& run, const char* window) {
    GUIWindow* shown = guiManager.FindVisibleWindow(window);
    if (!shown) return;
    std::vector<std::pair<int, int>> points;
    for (GUIObject* widget : shown->widgets.widgets) {
        auto* place = dynamic_cast<GUIPlace*>(widget);
        if (!place || !place->visible) continue;
        for (GUIDynamic* cell : place->placedWidgets)
            if (cell && cell->item) points.emplace_back((cell->left + cell->right) / 2, (cell->top + cell->bottom) / 2);
    }
    for (const auto& [x, y] : points) run.MoveTo(x, y, 3);
}

// The first row of the list whose window shows, clicked.
bool ClickRow(DemoRun& run, const char* window, const char* list, int row) {
    auto* shown = dynamic_cast<GUIList*>(DemoRun::VisibleWidget(window, list));
    if (!shown || row < 0 || row >= shown->Count() || !shown->items[static_cast<size_t>(row)]) return false;
    const GUIObject* cell = shown->items[static_cast<size_t>(row)]->widget;
    if (!cell) return false;
    run.Click((cell->left + cell->right) / 2, (cell->top + cell->bottom) / 2, 1, 1, 10);
    return true;
}

Actor* Named(const char* ownName) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->ownName == ownName) return AsActor(object);
    return nullptr;
}

Actor* Present(int32_t id) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->id == id) return AsActor(object);
    return nullptr;
}

// --- The game ---

void TheMenuAndItsPages(DemoRun& run) {
    run.Frames(5);
    run.Strike("enter");
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn(); }, 120)) << "Enter did not leave the title";
    ASSERT_TRUE(run.ClickWidget("menu", "options"));
    for (const char* tab : {"tabVideo", "tabSound", "tabKeys"}) {
        EXPECT_TRUE(run.ClickWidget("menu", tab)) << "the options show no " << tab;
        run.Frames(3);
    }
    EXPECT_TRUE(run.ClickWidget("menu", "back"));
    run.Frames(3);
    // The quick hero choice over the menu, shown by its button: each hero picked on his key, then H
    // hides it (it covers the button).
    EXPECT_TRUE(run.ClickWidget("menu", "heroChoice"));
    run.Frames(5);
    EXPECT_NE(guiManager.FindVisibleWindow("choose_hero"), nullptr) << "the hero choice did not show";
    for (const char* key : {"f1", "f2", "f3", "h"}) run.Strike(key, 3);
    EXPECT_EQ(guiManager.FindVisibleWindow("choose_hero"), nullptr) << "H did not hide the hero choice";
}

// The new game page, each hero's face clicked (each shows its name and description), Velt played; the
// intro's lines skipped one by one.
void TheHeroPageAndTheIntro(DemoRun& run) {
    ASSERT_TRUE(run.ClickWidget("menu", "newGame"));
    run.Frames(3);
    ASSERT_TRUE(run.ClickWidget("menu", "user")) << "New game did not open its page";
    run.Type("Ala");
    for (const char* face : {"heroKESH", "heroMIRE", "heroVELT"}) {
        EXPECT_TRUE(run.ClickWidget("menu", face)) << "the hero page shows no " << face;
        run.Frames(3);
    }
    ASSERT_TRUE(run.ClickWidget("menu", "play"));
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after Play";
    // Walked down to the shore: the scene's first line, then the break.
    const Vec3 entry = demo_run::Hero()->position;
    demo_run::WalkToTheShoreScene(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars > 0.0f; }, 300)) << "no scene at the shore";
    run.FramesUntil([] { return guiManager.FindVisibleWindow("csDialog") != nullptr; }, 150);
    // Each line the intro's dialogue shows is skipped with its skip button, as a reader does.
    run.FramesUntil(
        [&] {
            if (guiManager.cutSceneBars == 0.0f) return true;
            if (!run.ClickWidget("csDialog", "skip")) run.Frames(5);
            return false;
        },
        600);
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f && InGame(); }, 900))
        << "Esc and Enter did not end the intro";
    ASSERT_TRUE(demo_run::WalkToward(run, entry.x, entry.z, 20.0f, 60 * 30)) << "the hero did not come back from the shore";
}

// The pointer rests on each kind of creature and object the hero's screen shows, from where the hero
// stands and after a walk toward each kind it does not.
void PointAtEachKind(DemoRun& run) {
    std::set<std::string> met;
    const auto pointAtShown = [&] {
        // By id: the frames a move runs may remove an object (an arrow that lands) from the list.
        std::vector<int32_t> ids;
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (object && object != Hero()) ids.push_back(object->id);
        for (const int32_t id : ids) {
            DynamicObject* object = Here()->dynamicObjects->FindById(id, 0);
            if (!object || met.count(object->definitionName)) continue;
            const auto shown = run.ScreenPointOf(Raised(object->position, AsActor(object) ? 10.0f : 3.0f));
            if (!shown) continue;
            run.MoveTo(shown->first, shown->second, 2);
            if (Here()->cursorObject == object) met.insert(object->definitionName);
        }
    };
    pointAtShown();
    std::vector<Vec3> unmet;
    std::set<std::string> kinds;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object && object != Hero() && !met.count(object->definitionName) && kinds.insert(object->definitionName).second)
            unmet.push_back(object->position);
    const Vec3 start = Hero()->position;
    // Kinds beside the portal are left: a walk there would leave the location.
    const auto* portal = dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName("portal", ActiveBox::kKindBit));
    for (const Vec3& goal : unmet) {
        if (Hero()->IsDead()) break;
        if (portal && std::hypot(goal.x - portal->position.x, goal.z - portal->position.z) < 150.0f) continue;
        WalkToward(run, goal, 60.0f, 150);
        KeepAlive();
        pointAtShown();
    }
    std::printf("pointed at %zu kinds of the %zu in the location\n", met.size(), kinds.size() + met.size());
    WalkToward(run, start, 40.0f, 300);
    // A walk's click that fell on the smith opened his talk: a click away ends it.
    for (int i = 0; i < 6 && (guiManager.FindVisibleWindow("actor_list") || guiManager.FindVisibleWindow("dialog_view")); ++i)
        run.Click(620, 20, 1, 1, 5);
}

// The HUD's windows, each shown and hidden; the items in the equipment window pointed at; the
// combination window opened from it.
void TheHudsWindows(DemoRun& run) {
    OpenAndClose(run, "questLog", "quests");
    for (const char* button : {"magic", "skill", "skillTree", "helper0"}) {
        run.ClickWidget("main", button);
        run.Frames(5);
        run.Strike("esc", 5);
        if (guiManager.IsMenuModeOn()) run.Strike("esc", 5);
    }
    ASSERT_TRUE(run.ClickWidget("main", "inventory"));
    run.Frames(5);
    ASSERT_NE(guiManager.FindVisibleWindow("inventory"), nullptr) << "the inventory button showed no equipment";
    PointAtEveryCell(run, "inventory");
    EXPECT_TRUE(run.ClickWidget("inventory", "bComb"));
    run.Frames(5);
    EXPECT_NE(guiManager.FindVisibleWindow("itemComb"), nullptr) << "the combine button showed no combination window";
    PointAtEveryCell(run, "inventory");
    run.ClickWidget("inventory", "bComb");
    run.ClickWidget("main", "inventory");
    run.Frames(5);
}

// The smith: his words, his topics, his quest in the quest log, his shop with every good pointed at.
void TalkAndTrade(DemoRun& run) {
    Actor* smith = Named("smith");
    ASSERT_NE(smith, nullptr) << "no smith in the demo";
    const auto talking = [] {
        return guiManager.FindVisibleWindow("actor_list") != nullptr || guiManager.FindVisibleWindow("dialog_view") != nullptr;
    };
    const auto clickTheSmith = [&] {
        return Within(run, 900,
            [&] {
                if (talking()) return true;
                if (Hero()->actionState & Actor::kActionIdle) {
                    if (!ClickWhereTheWorldShows(run, {Raised(smith->position, 10.0f)})) WalkToward(run, smith->position, 40.0f, 20);
                }
                return false;
            });
    };
    ASSERT_TRUE(clickTheSmith()) << "clicks on the smith opened no talk";
    // His words, page by page (forward, or a click outside on the last), then his topics.
    int turns = 0;
    ASSERT_TRUE(Within(run, 900,
        [&] {
            if (guiManager.FindVisibleWindow("actor_list")) return true;
            if (guiManager.FindVisibleWindow("dialog_view")) {
                if (++turns % 3 == 0 || !run.ClickWidget("dialog_view", "forward")) run.Click(620, 20, 1, 1, 5);
            } else if (Hero()->actionState & Actor::kActionIdle) {
                ClickWhereTheWorldShows(run, {Raised(smith->position, 10.0f)});
            }
            return false;
        }))
        << "the smith's topics did not show; " << Shown();
    auto* topics = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("actor_list", "list"));
    ASSERT_TRUE(topics && topics->Count() > 0) << "the smith shows no topics";
    ASSERT_TRUE(ClickRow(run, "actor_list", "list", topics->Count() - 1));  // his last topic: Trade
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.FindVisibleWindow("shop") != nullptr; }, 30))
        << "the trade topic opened no shop";
    PointAtEveryCell(run, "shop");
    for (const char* page : {"pageGoods", "pageArmour", "pArms"}) {
        if (run.ClickWidget("shop", page)) PointAtEveryCell(run, "shop");
    }
    PointAtEveryCell(run, "inventory");
    for (int i = 0; i < 3 && (guiManager.FindVisibleWindow("shop") || guiManager.IsMenuModeOn()); ++i) run.Strike("esc", 5);
    if (guiManager.IsMenuModeOn()) run.Strike("esc", 5);
    // The quest log (J) lists his quest now.
    run.Strike("j", 10);
    EXPECT_NE(guiManager.FindVisibleWindow("quests"), nullptr) << "J did not show the quest log; " << Shown();
    run.Strike("j", 10);
}

// The pointer moved over the creature until it shows under it (a close one may stand behind the
// hero), then the button clicked there; false when no point of it shows.
bool ClickOn(DemoRun& run, Actor* aim, int button) {
    std::optional<std::pair<int, int>> fallback;
    for (const float height : {10.0f, 20.0f, 5.0f, 30.0f})
        for (const float side : {0.0f, 8.0f, -8.0f}) {
            const auto shown = run.ScreenPointOf({aim->position.x + side, aim->position.y + height, aim->position.z - side});
            if (!shown) continue;
            if (!fallback) fallback = shown;
            run.MoveTo(shown->first, shown->second, 1);
            if (Here()->cursorObject == aim) {
                run.Click(shown->first, shown->second, button, 1, 3);
                return true;
            }
        }
    if (fallback) run.Click(fallback->first, fallback->second, button, 1, 3);
    return fallback.has_value();
}

// The spell's icon in the magic book clicked (the HUD's button shows the book); the spell the hero
// then holds, or null.
Spell* ChooseSpell(DemoRun& run, const std::string& file) {
    for (int i = 0; i < 2 && !guiManager.FindVisibleWindow("magics"); ++i) {
        run.ClickWidget("main", "magic");
        run.Frames(5);
    }
    auto* book = dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow("magics"));
    if (!book) {
        ADD_FAILURE() << "the magic button showed no book; " << Shown();
        return nullptr;
    }
    // The click closes the book, which goes with its lists: the point is taken first.
    std::optional<std::pair<int, int>> point;
    for (const auto& group : book->groups)
        for (Spell* spell : group) {
            const GUIImage* icon = spell ? spell->currentIcon : nullptr;
            if (!icon || spell->fileName != file || point) continue;
            point.emplace(static_cast<int>(icon->screenX + icon->screenMoveX + icon->screenWidth / 2),
                          static_cast<int>(icon->screenY - icon->screenMoveY - icon->screenHeight / 2));
        }
    if (point) {
        run.MoveTo(point->first, point->second, 3);  // its tooltip
        run.Click(point->first, point->second, 1, 1, 5);
    }
    if (guiManager.FindVisibleWindow("magics")) run.Strike("esc", 5);
    Spell* held = Hero()->activeSpell;
    return held && held->fileName == file ? held : nullptr;
}

// A path drawn with the right button held, from the ground beside the hero to a point further on.
void DragAPath(DemoRun& run) {
    const auto ground = [](float dx, float dz) {
        const float x = Hero()->position.x + dx, z = Hero()->position.z + dz;
        return Vec3{x, Here()->GroundHeightAt(x, z), z};
    };
    run.DragPath(ground(30.0f, 0.0f), ground(170.0f, 40.0f), [](const std::vector<std::string>&) {});
}

// Each spell in the hero's book chosen with a click on its icon and cast with the right button: at
// the nearest enemy when it wants one, along a drawn path when it follows one, else at the ground
// beside the hero. A spell goes off when it
// takes the hero's mana; the hero waits for the mana a spell costs as a player does.
void CastEachSpell(DemoRun& run) {
    std::vector<std::string> files;
    ASSERT_TRUE(run.ClickWidget("main", "magic"));
    run.Frames(5);
    auto* book = dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow("magics"));
    ASSERT_NE(book, nullptr) << "the magic button showed no book; " << Shown();
    for (const auto& group : book->groups)
        for (const Spell* spell : group)
            if (spell && spell->currentIcon) files.push_back(spell->fileName);
    run.Strike("esc", 5);
    ASSERT_FALSE(files.empty()) << "the hero's book shows no spell";
    std::vector<std::string> unspent;
    for (const std::string& file : files) {
        Spell* spell = ChooseSpell(run, file);
        if (!spell) {
            ADD_FAILURE() << "a click on the icon of " << file << " did not choose it";
            continue;
        }
        Actor* hero = Hero();
        // The mana and belief a spell costs are waited for as a player does; a hero whose mana or
        // belief comes back too slowly for one short game (Kesh's mana pays for three spells) is
        // given them.
        if (!Within(run, 60 * 10, [&] { return spell->CanAfford(hero, spell->level); })) {
            hero->SetMana(hero->maxMana);
            hero->belief = hero->maxBelief;
        }
        // A scroll's spell goes with its scroll once cast: what the cast needs is read before it, and
        // the scroll leaving the hero's bag tells it went off (a scroll costs no mana).
        const uint8_t targetKind = spell->targetKind;
        const Item* scroll = spell->form == kScrollForm ? spell->ownerItem : nullptr;
        const bool atEnemy = targetKind & kTargetEnemy;
        const bool atFriend = targetKind & kTargetFriend;
        // A hurt hero casts what heals him (the healing takes no target). A spell for a friend is
        // cast at the guardian, called with the HUD's helper button and hurt, when the hero has one.
        if (atFriend || targetKind == 0) hero->SetHitPoints(hero->maxHitPoints * 0.6f);
        Actor* guardian = atFriend ? hero->helpers[0].Get() : nullptr;
        if (guardian && hero->HelperState(0) != Actor::kHelperPlaced) run.ClickWidget("main", "helper0");
        if (guardian) {
            Within(run, 90, [&] { return hero->HelperState(0) == Actor::kHelperPlaced && !(guardian->actionState & Actor::kActionDying); });
            guardian->SetHitPoints(guardian->maxHitPoints * 0.6f);
        }
        const float mana = hero->mana;
        Actor* enemy = atEnemy ? NearestEnemy() : nullptr;
        const int32_t target = enemy ? enemy->id : -1;
        const Vec3 beside{hero->position.x + 60.0f, 0.0f, hero->position.z + 20.0f};
        const bool spent = Within(run, 300, [&] {
            if (Hero()->mana < mana - 0.5f) return true;
            if (scroll && std::find(Hero()->carriedItems.begin(), Hero()->carriedItems.end(), scroll) == Hero()->carriedItems.end())
                return true;
            KeepAlive();
            if (Hero()->actionState & Actor::kActionCasting) return false;
            if (targetKind & (kTargetPath | kTargetPathPoint)) {
                DragAPath(run);
            } else if (atFriend) {
                ClickOn(run, guardian ? guardian : Hero(), kRightButton);
            } else if (atEnemy) {
                Actor* aim = Present(target);
                if (!aim) return false;
                if (!ClickOn(run, aim, kRightButton)) WalkToward(run, aim->position, 150.0f, 10);
            } else if (const auto shown = run.ScreenPointOf({beside.x, Here()->GroundHeightAt(beside.x, beside.z), beside.z})) {
                run.Click(shown->first, shown->second, kRightButton, 1, 3);
            }
            return false;
        });
        if (!spent) {
            Actor* aim = Present(target);
            unspent.push_back(file + (!atEnemy ? "" : !aim ? " (no enemy)" : " at " + aim->definitionName + " " + std::to_string(static_cast<int>(Hero()->DistanceTo(aim))) + " away, on screen " + std::to_string(run.ScreenPointOf(Raised(aim->position, 10.0f)).has_value()) + " state " + std::to_string(Hero()->actionState)));
        }
        run.Frames(30);  // the spell's flight and its hit
    }
    std::printf("cast %zu of the book's %zu spells\n", files.size() - unspent.size(), files.size());
    for (const std::string& file : unspent) ADD_FAILURE() << file << " did not go off";
}

// The goblin fought to its death by clicks; what it drops lies where it fell and is pointed at. Its
// drop class leaves something about half the time: where the first visit's roll left nothing, it
// rolls again as an object placed in the game does, so that the drops are met.
void KillAndPointAtTheDrops(DemoRun& run) {
    Actor* goblin = nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == "goblin" && AsActor(object) && !AsActor(object)->IsDead()) goblin = AsActor(object);
    if (!goblin) {
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (object->definitionName == "goblin") std::printf("goblin %d: dead %d life %.1f side %d\n", object->id, AsActor(object) ? AsActor(object)->IsDead() : -1, AsActor(object) ? AsActor(object)->hitPoints : -1.0f, AsActor(object) ? AsActor(object)->GetSide() : -1);
    }
    ASSERT_NE(goblin, nullptr) << "no goblin in the demo";
    for (int roll = 0; roll < 30 && goblin->dropItems.count == 0; ++roll) goblin->OnLocationPrepare();
    const int32_t target = goblin->id;
    // The fight is taken up from the east of the goblin's round: chased from the entry, the hero would
    // step into the portal west of it and fight on the ridge.
    WalkToward(run, Vec3{goblin->position.x + 90.0f, goblin->position.y, goblin->position.z}, 30.0f, 300);
    const bool won = Within(run, 1500, [&] {
        Actor* aim = Present(target);
        if (!aim || aim->IsDead()) return true;
        KeepAlive();
        if (Hero()->actionState & Actor::kActionIdle) {
            // Clicked only where the pointer names it: its round passes the portal and the lever's
            // box, which a click there would use instead.
            demo_run::ClickWherePointedAt(run, aim);
            // Off the screen or hidden: the hero goes at it as a click there would send him.
            if (Hero()->actionState & Actor::kActionIdle) Hero()->Attack(aim, false, false);
        }
        return false;
    });
    EXPECT_TRUE(won) << "the goblin was not killed";
    run.Frames(60);
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        auto* item = dynamic_cast<Item*>(object);
        if (!item || item->owner) continue;
        if (const auto shown = run.ScreenPointOf(Raised(item->position, 3.0f))) run.MoveTo(shown->first, shown->second, 2);
    }
    // The fight may end beside the smith, who then speaks to the hero: a click away ends his talk.
    for (int i = 0; i < 6 && (guiManager.FindVisibleWindow("actor_list") || guiManager.FindVisibleWindow("dialog_view")); ++i)
        run.Click(620, 20, 1, 1, 5);
}

// Low life and mana: the hero loses life below a quarter as a blow takes it, then casts with no mana
// left at the nearest enemy (a right click); the warnings go off.
void LowLifeAndMana(DemoRun& run) {
    Actor* hero = Hero();
    const auto play = [&run](int frames) { Within(run, frames, [] { return false; }); };
    keptLife = 0.15f;  // low, but not felled by the fighters meanwhile
    hero->SetHitPoints(hero->maxHitPoints * 0.24f);
    play(2);
    hero->SetHitPoints(hero->maxHitPoints * 0.2f);
    hero->SetMana(0.0f);
    play(5);
    Actor* enemy = NearestEnemy();
    if (enemy && hero->activeSpell) {
        if (const auto shown = run.ScreenPointOf(Raised(enemy->position, 10.0f)))
            run.Click(shown->first, shown->second, kRightButton, 1, 1);
    }
    play(9);
    keptLife = 0.5f;
    hero->SetHitPoints(hero->maxHitPoints);
    hero->SetMana(hero->maxMana);
    play(10);
}

// F5, then the menu's Save page; Esc -> Options -> its Keys tab -> Back inside the game.
void SavesAndOptionsInTheGame(DemoRun& run) {
    run.Strike("f5", 20);
    for (int i = 0; i < 4 && !guiManager.IsMenuModeOn(); ++i) run.Strike("esc", 10);
    ASSERT_TRUE(guiManager.IsMenuModeOn()) << "Esc did not open the game menu; " << Shown();
    if (run.ClickWidget("menu", "save")) {
        run.Frames(5);
        run.Strike("esc", 5);
    }
    ASSERT_TRUE(run.ClickWidget("menu", "options")) << "the game menu shows no options";
    run.Frames(5);
    for (const char* tab : {"tabVideo", "tabSound", "tabKeys"}) {
        run.ClickWidget("menu", tab);
        run.Frames(3);
    }
    EXPECT_TRUE(run.ClickWidget("menu", "back"));
    run.Frames(5);
    if (!run.ClickWidget("menu", "return")) run.Strike("esc", 5);
    run.FramesUntil(InGame, 60);
}

void ClickThePortalUntilTheRidge(DemoRun& run);

// The pass's scene, met on the walk among the kinds, bars the portal button until the shrine it
// wakes is used: when the scene is over, clicks on the shrine lead home.
void UseTheShrineHome(DemoRun& run) {
    ASSERT_TRUE(Within(run, 3000, [] { return !Here()->behaviours->HasActiveCutscene(nullptr); })) << "the pass's scene never ended";
    LevelObject* shrine = Here()->levelObjects->FindByName("ridge_shrine", 0);
    ASSERT_NE(shrine, nullptr);
    const Vec3 at = shrine->position;
    // Beside it, where it shows clear of the HUD.
    WalkToward(run, {at.x + 40.0f, at.y, at.z}, 20.0f, 1200);
    EXPECT_TRUE(Within(run, 1800,
        [&] {
            if (!InLocation("ridge")) return InGame();
            if (!Hero() || !(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return false;
            demo_run::ClickWhereTheWorldShows(run, {{at.x, at.y + 30.0f, at.z}, {at.x, at.y + 20.0f, at.z}, {at.x, at.y + 45.0f, at.z}});
            return false;
        }))
        << "clicks on the shrine did not lead home; the hero stands " << (Hero() ? std::hypot(Hero()->position.x - at.x, Hero()->position.z - at.z) : -1.0f)
        << " from it; " << Shown();
}

// The portal to the ridge by clicks (unless a walk took the hero there before), the autosave the
// first arrival makes, and back by the HUD's portal button.
void ThePortalAndBack(DemoRun& run) {
    if (!InLocation("ridge")) ClickThePortalUntilTheRidge(run);
    if (testing::Test::HasFatalFailure()) return;
    // The first arrival saves the game by itself: the small messages say so, and the save is on disk.
    auto* bigText = dynamic_cast<GUIBigText*>(guiManager.bigTextWindow);
    ASSERT_NE(bigText, nullptr);
    const auto autoSaveOnDisk = [&run] {
        std::error_code error;
        for (fs::recursive_directory_iterator it(run.UserFolder(), error), end; !error && it != end; it.increment(error))
            if (it->path().filename() == "auto_save.sav" && it->file_size() > 0) return true;
        return false;
    };
    bool told = false;
    EXPECT_TRUE(run.FramesUntil([&] {
        told = told || MemoText(bigText->smallText).find("The game was saved") != std::string::npos;
        return told && autoSaveOnDisk();
    }, 300)) << "the arrival at the ridge " << (told ? "told of an autosave" : "told of no autosave (\"" + MemoText(bigText->smallText) + "\")")
             << (autoSaveOnDisk() ? " and wrote it" : " and wrote no auto_save.sav");
    if (InGame()) PointAtEachKind(run);
    if (InLocation("ridge") && gameSession.portalBlocked) UseTheShrineHome(run);
    if (InLocation("ridge")) {
        ASSERT_TRUE(run.ClickWidget("main", "portal")) << "the HUD shows no portal button in the ridge";
        EXPECT_TRUE(run.FramesUntil([] { return InLocation("demo"); }, 600)) << "the portal button did not lead home";
    }
    run.Frames(30);
}

void ClickThePortalUntilTheRidge(DemoRun& run) {
    // Looked up afresh each time: the location it stands in goes when the hero leaves it.
    const auto portal = [] {
        return Here() ? dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName("portal", ActiveBox::kKindBit)) : nullptr;
    };
    ASSERT_NE(portal(), nullptr) << "no portal in the demo";
    ASSERT_TRUE(Within(run, 1200,
        [&] {
            if (InLocation("ridge")) return true;
            // The gateway asks whether to go: yes.
            if (guiManager.FindVisibleWindow("gateway")) run.Strike("enter", 5);
            ActiveBox* box = portal();
            if (!box || !Hero() || !(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return false;
            Vec3 stand;
            box->EntryPosition(stand, nullptr);
            std::vector<Vec3> points;
            for (const float height : {80.0f, 60.0f, 40.0f}) points.push_back(Raised(box->position, height));
            const Vec3 from = Hero()->position;
            for (const float part : {0.8f, 0.6f, 0.4f, 0.2f})
                points.push_back({from.x + (stand.x - from.x) * part, stand.y, from.z + (stand.z - from.z) * part});
            const bool clicked = ClickWhereTheWorldShows(run, points);
            if (!clicked) TurnTheCameraToward(run, stand);
            return false;
        }))
        << "clicks on the portal did not lead to the ridge; " << Shown() << ", hero state " << (Hero() ? Hero()->actionState : 0)
        << " at " << (Hero() ? Hero()->position.x : 0) << "," << (Hero() ? Hero()->position.z : 0) << ", portal at "
        << (portal() ? portal()->position.x : 0) << "," << (portal() ? portal()->position.z : 0) << ", location "
        << (Here() && Here()->baseName ? Here()->baseName : "none");
}

void PlayTheGame(DemoRun& run) {
    StepClock clock;
#define STEP(call)                                    \
    do {                                              \
        call;                                         \
        clock.Done(#call, run);                       \
        if (testing::Test::HasFatalFailure()) return; \
    } while (false)
    STEP(TheMenuAndItsPages(run));
    STEP(TheHeroPageAndTheIntro(run));
    // The fighters the goblin's fight brings stay at the hero through every step, also between the
    // waits that keep him alive: a sturdier hero outlasts them.
    Hero()->maxHitPoints *= 10.0f;
    Hero()->SetHitPoints(Hero()->maxHitPoints);
    // The goblin by the road is fought first: later walks bring the fighters, who may fell it.
    STEP(KillAndPointAtTheDrops(run));
    STEP(CastEachSpell(run));
    STEP(TheHudsWindows(run));
    STEP(TalkAndTrade(run));
    STEP(PointAtEachKind(run));
    STEP(LowLifeAndMana(run));
    STEP(SavesAndOptionsInTheGame(run));
    STEP(ThePortalAndBack(run));
#undef STEP
}

// Another hero's game, begun by the quick hero choice over the menu (H, the hero's key, Enter), the
// intro watched: each spell of his book cast.
void CastAs(DemoRun& run, const char* heroKey) {
    run.Frames(5);
    for (const char* key : {"enter", "h", heroKey, "enter"}) run.Strike(key);
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice " << heroKey;
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
    StepClock clock;
    CastEachSpell(run);
    clock.Done(heroKey, run);
}

// --- The editor ---

// The demo loaded from the console as a designer's location; the pointer swept over it, the object
// list held up, the designer's menu asked for.
void UseTheEditor(DemoRun& run) {
    run.Frames(5);
    run.Strike("enter");
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn(); }, 120)) << "Enter did not leave the title";
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type("TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")", 1);
    run.Return(3);
    ASSERT_TRUE(run.FramesUntil([] { return Here() && Here()->editMode; }, 300)) << "the demo did not open in the editor";
    for (int y = 60; y < 440; y += 95)
        for (int x = 40; x < 620; x += 145) run.MoveTo(x, y, 2);
    for (const char* key : {"m", "esc"}) {
        run.Strike(key, 10);
        if (guiManager.IsMenuModeOn()) run.Strike("esc", 5);
    }
    run.Frames(30);
}

class DemoLookupsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    void TearDown() override { demo_run::extraSwitches.clear(); }
    TempFolder home_{"veltor_demo_lookups"};
};

TEST_F(DemoLookupsTest, APlayedGameAndTheEditorLookUpNothingMissingButWhatTheListAllows) {
    const fs::path found = home_.path / "found.txt";
    // Cleared before each run starts: the start-up's own lookups are the run's.
    ClearMissingLookups();
    RunApart(home_.path / "game", [&found](DemoRun& run) {
        PlayTheGame(run);
        ExpectOnlyListedMisses("game", found);
    });
    // Mire's and Kesh's books, a short game each.
    for (const char* hero : {"f2", "f3"}) {
        ClearMissingLookups();
        RunApart(home_.path / hero, [&found, hero](DemoRun& run) {
            CastAs(run, hero);
            ExpectOnlyListedMisses(hero[1] == '2' ? "game as Mire" : "game as Kesh", found);
        });
    }
    demo_run::extraSwitches = {"-editor", "-cheat"};
    ClearMissingLookups();
    RunApart(home_.path / "editor", [&found](DemoRun& run) {
        UseTheEditor(run);
        ExpectOnlyListedMisses("editor", found);
    });
    if (!HasFailure()) ExpectNoMendedGapListed(found);
}

}  // namespace demo_lookups
}  // namespace
