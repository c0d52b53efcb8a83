#pragma once
// Stand-in for the game screens until they land: the base screen with its do-nothing behaviour, the
// per-window screen list and a screen factory that makes no kind yet.

#include <cstdint>
#include <string>

#include "foundation/dyn_array.h"

class GUIObject;
class GUIScreenList;
class GUIWindow;
class ParconCursor;

class GUIScreen {
public:
    GUIScreen() = default;
    virtual ~GUIScreen() = default;
    GUIScreen(const GUIScreen&) = delete;
    GUIScreen& operator=(const GUIScreen&) = delete;

    // The screen's keys from the rest of its declaration; the base reads none.
    virtual void Load(ParconCursor& /*cursor*/) {}
    // A widget bound itself to the screen with a tag.
    virtual void BindWidget(GUIObject* /*widget*/) {}
    virtual void OnShow(bool /*visible*/) {}
    virtual void OnPageActive(bool /*active*/) {}
    virtual void HandleInput(bool /*mouseAllowed*/, bool /*keyboardAllowed*/) {}
    virtual void Render() {}
    // A bound button was clicked.
    virtual void OnWidgetClick(GUIObject* /*widget*/) {}
    // The state that bound widgets follow: not 0 counts as true.
    virtual uint8_t GetState() { return 0; }

    int32_t screenType = 0;
    GUIScreenList* owner = nullptr;
    std::string name;
};

// The screens of one window, sorted by name (byte-wise, case-sensitive); owns them.
class GUIScreenList {
public:
    explicit GUIScreenList(GUIWindow* window_) : window(window_) {}
    ~GUIScreenList();
    GUIScreenList(const GUIScreenList&) = delete;
    GUIScreenList& operator=(const GUIScreenList&) = delete;

    // A new screen of the kind, or null when the name is taken or the kind makes no screen.
    GUIScreen* AddScreen(const char* kindWord, const char* screenName, bool makeDefault);
    // Takes ownership and inserts at the name's place; false (nothing taken) when the name exists.
    bool Insert(GUIScreen* screen, bool makeDefault);
    // With a type other than 0 the screen's type must equal it.
    GUIScreen* Find(const char* screenName, int32_t type) const;
    // Each passes the call to every screen, the last first.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed);
    void Render();
    void OnShow(bool visible);
    void SetActive(bool active);

    GUIWindow* window;
    DynArray<GUIScreen*> screens;  // owned
    GUIScreen* defaultScreen = nullptr;
};

// A screen of the kind word with the name; none until the game's screens land.
GUIScreen* CreateGuiScreen(const char* kindWord, const char* screenName);
