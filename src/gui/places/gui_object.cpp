// The widget base: its tree of children, copying, bindings, input and drawing.
#include "gui/places/gui_object.h"

#include "characters/companions/hero_tag.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/logging/debug_log.h"
#include "gui/widgets/gui_image.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_list.h"
#include "screens/windows/gui_screen.h"

// Widgets form a tree of plain pointers: links are made and broken on both sides together, and no
// widget deletes another through them. Each frame HandleInput updates the pictures, works out
// whether the mouse is over, passes on button edges and then descends into the children; Render
// draws in the same parent-first order. Bindings turn game state into the enabled and visible
// flags, which decide what the children receive. Copies take over looks and bindings but start
// outside any window or tree, so linking is a separate step after insertion.
GUIObject::~GUIObject() {
    if (parent) parent->RemoveChild(this);
    GUIObject::Clear();
    if (activeWidget == this) activeWidget = nullptr;
    guiManager.ForgetWidget(this);
}

void GUIObject::Clear() {
    name.clear();
    hint.clear();
    images.Clear();
    templateImages.Clear();
    for (GUIObject* child : children)
        if (child->parent == this) child->parent = nullptr;
    children.Clear();
    innerImage.reset();
}

// --- The tree ---

bool GUIObject::AddChild(GUIObject* child) {
    if (!child) return false;
    // The climb starts at this widget, so adding it to itself is refused as well. If A contains B,
    // adding A to B checks B, then finds A and stops.
    for (const GUIObject* up = this; up; up = up->parent) {
        if (up == child) {
            debugLog->Printf("GUI: widget \"%s\" cannot become a child of \"%s\", which lies inside it\n",
                             NameOrDash(child), NameOrDash(this));
            return false;
        }
    }
    // One parent at a time: a child left in a former parent's array would be driven twice and
    // outlive its entry there.
    if (child->parent) child->parent->RemoveChild(child);
    // A child already here was removed just before, so adding it again moves it to the end instead
    // of listing it twice.
    children.Append(child);
    child->parent = this;
    return true;
}

void GUIObject::RemoveChild(GUIObject* child) {
    // Going backwards keeps the indices still to be visited valid after a removal.
    for (int32_t i = children.count - 1; i >= 0; --i)
        if (children[i] == child) children.RemoveAt(i);
    if (child && child->parent == this) child->parent = nullptr;
}

bool GUIObject::IsVisibleInTree() const {
    for (const GUIObject* w = this; w; w = w->parent)
        if (!w->visible) return false;
    return true;
}

bool GUIObject::IsEnabledInTree() const {
    for (const GUIObject* w = this; w; w = w->parent)
        if (!w->enabled) return false;
    return true;
}

GUIObject* GUIObject::GetParentList() const {
    return parent && (parent->kindBits & kGuiListKind) ? parent : nullptr;
}

bool GUIObject::IsSelectedInList() const {
    // By class, not by kind bit: a copy of a list keeps the bit but is no list.
    const auto* list = dynamic_cast<const GUIList*>(GetParentList());
    return list && list->IsSelectedWidget(this);
}

void GUIObject::SetEnabled(bool value, bool argument) {
    enabled = value;
    // Children are told even if the value did not change, and their own enabled flags stay as they
    // were.
    OnEnableChanged(argument);
}

void GUIObject::OnEnableChanged(bool argument) {
    for (int32_t i = 0; i < children.count; ++i) children[i]->OnEnableChanged(argument);
}

// --- Pictures ---

void GUIObject::SetImageAlpha(const char* imageName, int32_t alpha, float fadeTime, bool hideAllWhenMissing) {
    images.SetAlpha(imageName, alpha, fadeTime, hideAllWhenMissing);
}

void GUIObject::SetImageHeightFactor(const char* imageName, float factor) {
    images.SetHeightFactor(imageName, factor);
}

void GUIObject::SetImageColour(uint32_t rgb) { images.SetColour(rgb); }

// --- Copies ---

std::unique_ptr<GUIObject> GUIObject::Clone() const {
    // This creates a plain GUIObject, so a derived class has to override Clone to get a copy of
    // its own class.
    auto copy = std::make_unique<GUIObject>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIObject::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    kindBits = source.kindBits;
    name = source.name;
    x = source.x;
    y = source.y;
    width = source.width;
    height = source.height;
    screenX = source.screenX;
    screenY = source.screenY;
    screenWidth = source.screenWidth;
    screenHeight = source.screenHeight;
    left = source.left;
    top = source.top;
    right = source.right;
    bottom = source.bottom;
    scaleX = source.scaleX;
    scaleY = source.scaleY;
    beforeBackground = source.beforeBackground;
    // Only the function name is carried over for the callbacks.
    onChangeOver.SetName(source.onChangeOver.Name());
    onOver.SetName(source.onOver.Name());
    images.CopyFrom(source.images);
    templateImages.CopyFrom(source.templateImages);
    innerImage.reset();
    // Clone hands back a base pointer, so ownership is released and the pointer cast; this relies
    // on a margin image cloning itself as a margin image.
    if (source.innerImage) innerImage.reset(static_cast<GUIMarginImage*>(source.innerImage->Clone().release()));
    keyboardLock3D = source.keyboardLock3D;
    visible = source.visible;
    actionTag = source.actionTag;
    heroTag = source.heroTag;
    actionFlags = source.actionFlags;
    heroFlags = source.heroFlags;
    wasOver = over = false;
    insertTick = 0;
    // With no owner window, LinkParent does nothing until the copy has been put into one.
    ownerWindow = nullptr;
}

void GUIObject::LinkParent(const GUIObject& source) {
    if (!source.parent || source.parent->name.empty() || !ownerWindow) return;
    // The parent is found by name in the copy's own window, so a copy whose source has an unnamed
    // parent stays at the top level.
    if (GUIObject* found = ownerWindow->FindWidget(source.parent->name.c_str(), 0)) found->AddChild(this);
}

// --- Bindings ---

namespace {

void ApplyBinding(GUIObject& widget, uint8_t flags, bool state) {
    if (flags & GUIObject::kBindEnabled) {
        // The inverted bit counts only together with its plain bit: flags 3 with a true state
        // disable the widget, while flags 2 alone do nothing.
        const bool wanted = (flags & GUIObject::kBindEnabledInverted) ? !state : state;
        // Comparing first keeps OnEnableChanged from running through the children on each update.
        if (wanted != widget.enabled) widget.SetEnabled(wanted, true);
    }
    if (flags & GUIObject::kBindVisible) {
        const bool wanted = (flags & GUIObject::kBindVisibleInverted) ? !state : state;
        if (wanted != widget.visible) widget.SetVisible(wanted);
    }
}

}  // namespace

void GUIObject::UpdateBinding() {
    if (actionFlags == 0 && heroFlags == 0) return;
    // The hero binding comes last, so it wins when both drive the same flag.
    if (actionFlags && actionScreen) ApplyBinding(*this, actionFlags, actionScreen->GetState() != 0);
    if (heroFlags && heroTag) ApplyBinding(*this, heroFlags, activeHeroTag == heroTag);
}

// --- Input ---

bool GUIObject::HitTest() {
    const int32_t mx = guiManager.mouseX;
    const int32_t my = guiManager.mouseY;
    return mx >= left && mx <= right && my >= top && my <= bottom;
}

void GUIObject::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    images.Update();
    templateImages.Update();
    if (innerImage) innerImage->Update();
    wasOver = over;
    // Without mouse permission the widget counts as not over, so one that was under the mouse
    // still gets its OnChangeOver for leaving.
    over = mouseAllowed && HitTest();
    if (over != wasOver) OnChangeOver();
    if (over) {
        OnOver();
        if (parent) parent->OnChildOver(this);
    }
    if (keyboardAllowed && keyboardLock3D && ownerWindow) ownerWindow->keyboardLocked3D = true;
    // Edges are heard whether or not the mouse is over the widget: a press that began here ends
    // wherever the button is released.
    const uint8_t edges = guiManager.edgeBits;
    if (edges) {
        // A release takes precedence if both edges of a button arrive in one frame, and the press
        // is then not reported.
        if (edges & GUIManager::kLeftReleased) {
            OnMouseLeftUp(over);
        } else if (edges & GUIManager::kLeftPressed) {
            OnMouseLeftDown(over);
        }
        if (edges & GUIManager::kRightReleased) {
            OnMouseRightUp(over);
        } else if (edges & GUIManager::kRightPressed) {
            OnMouseRightDown(over);
        }
    }
    if (!childrenShown) return;
    // By index: a callback may add or remove children during the pass.
    for (int32_t i = 0; i < children.count; ++i) {
        GUIObject* child = children[i];
        if (!child->visible) continue;
        if (child->enabled) {
            child->HandleInput(mouseAllowed, keyboardAllowed);
        } else {
            // A disabled child is still driven, so its pictures keep updating and its over state
            // falls back to false.
            child->HandleInput(false, false);
        }
    }
}

void GUIObject::OnChangeOver() {
    activeWidget = this;
    onChangeOver.Call(PushWidgetEventArgs, this, nullptr);
}

void GUIObject::OnOver() {
    // The active widget is set before the call so that the script finds the widget that triggered
    // it.
    activeWidget = this;
    onOver.Call(PushWidgetEventArgs, this, nullptr);
    const char* text = GetHint();
    if (text && ownerWindow && ownerWindow->manager) ownerWindow->manager->ShowInfoText(text, kHintColour, 1);
}

void GUIObject::OnWindowShown(bool /*shown*/) {
    // Bindings come first, so the script sees the enabled and visible flags that match the current
    // game state.
    UpdateBinding();
    OnChangeOver();
}

const char* GUIObject::GetHint() { return hint.empty() ? nullptr : hint.c_str(); }

// --- Drawing ---

void GUIObject::Render() {
    DrawImages(0, 0, 1.0f);
    if (childrenShown) RenderChildren();
}

void GUIObject::DrawImages(float dx, float dy, float alpha) {
    images.Draw(dx, dy, alpha);
    // The inner picture is drawn after the others and therefore lies on top of them.
    if (innerImage) innerImage->Draw(dx, dy, alpha);
}

void GUIObject::RenderChildren() {
    for (int32_t i = 0; i < children.count; ++i)
        if (children[i]->visible) children[i]->Render();
}

void GUIObject::DrawBox(uint32_t colour, float boxHeight) {
    if (!renderDevice) return;
    const float deviceHeight = static_cast<float>(renderDevice->height);
    // The quad's y is measured from the opposite edge, so it is flipped: on a device 600 pixels
    // high, a screenY of 500 becomes 100.
    DrawQuad(Vec3{screenX, deviceHeight - screenY, 0.0f}, screenWidth, boxHeight != 0 ? boxHeight : screenHeight,
             colour);
}
