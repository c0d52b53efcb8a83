// A seeded random session: the demo and the location editor played at random through the program's
// own input (support/input_driver.h): clicks on the ground, on objects, enemies and the shown widgets,
// casts with the right button, drags, carried items, keys, typed text and console lines, mixed with
// bursts of frames. An act whose target does not show is skipped; a run fails only on a sanitizer
// report, a crash or a hang, or when the program ends with a failure status. Each start of the
// program is a process of its own (a game run, or an editor run with "-editor"; both with "-cheat"),
// over a data root whose levels are a copy the editor may overwrite, whose heroes all know the demo's
// hologram, possession, stone and demon spells too (no hero starts with the first three), and whose GUI
// and main script are a designer's (support/designers_data.h). Before its acts (an editor run also
// before the location it loads first, on HudClear), again whenever a hero appears and now and then in
// play, the run is a designer who gives a callback a line that frees the world (TrnMngrFree, LoadGame
// of the newest save, TerrainLoad, StartGame, EndGame (1), GUIClear): a window's onChangeVis (the
// inventory, the shop, the views, the books, the quest log, the HUD, the map), HudClear, or the
// designer's buttons on the HUD and the game menu. The last acts are kept in memory shared with the
// test, which prints them when a run fails.
//
// ./test runs a short session (ctest -L random_session). By hand, longer and with other seeds:
//   VELTOR_RANDOM_SEED=<first seed> VELTOR_RANDOM_SEEDS=<number of seeds> VELTOR_RANDOM_FRAMES=<frames a seed>
//   build/asan/tests/test_gl --gtest_filter='RandomSession*'
// (one command line),
// with the environment ./test gives the tests; VELTOR_RANDOM_VERBOSE=1 prints each act as it is done.
// Each seed's session prints its seed and frame count first: the two replay it (the acts follow the
// program's answers, and the speech that plays in real time can make a replay drift).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/object_side.h"
#include "events/active_box.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/places/gui_place.h"
#include "gui/widgets/gui_widget_list.h"
#include "gui/windows/gui_window.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/widgets/gui_list.h"
#include "screens/windows/gui_menu.h"
#include "support/designers_data.h"
#include "support/input_driver.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace random_session {

namespace fs = std::filesystem;

// What ./test plays: one seed, whose session starts the program with "-editor" (a location loaded,
// then the editor's tools) and then for a game, for a number of frames that keeps the sanitizers' run
// within a few minutes on two cores.
constexpr unsigned kDefaultSeed = 2;
constexpr unsigned kDefaultSeeds = 1;
constexpr int kDefaultFrames = 600;
// The screen of the runs: the demo's own layout.
constexpr int kWidth = 1024, kHeight = 768;
// An act that takes longer than this (a few hundred frames at most) has hung the program.
constexpr unsigned kActSeconds = 900;

// The record of a run's last acts, in memory the test shares with the run's process.
struct ActLog {
    static constexpr int kKept = 48;
    static constexpr int kWidth = 256;
    char acts[kKept][kWidth];
    int64_t noted = 0;  // acts noted in the run
    int frames = 0;     // frames the run played
    int designerCallbacks = 0;  // freeing callbacks the designer set
    int designerCallbacksRun = 0;  // of those, the ones the program ran
};

unsigned EnvNumber(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return end != text ? static_cast<unsigned>(value) : fallback;
}

Actor* Hero() { return AsActor(gameSession.GetHero()); }
Location* Here() { return gameSession.currentLocation; }

float GroundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::mt19937 Generator(std::initializer_list<unsigned> seeds) {
    std::seed_seq sequence(seeds);
    return std::mt19937(sequence);
}

// One start of the program, played at random from its generator until the frames run out or the
// program ends.
class Session {
public:
    Session(InputDriver& d, unsigned seed, unsigned run, bool editorRun, int frames, ActLog& log)
        : d_(d), random_(Generator({seed, run})), editorRun_(editorRun), frames_(frames), log_(log) {}

    void Play() {
        // A designer's run begins as a designer's day does, with a location loaded at the console, so
        // that even a short run reaches the editor's tools.
        if (editorRun_ && d_.Running()) {
            d_.Frames(3);
            Note("the title left with Return");
            d_.Strike("Return", 5);
            d_.FramesUntil([&] { return MenuPage() != nullptr; }, 120);
            // The change of location calls the designer's HudClear, which frees the world under it.
            SetAFreeingCallback(kHudClear);
            ConsoleLine(OneOf(kLoadLines));
        }
        while (d_.Running() && d_.frames < frames_) {
            if (console && console->state == Console::ScriptError) {
                // A script stopped the game for the rest of the run: nothing more can happen in it.
                Note("a script error halted the game: the run ends");
                break;
            }
            alarm(kActSeconds);
            Act();
            log_.frames = d_.frames;
        }
        alarm(0);
        log_.frames = d_.frames;
    }

private:
    using Rect = InputDriver::Rect;

    // --- The generator ---
    unsigned Below(unsigned n) { return n ? static_cast<unsigned>(random_() % n) : 0; }
    int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<unsigned>(high - low + 1))); }
    float Unit() { return static_cast<float>(random_() >> 8) / 16777216.0f; }
    bool Chance(float p) { return Unit() < p; }
    // An index drawn by the weights.
    int Choose(std::initializer_list<int> weights) {
        int total = 0;
        for (int w : weights) total += w;
        int pick = static_cast<int>(Below(static_cast<unsigned>(total)));
        int index = 0;
        for (int w : weights) {
            if (pick < w) return index;
            pick -= w;
            ++index;
        }
        return 0;
    }
    template <typename T>
    const T& OneOf(const std::vector<T>& items) {
        return items[Below(static_cast<unsigned>(items.size()))];
    }

    // --- The record ---
    __attribute__((format(printf, 2, 3))) void Note(const char* format, ...) {
        char text[ActLog::kWidth - 24];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::snprintf(log_.acts[log_.noted % ActLog::kKept], ActLog::kWidth, "frame %d: %s", d_.frames, text);
        if (verbose_) {
            std::printf("    %s\n", log_.acts[log_.noted % ActLog::kKept]);
            std::fflush(stdout);
        }
        ++log_.noted;
    }

    // --- What shows ---
    std::vector<GUIWindow*> ShownWindows() const {
        std::vector<GUIWindow*> windows;
        for (int32_t i = 0; i < guiManager.visibleStack.count; ++i)
            if (GUIWindow* w = guiManager.visibleStack[i]; w && w->visible) windows.push_back(w);
        if (auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu); menu && menu->visible && menu->currentPage)
            windows.push_back(menu->currentPage);
        if (guiManager.cutSceneDialog && guiManager.cutSceneDialog->visible) windows.push_back(guiManager.cutSceneDialog);
        return windows;
    }

    GUIWindow* MenuPage() const {
        auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
        return menu && menu->visible ? menu->currentPage : nullptr;
    }
    std::string MenuPageName() const {
        const GUIWindow* page = MenuPage();
        return page ? page->name : std::string();
    }

    static bool OnScreen(const Rect& r) {
        return r.width > 0 && r.height > 0 && r.CentreX() >= 0 && r.CentreX() < kWidth && r.CentreY() >= 0 &&
               r.CentreY() < kHeight;
    }

    // The widgets of the window that show on the screen, with the places where they are drawn: its
    // own, their children and a list's rows.
    struct Target {
        std::string name;
        Rect rect;
    };
    static void Collect(GUIObject* widget, std::vector<Target>& out, int depth) {
        if (!widget || depth > 6 || !InputDriver::Showing(*widget)) return;
        const Rect rect = InputDriver::DrawnRectOf(*widget);
        if (OnScreen(rect)) out.push_back({widget->name.empty() ? std::string("(unnamed)") : widget->name, rect});
        for (int32_t i = 0; i < widget->children.count; ++i) Collect(widget->children[i], out, depth + 1);
        if (auto* list = dynamic_cast<GUIList*>(widget))
            for (const auto& item : list->items)
                if (item && item->widget) Collect(item->widget, out, depth + 1);
    }
    static std::vector<Target> Targets(GUIWindow* window) {
        std::vector<Target> out;
        if (!window) return out;
        for (const GUIWidgetList* list : {&window->widgets, &window->dynamicWidgets})
            for (GUIObject* widget : list->widgets) Collect(widget, out, 0);
        return out;
    }
    static Rect WindowRect(const GUIWindow& window) {
        return {window.scaledX, static_cast<float>(kHeight) - (window.scaledY + window.scaledHeight), window.scaledWidth,
                window.scaledHeight};
    }

    // --- Acts any state has ---
    void Burst() {
        const int count = Chance(0.3f) ? Between(30, 150) : Between(1, 30);
        Note("%d frames", count);
        d_.Frames(count);
    }

    void Click(int x, int y, int button, const char* what) {
        Note("%s: button %d at (%d, %d)", what, button, x, y);
        d_.ClickAt(x, y, button, Between(1, 20));
    }

    // A click on a shown widget of the window (or of any shown window).
    bool ClickWidgetOf(GUIWindow* window, int button = 1) {
        if (!window) return false;
        const std::vector<Target> targets = Targets(window);
        if (targets.empty()) return false;
        const Target& target = OneOf(targets);
        const std::string what = "click on " + window->name + "/" + target.name;
        const int x = static_cast<int>(target.rect.left + Unit() * target.rect.width);
        const int y = static_cast<int>(target.rect.top + Unit() * target.rect.height);
        Click(x, y, button, what.c_str());
        return true;
    }
    bool ClickAnyWidget() {
        const std::vector<GUIWindow*> windows = ShownWindows();
        if (windows.empty()) return false;
        return ClickWidgetOf(OneOf(windows), Chance(0.85f) ? 1 : 3);
    }
    // A click anywhere in a shown window: the cells of grids, places and icons.
    bool ClickInWindow() {
        const std::vector<GUIWindow*> windows = ShownWindows();
        if (windows.empty()) return false;
        GUIWindow* window = OneOf(windows);
        const Rect r = WindowRect(*window);
        if (r.width <= 0 || r.height <= 0) return false;
        const std::string what = "click in window " + window->name;
        Click(static_cast<int>(r.left + Unit() * r.width), static_cast<int>(r.top + Unit() * r.height),
              Chance(0.8f) ? 1 : 3, what.c_str());
        return true;
    }
    void ClickAnywhere() {
        Click(Between(0, kWidth - 1), Between(0, kHeight - 1), Chance(0.7f) ? 1 : 3, "click on the screen");
    }
    void DoubleClickAnywhere() {
        const int x = Between(0, kWidth - 1), y = Between(0, kHeight - 1);
        Note("double click at (%d, %d)", x, y);
        d_.DoubleClickAt(x, y, Between(1, 10));
    }

    // A press, a few moves with the button held, a release: a drag of the map, an item, the view.
    void Drag(int fromX, int fromY, const char* what) {
        const int button = Chance(0.8f) ? 1 : 3;
        const int toX = std::clamp(fromX + Between(-300, 300), 0, kWidth - 1);
        const int toY = std::clamp(fromY + Between(-200, 200), 0, kHeight - 1);
        const int steps = Between(1, 8);
        Note("%s: drag with button %d from (%d, %d) to (%d, %d) in %d steps", what, button, fromX, fromY, toX, toY, steps);
        d_.MoveTo(fromX, fromY, 1);
        d_.Press(button);
        for (int i = 1; i <= steps; ++i) d_.MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, Between(0, 3));
        d_.Release(button);
        d_.Frames(Between(1, 10));
    }
    void DragSomewhere() {
        const std::vector<GUIWindow*> windows = ShownWindows();
        if (!windows.empty() && Chance(0.5f)) {
            const std::vector<Target> targets = Targets(OneOf(windows));
            if (!targets.empty()) {
                const Target& t = OneOf(targets);
                Drag(t.rect.CentreX(), t.rect.CentreY(), ("drag from " + t.name).c_str());
                return;
            }
        }
        Drag(Between(0, kWidth - 1), Between(0, kHeight - 1), "drag on the screen");
    }

    // Escape with no game on, on the title or the menu's first page, quits the program; a person
    // does that seldom, and each start costs the session many frames' time. The menu's own scene is a
    // location, so no game is no hero.
    bool EscapeQuits() const { return !Hero() && (!MenuPage() || MenuPageName() == "main"); }

    void Key(std::string key, const char* why = "key") {
        if ((key == "Escape" || key == "Q") && EscapeQuits() && !Chance(0.05f)) key = "Return";
        Note("%s %s", why, key.c_str());
        d_.Strike(key, Between(0, 15));
    }
    // A key struck with modifiers held.
    void KeyWith(const std::vector<std::string>& modifiers, const std::string& key) {
        std::string all;
        for (const std::string& m : modifiers) all += m + "+";
        Note("key %s%s", all.c_str(), key.c_str());
        for (const std::string& m : modifiers) d_.KeyDown(m);
        d_.Frame();
        d_.Strike(key, 0);
        for (const std::string& m : modifiers) d_.KeyUp(m);
        d_.Frames(Between(1, 10));
    }
    std::vector<std::string> SomeModifiers() {
        std::vector<std::string> held;
        if (Chance(0.3f)) held.push_back("Left Ctrl");
        if (Chance(0.2f)) held.push_back("Left Alt");
        if (Chance(0.15f)) held.push_back("Left Shift");
        return held;
    }

    void TypeText() {
        static const std::vector<std::string> kTexts = {"Ala", "by the road", "x", "Zed 2", "quick", "\xc5\x81\xc3\xb3" "d\xc5\xba"};
        const std::string& text = OneOf(kTexts);
        Note("type \"%s\"", text.c_str());
        d_.Type(text, Between(1, 5));
    }

    // The designer gives a callback a line that frees the world: a window's onChangeVis, HudClear, or
    // the designer's HUD and game menu buttons (support/designers_data.h), once each time.
    enum FreeingCallback { kWindowsOnChangeVis, kHudClear, kDesignersButtons, kAnyCallback };
    void SetAFreeingCallback(FreeingCallback where = kAnyCallback) {
        static const std::vector<std::string> kFreeing = {
            "TrnMngrFree()", "LoadGame()", "TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")",
            "StartGame('random')", "EndGame(1)", "GUIClear()"};
        static const std::vector<std::string> kWindows = {"inventory", "shop",   "dialog_view", "actor_list",
                                                          "quest_view", "magics", "skills",      "quests",
                                                          "itemComb",  "main",   "map"};
        const std::string& freeing = OneOf(kFreeing);
        switch (where == kAnyCallback ? Choose({6, 2, 3}) : where) {
        case kWindowsOnChangeVis:
            ConsoleLine("function DesignerFrees() DesignerFrees = nil " + freeing + " end GUIOnChangeVis('" +
                        OneOf(kWindows) + "', 'DesignerFrees')");
            designerWaiting_ = "DesignerFrees";
            break;
        case kHudClear:
            ConsoleLine("function HudClear() HudClear = nil " + freeing + " end");
            designerWaiting_ = "HudClear";
            break;
        default:
            ConsoleLine("designerFrees = function() " + freeing + " end");
            designerWaiting_ = "designerFrees";
            break;
        }
        // Counted only when the console line set it.
        if (DesignersFunctionGone()) designerWaiting_.clear();
        else ++log_.designerCallbacks;
    }

    // Every function the designer sets forgets itself when the program runs it.
    bool DesignersFunctionGone() const {
        lua_State* L = scriptState;
        if (!L) return true;
        lua_getglobal(L, designerWaiting_.c_str());
        const bool gone = lua_isnil(L, -1);
        lua_pop(L, 1);
        return gone;
    }

    void NoteDesignersCallbackRun() {
        if (designerWaiting_.empty() || !DesignersFunctionGone()) return;
        Note("the designer's %s ran", designerWaiting_.c_str());
        designerWaiting_.clear();
        ++log_.designerCallbacksRun;
    }

    // Tab opens the console ("-cheat"), the line is typed, Return runs it.
    void ConsoleLine(const std::string& line) {
        if (!console) return;
        Note("console: %s", line.c_str());
        if (console->state != Console::Open) d_.Strike("Tab", 1);
        if (!console || console->state != Console::Open) return;
        d_.TypeQuickly(line);
        d_.Strike("Return", Between(2, 20));
    }

    // A message box or another modal window: one of its buttons, Enter or Escape.
    bool ModalShown() const { return guiManager.modalHead != nullptr; }
    void ModalAct() {
        GUIWindow* modal = guiManager.modalHead;
        switch (Choose({7, 2, 2, 1, 1})) {
        case 0:
            if (!ClickWidgetOf(modal)) Key("Return");
            break;
        case 1: Key("Return"); break;
        case 2: Key("Escape"); break;
        case 3: TypeText(); break;
        default: ClickAnywhere(); break;
        }
    }

    // --- The title, the menu ---
    // Nothing shows but the title (or a game whose locations a script freed): keys, or a load.
    void TitleAct() {
        switch (Choose({5, 3, 1, 1, 1})) {
        case 0: Key("Return"); break;
        case 1: Burst(); break;
        case 2: ClickAnywhere(); break;
        case 3: ConsoleLine(OneOf(kLoadLines)); break;
        default: Key(OneOf(std::vector<std::string>{"Space", "Escape", "N", "Tab"})); break;
        }
    }

    bool ClickNamed(const std::string& window, const std::string& widget, const char* what, int framesAfter = 10) {
        const std::optional<Rect> r = d_.DrawnRect(window, widget);
        if (!r || !OnScreen(*r)) return false;
        Note("%s: click on %s/%s", what, window.c_str(), widget.c_str());
        d_.ClickAt(r->CentreX(), r->CentreY(), 1, framesAfter);
        return true;
    }

    // New game as a player begins one: the players' page skipped or a new one asked for, a name typed,
    // a face chosen, Play; or a saved game loaded from the players' saves.
    void NewGame() {
        if (d_.MenuPage("main")) ClickNamed("main", "newGame", "new game");
        if (d_.MenuPage("selectUser")) Key(Chance(0.6f) ? "F1" : "F2", "players:");
        if (d_.MenuPage("selectGame")) {
            if (Chance(0.5f)) Key("Return", "saved games:");
            else ClickInWindow();
            return;
        }
        if (!d_.MenuPage("newGame")) return;
        if (ClickNamed("newGame", "user", "new game", 2)) {
            for (int i = 0, n = Between(0, 12); i < n; ++i) d_.Strike("Backspace", 0);
            TypeText();
        }
        static const std::vector<std::string> kFaces = {"heroVELT", "heroMIRE", "heroKESH"};
        ClickNamed("newGame", OneOf(kFaces), "new game");
        if (ClickNamed("newGame", "play", "new game", 10))
            d_.FramesUntil([&] { return Hero() && Here(); }, std::min(900, std::max(1, frames_ - d_.frames)));
    }

    void MenuAct(bool editor) {
        const std::string page = MenuPageName();
        const bool starting = page == "main" || page == "newGame" || page == "selectUser" || page == "selectGame";
        switch (Choose({starting ? (editor ? 2 : 6) : 0, 5, 2, 3, 1, 1, editor && !Here() ? 12 : 0})) {
        case 0: NewGame(); break;
        case 1:
            if (!ClickWidgetOf(MenuPage())) ClickAnyWidget();
            break;
        case 2: ClickInWindow(); break;
        case 3: Key(OneOf(std::vector<std::string>{"Escape", "Return", "F1", "F2", "F3", "N", "H", "S", "Q", "O", "Left", "Right", "Up", "Down"})); break;
        case 4: Burst(); break;
        case 5: TypeText(); break;
        default: ConsoleLine(OneOf(kLoadLines)); break;
        }
    }

    // --- A cut-scene ---
    bool CutSceneShown() const { return d_.Shown("csDialog") || d_.CutSceneBarsShown(); }
    void CutSceneAct() {
        switch (Choose({4, 2, 4, 1})) {
        case 0:
            if (!ClickNamed("csDialog", "skip", "cut-scene")) Burst();
            break;
        case 1: Key("Escape"); break;
        case 2: Burst(); break;
        default: ClickAnywhere(); break;
        }
    }

    // --- The game ---
    // A point of the ground near the hero.
    std::optional<Vec3> GroundNear(float reach) {
        Actor* hero = Hero();
        Location* here = Here();
        if (!hero || !here) return std::nullopt;
        const float angle = Unit() * 6.2831853f, distance = 15.0f + Unit() * reach;
        const float x = hero->position.x + distance * std::cos(angle), z = hero->position.z + distance * std::sin(angle);
        return Vec3{x, here->TerrainHeightAt(x, z), z};
    }

    bool ClickWorld(const Vec3& at, int button, const char* what) {
        const auto point = d_.ScreenPointOf(at);
        if (!point || point->first < 0 || point->first >= kWidth || point->second < 0 || point->second >= kHeight) return false;
        Click(point->first, point->second, button, what);
        return true;
    }

    void Walk() {
        const std::optional<Vec3> goal = GroundNear(Chance(0.2f) ? 400.0f : 150.0f);
        if (!goal || !ClickWorld(*goal, 1, "walk: click on the ground")) Note("walk: the ground is off the screen");
    }

    // A dynamic object near the hero (an item, an actor, the hero itself); where it shows.
    struct Thing {
        std::string name;
        Vec3 at;
        bool enemy = false;
    };
    std::vector<Thing> ThingsNear(float reach, bool enemiesOnly) {
        std::vector<Thing> things;
        Actor* hero = Hero();
        Location* here = Here();
        if (!here || !here->dynamicObjects) return things;
        for (DynamicObject* object : here->dynamicObjects->objects) {
            if (hero && GroundDistance(object->position, hero->position) > reach) continue;
            Actor* actor = AsActor(object);
            const bool enemy = actor && actor != hero && !actor->IsDead() && (actor->GetSide() & kSideEnemyGroup);
            if (enemiesOnly && !enemy) continue;
            const float lift = actor ? 10.0f : 3.0f;
            things.push_back({object->definitionName, {object->position.x, object->position.y + lift, object->position.z}, enemy});
        }
        return things;
    }

    void ClickThing(int button, bool enemiesOnly, const char* what) {
        const std::vector<Thing> things = ThingsNear(Chance(0.3f) ? 1000.0f : 400.0f, enemiesOnly);
        if (things.empty()) {
            Note("%s: nothing near the hero", what);
            return;
        }
        const Thing& thing = OneOf(things);
        const std::string text = std::string(what) + " " + thing.name;
        if (!ClickWorld(thing.at, button, text.c_str())) Note("%s: %s is off the screen", what, thing.name.c_str());
    }

    // The right button casts the chosen spell: at an enemy, a thing, or the ground.
    void Cast() {
        switch (Choose({4, 2, 3})) {
        case 0: ClickThing(3, true, "cast at"); break;
        case 1: ClickThing(3, false, "cast at"); break;
        default: {
            const std::optional<Vec3> goal = GroundNear(250.0f);
            if (!goal || !ClickWorld(*goal, 3, "cast at the ground")) Note("cast: the ground is off the screen");
        }
        }
    }

    // The magic book, opened with the HUD's button; a spell chosen with a click on its icon or its
    // cell (the spells without icons have cells too).
    void ChooseSpell() {
        if (!d_.Shown("magics")) {
            if (!ClickNamed("main", "magic", "magic book")) return;
        }
        if (!d_.Shown("magics")) return;
        const std::optional<Rect> icon = d_.MagicIcon(Between(0, 9));
        if (icon && Chance(0.6f)) Click(icon->CentreX(), icon->CentreY(), 1, "spell icon");
        else if (!ClickWidgetOf(d_.Shown("magics"))) ClickInWindow();
    }

    // An item carried by the mouse in the equipment window or the shop: taken up with a click on its
    // cell, put down with a click on another place (or somewhere else on the screen).
    void CarryItem() {
        std::vector<GUIWindow*> windows;
        for (const char* name : {"inventory", "shop"})
            if (GUIWindow* w = d_.Shown(name)) windows.push_back(w);
        if (windows.empty()) {
            Key("I", "equipment:");
            return;
        }
        std::vector<Target> cells, places;
        for (GUIWindow* window : windows)
            for (GUIObject* widget : window->widgets.widgets) {
                auto* place = dynamic_cast<GUIPlace*>(widget);
                if (!place || !InputDriver::Showing(*place)) continue;
                places.push_back({place->name, InputDriver::DrawnRectOf(*place)});
                for (GUIDynamic* cell : place->placedWidgets)
                    if (cell && cell->item) cells.push_back({cell->item->definitionName, InputDriver::DrawnRectOf(*cell)});
            }
        if (cells.empty()) {
            ClickInWindow();
            return;
        }
        const Target from = OneOf(cells);
        Click(from.rect.CentreX(), from.rect.CentreY(), Chance(0.8f) ? 1 : 3, ("take up " + from.name).c_str());
        if (Chance(0.1f)) return;  // left in the hand
        d_.MoveTo(Between(0, kWidth - 1), Between(0, kHeight - 1), Between(1, 10));
        if (!places.empty() && Chance(0.7f)) {
            const Target to = OneOf(places);
            Click(static_cast<int>(to.rect.left + Unit() * to.rect.width), static_cast<int>(to.rect.top + Unit() * to.rect.height), 1,
                  ("put down in " + to.name).c_str());
        } else {
            ClickAnywhere();
        }
    }

    // The hero walks step by step towards something until it is reached (then clicked), the location
    // changes, or the frames run out: the portal, the lever, the way back, the brute.
    void WalkTowards(const std::function<std::optional<Vec3>()>& where, const char* what, int limit) {
        Location* start = Here();
        Note("walk towards %s for at most %d frames", what, limit);
        // The clicks play frames of their own: the count is the driver's.
        const int end = std::min(d_.frames + limit, frames_);
        int clicks = 0;
        while (d_.Running() && d_.frames < end) {
            Actor* hero = Hero();
            if (!hero || Here() != start || hero->IsDead() || ModalShown() || MenuPage() || CutSceneShown()) return;
            const std::optional<Vec3> goal = where();
            if (!goal) return;
            if (!(hero->actionState & Actor::kActionIdle)) {
                d_.Frame();
                continue;
            }
            const float distance = GroundDistance(hero->position, *goal);
            std::optional<std::pair<int, int>> point;
            if (distance < 45.0f) {
                // There: the thing itself is clicked, a few times.
                if (clicks++ > 3) return;
                point = d_.ScreenPointOf(*goal);
            } else {
                const float step = std::min(distance - 20.0f, 80.0f) / distance;
                const float x = hero->position.x + (goal->x - hero->position.x) * step;
                const float z = hero->position.z + (goal->z - hero->position.z) * step;
                point = d_.ScreenPointOf(Vec3{x, Here()->TerrainHeightAt(x, z), z});
            }
            if (point) d_.ClickAt(point->first, point->second, 1, 3);
            else d_.Frame();
        }
    }

    void GoToBox() {
        static const std::vector<std::string> kBoxes = {"portal", "lever", "ridge_entry"};
        const std::string name = OneOf(kBoxes);
        const auto where = [name]() -> std::optional<Vec3> {
            Location* here = Here();
            LevelObject* box = here && here->levelObjects ? here->levelObjects->FindByName(name.c_str(), ActiveBox::kKindBit) : nullptr;
            if (!box) return std::nullopt;
            Vec3 at;
            box->GetPosition(at);
            at.y += 20.0f;
            return at;
        };
        if (!where()) {
            Note("walk towards the %s: none here", name.c_str());
            return;
        }
        WalkTowards(where, name.c_str(), Between(150, 600));
    }

    void GoToTheBrute() {
        const auto where = []() -> std::optional<Vec3> {
            Location* here = Here();
            if (!here || !here->dynamicObjects) return std::nullopt;
            for (DynamicObject* object : here->dynamicObjects->objects)
                if (object->definitionName == "brute")
                    if (Actor* actor = AsActor(object); actor && !actor->IsDead())
                        return Vec3{actor->position.x, actor->position.y + 10.0f, actor->position.z};
            return std::nullopt;
        };
        if (!where()) {
            Note("walk towards the brute: none here");
            return;
        }
        WalkTowards(where, "the brute", Between(300, 1500));
    }

    // Saves and loads: the quick keys, F8, or the game menu's Save page.
    void SaveOrLoad() {
        switch (Choose({3, 3, 1, 2})) {
        case 0: Key("F5"); break;
        case 1: Key("F9"); break;
        case 2: Key("F8"); break;
        default:
            Note("save from the game menu");
            for (int i = 0; i < 4 && !d_.MenuPage("mainInGame"); ++i) d_.Strike("Escape", 10);
            if (!ClickNamed("mainInGame", "save", "save")) return;
            if (!ClickNamed("saveGame", "new", "save")) return;
            if (d_.Shown("input")) {
                for (int i = 0, n = Between(0, 24); i < n; ++i) d_.Strike("Backspace", 0);
                TypeText();
                d_.Strike("Return", 5);
                d_.Strike("Return", 20);
            }
            if (Chance(0.7f)) {
                d_.Strike("Escape", 10);
                ClickNamed("mainInGame", "return", "save");
            }
        }
    }

    void GameKey() {
        static const std::vector<std::string> kKeys = {
            "J", "I", "Escape", "Return", "F5", "F9", "F12", "R", "P", "V", "Space", "Tab", "1", "2", "3", "4", "5", "6",
            "7", "8", "Up", "Down", "Left", "Right", "PageUp", "PageDown", "Home", "End", "H", "C", "M", "K", "S", "Q", "O",
            "Backspace", "Delete", "F1", "F2", "F3"};
        if (Chance(0.1f)) KeyWith(SomeModifiers(), OneOf(kKeys));
        else Key(OneOf(kKeys));
    }

    static const std::vector<std::string> kLoadLines;
    static const std::vector<std::string> kGameLines;
    static const std::vector<std::string> kEditorLines;

    void GameAct() {
        switch (Choose({10, 7, 6, 4, 4, 6, 5, 3, 2, 2, 3, 1, 2, 5, 1, 1, 1})) {
        case 0: Walk(); break;
        case 1: ClickThing(1, false, "click on"); break;
        case 2: Cast(); break;
        case 3: ChooseSpell(); break;
        case 4:
            if (!ClickWidgetOf(d_.Shown("main"))) ClickAnyWidget();
            break;
        case 5: GameKey(); break;
        case 6:
            if (!ClickAnyWidget()) ClickAnywhere();
            break;
        case 7: CarryItem(); break;
        case 8: DragSomewhere(); break;
        case 9: GoToBox(); break;
        case 10: SaveOrLoad(); break;
        case 11: GoToTheBrute(); break;
        case 12: ConsoleLine(OneOf(kGameLines)); break;
        case 13: Burst(); break;
        case 14: TypeText(); break;
        case 15: DoubleClickAnywhere(); break;
        default: SetAFreeingCallback(); break;
        }
    }

    // --- The editor ---
    void EditorTool() {
        static const std::vector<std::string> kTools = {"D", "W", "T", "S", "X", "E", "C", "F", ""};
        const std::string& tool = OneOf(kTools);
        Note("tool: Alt+%s", tool.empty() ? "(alone)" : tool.c_str());
        d_.KeyDown("Left Alt");
        d_.Frame();
        if (!tool.empty()) d_.Strike(tool, 0);
        d_.KeyUp("Left Alt");
        d_.Frames(Between(1, 5));
    }

    // A click, a held button or a drag on the view, with modifier keys (and C or V) held.
    void EditorPointer() {
        std::vector<std::string> held = SomeModifiers();
        if (Chance(0.1f)) held.push_back(Chance(0.5f) ? "C" : "V");
        std::string all;
        for (const std::string& m : held) all += m + "+";
        const int x = Between(0, kWidth - 1), y = Between(0, kHeight - 1);
        const int button = Chance(0.75f) ? 1 : 3;
        const int kind = Choose({5, 3, 3});
        Note("editor: %s%s with button %d at (%d, %d)", all.c_str(), kind == 0 ? "click" : kind == 1 ? "hold" : "drag", button, x, y);
        for (const std::string& m : held) d_.KeyDown(m);
        d_.MoveTo(x, y, 1);
        d_.Press(button);
        if (kind == 1) d_.Frames(Between(3, 40));
        if (kind == 2)
            for (int i = 0, n = Between(2, 8); i < n; ++i)
                d_.MoveTo(std::clamp(x + Between(-40, 40) * i, 0, kWidth - 1), std::clamp(y + Between(-30, 30) * i, 0, kHeight - 1), 1);
        d_.Release(button);
        for (const std::string& m : held) d_.KeyUp(m);
        d_.Frames(Between(1, 10));
    }

    // Ctrl over an object points it out; a click (with Ctrl, Alt, the right button) takes it up,
    // copies or deletes it.
    void EditorObject() {
        Location* here = Here();
        if (!here || !here->levelObjects || here->levelObjects->objects.count == 0) return;
        LevelObject* object = here->levelObjects->objects[static_cast<int32_t>(Below(static_cast<unsigned>(here->levelObjects->objects.count)))];
        if (!object) return;
        Vec3 at;
        object->GetPosition(at);
        at.y += 10.0f;
        const auto point = d_.ScreenPointOf(at);
        if (!point || point->first < 0 || point->first >= kWidth || point->second < 0 || point->second >= kHeight) {
            Note("editor: object %d is off the screen", object->id);
            return;
        }
        const bool alt = Chance(0.2f);
        const int button = Chance(0.7f) ? 1 : 3;
        Note("editor: Ctrl%s+button %d on object %d at (%d, %d)", alt ? "+Alt" : "", button, object->id, point->first, point->second);
        d_.KeyDown("Left Ctrl");
        if (alt) d_.KeyDown("Left Alt");
        d_.MoveTo(point->first, point->second, 2);
        d_.Press(button);
        d_.Release(button);
        if (alt) d_.KeyUp("Left Alt");
        d_.KeyUp("Left Ctrl");
        d_.Frames(Between(1, 5));
        if (Chance(0.6f)) {
            // What was taken up follows the pointer, and may be turned, raised, set down or deleted.
            for (int i = 0, n = Between(1, 4); i < n; ++i)
                d_.MoveTo(std::clamp(point->first + Between(-150, 150), 0, kWidth - 1),
                          std::clamp(point->second + Between(-100, 100), 0, kHeight - 1), 1);
            if (Chance(0.4f)) Key(OneOf(std::vector<std::string>{"C", "V", "E", "D", "Delete"}), "editor: carried,");
            const int put = Choose({3, 2, 2});
            Note("editor: %s", put == 0 ? "click" : put == 1 ? "Ctrl+click" : "right click");
            if (put == 1) d_.KeyDown("Left Ctrl");
            d_.Press(put == 2 ? 3 : 1);
            d_.Release(put == 2 ? 3 : 1);
            if (put == 1) d_.KeyUp("Left Ctrl");
            d_.Frames(Between(1, 5));
        }
    }

    void EditorKey() {
        static const std::vector<std::string> kKeys = {
            "=", "-", "W", "Q", "R", "T", "0", "1", "2", "3", "4", "5", "9", "C", "V", "E", "D", "F", "A", "Z", ",", ".",
            "Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "Insert", "Delete", "Escape", "Return",
            "M", "F10", "F11", "F12", "Space", "Backspace"};
        const std::string& key = OneOf(kKeys);
        if (Chance(0.35f)) KeyWith(SomeModifiers(), key);
        else Key(key);
    }

    void EditorAct() {
        switch (Choose({4, 6, 3, 4, 3, 2, 2, 2, 1})) {
        case 0: EditorTool(); break;
        case 1: EditorPointer(); break;
        case 2: EditorObject(); break;
        case 3: EditorKey(); break;
        case 4: ConsoleLine(OneOf(kEditorLines)); break;
        case 5:
            if (!ClickAnyWidget()) ClickAnywhere();
            break;
        case 6: Burst(); break;
        case 7: DragSomewhere(); break;
        default: TypeText(); break;
        }
    }

    void Act() {
        const bool editor = Here() && Here()->editMode;
        NoteDesignersCallbackRun();
        if (console && console->state == Console::Open && Chance(0.6f)) {
            Key("Tab", "the console closes:");
            return;
        }
        // Before the acts of a run, and again when a game's hero appears (its windows come with it),
        // the designer sets a callback that frees the world.
        if (Hero() != nullptr && !heroSeen_) designerSet_ = false;
        heroSeen_ = Hero() != nullptr;
        if (!designerSet_ && (Here() || MenuPage())) {
            designerSet_ = true;
            SetAFreeingCallback();
            return;
        }
        if (ModalShown()) ModalAct();
        else if (CutSceneShown()) CutSceneAct();
        else if (MenuPage()) MenuAct(editorRun_ || editor);
        else if (editor) EditorAct();
        else if (Hero() && Here()) GameAct();
        else TitleAct();
    }

    InputDriver& d_;
    std::mt19937 random_;
    bool editorRun_;
    int frames_;
    ActLog& log_;
    const bool verbose_ = EnvNumber("VELTOR_RANDOM_VERBOSE", 0) != 0;
    bool designerSet_ = false;
    bool heroSeen_ = false;
    std::string designerWaiting_;  // the global of the designer's function not yet run, or empty
};

const std::vector<std::string> Session::kLoadLines = {
    "TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")",
    "TerrainLoad(\"data\\\\levels\\\\demo\\\\ridge.trn\")",
};
// Script lines a person with "-cheat" may type during play: what frees the GUI's windows or the
// locations, shows a window, changes the display, ends or saves the game.
const std::vector<std::string> Session::kGameLines = {
    "GUIClear()",
    "TrnMngrFree()",
    "ScreenShot()",
    "GUIVisible(\"actor_list\", 1)",
    "GUIVisible(\"dialog_view\", 1)",
    "SetDisplayMode(0)",
    "SaveGame(\"random\")",
    "EndGame()",
    "CameraStandard()",
    "TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")",
};
// The designer's lines: loads, saves, frees, the brush, the view and its path.
const std::vector<std::string> Session::kEditorLines = {
    "TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")",
    "TerrainLoad(\"data\\\\levels\\\\demo\\\\ridge.trn\")",
    "TerrainSave(\"data\\\\levels\\\\demo\\\\demo.trn\")",
    "TerrainSave(\"data\\\\levels\\\\demo\\\\ridge.trn\")",
    "TrnMngrFree()",
    "GUIClear()",
    "ScreenShot()",
    "BrushSize(5)",
    "BrushShape(1)",
    "BrushSmooth(2)",
    "CameraPosDir({x = -160, y = 260, z = -560}, {x = 0, y = -0.6, z = 0.8})",
    "CamPathInit() for i = 0, 3 do CamPathAddPoint({x = -200 + i * 60, y = 150, z = -450 + i * 50}, "
    "{x = 0, y = 1, z = 0}) end CamPathCompile() CamPathStart(currentTime)",
    "CamPathStop()",
    "TerrainEnableEditor(0)",
    "TerrainEnableEditor(1)",
    "CameraStandard()",
    "EndGame()",
};

// The session's data root: the levels copied (the editor writes them), the heroes copied with the
// demo's other spells added, the rest linked to the repository's data.
void MakeDataRoot(const fs::path& repository, const fs::path& root) {
    const fs::path data = root / "data";
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(repository / "data")) {
        const fs::path name = entry.path().filename();
        if (name == "levels" || name == "heroes") fs::copy(entry.path(), data / name, fs::copy_options::recursive);
        else if (name != "gui" && name != "lua_scripts") fs::create_directory_symlink(entry.path(), data / name);
    }
    designers_data::WriteDesignersGui(repository / "data", data);
    static const char* const kSpells[] = {"spell_hologram", "spell_possession", "spell_stone", "spell_demon"};
    for (const auto& entry : fs::directory_iterator(data / "heroes")) {
        if (entry.path().extension() != ".hero") continue;
        std::ifstream in(entry.path());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        in.close();
        size_t after = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("(magic ", 0) == 0) after = i + 1;
        std::vector<std::string> added;
        for (const char* spell : kSpells) {
            const std::string line = std::string("(magic data\\magic\\") + spell + ".spell)";
            if (std::find(lines.begin(), lines.end(), line) == lines.end()) added.push_back(line);
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), added.begin(), added.end());
        std::ofstream out(entry.path(), std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
    }
}

std::string LastLines(const fs::path& file, size_t count) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string text;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) text += "    " + lines[i] + "\n";
    return text;
}

class RandomSessionTest : public testing::Test {
protected:
    void SetUp() override {
        const fs::path repository = fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!fs::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
            GTEST_SKIP() << "the demo location is made by the build's demo_location target";
        void* shared = mmap(nullptr, sizeof(ActLog), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED);
        log_ = new (shared) ActLog;
        repository_ = repository;
        previousRoot_ = DataRoot();
    }
    void TearDown() override {
        if (log_) munmap(log_, sizeof(ActLog));
        if (!previousRoot_.empty() || !DataRoot().empty()) {
            SetDataRoot(previousRoot_);
            ClearPathCache();
        }
    }

    // One seed's session: runs of the program one after another over the same home (the saves and
    // settings stay, as for a person's restarts), until the frames are played. False when a run failed.
    bool PlaySeed(unsigned seed, int frames) {
        std::printf("random session: seed %u, %d frames (VELTOR_RANDOM_SEED=%u VELTOR_RANDOM_FRAMES=%d)\n", seed, frames,
                    seed, frames);
        std::fflush(stdout);
        TempFolder scratch{"veltor_random_session"};
        MakeDataRoot(repository_, scratch.path / "root");
        SetDataRoot((scratch.path / "root").string());
        ClearPathCache();
        int played = 0;
        for (unsigned run = 0; played < frames; ++run) {
            // A third of the runs start in the editor.
            const bool editor = Generator({seed, run, 7u})() % 3 == 0;
            std::vector<std::string> switches{"-window", "-cheat"};
            if (editor) switches.push_back("-editor");
            *log_ = ActLog{};
            const int budget = frames - played;
            ActLog* log = log_;
            const bool passed = RunInOwnProcess(
                editor ? "random editor run" : "random game run", {scratch.path / "home", scratch.path / "shots", switches, kWidth, kHeight},
                [&](InputDriver& d) {
                    Session(d, seed, run, editor, budget, *log).Play();
                    if (!d.Running() && d.Status() != 0) ADD_FAILURE() << "the program ended with status " << d.Status();
                },
                [](InputDriver& d) {
                    if (d.Status() != 0) ADD_FAILURE() << "the program ended with status " << d.Status() << " when closed";
                });
            std::printf("random session: seed %u run %u (%s) played %d frames, %lld acts, %d freeing callbacks set, %d run\n",
                        seed, run, editor ? "editor" : "game", log_->frames, static_cast<long long>(log_->noted),
                        log_->designerCallbacks, log_->designerCallbacksRun);
            if (!passed) {
                ADD_FAILURE() << "seed " << seed << ", run " << run << " (" << (editor ? "editor" : "game")
                              << "), frame " << log_->frames << " of the run, " << played + log_->frames
                              << " of the session; replay with VELTOR_RANDOM_SEED=" << seed
                              << " VELTOR_RANDOM_FRAMES=" << frames << "\nthe last acts:\n"
                              << LastActs() << "the end of the program's log:\n"
                              << LastLines(scratch.path / "home" / "user" / "veltor.log", 20);
                return false;
            }
            // A run that plays no frame (a start that fails fails above) still moves the session on.
            played += std::max(1, log_->frames);
        }
        return true;
    }

    std::string LastActs() const {
        std::string text;
        const int64_t first = std::max<int64_t>(0, log_->noted - ActLog::kKept);
        for (int64_t i = first; i < log_->noted; ++i) text += std::string("    ") + log_->acts[i % ActLog::kKept] + "\n";
        return text;
    }

    ActLog* log_ = nullptr;
    fs::path repository_;
    std::string previousRoot_;
};

TEST_F(RandomSessionTest, ThePlayerAndTheDesignerActAtRandomWithoutAFault) {
    const unsigned first = EnvNumber("VELTOR_RANDOM_SEED", kDefaultSeed);
    const unsigned seeds = EnvNumber("VELTOR_RANDOM_SEEDS", std::getenv("VELTOR_RANDOM_SEED") ? 1 : kDefaultSeeds);
    const int frames = static_cast<int>(EnvNumber("VELTOR_RANDOM_FRAMES", kDefaultFrames));
    for (unsigned seed = first; seed < first + seeds; ++seed) PlaySeed(seed, frames);
}

}  // namespace random_session
