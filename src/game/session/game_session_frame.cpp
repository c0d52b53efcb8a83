// The session's frame step: runs once per frame after the GUI had its input. The requests that
// menus, dialogs and events stored are carried out here, so that none of them changes the game
// inside the caller that asked.

#include <string>
#include <utility>

#include "app/draw/screen_capture.h"
#include "app/shell/frame_loop.h"
#include "app/shell/key_bindings.h"
#include "characters/actor/actor.h"
#include "characters/ai/level_scaling.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "game/bindings/script_paths.h"
#include "game/session/game_session.h"
#include "game/bindings/script_bindings.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_msg.h"
#include "gui/windows/gui_window.h"
#include "platform/lua/script_compat.h"
#include "screens/widgets/gui_button_ex.h"
#include "world/location/location.h"

namespace {

// The editor's picture of the location, written beside its files.
constexpr int kEditCaptureWidth = 256;
constexpr int kEditCaptureHeight = 192;
// The windows hidden by Escape: those docked at the left or right edge.
constexpr uint32_t kEscapeHiddenEdges = GUIWindow::kLeftEdge | GUIWindow::kRightEdge;
constexpr const char* kInGameMenuPage = "mainInGame";

// The key of the action struck this frame; 0 when none.
int StruckKey(const char* action) {
    const KeyBinding* binding = keyBindings.Find(action);
    return binding ? binding->WasStruck() : 0;
}

bool BindingStruck(const char* action) { return StruckKey(action) != 0; }

// A key's name as the console's lines name the keys that ask ("F9").
std::string KeyLabel(int code) {
    std::string label = KeyName(code);
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
    return label;
}

const char* LocalText(const char* key, const char* fallback) {
    const char* text = localStrings.Get(key, true);
    return text ? text : fallback;
}

void SaveLocationAnswered(GUIButton* /*button*/, void* /*data*/) {
    Location* location = gameSession.currentLocation;
    if (location && location->filePath) {
        const std::string name = location->filePath;
        gameSession.WriteLocation("F10", *location, name.c_str(), true);
    }
}

// The editor's reload: a damaged file leaves the location being edited as it is.
void LoadLocationAnswered(GUIButton* /*button*/, void* /*data*/) {
    Location* location = gameSession.currentLocation;
    if (!location || !location->filePath) return;
    const std::string name = location->filePath;
    gameSession.LoadAskedLocation("F11", name.c_str(), 0, 0);
}

void CheatEntered(const char* text, void* /*object*/) { gameSession.RunCheat(text); }

void BreakCutsceneAnswered(GUIButton* /*button*/, void* /*data*/) {
    Location* location = gameSession.currentLocation;
    if (location && location->behaviours) location->behaviours->BreakCutscenes();
}

void MenuAnswered(GUIButton* /*button*/, void* /*data*/) { guiManager.OpenMenu(kInGameMenuPage); }

// "msg_break_intro": the message box asking whether to break off the running cutscene.
void ShowBreakCutsceneBox() {
    GUIWindow* clone = guiManager.CloneWindow("msg", "msg_break_intro", nullptr);
    if (!clone) return;
    if (auto* box = dynamic_cast<GUIMsg*>(clone)) {
        box->SetText(localStrings.Get("msg.wantBreakScene", false));
        if (GUIButtonEx* yes = box->AddButton(localStrings.Get("keyCaption.yes", false), BreakCutsceneAnswered,
                                              UnownedCloseObject())) {
            yes->shortcut.AddKey(KeyEnter);
            yes->closer = true;
        }
        if (GUIButtonEx* menu =
                box->AddButton(localStrings.Get("keyCaption.menu", false), MenuAnswered, UnownedCloseObject()))
            menu->closer = true;
        if (GUIButtonEx* cancel =
                box->AddButton(localStrings.Get("keyCaption.cancel", false), nullptr, UnownedCloseObject())) {
            cancel->shortcut.AddKey(KeyEscape);
            cancel->closer = true;
        }
        box->LayoutButtons();
    }
    clone->destroyFlags = 1;
    clone->lockUpdate = true;
    guiManager.ShowWindow(clone, true, 1, true);
}

}  // namespace

void GameSession::Frame() {
    const bool menuMode = guiManager.IsMenuModeOn();
    TopUpExperience();
    OpenCheatBoxOnKey();
    if (!menuMode && IsUpdateEnabled() && BindingStruck("pause")) paused = !paused;
    if (pendingRequest == 1) BeginGame();
    // Also a request the action made again while it ran: one request, one action.
    pendingRequest = 0;
    if (loadLastRequest) {
        loadLastRequest = 0;
        LoadLastGameAsked("Loading the last game");
    }
    if (!menuMode) HandleInGameKeys();
    if (!menuMode) {
        Location* location = currentLocation;
        // Under a blocking window the editor's keys rest and Escape is the game's.
        if (IsUpdateEnabled() && location->editMode && !guiManager.IsAnyWindowBlocking()) {
            HandleEditKeys();
        } else if (!location || IsUpdateEnabled()) {
            HandleEscape(location);
        }
    }
    if (frameTimerResetRequest) {
        ResetFrameTimer();
        frameTimerResetRequest = 0;
    }
    if (currentLocation) currentLocation->Update();
    RunPendingScriptCalls();
    if (!pendingLocation.empty()) {
        const std::string name = std::move(pendingLocation);
        pendingLocation.clear();
        LoadLocation(name.c_str(), 1);
    }
    if (endGameRequest) {
        endGameRequest = 0;
        EndGame();
        return;
    }
    if (autosaveCountdown > 0 && IsUpdateEnabled() && currentLocation->renderEnabled) {
        if (--autosaveCountdown < 1) AutoSave();
    }
}

void GameSession::CallScriptAtStep(std::function<void()> call) {
    if (call) pendingScriptCalls.push_back(std::move(call));
}

bool GameSession::CallNowOrAtStep(std::function<void()> call, bool held) {
    if (!call) return true;
    if (held || InHeldScriptCall()) {
        CallScriptAtStep(std::move(call));
        heldCallLeftForStep = true;
        return false;
    }
    call();
    return true;
}

bool GameSession::HeldCallsWait() const { return heldCallLeftForStep && InHeldScriptCall(); }

void GameSession::RunPendingScriptCalls() {
    // Taken first: a call may ask for another, which waits for the next step.
    std::vector<std::function<void()>> calls;
    calls.swap(pendingScriptCalls);
    heldCallLeftForStep = false;
    for (const std::function<void()>& call : calls) call();
}

void GameSession::TopUpExperience() {
    if (!masterMode) return;
    Actor* hero = AsActor(GetHero());
    if (hero && hero->experience < levelScaling.previousExperience)
        hero->AddExperience(levelScaling.previousExperience - hero->experience);
}

void GameSession::OpenCheatBoxOnKey() {
    static const int pauseCode = KeyCode("pause");
    if (!keyboard.WasPressed(pauseCode) || !keyboard.IsDown(KeyAlt) || !keyboard.IsDown(KeyShift)) return;
    if (guiManager.FindWindow("input", false)) return;
    guiManager.InputBox(LocalText("msg.enterCheat", "Enter cheat"), "", CheatEntered, UnownedCloseObject(), 0.0f);
}

void GameSession::HandleInGameKeys() {
    if (!IsUpdateEnabled() || currentLocation->editMode) return;
    GUIWindow* main = guiManager.FindWindow("main", false);
    if (main && !main->visible && guiManager.ShowWindow(main, true, 0, true)) guiManager.SyncToggles();
    if (BindingStruck("quick_save")) QuickSave();
    else if (const int key = StruckKey("quick_load")) LoadLastGameAsked(KeyLabel(key));
}

void GameSession::LoadLastGameAsked(const std::string& asker) {
    std::string refusal;
    if (!LoadLastGame(&refusal)) TellFileRefused(asker.c_str(), nullptr, refusal);
}

void GameSession::HandleEditKeys() {
    static const int menuKey = KeyCode("m");
    static const int saveKey = KeyCode("f10");
    static const int loadKey = KeyCode("f11");
    if (keyboard.WasPressed(KeyEscape) || keyboard.WasPressed(menuKey)) {
        const bool withOne = !keyboard.WasPressed(KeyEscape) || keyboard.IsDown(KeyShift);
        CaptureScreenImage(kEditCaptureWidth, kEditCaptureHeight, true);
        CallMenuInWork(withOne);
    } else if (keyboard.WasPressed(saveKey)) {
        CaptureScreenImage(kEditCaptureWidth, kEditCaptureHeight, true);
        guiManager.MessageBox(localStrings.Get("msg.reallySaveTerrain", false), GUIManager::kBoxYes | GUIManager::kBoxNo,
                              nullptr, SaveLocationAnswered);
    } else if (keyboard.WasPressed(loadKey)) {
        guiManager.MessageBox(localStrings.Get("msg.reallyLoadTerrain", false), GUIManager::kBoxYes | GUIManager::kBoxNo,
                              nullptr, LoadLocationAnswered);
    }
}

void GameSession::HandleEscape(Location* location) {
    if (!keyboard.WasPressed(KeyEscape) || !location || guiManager.modalHead) return;
    bool breakable = false;
    if (location->behaviours && location->behaviours->HasActiveCutscene(&breakable) && breakable) {
        ShowBreakCutsceneBox();
        return;
    }
    if (guiManager.HideWindowsAtEdge(kEscapeHiddenEdges, false) == 0) guiManager.OpenMenu(kInGameMenuPage);
}
