// Placement and scaling of a widget: from the window's reference units to screen pixels.
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_math.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "platform/render/render_device.h"

// Here y is the widget's bottom edge and grows downwards, so the top edge is y - height. With y
// 200, height 50, margin 5 and a picture 20 high, kBottom gives 195 and kTop gives 175, which puts
// the picture's upper edge at 155, 5 below the widget's top.
void GUIObject::PlaceInnerImage(GUIWindow* window) {
    GUIMarginImage* picture = innerImage.get();
    if (!picture) return;
    const float d = picture->marginEdge;
    if (picture->align == GUIMarginImage::kTop || picture->align == GUIMarginImage::kBottom) {
        picture->x = x + (width - picture->width) * 0.5f;
        picture->y = picture->align == GUIMarginImage::kBottom ? y - d : y - height + d + picture->height;
    } else {
        picture->y = y - (height - picture->height) * 0.5f;
        // Every alignment other than top, bottom and right is laid out as left.
        picture->x = picture->align == GUIMarginImage::kRight ? x + width - picture->width - d : x + d;
    }
    picture->Place(window, true);
}

void GUIObject::FitImages(int32_t referenceWidth, int32_t referenceHeight) {
    if (innerImage) {
        // Fitting puts the inner picture at the widget's corner; its alignment places it again.
        innerImage->SetRect(x, y, width, height, referenceWidth, referenceHeight);
        PlaceInnerImage(ownerWindow);
    }
    for (GUIImageList* list : {&images, &templateImages})
        for (int32_t i = list->images.count - 1; i >= 0; --i)
            list->images[i]->SetRect(x, y, width, height, referenceWidth, referenceHeight);
}

// The window's scaledY counts from the bottom of the screen, the widget's y from the top of the
// window. At scale 1 with screenH 600, scaledY 100, scaledHeight 300 and y 50, the window's top is
// at 200 and screenY becomes 250.
void GUIObject::PlaceInWindow(float screenH) {
    if (!ownerWindow) return;
    screenX = x * scaleX + ownerWindow->scaledX;
    screenY = screenH - (ownerWindow->scaledY + ownerWindow->scaledHeight - y * scaleY);
}

void GUIObject::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) {
    // A hidden window that gives its textures back on closing reloads them when it is shown.
    const bool keepPictures = ownerWindow && !ownerWindow->visible && ownerWindow->clearImgsOnClose;
    if (!keepPictures) {
        images.SetScreenSize(screenW, screenH, ownerWindow);
        templateImages.SetScreenSize(screenW, screenH, ownerWindow);
        if (innerImage) innerImage->SetScreenSize(screenW, screenH, ownerWindow);
    }
    // The order matters: PlaceInWindow uses the new scales, and UpdateRect needs both the screen
    // position and the screen size.
    scaleX = static_cast<float>(screenW) / static_cast<float>(referenceWidth);
    scaleY = static_cast<float>(screenH) / static_cast<float>(referenceHeight);
    PlaceInWindow(static_cast<float>(screenH));
    screenWidth = width * scaleX;
    screenHeight = height * scaleY;
    UpdateRect();
}

void GUIObject::RepositionInWindow() {
    images.Place(ownerWindow, true);
    templateImages.Place(ownerWindow, true);
    if (innerImage) innerImage->Place(ownerWindow, true);
    PlaceInWindow(renderDevice ? static_cast<float>(renderDevice->height) : 0.0f);
    UpdateRect();
    PlaceInnerImage(ownerWindow);
}

// The bounds are whole pixels and inclusive. With screenX 10.7 and screenWidth 20, left is 10 and
// right is 29.
void GUIObject::UpdateRect() {
    left = TruncateToInt32(screenX);
    right = TruncateToInt32(static_cast<float>(left) + screenWidth - 1.0f);
    bottom = TruncateToInt32(screenY);
    top = TruncateToInt32(static_cast<float>(bottom) - screenHeight + 1.0f);
}

void GUIObject::MoveTo(float newScreenX, float newScreenY) {
    if (scaleX == 0 || scaleY == 0) return;
    // The way moved is turned back into reference units, so the old screenX and screenY are needed
    // until here. At scale 2 a move from 100 to 140 adds 20 to x.
    x += (newScreenX - screenX) / scaleX;
    y += (newScreenY - screenY) / scaleY;
    screenX = newScreenX;
    screenY = newScreenY;
    UpdateRect();
    images.MoveToScreen(newScreenX, newScreenY, ownerWindow);
    templateImages.MoveToScreen(newScreenX, newScreenY, ownerWindow);
    if (innerImage) innerImage->MoveToScreen(newScreenX, newScreenY, ownerWindow);
    PlaceInnerImage(nullptr);
}

void GUIObject::SetPosition(float newX, float newY) {
    // The images move by the difference, so this must come before x and y change. The screen
    // position and rectangle stay as they are until they are computed again.
    images.Move(newX - x, newY - y);
    templateImages.Move(newX - x, newY - y);
    x = newX;
    y = newY;
}

void GUIObject::MoveToWindow(GUIWindow* window) {
    GUIWindow* old = ownerWindow;
    if (window == old) return;
    images.ChangeWindow(old, window);
    templateImages.ChangeWindow(old, window);
    if (innerImage) innerImage->ChangeWindow(old, window);
    // Keeps the widget where it is on the screen by correcting for the windows' left and top
    // edges. Going from a window at x 100 to one at x 250 turns x 50 into -100.
    if (old && window) {
        x += old->x - window->x;
        y += (window->y + window->height) - (old->y + old->height);
    }
    if (old) old->RemoveWidget(this);
    // AddWidget gets a widget that belongs to no window. With a null target the widget stays
    // without one.
    ownerWindow = nullptr;
    if (window) window->AddWidget(this);
    OnOwnerChanged();
}
