#pragma once
// SELECT_GAME and SAVE_GAME: the saved games of a player in the list "LIST" (a LIST_GAME GAMES
// list), the hero's face "FACE", and the thumbnail of the selected save drawn over the widget
// "SCR". The player is the screen's string value (a profile's folder name, as the profile list
// hands it in), else the current user.
//
// SELECT_GAME also titles the label "TITL" with the player's name; its button "NEW" begins a new
// game for that player, "REST" asks first. SAVE_GAME's "NEW" asks for a name and saves anew.

#include <cstdint>

#include "screens/windows/gui_screen.h"

struct Texture;
class GUILabel;
class SavedGameList;
class UserProfile;

class SavedGamesScreen : public GUIScreen {
public:
    ~SavedGamesScreen() override;

    void BindWidget(GUIObject* widget) override;
    // Every frame: the thumbnail follows the selection. The screen has no shortcut of its own; only
    // the button "NEW" acts.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // The thumbnail fills the preview widget.
    void Render() override;
    void OnPageActive(bool active) override;

    // The list again from the player's folder.
    void FillList();
    // On showing: the player the screen's value names (none when unknown), the list refilled and the
    // player's face shown.
    const UserProfile* ShowPlayer();
    // The thumbnail is given back to the texture manager.
    void ReleasePreview();
    // Loads the selected save's thumbnail when the selection changed.
    void UpdatePreview();

    SavedGameList* list = nullptr;  // not owned
    GUIObject* face = nullptr;      // not owned
    GUILabel* title = nullptr;      // not owned
    GUIObject* preview = nullptr;   // not owned
    Texture* previewTexture = nullptr;  // one reference
    int32_t previewIndex = -1;
};

class SelectGameScreen : public SavedGamesScreen {
public:
    void OnShow(bool visible) override;
    void OnWidgetClick(GUIObject* widget) override;
    uint8_t GetState() override;

    // The button "NEW": the player of the screen becomes the current user and a new game is requested.
    void StartNew();
};

class SaveGameScreen : public SavedGamesScreen {
public:
    void OnShow(bool visible) override;
    void OnWidgetClick(GUIObject* widget) override;
    void OnListChanged(GUIObject* changed) override;
    // The button "NEW": asks for a name and saves under it in a new file.
    void StartNew();
};
