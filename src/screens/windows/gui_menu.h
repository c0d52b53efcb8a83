#pragma once
// The menu: one special window (gui.cfg "menu") holding pages, each a window of its own declared in
// the menu's file. Page buttons carry menu actions: open a page on top, replace the top page, go
// back, ask to quit, or play a slide show; a switch button picks the first of several actions whose
// condition holds on the state of the game screen it is bound to. A page may name a background
// location, which the menu loads once and makes current while the page shows, so the world runs
// behind the menu; the location that was current when the menu opened comes back when it closes.
//
// Menu keys: (bkgTRN PATH) a background location file; (screen ...) a page. Page keys: (bkg NAME)
// the base name of one of the bkgTRN files; (menuButton WORD [ARGUMENT] widget keys ...) or
// (menuButton (switchAction (X COND VALUE WORD [ARGUMENT]) ...) widget keys ...). Words: OPEN page,
// REPLACE page, BACK, QUIT_GAME, QUIT, NEW, SLIDE path; conditions EQUAL, LESS, LESS_EQUAL, GREAT,
// GREAT_EQUAL, DEFAULT.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/containers/dyn_array.h"
#include "gui/windows/gui_window.h"

class GUIButton;
class GUIMenu;
class GUIScreen;
class Location;
struct ParconList;

struct MenuAction {
    enum Kind : uint8_t {
        kNone = 0,
        kOpen = 1,
        kReplace = 2,
        kBack = 3,
        kQuitGame = 4,
        kQuit = 5,
        kNew = 6,
        kSlide = 7,
        kSwitch = 8,
    };

    virtual ~MenuAction() = default;
    // The kind of an action word (exact); kNone for any other word.
    static uint8_t KindOfWord(const char* word);
    // WORD and, for OPEN and REPLACE, the next word, for SLIDE the next item as a path. The cursor is
    // on the item before WORD.
    static std::unique_ptr<MenuAction> Read(ParconCursor& cursor);

    uint8_t kind = kNone;
    std::string argument;  // the page name or the slide-show path; empty: none
};

struct MenuSwitchCase {
    enum Condition : int32_t {
        kInvalid = 0,
        kEqual = 1,
        kLess = 2,
        kLessEqual = 3,
        kGreat = 4,
        kGreatEqual = 5,
        kDefault = 6,
    };

    static int32_t ConditionOfWord(const char* word);
    // Whether the case holds for the screen's state.
    bool Holds(uint8_t state) const;

    int32_t condition = kInvalid;
    int32_t value = 0;
    std::unique_ptr<MenuAction> action;  // never a switch; null when the case stopped early
};

struct MenuSwitchAction : MenuAction {
    MenuSwitchAction() { kind = kSwitch; }
    // The cases of a (switchAction ...) list, in order.
    void ReadCases(ParconList* list);

    DynArray<MenuSwitchCase*> cases;  // owned
    ~MenuSwitchAction() override;
};

class MenuPage : public GUIWindow {
public:
    ~MenuPage() override;
    void Clear() override;
    // "bkg" and "menuButton", then the window's keys.
    bool LoadKeyword(ParconCursor& cursor) override;
    // Both hand the button to the menu.
    void OnButtonClick(GUIButton* button) override;
    void OnButtonShortcut(GUIButton* button) override;

    std::string background;  // lower-cased base name; empty: none
    GUIMenu* menu = nullptr;
};

class GUIMenu : public GUIWindow {
public:
    ~GUIMenu() override;
    // A file that gives no page raises the fatal error naming it.
    bool LoadFile(const char* path) override;
    // "bkgTRN" and "screen", then the window's keys.
    bool LoadKeyword(ParconCursor& cursor) override;
    void SetScreenSize(int32_t screenW, int32_t screenH, bool withContents) override;
    // The current page's, with its result; false without a page.
    bool HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // Only the current page; the menu draws nothing of its own.
    void Render() override;

    // Hides, then shows the named page alone, remembering the current location; false when the menu
    // has no such page.
    bool ShowPage(const char* page);
    // Closes every page and makes the remembered location current again.
    void Hide();
    // Hide, then menu mode ends.
    void Close();
    bool OpenPageByName(const char* page, bool replace, uint8_t valueKind, const void* value);
    // The page's default screen takes the value (kind 0 clears it); the page goes on top of the
    // history, or in place of the top page with replace. True.
    bool OpenPage(MenuPage* page, bool replace, uint8_t valueKind, const void* value);
    // Closes the top page; false when none is left open then (or none was).
    bool GoBack();
    MenuPage* FindPage(const char* page) const;
    // The button's click-callback action with the button's screen.
    void OnPageButton(GUIButton* button);
    void Execute(const MenuAction* action, GUIScreen* screen);
    // The page's background location, loaded on first use; null when it has none or it cannot be
    // loaded (then it is dropped).
    Location* BackgroundOf(const MenuPage* page);

    DynArray<Location*> backgrounds;  // owned; sorted by base name
    DynArray<MenuPage*> pages;        // owned; sorted by name
    DynArray<MenuPage*> history;      // the last is the top
    MenuPage* currentPage = nullptr;
    // The location current when the menu opened; a script line may free it while the menu shows.
    WeakRef<Location> savedLocation;

private:
    void SetPage(MenuPage* page, bool soft);
    void AddBackground(const char* path);
    void AddPage(ParconCursor& cursor);
};
