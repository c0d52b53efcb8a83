#include "sound/text_window.h"

#include <cmath>

#include "foundation/draw/basic_draw.h"
#include "foundation/draw/texture_ref.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_image.h"
#include "platform/render/render_device.h"

bool TextWindow::Setup(const char* windowName, float boxX, float boxY, float boxWidth, float boxHeight,
                       const char* pictureName, uint32_t background, uint32_t flags, const int32_t* sizeOverride) {
    images.Clear();
    backgroundColour = background;
    sizeFlags = flags;
    x = boxX;
    y = boxY;
    width = sizeOverride ? static_cast<float>(sizeOverride[0]) : boxWidth;
    height = sizeOverride ? static_cast<float>(sizeOverride[1]) : boxHeight;
    scaledX = boxX;
    scaledY = boxY;
    scaledWidth = boxWidth;
    scaledHeight = boxHeight;
    referenceWidth = kDefaultReferenceWidth;
    referenceHeight = kDefaultReferenceHeight;
    screenWidth = renderDevice ? renderDevice->width : 0;
    screenHeight = renderDevice ? renderDevice->height : 0;
    drawn = true;
    if (!pictureName) return false;
    const char* newName = windowName ? windowName : pictureName;
    if (manager) {
        manager->RenameWindow(this, newName);
    } else {
        SetName(newName);
    }

    // One part made for the real screen: the first fitting loads the texture, whose size the layout needs.
    auto picture = std::make_unique<GUIImage>();
    auto* part = new GUIImagePart;
    part->file = pictureName;
    part->screenWidth = screenWidth;
    part->screenHeight = screenHeight;
    picture->AddPart(part);
    picture->SetAlpha(255, 0);
    picture->SetScreenSize(screenWidth, screenHeight, this);
    const Texture* texture = picture->texture;
    if (!texture || texture->width <= 0 || texture->height <= 0) return false;

    const float texW = static_cast<float>(texture->width);
    const float texH = static_cast<float>(texture->height);
    float tw = flags & kStretchWidth ? boxWidth : texW;
    float th = flags & kStretchHeight ? boxHeight : texH;
    if (flags & kStretchWidth)
        th = texH * tw / texW;
    else if (flags & kStretchHeight)
        tw = texW * th / texH;
    // A stretched box without area would scale by infinity.
    if (!(tw > 0) || !(th > 0)) return false;
    // The picture keeps its texture size in units scaled by the texture's share of the box; its part
    // is made for the screen scaled the same way, so it shows tw x th pixels, centred in the box.
    const float sx = texW / tw;
    const float sy = texH / th;
    picture->width = tw * sx;
    picture->height = th * sy;
    picture->x = ((boxWidth - tw) / 2 + boxX) * sx;
    picture->y = (boxY + boxHeight - (boxHeight - th) / 2) * sy;
    part->screenWidth = static_cast<int32_t>(std::trunc(screenWidth * sx));
    part->screenHeight = static_cast<int32_t>(std::trunc(screenHeight * sy));
    picture->SetScreenSize(screenWidth, screenHeight, this);
    images.Insert(picture.release());
    return true;
}

void TextWindow::Render() {
    if (backgroundColour != 0 && renderDevice) {
        renderDevice->SetTexture(0, 0);
        DrawQuad(Vec3{scaledX, scaledY, 0.0f}, scaledWidth, scaledHeight, backgroundColour);
    }
    GUIWindow::Render();
}

std::unique_ptr<GUIWindow> TextWindow::Clone() const {
    auto copy = std::make_unique<TextWindow>();
    copy->CopyFrom(*this);
    return copy;
}

void TextWindow::CopyFrom(const GUIWindow& source) {
    GUIWindow::CopyFrom(source);
    if (!(source.kindBits & kTextWindowKind)) return;
    const auto& picture = static_cast<const TextWindow&>(source);
    backgroundColour = picture.backgroundColour;
    sizeFlags = picture.sizeFlags;
}
