#pragma once
// The widget base: a rectangle inside one window with a name, pictures, children, two script
// callbacks, a hint and bindings that switch it on and off from the game state. Every widget class
// derives from it and calls the base for what it does not handle itself.
//
// Coordinates: the position is the bottom-left corner in the window's reference units, x rightwards
// from the window's left edge, y downwards from its top edge; the widget extends upwards by its
// height. Screen values are pixels with y downwards (screen y is the bottom edge).
//
// Definition keys (each a sub-list, compared case-sensitively; every value they name is required):
// "name" word; "img", "imgTmp", "imgBase" and "imgIn" pictures; "pos" x y and "size" w h (floats);
// "onChangeOver", "onOver" function names; "default" n; "hint" localisation key; "parent" widget
// name; "field" kind word and definition; "beforeBkg" n; "lockKeyb3D" n; "enable" n; "action" screen
// [tag]; "actionCtrl" words; "heroCtrl" tag words. "lifeObject", "energyObject", "conditionObject",
// "levelObject", "enemyComputeObject", "bateryObject" and "lockMouse3D" n are accepted and change
// nothing. Other keys are ignored.
//
// Ownership: a widget owns its name, hint, pictures and the storage of its children array; its
// window's list owns the widget itself, and a widget never deletes its children.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/containers/weak_ref.h"
#include "foundation/containers/dyn_array.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_list.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/windows/gui_script_callback.h"

class GUIScreen;
class GUIWindow;
class ParconCursor;

class GUIObject : public Referable {
public:
    // Binding flag bits of "actionCtrl" and "heroCtrl".
    static constexpr uint8_t kBindEnabled = 1;
    static constexpr uint8_t kBindEnabledInverted = 2;
    static constexpr uint8_t kBindVisible = 4;
    static constexpr uint8_t kBindVisibleInverted = 8;
    // The longest hint key looked up.
    static constexpr size_t kMaxHintKey = 63;
    // Colour of the hint in the manager's info line.
    static constexpr uint32_t kHintColour = 0xFF90E6F5u;

    GUIObject() = default;
    GUIObject(const GUIObject&) = delete;
    GUIObject& operator=(const GUIObject&) = delete;

    // --- Virtual operations, in slot order ---
    // Runs Clear; leaves its parent, unlinks its children and stops being the active widget.
    virtual ~GUIObject();
    // Frees name, hint and every picture; empties the children (who stay alive, without parent).
    virtual void Clear();
    // Every sub-list after the cursor's position to LoadKeyword, then OnLoaded.
    virtual void Load(ParconCursor& cursor);
    // One definition key (cursor on its sub-list); false for a key no class knows.
    virtual bool LoadKeyword(ParconCursor& cursor);
    // Looks the hint up when none was given and places the inner picture.
    virtual void OnLoaded();
    // Gives every picture the widget's position and size (pictures that locked them keep them).
    virtual void FitImages(int32_t referenceWidth, int32_t referenceHeight);
    // A new widget of the same class, copied from this one.
    virtual std::unique_ptr<GUIObject> Clone() const;
    // See the copy rules in the .cpp: no hint, parent, children, enabled state or action screen.
    virtual void CopyFrom(const GUIObject& source);
    // Links this clone under the widget of this window that has the name of source's parent.
    virtual void LinkParent(const GUIObject& source);
    // Applies the action and hero bindings to enabled and visible.
    virtual void UpdateBinding();
    // Once per frame while the window or the parent drives the widget.
    virtual void HandleInput(bool mouseAllowed, bool keyboardAllowed);
    virtual void Render();
    // A flat rectangle from the widget's bottom-left corner, height pixels high (0: its own height).
    virtual void DrawBox(uint32_t colour, float boxHeight);
    virtual void RenderChildren();
    // The pictures (not the template pictures) and the inner picture, moved by (dx, dy).
    virtual void DrawImages(float dx, float dy, float alpha);
    virtual void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight);
    virtual void UpdateRect();
    // The manager's mouse position of the frame inside the integer rectangle, bounds included.
    virtual bool HitTest();
    // To a new screen position (bottom-left corner); nothing while a scale is 0.
    virtual void MoveTo(float newScreenX, float newScreenY);
    virtual void OnChangeOver();
    virtual void OnOver();
    virtual void OnOwnerChanged() {}
    virtual void RefreshText() {}
    // The mouse-button edges of the frame; over says whether the mouse is over the widget.
    virtual void OnMouseLeftDown(bool /*over*/) {}
    virtual void OnMouseLeftUp(bool /*over*/) {}
    virtual void OnMouseRightDown(bool /*over*/) {}
    virtual void OnMouseRightUp(bool /*over*/) {}
    virtual void OnWindowVisibilityChanged(GUIWindow* /*window*/) {}
    // The window was shown or hidden: the bindings, then the onChangeOver callback.
    virtual void OnWindowShown(bool shown);
    // Not null for a widget that toggles another window.
    virtual const char* GetControlledWindowName() { return nullptr; }
    virtual void SyncWithControlledWindow() {}
    // Passes the change on to every child.
    virtual void OnEnableChanged(bool argument);
    // 0: the font's colours.
    virtual uint32_t GetTextColor() { return 0; }
    // Null without a hint.
    virtual const char* GetHint();
    virtual void OnChildOver(GUIObject* /*child*/) {}
    virtual void OnChildClick(GUIObject* /*child*/) {}
    virtual void OnChildDown(GUIObject* /*child*/) {}
    virtual void OnChildShortcutKey(GUIObject* /*child*/) {}

    // --- Other operations ---
    // Neither runs a script.
    void SetVisible(bool value) { visible = value; }
    void SetEnabled(bool value, bool argument);
    void SetChildrenShown(bool value) { childrenShown = value; }
    // Appends child and becomes its parent; a former parent lets it go first. The widget itself and
    // its ancestors are refused (with a log line): the tree would become a cycle that drawing and the
    // visibility queries never leave.
    bool AddChild(GUIObject* child);
    // Every occurrence; the child is left without parent.
    void RemoveChild(GUIObject* child);
    // The visible flag of the widget and of every ancestor; a parent that does not show its children
    // (a tab's page behind another) does not count.
    bool IsVisibleInTree() const;
    bool IsEnabledInTree() const;
    // The parent when it is a LIST, else null.
    GUIObject* GetParentList() const;
    // Whether the parent list shows this widget as its selected row.
    bool IsSelectedInList() const;
    // Forwarded to the pictures (null name: all of them).
    void SetImageAlpha(const char* imageName, int32_t alpha, float fadeTime, bool hideAllWhenMissing);
    void SetImageHeightFactor(const char* imageName, float factor);
    void SetImageColour(uint32_t rgb);
    // Moves the pictures by the difference; the screen rectangle follows at the next scaling.
    void SetPosition(float newX, float newY);
    // Into another window, keeping the widget's place on the reference screen.
    void MoveToWindow(GUIWindow* window);
    // The screen position again after the owner window moved.
    void RepositionInWindow();
    // Aligns the inner picture inside the widget and places it against window (or none).
    void PlaceInnerImage(GUIWindow* window);

    // --- Fields, in the order of the widget's data ---
    uint32_t kindBits = 0;
    std::string name;  // empty: no name
    GUIImageList images;
    GUIImageList templateImages;  // loaded, scaled and copied like images, never drawn by the base
    std::unique_ptr<GUIMarginImage> innerImage;
    float x = 0, y = 0;
    float width = 0, height = 0;
    float screenX = 0, screenY = 0;
    float screenWidth = 0, screenHeight = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    GUIWindow* ownerWindow = nullptr;
    float scaleX = 1.0f, scaleY = 1.0f;
    std::string hint;  // empty: none
    bool wasOver = false;
    bool over = false;
    int32_t insertTick = 0;  // the 20 Hz tick of the last insertion into a window list
    GUIScriptCallback onChangeOver;
    GUIScriptCallback onOver;
    bool enabled = true;
    bool visible = true;
    bool childrenShown = true;
    DynArray<GUIObject*> children;  // not owned, in insertion order
    GUIObject* parent = nullptr;    // a widget with a parent is driven by it, not by the window
    bool beforeBackground = false;
    bool keyboardLock3D = false;
    GUIScreen* actionScreen = nullptr;
    uint32_t actionTag = 0;
    uint32_t heroTag = 0;
    uint8_t actionFlags = 0;
    uint8_t heroFlags = 0;

private:
    // Screen position from the reference position in the owner window, screenH pixels high.
    void PlaceInWindow(float screenH);
};

// The widget's name for log lines, "-" when it has none.
inline const char* NameOrDash(const GUIObject* widget) { return widget->name.empty() ? "-" : widget->name.c_str(); }
