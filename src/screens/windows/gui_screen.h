#pragma once
// Game screens: small controllers that a window carries beside its widgets. A window definition
// declares them with (action KIND NAME [DEFAULT] ...); widgets bind to a screen by name with
// (action SCREEN [TAG]), and the screen finds its widgets by those tags. The screen fills its widgets
// when the window shows, reacts to clicks on bound buttons, reports a state value that enables or
// shows bound widgets, and runs its action on its keyboard shortcut.
//
// Screen keyword: (shortcutKey LOCAL ACTION) takes the player's configured key of the action; any
// other (shortcutKey KEY [KEY ...]) sets up to four key names.

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/key_bindings.h"
#include "foundation/containers/dyn_array.h"

class GUIObject;
class GUIScreenList;
class GUIWindow;
class ParconCursor;

class GUIScreen {
public:
    // Value kinds handed in by the menu: none, or an owned copy of a string; any other kind is a
    // pointer kept as it is.
    static constexpr uint8_t kValueNone = 0;
    static constexpr uint8_t kValueString = 5;

    GUIScreen() = default;
    GUIScreen(const GUIScreen&) = delete;
    GUIScreen& operator=(const GUIScreen&) = delete;

    // --- Virtual operations, in slot order ---
    virtual ~GUIScreen() = default;
    // Each later item of the declaration that is a list goes to LoadKeyword.
    virtual void Load(ParconCursor& cursor);
    // "shortcutKey"; false for any other keyword.
    virtual bool LoadKeyword(ParconCursor& cursor);
    // A widget bound itself to the screen with a tag.
    virtual void BindWidget(GUIObject* /*widget*/) {}
    // Each show and hide of the window, with its visible flag.
    virtual void OnShow(bool /*visible*/) {}
    // The menu covered this page (false) or uncovered it (true).
    virtual void OnPageActive(bool /*active*/) {}
    // The shortcut: Execute when one of its keys was struck, unless the keyboard is not allowed or
    // the window's keyboard is captured.
    virtual void HandleInput(bool mouseAllowed, bool keyboardAllowed);
    // After the window's widgets.
    virtual void Render() {}
    // The screen's action: run by its shortcut and by extended buttons bound to it.
    virtual void Execute() {}
    // After a bound button handled its click.
    virtual void OnWidgetClick(GUIObject* /*widget*/) {}
    // The state bound widgets and menu switches follow: not 0 counts as true.
    virtual uint8_t GetState() { return 0; }
    // A game list changed the saved games it shows.
    virtual void OnListChanged(GUIObject* /*list*/) {}

    // --- Value handed in by the menu ---
    // Kind 0 or no value leaves the screen without value.
    void SetValue(uint8_t kind, const void* newValue);
    void ClearValue() { SetValue(kValueNone, nullptr); }
    // The value when it is a string, else null.
    const char* GetStringValue() const { return valueKind == kValueString ? stringValue.c_str() : nullptr; }

    // --- Fields ---
    int32_t screenType = 0;  // 1 for the kinds that take pending display settings, else 0
    GUIScreenList* owner = nullptr;
    std::string name;
    KeyBinding shortcut;
    uint8_t valueKind = kValueNone;
    const void* value = nullptr;  // points at stringValue for a string
    std::string stringValue;
};

// The screens of one window, sorted by name (byte-wise, case-sensitive); owns them.
class GUIScreenList {
public:
    explicit GUIScreenList(GUIWindow* window_) : window(window_) {}
    ~GUIScreenList();
    GUIScreenList(const GUIScreenList&) = delete;
    GUIScreenList& operator=(const GUIScreenList&) = delete;

    // A new screen of the kind, or null (nothing made) when the name is taken or the kind makes no
    // screen. It becomes the default with makeDefault or when there is none yet.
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
    // SetValue on the default screen, when there is one.
    void SetDefaultValue(uint8_t kind, const void* newValue);

    GUIWindow* window;
    DynArray<GUIScreen*> screens;  // owned
    GUIScreen* defaultScreen = nullptr;
};

// A new screen for one of the eight kind words (exact), named screenName; null for another word or
// a kind whose class has not registered its maker.
GUIScreen* CreateGuiScreen(const char* kindWord, const char* screenName);

// A new, unnamed screen of the row's class.
using GuiScreenMaker = std::unique_ptr<GUIScreen> (*)();
// Fills (or, with null, empties) the row of a kind word and returns its previous maker; a word
// outside the eight changes nothing and returns null.
GuiScreenMaker SetGuiScreenMaker(const char* kindWord, GuiScreenMaker maker);
