#pragma once
// The GUI manager: the owner of every GUI window. It reads gui.cfg, makes windows by class, keeps
// them sorted by name, stacks the visible ones by render level (index 0 drawn first, the last one
// gets input first), keeps the modal chain, the docked windows' 3D-view margins and the cut-scene
// bars, and passes each frame's mouse and keyboard to the windows from the top down. One instance
// exists, guiManager, built before the program's entry runs.
//
// gui.cfg (Parcon): each top-level list names a setting by its first word; other words are skipped.
//   (list PATH...)  (tmp PATH...)  window definitions for the registry and for the templates; the
//                   file name's extension names the window class ("a.GUIShop"), a plain window else
//   (cursors PATH)  the cursor pictures, one image per cursor name
//   (menu PATH) (info PATH) (textMsg PATH) (csDialog PATH)  the special windows
//   (csMarginsSize F) (csMarginsSpeed F)  cut-scene bar height (reference pixels) and speed
//   (colorsUnderDyn C C C C C)  the item-slot background colours
//
// Windows that close for good (message and input boxes) wait in deferredDeletes until the next
// input pass, so no caller up the stack is left with a freed window. A script run by a window's or
// widget's callback frees nothing inside the call (HeldScriptCall, platform/lua/script_compat.h):
// GUIClear from there clears the windows at the game's frame step.

#include <cstdint>
#include <string>

#include "foundation/containers/dyn_array.h"
#include "foundation/math/vector.h"
#include "gui/windows/gui_window.h"

class Actor;
class ChunkReader;
class ChunkWriter;
class Dialogue;
class DialogueEntry;
class FlagSet;
class GUIButton;
class GUIMemo;
class GUIObject;
class Quest;

// The program's click function of a button (as the button declares it).
using GUIClickFunction = void (*)(GUIButton* button, void* userData);
// Receives an input box's text and the object given along with the box (as the box declares it).
using GUIEditDoneFunction = void (*)(const char* text, void* object);

class GUIManager {
public:
    // Mouse-button edges of the input pass (edgeBits).
    static constexpr uint8_t kLeftReleased = 1;
    static constexpr uint8_t kRightReleased = 2;
    static constexpr uint8_t kLeftPressed = 4;
    static constexpr uint8_t kRightPressed = 8;

    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // --- Life cycle and configuration ---
    // The embedded windows take the GUI's own 1024 x 768 screen, the screen size is applied, the
    // mouse taken, then the configuration read. False when the file could not be opened.
    bool Init(const char* path);
    // Reads gui.cfg; a null path or a file that cannot be opened does nothing (false). A missing
    // required value is the reader's fatal error naming the file.
    bool LoadConfig(const char* path);
    // Deletes every window (registry, templates, deferred, special) and clears the embedded ones;
    // nothing the manager keeps refers to a window afterwards.
    void Clear();
    // At shutdown: out of menu mode, then the menu window is deleted.
    void DestroyMenu();

    // --- Message and input boxes ---
    // Message-box flags: the affirmative button is OK or else Yes, the negative one No or else Cancel.
    static constexpr uint32_t kBoxOk = 1;
    static constexpr uint32_t kBoxYes = 2;
    static constexpr uint32_t kBoxNo = 4;
    static constexpr uint32_t kBoxCancel = 8;
    // A modal clone of the "msg" template (under name, else "msg") with the text and the buttons the
    // flags ask for: the affirmative one answers Enter and runs onAffirm with its data, the negative
    // one answers Escape; either closes the box, which the input pass then deletes (after its windows
    // had their input). Null when the template does not exist. Data no button takes is deleted at
    // once when owned.
    GUIWindow* MessageBox(const char* text, uint32_t flags, const char* name, GUIClickFunction onAffirm,
                          GUICloseObject onAffirmData = UnownedCloseObject());
    // A modal clone of the "input" template filled with the prompt and text; deleted by the input
    // pass once it closed. Null when the template does not exist.
    GUIWindow* InputBox(const char* prompt, const char* text, GUIEditDoneFunction onDone, GUICloseObject onDoneData,
                        float width);

    // --- Menu mode: the menu replaces every open window and the game runs at normal speed ---
    // With a location current and menu mode off, a save picture of the game is taken first. False
    // without a menu window, else whether the menu shows the page.
    bool OpenMenu(const char* page);
    // Puts the visible windows, the modal chain, the cut-scene bars and the game speed aside and
    // shows the window. False, changing nothing, during menu mode or for a visible window.
    bool EnterMenu(GUIWindow* window);
    // Ends menu mode and brings back what was put aside, less what was hidden meanwhile. With a
    // window, only when it is the active menu.
    void CloseMenu(GUIWindow* window = nullptr);
    // Before a saved game is applied: ends a menu that was opened over a location.
    void CloseMenuOverLocation();
    void CloseAll();

    // --- View windows: found by name; null when absent, not of the view's class, or visible and not
    // to be replaced. Filled, then shown modal with lockAi set. ---
    GUIWindow* ShowTextView(const char* windowName, Dialogue* source, bool notesOnly, bool replace);
    // The actor's dialogues; null at once, with nothing shown, when it has none.
    GUIWindow* ShowActorView(const char* windowName, Actor* actor, bool replace);
    GUIWindow* ShowQuestView(const char* windowName, Quest* quest, bool replace);
    // Undocked and left- or right-docked windows (not alwaysVisible) are hidden first.
    GUIWindow* ShowDialogView(const char* windowName, Actor* actor, Actor* partner, bool replace);
    // The cut-scene dialogue's line; null without that window or when it shows none. The line's
    // "__DIAL_" flag goes to flags when it ends normally.
    DialogueEntry* ShowDialogLine(const char* line, const char* speaker, FlagSet* flags);
    // Null asks whether any line shows.
    bool IsDialogLineActive(const char* line);
    // An event's flags that go with their location: a line that would set its flag there ends
    // without completing, so that nothing writes into the freed set.
    void ForgetDialogFlags(const FlagSet* flags);

    // --- Registry ---
    // A window of the class the name (or, without one, the path's file name extension) picks,
    // loaded from the path and added. Never null.
    GUIWindow* CreateWindow(const char* path, const char* className, bool toTemplates);
    // Takes ownership; inserted at its name's place (letter case ignored) and scaled to the screen.
    void AddWindow(GUIWindow* window, bool toTemplates);
    GUIWindow* FindWindow(const char* windowName, bool inTemplates);
    // Gives the window the name; one the manager keeps moves to the new name's place, since the
    // lookups search the sorted names by halves and one out of order hides others.
    void RenameWindow(GUIWindow* window, const char* windowName);
    // Found and visible, else null.
    GUIWindow* FindVisibleWindow(const char* windowName);
    // A copy of the template (into target when given, else a new clone), renamed when a name is
    // given, added to the registry. Null when the template does not exist.
    GUIWindow* CloneWindow(const char* templateName, const char* newName, GUIWindow* target);
    // Out of the registry and the visible stack (hidden first when visible); not deleted.
    void RemoveWindow(GUIWindow* window);

    // --- Showing and hiding ---
    // False, changing nothing, for none, an unchanged visibility or a window that refuses to show.
    // modalKind 1: only the modal chain's head gets input and is drawn among modal windows. The close
    // function runs once at the window's next change of visibility, with its object (deleted then
    // when owned).
    bool ShowWindow(GUIWindow* window, bool show, uint8_t modalKind, bool drawn,
                    GUICloseFunction onClose = DoNothingOnClose, GUICloseObject onCloseObject = UnownedCloseObject());
    bool ShowWindowByName(const char* windowName, bool show, uint8_t modalKind, bool drawn,
                          GUICloseFunction onClose = DoNothingOnClose,
                          GUICloseObject onCloseObject = UnownedCloseObject());
    // Hides the visible windows (not alwaysVisible) docked at the edge (exact) or at an edge sharing
    // a bit with it; edge 0 hides nothing unless exact. Returns how many were hidden.
    int32_t HideWindowsAtEdge(uint32_t edge, bool exact);
    // The 3D-view margins from the docked visible windows; ClearMargins sets all four to 0.
    void ApplyWindowMargins();
    void ClearMargins();
    // Back into the visible stack at its render level, then the margins again.
    void ReorderWindow(GUIWindow* window);
    // Resets every visible window without the hide path: no callbacks, no neighbours.
    void HideAll();

    // --- Per frame ---
    void HandleInput();
    void Render();
    // Rescales every window when the back buffer's size changed.
    void UpdateScreenSize();
    // Docked windows give up their margins while the bars show and take them back when they go.
    void SetCutSceneBars(float factor);
    bool UpdateInputLocks();
    bool UpdateEditDisabled();
    // The drag and cursor-mode step after the windows had their input: cursor-mode actions on the
    // hovered items, carrying held widgets, dropping them on places or into the world, picking up,
    // and the right-click cast (gui_manager_drag.cpp).
    void HandleDrag();

    // --- Queries ---
    bool IsAnyWindowBlocking() const;  // a visible window has lockUpdate
    bool IsAiLocked() const;           // a visible window has lockAi
    GUIWindow* FindTopLockWindow() const;  // the topmost visible window with csLock
    void RefreshVisibleWindows();
    void SyncToggles();
    bool IsMenuModeOn() const { return activeMenu != nullptr; }

    // --- Cursor (gui_manager_cursor.cpp) and info texts ---
    // The cursor image of that name gets alpha, every other one 0; a name no image has changes no
    // image.
    void SetCursor(const char* name, int alpha);
    // Every cursor image to 0, for null or a name an image has; another name changes nothing.
    void HideCursorImage(const char* name);
    // The pointer stays where it is for the next input pass.
    void PinCursor(bool pin) { cursorPinned = pin; }
    // The default memo's hint text, replaced (null clears it); the frame clears it before every update.
    void ShowInfoText(const char* text, uint32_t colour, int wrap);
    // Appended to the hint text.
    void AddInfoText(const char* text, uint32_t colour, bool wrap = true);
    // A notice in the info window; false without one.
    bool ShowInfo(const char* text);
    // False without the info window or a notice of that text.
    bool RemoveInfoLine(const char* text);
    // The memo the scripts' memo functions act on: the window's widget when it is a memo, else none;
    // unchanged when the window does not exist.
    void SetActiveMemo(const char* windowName, const char* widgetName);
    // The first held widget, or null when nothing is held.
    GUIObject* GetDraggedWidget() const;
    // Mode 0 does nothing. set replaces the mode unless it is exactly 32; otherwise a mode sharing
    // a bit with the current one ends it. With notify the visible windows hear of the mode.
    void SetCursorMode(int32_t mode, bool set, bool notify);

    // --- Saved state (gui_manager_state.cpp), inside the "gui" list of a saved game ---
    // One "info" string per notice of the info window, then one "item" list per held widget that
    // has an item.
    void SaveState(ChunkWriter& writer);
    // "item" lists are made again and held; "info" strings shown again; other children ignored.
    void LoadState(ChunkReader& reader);
    // Before a saved game is applied: the menu over the location closes, the notices and the held
    // widgets go, with the items a place's loading left over.
    void ResetState();
    // The widgets the hand holds go, with the items nothing else keeps (the start and end of a game).
    void DeleteHeldWidgets();
    // A window or widget that goes away: nothing of the manager may keep referring to it.
    void ForgetWindow(GUIWindow* window);
    void ForgetWidget(GUIObject* widget);

    // Registry
    DynArray<GUIWindow*> windows;    // owned, sorted by name (letter case ignored)
    DynArray<GUIWindow*> templates;  // owned, sorted the same way; never shown
    GUIWindow* findCache = nullptr;  // the last window a name lookup in windows found
    DynArray<GUIWindow*> deferredDeletes;  // owned; deleted in the next input pass

    // Visibility
    DynArray<GUIWindow*> visibleStack;  // by renderLevel, bottom first
    GUIWindow* modalHead = nullptr;     // newest modal window; the chain runs through modalNext
    GUIObject* capturedWidget = nullptr;  // takes all input until its window is hidden

    // Windows the manager embeds: not registered, not findable by name.
    GUIWindow dragWindow;    // carries item widgets under the mouse (its dynamic list)
    GUIWindow holderWindow;  // owns item widgets of no window; its scales are the GUI scale
    GUIWindow cursorWindow;  // the cursor pictures, drawn by the frame after everything else
    GUIWindow* menuWindow = nullptr;      // owned
    GUIWindow* activeMenu = nullptr;      // the menu while menu mode is on
    GUIWindow* bigTextWindow = nullptr;   // owned
    GUIWindow* cutSceneDialog = nullptr;  // owned
    GUIWindow* infoWindow = nullptr;      // registered in windows
    GUIMemo* defaultMemo = nullptr;       // where item descriptions and info texts go

    // Screen and per-frame input state
    int32_t screenWidth = 0, screenHeight = 0;
    bool keyboardCaptured = false;  // the GUI owns the keyboard
    bool keyboardLocked3D = false;  // the 3D view may not use the keyboard this frame
    bool editDisabled = false;
    bool savingRender = false;  // a saved game's picture is drawn: only renderOnSaving windows
    bool mouseFree = true;      // no window has taken the mouse yet this frame
    bool keysFree = true;
    bool updateEnabled = true;
    bool renderEnabled = true;
    DynArray<GUIObject*> hoveredWidgets;  // filled by the widgets during the input pass
    DynArray<GUIObject*> dropTargets;
    DynArray<GUIObject*> newLevelObjectButtons;  // buttons declared with "newLevelObject"
    bool overButton = false;
    int32_t mouseX = 0, mouseY = 0;    // pixels, y downwards
    int32_t mouseDX = 0, mouseDY = 0;  // since the last pass
    int32_t mouseMove = 0;             // length of that movement in reference units
    bool leftHeld = false, rightHeld = false;
    uint8_t edgeBits = 0;  // this pass: kLeftReleased .. kRightPressed
    bool cursorPinned = false;
    int32_t bitmapPoint[2] = {0, 0};
    Vec3 groundPoint = {0, 0, 0};
    // cursorMode bits. The option is passed on to the item actions; a sticky mode is not replaced by
    // a set request (only a request that shares its bit clears it); drag lasts one input pass.
    static constexpr int32_t kCursorRepair = 0x1, kCursorIdentify = 0x2, kCursorReserve = 0x4, kCursorDrag = 0x8;
    static constexpr int32_t kCursorOption = 0x10, kCursorSticky = 0x20;
    static constexpr int32_t kCursorItemModes = kCursorRepair | kCursorIdentify | kCursorReserve;
    static constexpr int32_t kCursorAllModes = kCursorItemModes | kCursorDrag;
    int32_t cursorMode = 0;      // kCursor* bits
    bool cutSceneInput = false;  // a renderOnCutScene window took part in input under the bars
    std::string cursor;          // the cursor picture last asked for; empty when hidden

    // Cut-scene bars and what menu mode puts aside
    float cutSceneBars = 0.0f;
    float savedCutSceneBars = 0.0f;
    double savedGameSpeed = 1.0;
    DynArray<GUIWindow*> savedVisibleStack;
    GUIWindow* savedModalHead = nullptr;

    // Configuration
    float csMarginsSize = 112.0f;
    float csMarginsSpeed = 0.5f;
    uint32_t colorsUnderDyn[5] = {0x66334455u, 0x30007711u, 0x30880000u, 0x66916012u, 0x66916012u};

private:
    // The docked window's margin on its edge: its size scaled when showing, 0 otherwise.
    static void SetWindowMargin(const GUIWindow& window, bool show, bool apply);
    // Into the visible stack at its render level: below a window of the same level that the search
    // meets, above every lower one.
    void InsertVisible(GUIWindow* window);
    bool RemoveVisible(GUIWindow* window);
    // The view window of that name and class, hidden first when replaced; null when it may not show.
    template <class View>
    View* PrepareView(const char* windowName, bool replace);
    GUIWindow* ShowView(GUIWindow* view);
    void UnlinkModal(GUIWindow* window);
    // Out of what menu mode put aside (the saved head passes to the next of its chain); true when it
    // was there.
    bool DropSaved(GUIWindow* window);
    void DeleteDeferred();
    // Deletes the items of the window's item widgets that no actor carries and no location has
    // (items in the hand, items a place's loading left over), and so their widgets.
    void FreeUnkeptItems(GUIWindow& window);
    // Steps of HandleDrag: the hovered widgets' windows hear of the item under the pointer (from
    // the top); the cursor mode acts on the first hovered item whose window takes it; held items
    // fall into the world (true when one did); held widgets go down on the places under the mouse;
    // the hero casts the selected spell.
    void OfferItemAction();
    void ApplyCursorMode(bool rightClick);
    bool DropIntoWorld();
    void DropOnTargets();
    void CastHeroSpell();
    void UpdateDefaultMemo();

};

extern GUIManager guiManager;
