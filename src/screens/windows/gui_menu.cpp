// The menu window, its pages and the actions of their buttons.
#include "screens/windows/gui_menu.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "events/slide_show.h"
#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "foundation/logging/missing_lookup.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_button.h"
#include "gui/manager/gui_manager.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/gui_screen.h"
#include "world/location/location.h"
#include "world/location/location_path_rules.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the menu and its pages, the words of its actions and of a switch's conditions.
constexpr auto kMenuKeys = MakeKeyTable("GUI GUIMenu", "gui/*",
    "OPEN",
    "REPLACE",
    "BACK",
    "QUIT_GAME",
    "QUIT",
    "NEW",
    "SLIDE",
    "EQUAL",
    "LESS",
    "LESS_EQUAL",
    "GREAT",
    "GREAT_EQUAL",
    "DEFAULT",
    "bkg",
    "menuButton",
    "bkgTRN",
    "screen");
const KeyTableRegistration kMenuKeysRegistered(kMenuKeys);

}  // namespace

namespace {

std::string Lower(const char* text) {
    std::string lower = text ? text : "";
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

int CompareBackground(std::string_view key, const Location* location) {
    const int c = key.compare(location->baseName ? location->baseName : "");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int ComparePage(std::string_view key, const MenuPage* page) {
    const int c = key.compare(page->name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A loaded location has a terrain grid.
bool IsLoaded(const Location* location) { return location->cellsX > 0; }

void DeleteLocation(Location* location) {
    // The session must not keep pointing at a location that goes.
    if (gameSession.currentLocation == location) gameSession.SetCurrent(nullptr);
    if (gameSession.menuLocation == location) gameSession.menuLocation = nullptr;
    location->Clear();
    delete location;
}

}  // namespace

// --- Actions ---

uint8_t MenuAction::KindOfWord(const char* word) {
    static const char* const words[] = {kMenuKeys("OPEN"),      kMenuKeys("REPLACE"), kMenuKeys("BACK"),
                                        kMenuKeys("QUIT_GAME"), kMenuKeys("QUIT"),    kMenuKeys("NEW"),
                                        kMenuKeys("SLIDE")};
    if (!word) return kNone;
    for (uint8_t i = 0; i < 7; ++i)
        if (std::strcmp(words[i], word) == 0) return static_cast<uint8_t>(i + 1);
    return kNone;
}

std::unique_ptr<MenuAction> MenuAction::Read(ParconCursor& cursor) {
    auto action = std::make_unique<MenuAction>();
    action->kind = KindOfWord(cursor.NextString(true, ""));
    if (action->kind == kOpen || action->kind == kReplace) {
        action->argument = cursor.NextString(true, "");
    } else if (action->kind == kSlide) {
        std::string buffer;
        const char* path = cursor.NextPath(&buffer, true, nullptr);
        action->argument = path ? path : "";
    }
    return action;
}

int32_t MenuSwitchCase::ConditionOfWord(const char* word) {
    static const char* const words[] = {kMenuKeys("EQUAL"), kMenuKeys("LESS"),        kMenuKeys("LESS_EQUAL"),
                                        kMenuKeys("GREAT"), kMenuKeys("GREAT_EQUAL"), kMenuKeys("DEFAULT")};
    if (!word) return kInvalid;
    for (int32_t i = 0; i < 6; ++i)
        if (std::strcmp(words[i], word) == 0) return i + 1;
    return kInvalid;
}

bool MenuSwitchCase::Holds(uint8_t state) const {
    const int32_t s = state;
    switch (condition) {
        case kEqual: return s == value;
        case kLess: return s < value;
        case kLessEqual: return s <= value;
        case kGreat: return s > value;
        case kGreatEqual: return s >= value;
        case kDefault: return true;
        default: return false;
    }
}

MenuSwitchAction::~MenuSwitchAction() {
    for (MenuSwitchCase* c : cases) delete c;
}

void MenuSwitchAction::ReadCases(ParconList* list) {
    ParconCursor c(list);
    while (c.Next()) {
        ParconList* item = c.CurrentList();
        if (!item) continue;
        // The case's first word names it only for the reader of the file.
        ParconCursor cc(item);
        auto entry = std::make_unique<MenuSwitchCase>();
        entry->condition = MenuSwitchCase::ConditionOfWord(cc.NextString(true, ""));
        entry->value = cc.NextInt(true, 0);
        if (entry->condition != MenuSwitchCase::kInvalid) entry->action = MenuAction::Read(cc);
        cases.Append(entry.release());
    }
}

// --- Page ---

MenuPage::~MenuPage() { MenuPage::Clear(); }

void MenuPage::Clear() {
    background.clear();
    GUIWindow::Clear();
}

bool MenuPage::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (key && std::strcmp(key, kMenuKeys("bkg")) == 0) {
        background = Lower(c.NextString(true, ""));
        return true;
    }
    if (!key || std::strcmp(key, kMenuKeys("menuButton")) != 0) return GUIWindow::LoadKeyword(c);
    std::unique_ptr<MenuAction> action;
    if (c.IsNextListNamed("switchAction")) {
        c.NextList();
        auto switchAction = std::make_unique<MenuSwitchAction>();
        switchAction->ReadCases(c.CurrentList());
        action = std::move(switchAction);
    } else {
        action = MenuAction::Read(c);
    }
    // The button reads the later items of the list as its widget keys; it owns the action. A key
    // the reader refuses throws before the page takes the button, which then goes with this scope.
    auto button = std::make_unique<GUIButtonEx>();
    LoadWidget(button.get(), c);
    button.release()->SetClickAction(nullptr, OwnedCloseObject(action.release()));
    return true;
}

void MenuPage::OnButtonClick(GUIButton* button) {
    if (menu) menu->OnPageButton(button);
}

void MenuPage::OnButtonShortcut(GUIButton* button) {
    if (menu) menu->OnPageButton(button);
}

// --- Menu ---

GUIMenu::~GUIMenu() {
    for (MenuPage* page : pages) delete page;
    pages.Clear();
    history.Clear();
    currentPage = nullptr;
    for (Location* location : backgrounds) DeleteLocation(location);
    backgrounds.Clear();
}

bool GUIMenu::LoadFile(const char* path) {
    if (!GUIWindow::LoadFile(path)) return false;
    // Nothing could start or load a game from a menu without a page to show.
    if (pages.count == 0) FatalErrorAt(path, 0, "\"%s\": the menu has no pages (no named \"screen\" list)", path);
    return true;
}

bool GUIMenu::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (key && std::strcmp(key, kMenuKeys("bkgTRN")) == 0) {
        AddBackground(c.NextString(true, ""));
        return true;
    }
    if (key && std::strcmp(key, kMenuKeys("screen")) == 0) {
        AddPage(c);
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

void GUIMenu::AddBackground(const char* path) {
    // Only named now; the file is read when a page first shows it.
    auto* location = new Location();
    location->SetNames(path);
    int32_t index = 0;
    BinarySearch(backgrounds.data, backgrounds.count, std::string_view(location->baseName ? location->baseName : ""),
                 CompareBackground, &index);
    backgrounds.Insert(index, &location);
}

void GUIMenu::AddPage(ParconCursor& c) {
    auto page = std::make_unique<MenuPage>();
    page->menu = this;
    page->SetTemplate(this);
    page->manager = manager;
    page->Load(c);
    if (page->name.empty()) return;
    if (manager) page->SetScreenSize(manager->screenWidth, manager->screenHeight, true);
    int32_t index = 0;
    BinarySearch(pages.data, pages.count, std::string_view(page->name), ComparePage, &index);
    MenuPage* made = page.release();
    pages.Insert(index, &made);
}

void GUIMenu::SetScreenSize(int32_t screenW, int32_t screenH, bool withContents) {
    GUIWindow::SetScreenSize(screenW, screenH, withContents);
    for (MenuPage* page : pages) page->SetScreenSize(screenW, screenH, withContents);
}

bool GUIMenu::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    return currentPage ? currentPage->HandleInput(mouseAllowed, keyboardAllowed) : false;
}

void GUIMenu::Render() {
    if (currentPage) currentPage->Render();
}

MenuPage* GUIMenu::FindPage(const char* page) const {
    int32_t index = 0;
    if (!page || !BinarySearch(pages.data, pages.count, std::string_view(page), ComparePage, &index)) return nullptr;
    return pages[index];
}

bool GUIMenu::ShowPage(const char* page) {
    Hide();
    MenuPage* found = FindPage(page);
    if (!found) {
        if (page && *page) ReportMissing("menu page", page, name.c_str());
        return false;
    }
    savedLocation = gameSession.currentLocation;
    history.Clear();
    return OpenPage(found, false, 0, nullptr);
}

void GUIMenu::Hide() {
    SetPage(nullptr, true);
    for (int32_t i = history.count - 1; i >= 0; --i) {
        history[i]->visible = false;
        history[i]->OnVisibilityChanged(false);
    }
    history.Clear();
    gameSession.menuLocation = nullptr;
    // A location freed meanwhile (a script line) is not made current again.
    if (Location* back = savedLocation) gameSession.SetCurrent(back);
    savedLocation = nullptr;
}

void GUIMenu::Close() {
    Hide();
    if (manager) manager->CloseMenu(this);
}

bool GUIMenu::OpenPageByName(const char* page, bool replace, uint8_t valueKind, const void* value) {
    MenuPage* found = FindPage(page);
    if (!found && page && *page) ReportMissing("menu page", page, name.c_str());
    return found && OpenPage(found, replace, valueKind, value);
}

bool GUIMenu::OpenPage(MenuPage* page, bool replace, uint8_t valueKind, const void* value) {
    if (page && page->screens) page->screens->SetDefaultValue(valueKind, value);
    SetPage(page, true);
    if (replace && history.count > 0) {
        history[history.count - 1] = page;
    } else {
        history.Append(page);
    }
    return true;
}

bool GUIMenu::GoBack() {
    if (history.count == 0) return false;
    history.RemoveAt(history.count - 1);
    if (history.count > 0) {
        SetPage(history[history.count - 1], false);
        return true;
    }
    SetPage(nullptr, false);
    return false;
}

void GUIMenu::SetPage(MenuPage* page, bool soft) {
    if (currentPage) {
        if (soft) {
            if (currentPage->screens) currentPage->screens->SetActive(false);
        } else {
            currentPage->visible = false;
            currentPage->OnVisibilityChanged(false);
        }
    }
    Location* before = BackgroundOf(currentPage);
    Location* after = BackgroundOf(page);
    if (before != after) {
        if (after) after->SetEditMode(false);
        gameSession.SetCurrent(after);
    }
    // The menu's scene: the page's background, or for a page without one (the in-game pages) the
    // game it was opened over. A game saved from the save page is that game, with its location.
    gameSession.menuLocation = after ? after : savedLocation.Get();
    currentPage = page;
    if (!page) return;
    if (soft) {
        page->visible = true;
        page->OnVisibilityChanged(false);
    } else if (page->screens) {
        page->screens->SetActive(true);
    }
    // A page is no window of the visible stack, so its switch buttons hear nothing of the windows
    // they open being hidden meanwhile (a game begun from the hero choice hides it): each takes the
    // state of its window now, or its first press would only close what is already closed.
    page->SyncToggles();
}

Location* GUIMenu::BackgroundOf(const MenuPage* page) {
    if (!page || page->background.empty()) return nullptr;
    int32_t index = 0;
    if (!BinarySearch(backgrounds.data, backgrounds.count, std::string_view(page->background), CompareBackground, &index))
        return nullptr;
    Location* location = backgrounds[index];
    if (IsLoaded(location)) return location;
    const std::string path = location->filePath ? location->filePath : "";
    Location* loaded = nullptr;
    // The file name comes from the menu's file: it must stay inside the data folders.
    if (!IsScriptReadPathAllowed(path.c_str())) {
        debugLog->Printf("Menu %s: background location refused, the path leaves the data folders: %s\n",
                         name.c_str(), path.c_str());
    } else {
        loaded = gameSession.CreateLocation(path.c_str());
    }
    DeleteLocation(location);
    if (loaded) {
        backgrounds[index] = loaded;
    } else {
        backgrounds.RemoveAt(index);
    }
    return loaded;
}

void GUIMenu::OnPageButton(GUIButton* button) {
    if (!button) return;
    Execute(static_cast<const MenuAction*>(button->userData.get()), button->actionScreen);
}

void GUIMenu::Execute(const MenuAction* action, GUIScreen* screen) {
    if (!action) return;
    switch (action->kind) {
        case MenuAction::kOpen:
        case MenuAction::kReplace:
            OpenPageByName(action->argument.c_str(), action->kind == MenuAction::kReplace, 0, nullptr);
            break;
        case MenuAction::kBack:
            if (!GoBack()) Close();
            break;
        case MenuAction::kQuitGame: gameSession.AskQuit(); break;
        case MenuAction::kSlide: StartSlideShow(action->argument.c_str()); break;
        case MenuAction::kSwitch: {
            if (!screen) return;
            const uint8_t state = screen->GetState();
            for (const MenuSwitchCase* c : static_cast<const MenuSwitchAction*>(action)->cases) {
                if (!c->Holds(state)) continue;
                Execute(c->action.get(), screen);
                return;
            }
            break;
        }
        default: break;  // QUIT and NEW do nothing
    }
}
