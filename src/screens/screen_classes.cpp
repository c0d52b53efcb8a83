// The factory rows of the game's own widgets, windows and screens.
#include "screens/screen_classes.h"

#include <memory>

#include "gui/widgets/gui_widget_factory.h"
#include "gui/windows/gui_window_factory.h"
#include "screens/hud/game_memo.h"
#include "screens/hud/gui_button_drop_down_game.h"
#include "screens/hud/gui_hud_button.h"
#include "screens/hud/gui_label_game.h"
#include "screens/hud/gui_slide_bar_game.h"
#include "screens/widgets/gui_button_drop_down.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_compas.h"
#include "screens/widgets/gui_edit.h"
#include "screens/widgets/gui_list.h"
#include "screens/widgets/gui_list_keys.h"
#include "screens/widgets/gui_map.h"
#include "screens/widgets/gui_scrollable.h"
#include "screens/widgets/gui_slide_bar.h"
#include "screens/widgets/gui_tab_control.h"
#include "screens/windows/cut_scene_screen.h"
#include "screens/windows/display_mode_screen.h"
#include "screens/windows/game_lists.h"
#include "screens/windows/gui_choose_hero.h"
#include "screens/windows/gui_cut_scene_dialog.h"
#include "screens/windows/gui_edit_wnd.h"
#include "screens/windows/gui_faces.h"
#include "screens/windows/gui_info.h"
#include "screens/windows/gui_magic.h"
#include "screens/windows/gui_menu.h"
#include "screens/windows/gui_sizeable.h"
#include "screens/windows/gui_skill.h"
#include "screens/windows/gui_spoil.h"
#include "screens/windows/item_combination.h"
#include "screens/windows/new_game_screen.h"
#include "screens/windows/saved_games_screen.h"
#include "screens/windows/select_user_screen.h"
#include "screens/windows/switch_weapon_screen.h"
#include "screens/windows/users_screen.h"
#include "screens/windows/views.h"

namespace {

// Each instantiation is a plain function whose address fills one factory row. The sub-kind is
// unused here but must stay in the signature, which is shared with the makers that choose by it.
template <class Widget>
std::unique_ptr<GUIObject> MakeWidget(const char* /*subKind*/) {
    return std::make_unique<Widget>();
}

// Kept apart from MakeWidget because a window row takes no sub-kind and hands back a GUIWindow; a
// function with another return type would not fit the row.
template <class Window>
std::unique_ptr<GUIWindow> MakeWindow() {
    return std::make_unique<Window>();
}

// The screen is built by default construction, so a class listed with this maker needs a
// constructor without arguments.
template <class Screen>
std::unique_ptr<GUIScreen> MakeScreen() {
    return std::make_unique<Screen>();
}

// These four pass the sub-kind on and return the creator's result as a unique_ptr to GUIObject.
// The conversion has to happen inside a function, since a function pointer does not convert by its
// return type.
std::unique_ptr<GUIObject> MakeHudButton(const char* subKind) { return CreateHudButton(subKind); }
std::unique_ptr<GUIObject> MakeLabelGame(const char* subKind) { return CreateLabelGame(subKind); }
std::unique_ptr<GUIObject> MakeListGame(const char* subKind) { return CreateListGame(subKind); }
std::unique_ptr<GUIObject> MakeMemoGame(const char* subKind) { return CreateMemoGame(subKind); }

}  // namespace

// The item cell's "DYNAMIC" row stays the GUI's own: places make cells without the factory too.
void RegisterGameScreenClasses() {
    // Each call only pairs a word with a maker; no widget, window or screen is built during
    // registration. No word repeats within a kind, so no row in this list replaces another.
    SetGuiObjectMaker("BUTTON_EX", MakeWidget<GUIButtonEx>);
    SetGuiObjectMaker("BUTTON_SOUND", MakeWidget<GUIButtonSound>);
    SetGuiObjectMaker("SCROLL_BAR", MakeWidget<GUIScrollBar>);
    SetGuiObjectMaker("SCROLL_BAR_ELEMENT", MakeWidget<GUIScrollBarElement>);
    // This row makes the plain list only. A drop-down button does not use it for its own "list"
    // key: its LoadKeyword builds a GUIDropDownList directly.
    SetGuiObjectMaker("LIST", MakeWidget<GUIList>);
    SetGuiObjectMaker("LIST_TAG", MakeWidget<GUIListTag>);
    SetGuiObjectMaker("BUTTON_GAME", MakeHudButton);
    SetGuiObjectMaker("LABEL_GAME", MakeLabelGame);
    SetGuiObjectMaker("MAP", MakeWidget<GUIMap>);
    SetGuiObjectMaker("COMPAS", MakeWidget<GUICompas>);
    // In the plain drop-down FillItems and ReadSetting do nothing, so its choices come from the
    // definition's keys or from SetItems.
    SetGuiObjectMaker("BUTTON_DROP_DOWN", MakeWidget<GUIButtonDropDown>);
    SetGuiObjectMaker("BUTTON_DROP_DOWN_GAME", CreateButtonDropDownGame);
    SetGuiObjectMaker("SLIDE_BAR", MakeWidget<GUISlideBar>);
    // The creator already has the maker's type and needs no wrapper. It answers null for a
    // sub-kind word it does not know, so a row can yield no object.
    SetGuiObjectMaker("SLIDE_BAR_GAME", CreateSlideBarGame);
    SetGuiObjectMaker("LIST_KEYS", MakeWidget<GUIListKeys>);
    SetGuiObjectMaker("TAB_BUTTON", MakeWidget<GUITabButton>);
    SetGuiObjectMaker("TAB_CONTROL", MakeWidget<GUITabControl>);
    SetGuiObjectMaker("EDIT", MakeWidget<GUIEdit>);
    SetGuiObjectMaker("LIST_GAME", MakeListGame);
    SetGuiWindowMaker("GUIMenu", MakeWindow<GUIMenu>);
    SetGuiWindowMaker("GUIEditWnd", MakeWindow<GUIEditWnd>);
    SetGuiWindowMaker("GUICutSceneDialog", MakeWindow<GUICutSceneDialog>);
    // An object row among the windows: the function called decides which factory it joins, not its
    // place in the list.
    SetGuiObjectMaker("MEMO_GAME", MakeMemoGame);
    SetGuiWindowMaker("GUITextView", MakeWindow<GUITextView>);
    SetGuiWindowMaker("GUIDialView", MakeWindow<GUIDialView>);
    SetGuiWindowMaker("GUIQuestView", MakeWindow<GUIQuestView>);
    SetGuiWindowMaker("GUIActorView", MakeWindow<GUIActorView>);
    SetGuiWindowMaker("GUIChooseHero", MakeWindow<GUIChooseHero>);
    SetGuiWindowMaker("GUIFaces", MakeWindow<GUIFaces>);
    SetGuiWindowMaker("GUISpoil", MakeWindow<GUISpoil>);
    SetGuiWindowMaker("GUIInfo", MakeWindow<GUIInfo>);
    SetGuiWindowMaker("GUISizeable", MakeWindow<GUISizeable>);
    SetGuiWindowMaker("GUIItemComb", MakeWindow<GUIItemComb>);
    SetGuiWindowMaker("GUISkill", MakeWindow<GUISkill>);
    SetGuiWindowMaker("GUIMagic", MakeWindow<GUIMagic>);
    // The words are text independent of the C++ class names. Renaming a class leaves its word
    // alone, while changing a word breaks whatever still asks for the old one.
    SetGuiScreenMaker("DISPLAY_MODE", MakeScreen<DisplayModeScreen>);
    SetGuiScreenMaker("CUT_SCENE", MakeScreen<CutSceneScreen>);
    SetGuiScreenMaker("SWITCH_WEAPON", MakeScreen<SwitchWeaponScreen>);
    SetGuiScreenMaker("NEW_GAME", MakeScreen<NewGameScreen>);
    SetGuiScreenMaker("USERS", MakeScreen<UsersScreen>);
    SetGuiScreenMaker("SELECT_USER", MakeScreen<SelectUserScreen>);
    SetGuiScreenMaker("SELECT_GAME", MakeScreen<SelectGameScreen>);
    SetGuiScreenMaker("SAVE_GAME", MakeScreen<SaveGameScreen>);
}
