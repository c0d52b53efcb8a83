// The view windows, the cut-scene dialogue line and the player's text outlets: the info window's
// notices, the default memo's hint text and the scripts' active memo.
#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "game/session/game_session.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_script_callback.h"
#include "screens/windows/gui_cut_scene_dialog.h"
#include "screens/windows/gui_info.h"
#include "screens/windows/views.h"
#include "world/location/location.h"

// Each view is looked up by name and class, filled with its content and then shown as a modal
// window, in that order, so that it never appears with the previous content. PrepareView does the
// lookup and decides what happens to a view already on screen, and ShowView does the showing. The
// remaining methods forward text to the cut-scene dialogue, the info window or the default memo,
// and do nothing when that target is absent or of another class.
template <class View>
View* GUIManager::PrepareView(const char* windowName, bool replace) {
    auto* view = dynamic_cast<View*>(FindWindow(windowName, false));
    if (!view) return nullptr;
    if (view->visible) {
        if (!replace) return nullptr;
        // ShowWindow ignores a window that is already visible, so a replaced view has to be hidden
        // before it can be shown again with new content.
        ShowWindow(view, false, 0, true);
    }
    return view;
}

GUIWindow* GUIManager::ShowView(GUIWindow* view) {
    view->lockAi = true;
    ShowWindow(view, true, 1, true);
    return view;
}

GUIWindow* GUIManager::ShowTextView(const char* windowName, Dialogue* source, bool notesOnly, bool replace) {
    auto* view = PrepareView<GUIDialView>(windowName, replace);
    if (!view) return nullptr;
    view->SetContent(source, notesOnly);
    ShowView(view);
    if (Location* location = gameSession.currentLocation) location->FinishNote(source);
    return view;
}

GUIWindow* GUIManager::ShowActorView(const char* windowName, Actor* actor, bool replace) {
    // This is tested before PrepareView, so an actor without dialogues leaves an open view as it
    // is, even with replace set.
    if (!actor || actor->dialogues.count == 0) return nullptr;
    auto* view = PrepareView<GUIDialogueListView>(windowName, replace);
    if (!view) return nullptr;
    view->Fill(&actor->dialogues, false);
    return ShowView(view);
}

GUIWindow* GUIManager::ShowQuestView(const char* windowName, Quest* quest, bool replace) {
    auto* view = PrepareView<GUIQuestView>(windowName, replace);
    if (!view) return nullptr;
    view->ShowQuest(quest);
    return ShowView(view);
}

GUIWindow* GUIManager::ShowDialogView(const char* windowName, Actor* actor, Actor* partner, bool replace) {
    auto* view = PrepareView<GUIActorView>(windowName, replace);
    if (!view) return nullptr;
    // The conversation takes the screen: free-standing windows and the side panels go.
    HideWindowsAtEdge(0, true);
    // Here one shared bit is enough, so windows docked left or right go while those docked only at
    // the top or bottom stay. Those marked alwaysVisible are spared by both calls.
    HideWindowsAtEdge(GUIWindow::kLeftEdge | GUIWindow::kRightEdge, false);
    view->Fill(actor, partner);
    return ShowView(view);
}

DialogueEntry* GUIManager::ShowDialogLine(const char* line, const char* speaker, FlagSet* flags) {
    auto* dialog = dynamic_cast<GUICutSceneDialog*>(cutSceneDialog);
    if (!dialog) return nullptr;
    DialogueEntry* entry = dialog->ShowLine(line, speaker, flags);
    Location* location = gameSession.currentLocation;
    if (entry && location) location->FinishNote(entry->dialogue);
    return entry;
}

void GUIManager::ForgetDialogFlags(const FlagSet* flags) {
    // The sets are compared by address, so a different set with equal contents does not end the
    // line.
    if (auto* dialog = dynamic_cast<GUICutSceneDialog*>(cutSceneDialog); dialog && flags && dialog->lineFlags == flags)
        dialog->EndLine(false);
}

bool GUIManager::IsDialogLineActive(const char* line) {
    const auto* dialog = dynamic_cast<const GUICutSceneDialog*>(cutSceneDialog);
    return dialog && dialog->IsLineActive(line);
}

bool GUIManager::ShowInfo(const char* text) {
    auto* info = dynamic_cast<GUIInfo*>(infoWindow);
    return info && info->ShowInfo(text);
}

bool GUIManager::RemoveInfoLine(const char* text) {
    auto* info = dynamic_cast<GUIInfo*>(infoWindow);
    return info && info->RemoveInfo(text);
}

void GUIManager::ShowInfoText(const char* text, uint32_t colour, int wrap) {
    if (!defaultMemo) return;
    // No text clears the hint without leaving an empty line that would keep a rolling memo open.
    if (text) {
        defaultMemo->SetText(text, colour, wrap != 0);
    } else {
        defaultMemo->ClearText();
    }
}

void GUIManager::AddInfoText(const char* text, uint32_t colour, bool wrap) {
    if (defaultMemo) defaultMemo->AddLines(text, colour, wrap, nullptr, 0.0f);
}

void GUIManager::SetActiveMemo(const char* windowName, const char* widgetName) {
    GUIWindow* window = FindWindow(windowName, false);
    // An unknown window keeps the current active memo, whereas a missing widget or one that is no
    // memo clears it.
    if (!window) return;
    GUIObject* widget = window->FindWidget(widgetName, 0);
    // The kind bit alone is not enough, because a plain GUIObject copy carries it too; the cast
    // then yields null.
    activeMemo = widget && (widget->kindBits & kGuiMemoKind) ? dynamic_cast<GUIMemo*>(widget) : nullptr;
}
