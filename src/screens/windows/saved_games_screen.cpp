/*
 * Lists a player's saves with a thumbnail of the selected one, and lets the player start a new
 * game or write a new save. OnShow fills the list and face through ShowPlayer; after that
 * HandleInput compares the selected row with previewIndex and swaps the texture, which Render
 * draws over the preview widget. The preview holds one texture reference, so each path that drops
 * or replaces it goes through ReleasePreview. Questions to the player are answered later through
 * the callbacks SaveUnderName and RestartOnYes, which get the screen back as a plain pointer.
 */
#include "screens/windows/saved_games_screen.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/textures/texture_manager.h"
#include "characters/companions/hero_tag.h"
#include "foundation/text/localisation.h"
#include "foundation/files/pak_stream.h"
#include "foundation/text/text_helpers.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "game/saves/save_info.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "platform/render/render_device.h"
#include "screens/windows/game_lists.h"
#include "screens/windows/select_user_screen.h"

namespace {

// The folder of the screen's player: the value, else the current user's, else none.
std::string PlayerFolder(const GUIScreen& screen) {
    if (const char* value = screen.GetStringValue()) return value;
    return gameSession.userFolderName;
}

// The face of the value's profile, or without one the active hero while a user is current.
void ShowPlayerFace(GUIObject* face, const UserProfile* profile) {
    if (!face) return;
    // Tag 0 remains when there is neither a profile nor a current user, and ShowHeroFace then
    // hides the face.
    uint32_t hero = 0;
    if (profile) hero = profile->hero;
    else if (!gameSession.userFolder.empty()) hero = currentHeroTag;
    ShowHeroFace(face, hero);
}

// Saves live in the user's data folder, outside the game's file system: a thumbnail under the save
// folder is opened at its host path, every other texture as usual.
class SaveFolderStream : public PakStream {
public:
    int Open(const char* path, int modeChar) override {
        std::string host;
        // If one of these tests fails, or the host file does not exist, the path falls through to
        // the ordinary lookup below.
        if (path && IsInSaveFolder(path) && gameSession.ResolveSavePath(path, host)) {
            std::error_code error;
            // The overload with an error code reports a failed file query as false instead of
            // throwing.
            if (std::filesystem::is_regular_file(host, error)) return FileStream::Open(host.c_str(), modeChar);
        }
        return PakStream::Open(path, modeChar);
    }

private:
    static bool IsInSaveFolder(const char* path) {
        if (!gameSession.saveFolder) return false;
        // The closing backslash makes the match end at a folder name: with the save folder "save",
        // "save\one" matches but "save2\one" does not.
        const std::string prefix = *gameSession.saveFolder + "\\";
        // Both are lower-cased: texture names and the save folder.
        return std::strncmp(path, prefix.c_str(), prefix.size()) == 0;
    }
};

void SaveUnderName(const char* text, void* object) {
    // The pointer must be the SaveGameScreen that StartNew passed to the input box, since a cast
    // from void* checks nothing.
    auto* screen = static_cast<SaveGameScreen*>(object);
    if (!text || !screen) return;
    gameSession.SaveToNextSlot(text, false);
    // Passing the screen's own list makes OnListChanged refill it, so the new save appears at
    // once.
    screen->OnListChanged(screen->list);
}

void RestartOnYes(GUIButton* /*button*/, void* object) {
    if (object) static_cast<SelectGameScreen*>(object)->StartNew();
}

}  // namespace

// --- Common ---

SavedGamesScreen::~SavedGamesScreen() { ReleasePreview(); }

void SavedGamesScreen::BindWidget(GUIObject* widget) {
    const uint32_t tag = widget->actionTag;
    if (tag == MakeTag4("LIST")) {
        // The kind bit tells that the widget is a list, not which list class it is; the
        // dynamic_cast leaves null for one that holds something other than saved games.
        if (widget->kindBits & kGuiListKind) list = dynamic_cast<SavedGameList*>(widget);
    } else if (tag == MakeTag4("TITL")) {
        if (widget->kindBits & kGuiLabelKind) title = static_cast<GUILabel*>(widget);
    } else if (tag == MakeTag4("FACE")) {
        face = widget;
    } else if (tag == MakeTag4("SCR")) {
        preview = widget;
    }
}

void SavedGamesScreen::FillList() {
    if (!list) return;
    std::vector<SaveInfo> saves;
    const std::string folder = PlayerFolder(*this);
    gameSession.ListSaves(saves, folder.c_str(), true);
    list->FillGames(saves);
}

void SavedGamesScreen::ReleasePreview() {
    // The index goes back to -1 together with the texture, so the next UpdatePreview sees a
    // selected row as new and loads its picture again.
    previewIndex = -1;
    if (previewTexture) textureManager.ReleaseTexture(previewTexture);
    previewTexture = nullptr;
}

void SavedGamesScreen::UpdatePreview() {
    if (!list || !preview) return;
    // Starts at -1, the same value that ReleasePreview leaves, so no selection and no preview
    // count as equal.
    int32_t index = -1;
    auto* row = static_cast<GameListItem*>(list->GetSelected(&index));
    if (index == previewIndex) return;
    ReleasePreview();
    // Set after ReleasePreview, which resets it, and before the return below, so that a row
    // without a save is not looked at again in each frame.
    previewIndex = index;
    if (!row || !row->save) return;
    const std::string& path = row->save->path;
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    // The extension is cut only when the last dot lies behind the last slash: "saves\one.sav"
    // becomes "saves\one", while "my.dir\one" keeps its dot because it belongs to the folder.
    const std::string bare = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot)
                                                                                                      : path;
    previewTexture = textureManager.GetTexture(0, bare.c_str());
    // Loaded now, so that the picture is drawn in this frame.
    if (previewTexture) {
        // The texture's file may lie in the user's data folder, which the plain PakStream lookup
        // does not cover, so the pending load runs through this stream.
        SaveFolderStream stream;
        textureManager.LoadPending(stream, "");
    }
}

void SavedGamesScreen::HandleInput(bool /*mouseAllowed*/, bool /*keyboardAllowed*/) { UpdatePreview(); }

void SavedGamesScreen::Render() {
    // A texture that did not load has handle 0; the preview widget then gets no picture.
    if (!preview || !previewTexture || previewTexture->handle == 0 || !renderDevice) return;
    ApplyGuiFilter(true);
    renderDevice->SetTexture(0, previewTexture->handle);
    preview->DrawBox(0xFFFFFFFFu, 0);
}

// Released on both entering and leaving the page; on an active page the next HandleInput loads the
// picture again.
void SavedGamesScreen::OnPageActive(bool /*active*/) { ReleasePreview(); }

const UserProfile* SavedGamesScreen::ShowPlayer() {
    const char* value = GetStringValue();
    // The profiles are read before the lookup, so the pointer found belongs to the refreshed set.
    gameSession.RefreshUsers();
    const UserProfile* profile = value ? gameSession.FindUserByFolder(value) : nullptr;
    FillList();
    ShowPlayerFace(face, profile);
    return profile;
}

// --- SELECT_GAME ---

void SelectGameScreen::OnShow(bool visible) {
    // Done before the visibility test, so that a hidden screen holds no texture.
    ReleasePreview();
    if (!visible) return;
    const UserProfile* profile = ShowPlayer();
    if (title) title->SetText(profile ? profile->name.c_str() : localStrings.Get("gui.menu.selectGame", true));
}

void SelectGameScreen::StartNew() {
    gameSession.RefreshUsers();
    // Without a value, or with a folder that no profile has, the current user stays and the new
    // game is still requested.
    if (const char* value = GetStringValue())
        if (const UserProfile* profile = gameSession.FindUserByFolder(value)) gameSession.SelectProfile(profile);
    gameSession.pendingRequest = 1;
}

void SelectGameScreen::OnWidgetClick(GUIObject* widget) {
    if (!widget) return;
    if (widget->actionTag == MakeTag4("NEW")) {
        StartNew();
    } else if (widget->actionTag == MakeTag4("REST")) {
        // Nothing restarts here: the box carries the screen along, and RestartOnYes calls StartNew
        // on it.
        guiManager.MessageBox(localStrings.Get("msg.restartGame", true), GUIManager::kBoxYes | GUIManager::kBoxNo,
                              "msg_restart_game", RestartOnYes, UnownedCloseObject(this));
    }
}

// A missing list counts as an empty one and gives 0.
uint8_t SelectGameScreen::GetState() { return list && list->Count() > 0 ? 1 : 0; }

// --- SAVE_GAME ---

void SaveGameScreen::OnShow(bool visible) {
    ReleasePreview();
    if (visible) ShowPlayer();
}

void SaveGameScreen::OnWidgetClick(GUIObject* widget) {
    if (widget && widget->actionTag == MakeTag4("NEW")) StartNew();
}

void SaveGameScreen::StartNew() {
    std::string name;
    // The proposed name is the location's short title, else the general save name, else an empty
    // string.
    if (const char* shortTitle = LocationShortTitle()) name = shortTitle;
    else if (const char* text = localStrings.Get("saveName", true)) name = text;
    // The save itself is written by SaveUnderName once the box hands back a text.
    guiManager.InputBox(localStrings.Get("msg.giveSaveName", true), name.c_str(), SaveUnderName,
                        UnownedCloseObject(this), 300.0f);
}

void SaveGameScreen::OnListChanged(GUIObject* changed) {
    if (changed && changed == static_cast<GUIObject*>(list)) FillList();
}
