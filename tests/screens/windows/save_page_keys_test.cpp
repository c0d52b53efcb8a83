// The demo menu's pages with the menu, strings, input box, message box and hero choice files the
// game ships: Play, New game and Save new act on a click, and the pages' screens take no key of their
// own. On the save page a click on Save new asks for a name; Enter ends the entry and the next Enter
// saves under it; Escape drops it. Every key a label names does what the label says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "characters/companions/hero_tag.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "game/saves/save_info.h"
#include "gui/gui_manager_fixture.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_edit.h"
#include "screens/windows/gui_edit_wnd.h"
#include "screens/windows/gui_menu.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/gui_choose_hero.h"
#include "events/slide_show.h"
#include "gui/widgets/gui_label.h"
#include "support/temp_folder.h"
#include "world/hero_control_fixture.h"

namespace {

std::string ShippedFile(const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data" / name;
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SavePageKeysTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        if (const char* previous = std::getenv("VELTOR_DATA_DIR")) previousDataDir = previous;
        setenv("VELTOR_DATA_DIR", user.path.c_str(), 1);
        gameSession.SetSaveDir("saves");
        ASSERT_EQ(gameSession.CreateUser("Ann", MakeTag4("MIRE"), true), "saves\\user_0");

        RegisterGameScreenClasses();
        data.Write("data\\local\\strings.txt", ShippedFile("local/strings.txt"));
        localStrings.Add("data\\local\\strings.txt");
        localStrings.Set("saveName", "Camp");
        for (const char* file : {"menu.txt", "options_page.txt", "input.GUIEditWnd", "msg.GUIMsg", "choose_hero.GUIChooseHero"})
            data.Write(std::string("data\\gui\\") + file, ShippedFile(std::string("gui/") + file));
        for (const char* show : {"credits.img", "play.img", "leave.img"})
            data.Write(std::string("data\\gui\\slides\\") + show, ShippedFile(std::string("gui/slides/") + show));
        data.Write("data\\gui\\keys.cfg", "(tmp data\\gui\\input.GUIEditWnd data\\gui\\msg.GUIMsg)"
                                            " (list data\\gui\\choose_hero.GUIChooseHero) (menu data\\gui\\menu.txt)");
        ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\keys.cfg"));
        keyboard.Reset();
    }
    void TearDown() override {
        guiManager.CloseMenu(nullptr);
        keyboard.Reset();
        localStrings.Clear();
        gameSession.SelectUser(nullptr, nullptr, 0);
        gameSession.users.clear();
        gameSession.SetSaveDir(nullptr);
        SetHeroTag(0);
        if (previousDataDir) setenv("VELTOR_DATA_DIR", previousDataDir->c_str(), 1);
        else unsetenv("VELTOR_DATA_DIR");
        GuiManagerTest::TearDown();
    }

    // One frame with the key struck.
    static void StrikeAndPass(int code) {
        keyboard.Reset();
        keyboard.snapshot.SetDown(code, true);
        keyboard.snapshot.SetPressed(code, true);
        Pass(-1, -1);
        keyboard.Reset();
    }
    // A left click on the widget of the menu page shown: pressed in one pass, let go in the next.
    static void ClickOnPage(const char* widgetName) {
        auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
        ASSERT_TRUE(menu && menu->currentPage) << Stack();
        GUIObject* widget = menu->currentPage->FindWidget(widgetName, 0);
        ASSERT_NE(widget, nullptr) << widgetName;
        const int32_t x = (widget->left + widget->right) / 2, y = (widget->top + widget->bottom) / 2;
        mouse.pressed = 1;
        Pass(x, y, 1);
        mouse.pressed = 0;
        Pass(x, y, 0);
    }
    // A game begun or a name asked for.
    static bool Acted() { return gameSession.pendingRequest != 0 || guiManager.modalHead != nullptr; }
    static std::vector<std::string> SaveNames() {
        std::vector<SaveInfo> saves;
        gameSession.ListSaves(saves, gameSession.userFolderName.c_str(), true);
        std::vector<std::string> names;
        for (const SaveInfo& save : saves) names.push_back(save.name.value_or(""));
        return names;
    }

    // A left click on the middle of the widget as drawn: the mouse comes over it in one pass, is
    // pressed in the next and let go in the one after.
    static void Click(const GUIObject& widget) {
        const int32_t x = (widget.left + widget.right) / 2, y = (widget.top + widget.bottom) / 2;
        Pass(x, y, 0);
        mouse.pressed = 1;
        Pass(x, y, 1);
        mouse.pressed = 0;
        Pass(x, y, 0);
    }
    // The menu closed and everything shown over it hidden: no box, no slide show, no hero choice, no
    // game asked for, no hero chosen.
    static void Reset() {
        for (int i = 0; i < 8 && guiManager.modalHead && guiManager.modalHead != guiManager.activeMenu; ++i)
            guiManager.ShowWindow(guiManager.modalHead, false, 0, true);
        if (GUIWindow* choice = guiManager.FindWindow("choose_hero", false)) guiManager.ShowWindow(choice, false, 0, true);
        guiManager.CloseMenu(nullptr);
        gameSession.pendingRequest = 0;
        SetHeroTag(0);
        keyboard.Reset();
        Pass(-1, -1);
    }
    // The menu's page, with the window over it when one is named, as first shown.
    static GUIWindow* Fresh(const std::string& page, const char* over) {
        Reset();
        if (!guiManager.OpenMenu(page.c_str())) return nullptr;
        GUIWindow* window = static_cast<GUIMenu*>(guiManager.activeMenu)->currentPage;
        if (over) {
            window = guiManager.FindWindow(over, false);
            if (!window || !guiManager.ShowWindow(window, true, 0, true)) return nullptr;
        }
        Pass(-1, -1);
        return window;
    }
    // What a person sees: the windows shown and the menu's page, each widget's text and whether it is
    // pressed or can be, the slide shows running, and a game or a hero asked for.
    static std::string Seen() {
        std::vector<GUIWindow*> shown(guiManager.visibleStack.begin(), guiManager.visibleStack.end());
        auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
        if (menu && menu->visible && menu->currentPage) shown.push_back(menu->currentPage);
        std::string seen = "request " + std::to_string(gameSession.pendingRequest) + ", hero " + std::to_string(currentHeroTag);
        for (const GUIWindow* window : shown) {
            seen += "\n" + ((window->kindBits & kSlideShowWindowKind) ? std::string("a slide show") : window->name) + ":";
            for (const GUIObject* widget : window->widgets.widgets) {
                if (!widget->visible) continue;
                const auto* label = dynamic_cast<const GUILabel*>(widget);
                const auto* button = dynamic_cast<const GUIButtonEx*>(widget);
                seen += " [" + widget->name + (label ? " \"" + label->text.ShownText() + "\"" : "") +
                        (widget->enabled ? "" : " disabled") + (button && button->on ? " on" : "") + "]";
            }
        }
        return seen;
    }
    // The keys a label names in brackets at its end, by the program's key names: "Back (Esc)" gives
    // esc, "Choose your hero (F1 - F3)" f1, f2 and f3; none when the brackets hold no key.
    static std::vector<std::string> KeysNamed(const std::string& text) {
        const size_t open = text.rfind('(');
        if (open == std::string::npos || text.empty() || text.back() != ')') return {};
        std::string inside = text.substr(open + 1, text.size() - open - 2);
        for (char& c : inside) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::vector<std::string> keys;
        int first = 0, last = 0;
        if (std::sscanf(inside.c_str(), "f%d - f%d", &first, &last) == 2) {
            for (int k = first; k <= last; ++k) keys.push_back("f" + std::to_string(k));
        } else {
            keys.push_back(inside);
        }
        for (const std::string& key : keys)
            if (KeyCode(key.c_str()) <= 0) return {};
        return keys;
    }

    TempFolder user{"veltor_save_page"};
    std::optional<std::string> previousDataDir;
};

TEST_F(SavePageKeysTest, OnTheMenusSavePageSaveNewAsksEnterEndsTheEntryThenSavesAndEscapeDropsIt) {
    // The game the page saves: a location of a file with its hero, over which the menu opens.
    hero_test::HeroScene scene;
    scene.location.SetNames("data\\levels\\camp.trn");
    gameSession.currentLocation = &scene.location;
    ASSERT_TRUE(guiManager.OpenMenu("saveGame"));
    Pass(-1, -1);
    for (int key : {KeyEscape, KeyEnter}) {
        SCOPED_TRACE(KeyName(key));
        ClickOnPage("new");
        auto* box = dynamic_cast<GUIEditWnd*>(guiManager.modalHead);
        ASSERT_NE(box, nullptr) << Stack();
        ASSERT_NE(box->edit, nullptr);
        EXPECT_TRUE(box->edit->HasFocus());
        EXPECT_EQ(box->edit->GetText(), "Camp");
        if (key == KeyEnter) {
            // The entry takes the first Enter; the ok button the next.
            StrikeAndPass(KeyEnter);
            EXPECT_FALSE(box->edit->HasFocus());
            EXPECT_EQ(guiManager.modalHead, box);
        }
        StrikeAndPass(key);
        EXPECT_EQ(guiManager.modalHead, nullptr);
        EXPECT_EQ(Stack(), "menu");
        EXPECT_EQ(SaveNames(), key == KeyEnter ? std::vector<std::string>{"Camp"} : std::vector<std::string>{});
    }
    guiManager.CloseMenu(nullptr);
    gameSession.currentLocation = nullptr;
    gameSession.FreeSaveTree();
}

// The keys the start and save pages' screens once took (Enter on the hero page, F1 on the saved
// games' and the save page) do nothing; the pages' buttons begin a game or ask for a save's name.
TEST_F(SavePageKeysTest, TheStartAndSavePagesActOnTheirButtonsAndNotOnKeysOfTheirOwn) {
    struct Case {
        const char* page;
        const char* key;
        const char* first;  // a widget clicked first, or none
        const char* button;
    };
    const Case cases[] = {
        {"newGame", "enter", "heroMIRE", "play"},
        {"selectGame", "f1", nullptr, "new"},
        {"saveGame", "f1", nullptr, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(guiManager.OpenMenu(c.page));
        Pass(-1, -1);
        if (c.first) ClickOnPage(c.first);
        StrikeAndPass(KeyCode(c.key));
        EXPECT_FALSE(Acted()) << c.key << " acted on the page";
        ClickOnPage(c.button);
        EXPECT_TRUE(Acted()) << "a click on " << c.button << " did nothing";
        gameSession.pendingRequest = 0;
        if (guiManager.modalHead) guiManager.ShowWindow(guiManager.modalHead, false, 0, true);
        guiManager.CloseMenu(nullptr);
        Pass(-1, -1);
    }
}

// Every label on the menu's pages and on the hero choice over the start page that names a key: that
// key, struck on the window, changes what the window shows; on a button it does what a click on the
// button does. A button that waits for a choice (Play) is tried once a hero is chosen by a click.
TEST_F(SavePageKeysTest, EveryKeyALabelNamesActsAsTheLabelSays) {
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    auto* menu = static_cast<GUIMenu*>(guiManager.activeMenu);
    std::vector<std::pair<std::string, const char*>> windows;  // a page, and the window over it
    for (const MenuPage* page : menu->pages) windows.emplace_back(page->name, nullptr);
    windows.emplace_back("main", "choose_hero");
    // The hero buttons a click readies Play with.
    const std::vector<std::pair<std::string, std::string>> choices = {{"newGame", "heroVELT"}, {"choose_hero", "veltor"}};
    int named = 0;
    for (const auto& [page, over] : windows) {
        GUIWindow* window = Fresh(page, over);
        ASSERT_NE(window, nullptr) << page;
        const std::string where = window->name;
        std::vector<std::pair<std::string, std::string>> labelled;  // widget name, text
        for (const GUIObject* widget : window->widgets.widgets)
            if (const auto* label = dynamic_cast<const GUILabel*>(widget); label && widget->visible)
                if (!KeysNamed(label->text.ShownText()).empty()) labelled.emplace_back(widget->name, label->text.ShownText());
        for (const auto& [name, text] : labelled) {
            const std::vector<std::string> keys = KeysNamed(text);
            for (const std::string& key : keys) {
                SCOPED_TRACE(where + ": \"" + text + "\" names " + key);
                ++named;
                const auto ready = [&, &page = page, over = over, &name = name]() -> GUIObject* {
                    GUIWindow* shown = Fresh(page, over);
                    GUIObject* widget = shown ? shown->FindWidget(name.c_str(), 0) : nullptr;
                    if (widget && !widget->enabled)
                        for (const auto& [chooser, choice] : choices)
                            if (chooser == shown->name) Click(*shown->FindWidget(choice.c_str(), 0));
                    return widget;
                };
                ASSERT_NE(ready(), nullptr);
                const std::string before = Seen();
                StrikeAndPass(KeyCode(key.c_str()));
                const std::string struck = Seen();
                EXPECT_NE(struck, before) << "the key does nothing";
                if (keys.size() != 1 || !dynamic_cast<const GUIButton*>(window->FindWidget(name.c_str(), 0))) continue;
                GUIObject* button = ready();
                ASSERT_NE(button, nullptr);
                Click(*button);
                EXPECT_EQ(struck, Seen()) << "the key and a click differ";
            }
        }
    }
    EXPECT_GE(named, 10) << "the labels name fewer keys than the demo's menu has";
    Reset();
}

// A game begun from the hero choice closes the menu and hides the choice; back on the start page, the
// first H shows the choice again.
TEST_F(SavePageKeysTest, BackOnTheStartPageTheFirstHShowsTheHeroChoice) {
    GUIWindow* choice = guiManager.FindWindow("choose_hero", false);
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    Pass(-1, -1);
    StrikeAndPass(KeyCode("h"));
    ASSERT_TRUE(choice->visible);
    guiManager.CloseAll();
    ASSERT_FALSE(choice->visible);
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    Pass(-1, -1);
    StrikeAndPass(KeyCode("h"));
    EXPECT_TRUE(choice->visible);
}

// The hero keys choose as the faces' clicks do: one hero at a time. F1, then F3, leaves Kesh alone
// chosen, and F3 again keeps him; the new game's page names him.
TEST_F(SavePageKeysTest, AHeroKeyChoosesThatHeroInPlaceOfTheOneBefore) {
    const struct {
        const char* page;
        const char* over;  // the window over the page, or none
        const char* heroes[3];
    } windows[] = {{"newGame", nullptr, {"heroVELT", "heroMIRE", "heroKESH"}},
                   {"main", "choose_hero", {"veltor", "mirel", "kesh"}}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.over ? w.over : w.page);
        GUIWindow* window = Fresh(w.page, w.over);
        ASSERT_NE(window, nullptr);
        std::vector<GUIButtonEx*> heroes;
        for (const char* name : w.heroes) {
            heroes.push_back(dynamic_cast<GUIButtonEx*>(window->FindWidget(name, 0)));
            ASSERT_NE(heroes.back(), nullptr) << name;
        }
        for (const char* key : {"f1", "f3", "f3"}) {
            StrikeAndPass(KeyCode(key));
            Pass(-1, -1);
        }
        EXPECT_EQ(std::vector<bool>({heroes[0]->on, heroes[1]->on, heroes[2]->on}), std::vector<bool>({false, false, true}));
        if (GUIObject* name = window->FindWidget("heroName", 0)) {
            EXPECT_EQ(static_cast<GUILabel*>(name)->text.ShownText(), "Kesh");
        }
        if (auto* choice = dynamic_cast<GUIChooseHero*>(window)) {
            EXPECT_EQ(choice->chosenButton, heroes[2]) << "the lit button is the hero Play begins with";
            EXPECT_TRUE(choice->playButton && choice->playButton->enabled);
        }
    }
    Reset();
}

}  // namespace
