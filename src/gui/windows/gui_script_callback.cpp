/*
 * Calls a Lua function by its global name on behalf of a widget or window, and supplies builders
 * that push the event's arguments. Call pushes the function, lets the builder push its arguments
 * above it, and makes a protected call with the count the builder returned. The builders take no
 * Lua state: they push on the global scriptState, the same one Call uses, and read the active
 * widget or callback window from the globals here, so those must be set before the call.
 */
#include "gui/windows/gui_script_callback.h"

#include <string>

#include "foundation/logging/missing_lookup.h"
#include "foundation/math/float_to_int.h"
#include "gui/widgets/gui_button.h"
#include "gui/windows/gui_window.h"
#include "platform/lua/script_compat.h"

GUIObject* activeWidget = nullptr;
GUIWindow* activeWindow = nullptr;
GUIWindow* callbackWindow = nullptr;
GUIMemo* activeMemo = nullptr;

namespace {

// Puts the stack back to its height at construction, however the scope is left.
class StackRestore {
public:
    // Remembers the height on entry; what is pushed later, be it a function, a result or an error
    // value, is dropped when the scope ends.
    explicit StackRestore(lua_State* L_) : L(L_), top(lua_gettop(L_)) {}
    ~StackRestore() { lua_settop(L, top); }
    StackRestore(const StackRestore&) = delete;
    StackRestore& operator=(const StackRestore&) = delete;

private:
    lua_State* L;
    int top;
};

void PushNameOrNil(lua_State* L, const std::string& name) {
    if (name.empty()) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, name.c_str());
    }
}

// Zero goes as nil because Lua counts the number 0 as true; a script can then test the argument
// with a plain "if".
void PushNumberOrNil(lua_State* L, int value) {
    if (value) {
        lua_pushnumber(L, value);
    } else {
        lua_pushnil(L);
    }
}

int PushThreeNils(lua_State* L) {
    for (int i = 0; i < 3; ++i) lua_pushnil(L);
    return 3;
}

}  // namespace

void GUIScriptCallback::SetName(const char* text) { name = text ? text : ""; }

// Returns whether the function was found and called, not whether it succeeded: a script error
// still gives true and leaves *result as it was, so a caller should set a default there first.
bool GUIScriptCallback::Call(GUIArgumentBuilder builder, GUIObject* argument, int32_t* result) {
    lua_State* L = scriptState;
    if (name.empty() || !L) return false;
    // Every caller keeps the window or widget, and often an actor or a location, across the call:
    // what the script frees waits for the game's frame step. The name is copied all the same, since
    // the script may rename or clear this callback.
    HeldScriptCall held;
    const std::string function = name;
    // Must come before the function is pushed, so that the saved height is the caller's.
    StackRestore restore(L);
    lua_getglobal(L, function.c_str());
    if (lua_isnil(L, -1)) {
        const char* asker = argument && !argument->name.empty() ? argument->name.c_str()
                            : argument && argument->ownerWindow ? argument->ownerWindow->name.c_str()
                                                                : "a window";
        ReportMissing("script function", function, asker);
        // With the name emptied, later calls return at the top, so a missing function is reported
        // once and not at every event, until a name is set again.
        SetName(nullptr);
        return false;
    }
    // The builder must return exactly the number of values it pushed, as Lua finds the function
    // below that many arguments.
    const int count = builder ? builder(argument) : 0;
    const int status = ProtectedCall(L, count, result ? 1 : 0);
    // Read before restore drops the value; a nil result reads as 0.
    if (result && status == 0) *result = DoubleToInt32(lua_tonumber(L, -1));
    return true;
}

int PushWidgetEventArgs(GUIObject* widget) {
    lua_State* L = scriptState;
    if (!L) return 0;
    if (!widget) widget = activeWidget;
    if (!widget) return PushThreeNils(L);
    PushNameOrNil(L, widget->name);
    PushNumberOrNil(L, widget->over ? 1 : 0);
    int held = 0;
    // The kind bit is tested first because the static cast does no check of its own; a widget that
    // is not a button reports nothing held.
    if (widget->kindBits & kGuiButtonKind) {
        const auto* button = static_cast<const GUIButton*>(widget);
        // Left counts 1 and right 2, so both together give 3, and neither gives 0, which is pushed
        // as nil.
        held = (button->leftPressed ? 1 : 0) + (button->rightPressed ? 2 : 0);
    }
    PushNumberOrNil(L, held);
    return 3;
}

// The parameter only fits the builder signature; the window comes from callbackWindow.
int PushWindowEventArgs(GUIObject* /*ignored*/) {
    lua_State* L = scriptState;
    if (!L) return 0;
    const GUIWindow* window = callbackWindow;
    if (!window) return PushThreeNils(L);
    PushNameOrNil(L, window->name);
    PushNumberOrNil(L, window->visible ? 1 : 0);
    const char* outcome = nullptr;
    // A window that is not modal, or a modal one whose result is neither 1 nor 2, gives nil as the
    // third argument.
    if (window->modalKind != 0) outcome = window->modalResult == 1 ? "ok" : window->modalResult == 2 ? "cancel" : nullptr;
    if (outcome) {
        lua_pushstring(L, outcome);
    } else {
        lua_pushnil(L);
    }
    return 3;
}
