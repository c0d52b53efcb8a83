#pragma once
// The window base: a panel on the screen that owns widgets, background pictures, an optional hit
// polygon and screen controllers, with the flags that tell the GUI manager how to stack, block, draw
// and close it. The manager makes a plain GUIWindow for a definition whose class it does not know;
// every special window derives from it.
//
// Coordinates: the window's position (x, y) is its bottom-left corner in the units of its reference
// screen ("screenSize"), y upwards from the bottom of the screen; scaled values are pixels. The hit
// polygon's points are relative to (x, y) with y upwards; their screen copies are pixels with y
// downwards, as the mouse has them. Widgets are placed from the window's top-left corner.
//
// Definition keys (each a sub-list, compared case-sensitively; every value they list is required,
// booleans are integers): "name" word; "screenSize", "screenPos", "size" two ints; "field" kind word
// and widget definition; "img", "imgBase" pictures; "renderLevel" int; "onChangeVis" function name;
// "margin" edge letter (L, T, R, B) and size; "blockByMargin" edge letter; "fontOffset", "fontSize"
// floats; "fontColor", "fontColorDisable" r g b a (0..1); "renderOnSaving", "renderOnCutScene",
// "alwaysUpdate", "alwaysVisible", "activeHiTech", "clearImgsOnClose", "disableEdit", "objScrCoords",
// "csLock", "lockUpdate", "lockAi", "deadBlok" ints; "points" nameless lists [x y]; "neighbours"
// window names; "lockDefMemo" float; "cursor" picture name; "action" screen kind, screen name
// [flag]. Other keys are ignored.
//
// Ownership: the window owns its name, pictures, points, neighbour names, screen list and every
// widget of both widget lists. The overlay, visibility-watch and linked-window arrays only refer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/weak_ref.h"
#include "foundation/containers/dyn_array.h"
#include "gui/widgets/gui_image_list.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/widgets/gui_widget_list.h"

class GameObject;
class GUIButton;
class GUIDynamic;
class GUIList;
class GUIManager;
class GUIMemo;
class GUIObject;
class GUIPlace;
class GUIScreenList;
class Item;
class ParconCursor;
struct GUIPlaceArea;
struct GUIPlaceCell;

// Runs once at the window's next change of visibility, with the object given along with it.
using GUICloseFunction = void (*)(void* object);
// The close function's object; its deleter deletes it when the window owns it and does nothing
// otherwise.
using GUICloseObject = std::unique_ptr<void, void (*)(void*)>;

// The close function that does nothing.
void DoNothingOnClose(void* object);
// An object the window only refers to (or none).
GUICloseObject UnownedCloseObject(void* object = nullptr);
// An object the window deletes after its close function ran (or when it is replaced unrun).
template <class T>
GUICloseObject OwnedCloseObject(T* object) {
    return GUICloseObject(object, [](void* p) { delete static_cast<T*>(p); });
}

// Four required values r g b a in 0..1 as ARGB, each times 255, clamped and truncated to a byte.
uint32_t ReadGuiColour(ParconCursor& cursor);

// A point of the hit polygon.
struct GUIPoint {
    float x = 0, y = 0;
};

class GUIWindow : public Referable {
public:
    // Edge bits of "margin" and "blockByMargin", as the background's margin mask has them.
    static constexpr uint32_t kLeftEdge = 1;
    static constexpr uint32_t kTopEdge = 2;
    static constexpr uint32_t kRightEdge = 4;
    static constexpr uint32_t kBottomEdge = 8;
    // The reference screen of a window that names none.
    static constexpr int32_t kDefaultReferenceWidth = 1024;
    static constexpr int32_t kDefaultReferenceHeight = 768;

    GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // --- Virtual operations, in slot order ---
    // Clear; unlinks the window from the windows it is linked with (both ways), stops being the
    // callback window and the scripts' active window, and leaves the manager's arrays.
    virtual ~GUIWindow();
    // Frees the name, pictures, points, neighbour names, cursor name and screen list, deletes every
    // widget and forgets the references to them (overlay, focus, default, visibility watch).
    virtual void Clear();
    // Every sub-list after the cursor's position to LoadKeyword, then OnLoaded. A window that has
    // no reference screen then (of its own or from its template) takes 1024 x 768, with a warning
    // naming the file.
    virtual void Load(ParconCursor& cursor);
    // Names the window after the file and loads it; false (nothing changed) when the file cannot be
    // opened. A malformed file raises the reader's fatal error naming the file.
    virtual bool LoadFile(const char* path);
    // One definition key (cursor on its sub-list); false for a key no class knows.
    virtual bool LoadKeyword(ParconCursor& cursor);
    // Fits the pictures, loads the textures asked for and gives a window with fewer than 3 points
    // its rectangle as hit polygon.
    virtual void OnLoaded();
    virtual void FitImages();
    // Into the dynamic list for a DYNAMIC widget, else into the normal list; sets the owner.
    virtual void AddWidget(GUIObject* widget);
    // A widget made by the factory from the cursor, inserted into its list; null when none is made.
    virtual GUIObject* CreateWidget(ParconCursor& cursor, const char* kindWord);
    // The manager's mouse position of the frame inside the screen polygon; false under 3 points.
    virtual bool HitTest();
    // Scales position, size and polygon to a screen of screenW x screenH; with contents, the
    // pictures and widgets too.
    virtual void SetScreenSize(int32_t screenW, int32_t screenH, bool withContents);
    // One frame of input; true when the window consumed the mouse (it was over the polygon, had
    // overlay widgets, or is modal).
    virtual bool HandleInput(bool mouseAllowed, bool keyboardAllowed);
    virtual void Render();
    // A place of the window took or gave up an item widget.
    virtual void OnPlaceItemAdded(GUIPlace* /*place*/, GUIDynamic* /*cell*/) {}
    virtual void OnPlaceItemRemoved(GUIPlace* /*place*/, GUIDynamic* /*cell*/) {}
    // After every show and hide: the screens and widgets hear of it; with notify, onChangeVis runs.
    virtual void OnVisibilityChanged(bool notify);
    // Toggle buttons bound to a cursor mode follow the mode.
    virtual void OnCursorModeChanged(int32_t mode);
    virtual void SyncToggles();
    // 0 normal, 1 the window takes the item itself, 2 refused.
    virtual int32_t CanAcceptItem(GUIPlace* /*place*/, GUIDynamic* /*cell*/) { return 0; }
    // The target place puts the held item widget on the area; false when it does not.
    virtual bool DropItem(GUIObject* target, GUIDynamic* held, const GUIPlaceArea* area);
    // The target place's drop test: -1 impossible, else the number of item widgets under the area.
    virtual int32_t TestDrop(GUIObject* target, GUIDynamic* held, DynArray<GUIPlaceCell*>* cells,
                             GUIDynamic** first, GUIPlaceArea* area);
    // Moves the widget into the manager's drag window (out of its place when it lies in one).
    // False for the alternative pick-up, which the base does not make.
    virtual bool PickUp(GUIObject* cell, bool alternative);
    // Cursor-mode actions on an item; the base ends the mode on a left click.
    virtual bool IdentifyItem(GUIObject* cell, bool clicked, bool flag);
    virtual bool RepairItem(GUIObject* cell, bool clicked, bool flag);
    virtual bool ReserveItem(GUIObject* /*cell*/, bool /*clicked*/, bool /*flag*/) { return false; }
    // The mouse is over an item: shows the cursor of the cursor mode and describes the item in the
    // manager's default memo. False: the action is not taken.
    virtual bool OnItemAction(GUIObject* cell, bool alternative);
    // The item writes the description parts the flags select into the memo.
    virtual void DescribeItem(GUIMemo* memo, Item* item, int32_t flags);
    // False for a "deadBlok" window while the hero is dead.
    virtual bool CanShow();
    // Hooks that the window's buttons call.
    virtual void OnButtonClick(GUIButton* /*button*/) {}
    virtual void OnButtonDown(GUIButton* /*button*/) {}
    virtual void OnButtonShortcut(GUIButton* /*button*/) {}
    // A new plain window copied from this one; derived classes override both.
    virtual std::unique_ptr<GUIWindow> Clone() const;
    // See the copy rules in the .cpp.
    virtual void CopyFrom(const GUIWindow& source);
    virtual float GetLockDefMemo() { return lockDefMemo; }
    virtual bool PrepareDestroy(bool flag) { return flag; }
    // A list of the window changed its selection.
    virtual void OnListSelectionChanged(GUIList* /*list*/) {}
    // Remembers the template and takes its geometry and fonts.
    virtual void SetTemplate(GUIWindow* source);

    // --- Other operations ---
    // Null or "" leaves the window unnamed.
    void SetName(const char* text) { name = text ? text : ""; }
    // In the normal list.
    GUIObject* FindWidget(const char* widgetName, uint32_t kindMask) const {
        return widgets.Find(widgetName, kindMask);
    }
    // Sets the owner, loads the widget and inserts it into the list its kind bits choose.
    void LoadWidget(GUIObject* widget, ParconCursor& cursor);
    // Drops the window's references to a widget that leaves it, or to a part that another widget
    // owns (loaded with the window, never in its lists) when that part goes.
    void ForgetWidget(const GUIObject* widget);
    // From the dynamic list, else from the normal list; clears the owner and every reference of the
    // window to it. False when in neither.
    bool RemoveWidget(GUIObject* widget);
    // To the end of the overlay array (appended when absent); out of it.
    void AddOverlayWidget(GUIObject* widget);
    void RemoveOverlayWidget(GUIObject* widget);
    // The hit polygon becomes the window's rectangle; the screen copies follow at the next scaling.
    void ResetPoints();
    // To a new scaled position (bottom-left corner, pixels); pictures, widgets and polygon follow.
    // The pictures take the position as top-down, as the mouse-following cursor window has it.
    void MoveTo(float newScaledX, float newScaledY);
    // Links the window into the linked windows (once); with bothWays, this one into it too.
    void AddNeighbour(GUIWindow* window, bool bothWays);
    // Out of the linked windows.
    void RemoveNeighbour(GUIWindow* window);
    // Each linked window forgets this one and is hidden; the linked windows are emptied.
    void HideLinkedWindows();
    // The windows the neighbour names name are shown or hidden to match this one.
    void ShowNamedNeighbours();
    // Replaces the close function and its object (an owned old object is deleted unrun).
    void SetOnClose(GUICloseFunction function, GUICloseObject object);
    void ResetOnClose();
    // The window's blocked-by-margin edges meet the edges at which the 3D view has a margin.
    bool IsBlockedByMargin() const;

    // --- Fields, in the order of the window's data ---
    uint32_t kindBits = kGuiWindowKind;  // derived classes OR their own bits
    std::string name;       // empty: no name
    int32_t referenceWidth = 0;  // "screenSize"
    int32_t referenceHeight = 0;
    int32_t screenWidth = 0;  // the screen of the last SetScreenSize
    int32_t screenHeight = 0;
    // Bottom-left corner and size in reference units, y upwards from the bottom of the screen.
    float x = 0, y = 0, width = 0, height = 0;
    // The same in pixels.
    float scaledX = 0, scaledY = 0, scaledWidth = 0, scaledHeight = 0;
    GUIImageList images;  // background pictures
    bool visible = false;  // set only by the manager's ShowWindow
    GUIManager* manager = nullptr;  // set by the manager when it adds the window
    int32_t renderLevel = 0;
    uint32_t marginEdge = 0;  // the edge the window docks at: kLeftEdge .. kBottomEdge, 0 none
    int32_t marginSize = 0;   // reference units of the 3D view's margin while the window shows
    uint8_t blockByMargin = 0;  // edges whose 3D-view margin silences the window
    float scaleX = 1.0f, scaleY = 1.0f;
    uint32_t fontColor = 0xFFFFFFFFu;  // default text colour of the window's text widgets
    uint32_t fontColorDisable = 0;     // 0: none
    float fontSize = 1.0f;
    float fontOffset = 0;
    std::vector<GUIPoint> points;        // hit polygon, reference units relative to (x, y), y up
    std::vector<GUIPoint> screenPoints;  // the same in pixels, y down
    GUIScriptCallback onChangeVis;
    GUIObject* focusWidget = nullptr;    // keyboard focus; the default widget whenever shown
    GUIObject* defaultWidget = nullptr;  // the last widget loaded with "default"
    uint8_t modalKind = 0;    // not 0 for a window shown as modal
    int32_t modalResult = 0;  // 0 none, 1 ok, 2 cancel; a modal window with one hides itself
    bool over = false;        // the mouse is inside the polygon this frame
    bool drawn = true;        // the manager draws only windows with it set
    bool renderOnSaving = true;
    bool renderOnCutScene = false;
    bool alwaysUpdate = false;
    GUIWidgetList widgets;         // every widget that is not DYNAMIC
    GUIWidgetList dynamicWidgets;  // the DYNAMIC widgets
    DynArray<GUIObject*> overlayWidgets;  // take input first and draw last (open drop-downs)
    WeakRef<GUIWindow> modalNext;  // the modal chain, kept by the manager
    WeakRef<GUIWindow> modalPrevious;
    GUICloseFunction closeFunction = DoNothingOnClose;
    GUICloseObject closeObject = UnownedCloseObject();
    std::vector<std::string> neighbourNames;  // sorted byte-wise, each once
    DynArray<GUIWindow*> linkedWindows;       // linked by AddNeighbour
    uint8_t destroyFlags = 0;  // used by the manager
    // Owned outside the GUI (an actor's inventory or shop): the manager's Clear lets it go undeleted.
    bool ownerKeeps = false;
    bool clearImgsOnClose = false;
    DynArray<GUIObject*> visibilityWatchWidgets;  // widgets that toggle another window
    bool alwaysVisible = false;
    bool activeHiTech = false;
    bool disableEdit = false;
    bool objScrCoords = false;
    float lockDefMemo = 0;
    bool keyboardCaptured = false;  // written by the manager
    int32_t itemDescriptionFlags = 31;
    uint8_t closeOnClick = 0;  // mouse edge bits that close the window when they happen outside it
    bool closeOnEscape = false;
    bool keyboardLocked3D = false;  // this frame's mark, set by widgets with "lockKeyb3D"
    bool csLock = false;
    bool lockUpdate = false;
    bool lockAi = false;
    std::string cursor;  // cursor picture shown while the mouse is over the window; empty: none
    std::unique_ptr<GUIScreenList> screens;  // null until "action" declares a screen
    GUIWindow* templateWindow = nullptr;     // given to SetTemplate
    bool deadBlok = false;

private:
    // The screen copies of the points at the current scale.
    void UpdateScreenPoints();
    // Hides the window as a click outside it or Escape does.
    void HideSelf();
    static void Link(GUIWindow* from, GUIWindow* to);
    static void Unlink(GUIWindow* from, GUIWindow* to);

    std::vector<GUIWindow*> linkedFrom;  // windows whose linked windows hold this one
};
