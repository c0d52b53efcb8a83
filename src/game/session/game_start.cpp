// Beginning and ending games and quitting: the start, begin-game and quit actions of config.txt,
// what a new game resets, and the close screen on the way out.

#include "app/shell/frame_loop.h"
#include "app/shell/loading_screen.h"
#include "characters/actor/actor.h"
#include "characters/companions/hero_tag.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "events/slide_show.h"
#include "foundation/logging/exception.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "items/item_generator.h"
#include "sound/sound3d.h"
#include "sound/sound_interface.h"
#include "world/location/location.h"
#include "world/location/shortcut_keys.h"
#include "world/sky/time_environment_table.h"

namespace {

constexpr const char* kLoadScreen = "data\\bitmap\\load_screen";
constexpr const char* kCloseScreen = "data\\bitmap\\close_screen";
constexpr int kScreenFrames = 2;

void QuitAnswered(GUIButton* /*button*/, void* /*data*/) { gameSession.RunQuitAction(); }

// What both ways of beginning and the end of a game clear. The windows close while the locations
// still exist: a window's close callback (a talk window's) may still look up the actors it names.
// What the hand holds goes after the locations: an item of an actor goes with its owner, and an
// item nobody keeps any more goes with its widget, so nothing held reaches the next game.
void CloseWindowsAndReleaseLocations(GameSession& session) {
    guiManager.CloseMenu(nullptr);
    guiManager.CloseAll();
    session.ReleaseLocations();
    guiManager.DeleteHeldWidgets();
}

void ResetProgress() {
    notesManager.ResetDialogueStates();
    questLog.Clear();
    globalFlags.SetAll(0);
}

}  // namespace

void GameSession::RunAction(const GameAction& action) {
    const char* argument = action.argument ? action.argument->c_str() : nullptr;
    switch (action.kind) {
        case kActionGui:
            if (argument) guiManager.ShowWindowByName(argument, true, 0, true);
            break;
        case kActionSlideShow:
            if (argument) StartSlideShow(argument);
            break;
        case kActionTrn:
            if (argument) LoadLocation(argument, 1);
            break;
        case kActionMenu:
            if (argument) guiManager.OpenMenu(argument);
            break;
        case kActionBeginNow: BeginNow(); break;
        default: break;
    }
}

void GameSession::StartNewGame() {
    gameSpeed = 1.0;
    endGameRequest = 0;
    paused = 0;
    portalBlocked = 0;
    aiOff = 0;
    playTime = 0.0;
    // The menu takes the screen: the windows the main script opened close first.
    if (startAction.kind == kActionMenu) guiManager.CloseAll();
    RunAction(startAction);
}

void GameSession::BeginGame() {
    guiManager.CloseMenu(nullptr);
    ShowLoadingScreen(kLoadScreen, kScreenFrames, nullptr, false);
    // The progress is left to the begin-game action (its BEGIN_NOW resets it), so that the flags the
    // start menus set reach the game. A game begun while another is held (its locations or its save
    // tree; the menus can begin one from within a game) would carry that game's quests, dialogues and
    // flags into the new one: that progress is cleared here.
    const bool leavesAGame = !visited.empty() || saveTree != nullptr;
    CloseWindowsAndReleaseLocations(*this);
    if (leavesAGame) ResetProgress();
    ResetCheatValues();
    ItemGenerator::ResetCounts();
    FreeSaveTree();
    lastSavePath.clear();
    RunAction(beginGameAction);
    if (beginGameAction.kind == kActionTrn) StartHero(currentLocation);
}

void GameSession::BeginNow() {
    if (!beginLocation) return;
    // Copied: releasing the locations must not take the name from under the load.
    const std::string location = *beginLocation;
    CloseWindowsAndReleaseLocations(*this);
    ResetProgress();
    for (int32_t& slot : shortcutAssignments) slot = 0;
    ResetCheatValues();
    ItemGenerator::ResetCounts();
    FreeSaveTree();
    lastSavePath.clear();
    ResetDayClock();
    StartHero(LoadLocation(location.c_str(), 1));
}

void GameSession::StartHero(Location* location) {
    if (!location) return;
    if (const Actor* hero = AsActor(location->hero)) location->SetStartExperience(hero->experience);
}

void GameSession::EndGame() {
    endGameRequest = 0;
    ShowLoadingScreen(kCloseScreen, kScreenFrames, "C_DrawTextWait", false);
    userName.clear();
    userFolder.clear();
    userFolderName.clear();
    SetHeroTagFromString("VELT", 4);
    FreeSaveTree();
    lastSavePath.clear();
    CloseWindowsAndReleaseLocations(*this);
    ResetProgress();
    ResetCheatValues();
    guiManager.OpenMenu("main");
}

void GameSession::AskQuit() {
    if (guiManager.modalHead && guiManager.modalHead != guiManager.activeMenu) return;
    guiManager.MessageBox(localStrings.Get("msg.wantQuitGame", false), GUIManager::kBoxYes | GUIManager::kBoxNo,
                          "msg_quit", QuitAnswered);
}

void GameSession::RunQuitAction() {
    switch (quitAction.kind) {
        case kActionGui:
        case kActionSlideShow: RunAction(quitAction); return;
        case kActionMenu: RunAction(quitAction); break;
        default: break;
    }
    CloseProgram();
}

void GameSession::CloseProgram() {
    ShowLoadingScreen(kCloseScreen, kScreenFrames, "C_DrawTextOnExit", false);
    quitState = 1;
}

void GameSession::PlayIntro() {
    sound3D.StopAll();
    SoundStop(-1);
    SoundStopMusic();
    SoundStopSpeech();
}
