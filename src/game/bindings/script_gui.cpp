#include "game/bindings/script_gui.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/loading_screen.h"
#include "app/shell/startup.h"
#include "foundation/logging/debug_log.h"
#include "foundation/text/localisation.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_paths.h"
#include "game/session/game_session.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/windows/gui_window.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_edit.h"
#include "sound/text_window.h"
#include "world/location/location_path_rules.h"

namespace {

// Steps 1 to 3 of the text functions' lookup: the window from argument 1, then its control named by
// argument 2; null when either is missing.
GUIObject* FindControl(lua_State* L, const char* function) {
    GUIWindow* window = ResolveActiveWindow(ArgString(L, function, 1));
    if (!window) return nullptr;
    return window->FindWidget(ArgString(L, function, 2), 0);
}

// The window of argument 1 through the active window; null for none.
GUIWindow* ArgActiveWindow(lua_State* L, const char* function) {
    return ResolveActiveWindow(ArgString(L, function, 1));
}

int PushSwitch(lua_State* L, bool on) {
    if (!on) return ScriptNoResults();
    lua_pushnumber(L, 1);
    return 1;
}

double ScreenSize(bool width) {
    if (!renderDevice) return 0;
    return width ? renderDevice->width : renderDevice->height;
}

}  // namespace

GUIWindow* ResolveActiveWindow(const char* name) {
    if (!activeWindow || activeWindow->name != name) activeWindow = guiManager.FindWindow(name, false);
    return activeWindow;
}

// AddGUI (class, [definition file], [flag]): the new window's name, nil when it has none or the file
// lies outside the data folders.
int ScriptAddGUI(lua_State* L) {
    const char* className = ArgString(L, "AddGUI", 1);
    const char* path = OptString(L, 2);
    if (path && !ScriptMayRead("AddGUI", path)) {
        lua_pushnil(L);
        return 1;
    }
    GUIWindow* window = guiManager.CreateWindow(path, className, ArgFlag(L, 3));
    if (window->name.empty()) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, window->name.c_str());
    }
    return 1;
}

// GUIVisible (window, [visible], [modal = false], [render = true]).
int ScriptGUIVisible(lua_State* L) {
    GUIWindow* window = guiManager.FindWindow(ArgString(L, "GUIVisible", 1), false);
    if (!window) return ScriptNoResults();
    if (lua_type(L, 2) == LUA_TNUMBER)
        guiManager.ShowWindow(window, ArgFlag(L, 2), ArgFlag(L, 3) ? 1 : 0, ArgFlag(L, 4, true));
    return ScriptPushTruth(L, window->visible);
}

// GUIChangeVisible (window, [modal], [render]): modal and render default to the window's own.
int ScriptGUIChangeVisible(lua_State* L) {
    GUIWindow* window = guiManager.FindWindow(ArgString(L, "GUIChangeVisible", 1), false);
    if (!window) return ScriptNoResults();
    const bool modal = ArgFlag(L, 2, window->modalKind != 0);
    guiManager.ShowWindow(window, !window->visible, modal ? 1 : 0, ArgFlag(L, 3, window->drawn));
    return ScriptPushTruth(L, window->visible);
}

// GUIClear (): every window deleted, at once or, inside a held script call, at the frame step.
int ScriptGUIClear(lua_State*) {
    gameSession.CallNowOrAtStep([] { guiManager.Clear(); });
    return ScriptNoResults();
}

int ScriptGUIIsModal(lua_State* L) { return ScriptPushTruth(L, guiManager.modalHead != nullptr); }

// GUIEnableUpdate ([flag]): 1 while the GUI takes input, else none.
int ScriptGUIEnableUpdate(lua_State* L) {
    if (lua_type(L, 1) == LUA_TNUMBER) guiManager.updateEnabled = ArgFlag(L, 1);
    return PushSwitch(L, guiManager.updateEnabled);
}

int ScriptGUIEnableRender(lua_State* L) {
    if (lua_type(L, 1) == LUA_TNUMBER) guiManager.renderEnabled = ArgFlag(L, 1);
    return PushSwitch(L, guiManager.renderEnabled);
}

int ScriptGUISetAct(lua_State* L) {
    ResolveActiveWindow(ArgString(L, "GUISetAct", 1));
    return ScriptNoResults();
}

// GUISetObjText (window, control, text): a label's text, or an edit field's; other kinds keep theirs.
int ScriptGUISetObjText(lua_State* L) {
    GUIObject* control = FindControl(L, "GUISetObjText");
    if (!control) return ScriptNoResults();
    const char* text = ArgString(L, "GUISetObjText", 3);
    if (control->kindBits & kGuiLabelKind) {
        auto* label = static_cast<GUILabel*>(control);
        label->SetText(text);
        label->RefreshText();
    } else if (control->kindBits & kGuiEditKind) {
        auto* edit = static_cast<GUIEdit*>(control);
        edit->SetText(text);
        edit->Layout();
    }
    return ScriptNoResults();
}

// GUIObjText (window, control): none when the text is empty or the control is of another kind.
int ScriptGUIObjText(lua_State* L) {
    GUIObject* control = FindControl(L, "GUIObjText");
    if (!control) return ScriptNoResults();
    std::string text;
    if (control->kindBits & kGuiLabelKind) {
        const auto& value = static_cast<GUILabel*>(control)->text.text;
        if (value) text = *value;
    } else if (control->kindBits & kGuiEditKind) {
        // Scripts read at most 1023 bytes of an entry, cut at a character boundary.
        text = static_cast<GUIEdit*>(control)->GetText(1023);
    }
    if (text.empty()) return ScriptNoResults();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// GUIEditMaxWidthFactor (window, control, [factor]): edit fields only.
int ScriptGUIEditMaxWidthFactor(lua_State* L) {
    GUIObject* control = FindControl(L, "GUIEditMaxWidthFactor");
    if (!control || !(control->kindBits & kGuiEditKind)) return ScriptNoResults();
    auto* edit = static_cast<GUIEdit*>(control);
    if (IsScriptNumber(L, 3)) edit->SetMaxWidthFactor(static_cast<float>(lua_tonumber(L, 3)));
    lua_pushnumber(L, edit->maxWidthFactor);
    return 1;
}

// GUIOnChangeVis (window, [function name]): no name clears the callback.
int ScriptGUIOnChangeVis(lua_State* L) {
    if (GUIWindow* window = ArgActiveWindow(L, "GUIOnChangeVis")) window->onChangeVis.SetName(OptString(L, 2));
    return ScriptNoResults();
}

// GUISetRender (window, [flag]): the render byte; only windows with it set are drawn.
int ScriptGUISetRender(lua_State* L) {
    if (GUIWindow* window = ArgActiveWindow(L, "GUISetRender")) window->drawn = ArgFlag(L, 2);
    return ScriptNoResults();
}

int ScriptGUIRender(lua_State* L) {
    if (GUIWindow* window = ArgActiveWindow(L, "GUIRender")) window->Render();
    return ScriptNoResults();
}

// ObjEvSetOneImageAlpha (image, alpha, [fade = 0]) on the widget whose event runs.
int ScriptObjEvSetOneImageAlpha(lua_State* L) {
    if (!activeWidget) return ScriptNoResults();
    const char* image = ArgString(L, "ObjEvSetOneImageAlpha", 1);
    const int alpha = ArgInt(L, "ObjEvSetOneImageAlpha", 2);
    activeWidget->SetImageAlpha(image, alpha, static_cast<float>(OptNumber(L, 3, 0.0)), false);
    return ScriptNoResults();
}

// ObjEvImageFHeight (image, [fraction]).
int ScriptObjEvImageFHeight(lua_State* L) {
    if (!activeWidget) return ScriptNoResults();
    const char* image = ArgString(L, "ObjEvImageFHeight", 1);
    if (IsScriptNumber(L, 2)) activeWidget->SetImageHeightFactor(image, static_cast<float>(lua_tonumber(L, 2)));
    return ScriptNoResults();
}

// ObjEvGUISetVis ([visible], [modal]): the active widget's window, drawn.
int ScriptObjEvGUISetVis(lua_State* L) {
    if (!activeWidget || !activeWidget->ownerWindow) return ScriptNoResults();
    GUIWindow* window = activeWidget->ownerWindow;
    GUIManager* manager = window->manager ? window->manager : &guiManager;
    manager->ShowWindow(window, ArgFlag(L, 1), ArgFlag(L, 2) ? 1 : 0, true);
    return ScriptNoResults();
}

// GUIActMemoSetText ([text], [colour], [flag]): without a text the memo is emptied.
int ScriptGUIActMemoSetText(lua_State* L) {
    if (!activeMemo) return ScriptNoResults();
    const char* text = OptString(L, 1);
    if (!text) {
        activeMemo->ClearText();
        return ScriptNoResults();
    }
    uint32_t colour = 0;
    OptColour(L, 2, colour);
    activeMemo->SetText(text, colour, ArgFlag(L, 3));
    return ScriptNoResults();
}

// GUIActMemoAddText (text, [colour], [flag]).
int ScriptGUIActMemoAddText(lua_State* L) {
    const char* text = OptString(L, 1);
    if (!activeMemo || !text) return ScriptNoResults();
    uint32_t colour = 0;
    OptColour(L, 2, colour);
    activeMemo->AddLines(text, colour, ArgFlag(L, 3), nullptr, 0.0f);
    return ScriptNoResults();
}

int ScriptGUISetActMemo(lua_State* L) {
    const char* window = ArgString(L, "GUISetActMemo", 1);
    guiManager.SetActiveMemo(window, ArgString(L, "GUISetActMemo", 2));
    return ScriptNoResults();
}

// SetGUIImage (picture, [modes]...): the picture over the whole screen, shown at once, not drawn by
// the manager's pass (render byte 0).
int ScriptSetGUIImage(lua_State* L) {
    const char* path = ArgString(L, "SetGUIImage", 1);
    if (!ScriptMayRead("SetGUIImage", path)) return ScriptNoResults();
    uint32_t flags = 0;
    for (int i = 2; i <= lua_gettop(L); ++i) {
        if (lua_type(L, i) != LUA_TSTRING) continue;
        const char* mode = lua_tostring(L, i);
        if (CompareNoCase(std::string_view(mode), "STRETCH_WIDTH") == 0) flags |= TextWindow::kStretchWidth;
        if (CompareNoCase(std::string_view(mode), "STRETCH_HEIGHT") == 0) flags |= TextWindow::kStretchHeight;
        if (CompareNoCase(std::string_view(mode), "CONST_PROPORTION") == 0) flags |= TextWindow::kConstProportion;
    }
    auto* window = new TextWindow;
    window->Setup(path, 0, 0, static_cast<float>(ScreenSize(true)), static_cast<float>(ScreenSize(false)), path, 0,
                  flags, nullptr);
    guiManager.AddWindow(window, false);
    guiManager.ShowWindow(window, true, 0, false);
    return ScriptNoResults();
}

// LoadCursors (file): the cursor pictures, fitted to the screen.
int ScriptLoadCursors(lua_State* L) {
    const char* path = ArgString(L, "LoadCursors", 1);
    if (!ScriptMayRead("LoadCursors", path)) return ScriptNoResults();
    GUIWindow& cursors = guiManager.cursorWindow;
    cursors.manager = &guiManager;
    cursors.LoadFile(path);
    cursors.SetScreenSize(guiManager.screenWidth, guiManager.screenHeight, true);
    return ScriptNoResults();
}

int ScriptSetCursor(lua_State* L) {
    guiManager.SetCursor(ArgString(L, "SetCursor", 1), 255);
    return ScriptNoResults();
}

// SetDefCursor ([name]): no string empties the name.
int ScriptSetDefCursor(lua_State* L) {
    const char* name = OptString(L, 1);
    cursorName = name ? std::string(name).substr(0, kDefaultCursorNameMax) : std::string();
    return ScriptNoResults();
}

// ClearScene ([description], [frames = 2], [function]): a description outside the data folders is
// left out. Its frames are drawn at once, or, inside a held script call (they would be drawn inside
// the location's update, the GUI's input pass or a change of location), at the frame step in the
// order asked: before a location the same callback loads.
int ScriptClearScene(lua_State* L) {
    const char* description = OptString(L, 1);
    if (description && !ScriptMayRead("ClearScene", description)) description = nullptr;
    const int frames = OptInt(L, 2, 2);
    const char* function = OptString(L, 3);
    gameSession.CallNowOrAtStep([text = description ? std::optional<std::string>(description) : std::nullopt, frames,
                                 drawing = function ? std::optional<std::string>(function) : std::nullopt] {
        ShowLoadingScreen(text ? text->c_str() : nullptr, frames, drawing ? drawing->c_str() : nullptr, false);
    });
    return ScriptNoResults();
}

int ScriptStr(lua_State* L) {
    lua_pushstring(L, localStrings.Get(ArgString(L, "Str", 1), false));
    return 1;
}

int ScriptLocalText(lua_State* L) {
    const char* text = localStrings.Get(ArgString(L, "LocalText", 1), true);
    if (!text) return ScriptNoResults();
    lua_pushstring(L, text);
    return 1;
}

int ScriptScaleWidth(lua_State* L) {
    lua_pushnumber(L, ScreenSize(true) / ArgNumber(L, "ScaleWidth", 1));
    return 1;
}

int ScriptScaleHeight(lua_State* L) {
    lua_pushnumber(L, ScreenSize(false) / ArgNumber(L, "ScaleHeight", 1));
    return 1;
}
