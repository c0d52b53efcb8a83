#pragma once
// Script functions that window definitions name for widget and window events. A callback keeps only
// the function's name and looks the global up in scriptState at each event, so scripts loaded later
// are found; a name whose global is nil is forgotten at its first call.
//
// Every event passes three arguments. A widget event: the widget's name, 1 or nil for the mouse over
// it, and for buttons the held mouse buttons (1 left + 2 right) or nil. A window event: the window's
// name, 1 or nil for visible, and for a modal window "ok", "cancel" or nil.

#include <cstdint>
#include <string>

class GUIMemo;
class GUIObject;
class GUIWindow;

// Pushes the event's arguments onto scriptState and returns how many it pushed.
using GUIArgumentBuilder = int (*)(GUIObject* object);

class GUIScriptCallback {
public:
    GUIScriptCallback() = default;
    virtual ~GUIScriptCallback() = default;
    GUIScriptCallback(const GUIScriptCallback&) = delete;
    GUIScriptCallback& operator=(const GUIScriptCallback&) = delete;

    // Null or an empty text: no callback.
    virtual void SetName(const char* text);
    // Calls the named global with the builder's arguments. With result, its one result truncated to
    // an integer (clamped to the int range; NaN and non-numbers give 0) is stored there when the
    // function ran without error; otherwise *result keeps the caller's default. True when a global
    // was found and called, even when the script failed; false without a name, without a script
    // state, or when the global is nil (the name is then forgotten). The script stack is left as it
    // was, also when a program exception raised inside passes through. The callback's holder may be
    // deleted by the script: nothing of this object is touched once the function has been called.
    virtual bool Call(GUIArgumentBuilder builder, GUIObject* argument, int32_t* result);

    // Null when there is no callback.
    const char* Name() const { return name.empty() ? nullptr : name.c_str(); }

private:
    std::string name;
};

// The widget, window and memo that the running callback and the script GUI functions act on. Not
// owned; each object's destructor clears the reference that names it.
extern GUIObject* activeWidget;
extern GUIWindow* callbackWindow;
extern GUIMemo* activeMemo;
// The window the scripts' text functions act on (GUISetAct); a window's destructor and the manager's
// Clear forget it.
extern GUIWindow* activeWindow;

// Widget event arguments of widget, or of activeWidget when it is null; three nils without either.
int PushWidgetEventArgs(GUIObject* widget);
// Window event arguments of callbackWindow (the argument is not used); three nils without it.
int PushWindowEventArgs(GUIObject* ignored);
