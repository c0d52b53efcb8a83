#include "gui/widgets/gui_image.h"

#include <cmath>

#include "app/shell/frame_loop.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/containers/binary_search.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/math/random.h"
#include "gui/widgets/gui_image_math.h"
#include "gui/windows/gui_window.h"
#include "platform/render/render_device.h"

namespace {

int64_t PartSum(const GUIImagePart* part) { return static_cast<int64_t>(part->screenWidth) + part->screenHeight; }

int CompareSum(int64_t key, const GUIImagePart* part) {
    const int64_t sum = PartSum(part);
    return key < sum ? -1 : (key > sum ? 1 : 0);
}

float DeviceHeight() { return renderDevice ? static_cast<float>(renderDevice->height) : 0.0f; }

}  // namespace

GUIImage::~GUIImage() { Clear(); }

void GUIImage::AddPart(GUIImagePart* part) {
    int32_t index = 0;
    BinarySearch(parts.data, parts.count, PartSum(part), CompareSum, &index);
    parts.Insert(index, &part);
}

void GUIImage::Clear() {
    textureManager.ReleaseTexture(texture);
    texture = nullptr;
    for (GUIImagePart* part : parts) delete part;
    parts.Clear();
    currentPart = nullptr;
}

void GUIImage::ReleaseTexture() {
    currentPart = nullptr;
    textureManager.ReleaseTexture(texture);
    texture = nullptr;
}

void GUIImage::SetScreenSize(int32_t screenW, int32_t screenH, GUIWindow* window) {
    if (parts.count == 0) return;
    int32_t index = 0;
    const int64_t key = static_cast<int64_t>(screenW) + screenH;
    if (!BinarySearch(parts.data, parts.count, key, CompareSum, &index) && index >= parts.count)
        index = parts.count - 1;
    GUIImagePart* part = parts[index];
    if (part != currentPart) {
        currentPart = part;
        textureManager.ReleaseTexture(texture);
        texture = nullptr;
        if (!part->file.empty()) {
            texture = textureManager.GetTexture(0, part->file.c_str());
            LoadPendingTextures();
            UpdateTexCoords();
        }
    }
    UpdateFilter(screenW, screenH);
    scaleX = static_cast<float>(screenW) / static_cast<float>(PartScreenWidth(*part, screenW));
    scaleY = static_cast<float>(screenH) / static_cast<float>(PartScreenHeight(*part, screenH));
    screenWidth = RoundHalfAway(width * scaleX * widthFactor);
    screenHeight = RoundHalfAway(height * scaleY * heightFactor);
    screenX = RoundHalfAway(x * scaleX);
    screenY = RoundHalfAway(y * scaleY);
    screenMoveX = RoundHalfAway(moveX * scaleX);
    screenMoveY = RoundHalfAway(moveY * scaleY);
    if (window) {
        screenX += window->scaledX;
        screenY = static_cast<float>(screenH) - (window->scaledY + window->scaledHeight - screenY);
    }
}

void GUIImage::UpdateFilter(int32_t screenW, int32_t screenH) {
    if (!currentPart) return;
    if (forceFilter) {
        filter = true;
    } else if (noFilter) {
        filter = false;
    } else {
        filter = PartScreenWidth(*currentPart, screenW) != screenW || PartScreenHeight(*currentPart, screenH) != screenH;
    }
}

void GUIImage::UpdateTexCoords() {
    // A texture that no file provided has no size to divide by; it is not drawn either.
    if (!texture || !currentPart || texture->width <= 0 || texture->height <= 0) return;
    const GUIImagePart& p = *currentPart;
    const auto textureW = static_cast<float>(texture->width);
    const auto textureH = static_cast<float>(texture->height);
    const float right = p.x1 != 0 ? p.x1 : (width != 0 ? p.x0 + width : textureW);
    const float bottom = p.y1 != 0 ? p.y1 : (height != 0 ? p.y0 + height : textureH);
    const float left = right - (right - p.x0) * widthFactor;
    const float top = bottom - (bottom - p.y0) * heightFactor;
    if (p.transposed) {
        MakeQuadUV(texCoords, left, top, right, bottom, textureW, textureH, 0.0f);
    } else {
        MakeQuadUVRotated(texCoords, left, top, right, bottom, textureW, textureH, 0.0f);
    }
}

void GUIImage::SetRect(float posX, float posY, float sizeW, float sizeH, int32_t refW, int32_t refH) {
    if (!(locks & kPositionLocked)) {
        x = posX;
        y = posY;
    }
    if (!(locks & kSizeLocked)) {
        width = sizeW;
        height = sizeH;
    }
    for (GUIImagePart* part : parts) {
        if ((part->corners & (GUIImagePart::kFirstCorner | GUIImagePart::kSecondCorner)) == 0) {
            part->screenWidth = refW;
            part->screenHeight = refH;
            part->x0 = part->y0 = 0;
            part->x1 = width;
            part->y1 = height;
        } else if (!(part->corners & GUIImagePart::kSecondCorner)) {
            part->x1 = part->x0 + width;
            part->y1 = part->y0 + height;
        }
        // The smaller coordinate of each axis moves a hundredth of a texel inwards.
        if (part->x0 < part->x1) {
            part->x0 += 0.01f;
        } else if (part->x1 < part->x0) {
            part->x1 += 0.01f;
        }
        if (part->y0 < part->y1) {
            part->y0 += 0.01f;
        } else if (part->y1 < part->y0) {
            part->y1 += 0.01f;
        }
    }
}

void GUIImage::SetPosition(int32_t posX, int32_t posY, GUIWindow* window) {
    x = static_cast<float>(static_cast<int16_t>(posX));
    y = static_cast<float>(static_cast<int16_t>(posY));
    if (window && window->objScrCoords) {
        x -= window->x;
        y -= static_cast<float>(window->referenceHeight) - window->y - window->height;
    }
    locks |= kPositionLocked;
}

void GUIImage::SetSize(int32_t sizeW, int32_t sizeH) {
    width = static_cast<float>(static_cast<int16_t>(sizeW));
    height = static_cast<float>(static_cast<int16_t>(sizeH));
    locks |= kSizeLocked;
}

void GUIImage::SetPositionRaw(float posX, float posY) {
    x = posX;
    y = posY;
}

void GUIImage::SetAlpha(int32_t target, float fadeTime) {
    targetAlpha = static_cast<uint8_t>(target & 0xFF);
    // A time that is not a number fades nothing: it is set at once.
    if (!(fadeTime >= referenceFrameTime)) alpha = targetAlpha;
    alphaFraction = static_cast<float>(alpha) / 255.0f;
    if (alpha != targetAlpha)
        fadeStep = static_cast<float>(targetAlpha - alpha) * referenceFrameTime / fadeTime / 255.0f;
}

void GUIImage::Update() {
    if (rotateSpeed != 0) angle += static_cast<float>(rotateSpeed * realFrameTime);
    if (alpha == targetAlpha) return;
    if (std::fabs(static_cast<float>(targetAlpha) / 255.0f - alphaFraction) <= std::fabs(fadeStep)) {
        alpha = targetAlpha;
    } else {
        alphaFraction += fadeStep;
        alpha = FloatToByte(alphaFraction * 255.0f);
    }
}

void GUIImage::SetColour(uint32_t rgb) { colour = (colour & 0xFF000000u) | (rgb & 0x00FFFFFFu); }

void GUIImage::SetWidthFactor(float factor) {
    widthFactor = factor;
    screenWidth = RoundHalfAway(width * scaleX * factor);
    UpdateTexCoords();
}

void GUIImage::SetHeightFactor(float factor) {
    heightFactor = factor;
    screenHeight = RoundHalfAway(height * scaleY * factor);
    UpdateTexCoords();
}

void GUIImage::Move(float dx, float dy) {
    x += dx;
    y += dy;
    screenX += dx * scaleX;
    screenY += dy * scaleY;
}

void GUIImage::Place(GUIWindow* window, bool bottomUp) {
    if (parts.count == 0) return;
    screenX = x * scaleX;
    screenY = y * scaleY;
    if (!window) return;
    screenX += window->scaledX;
    const float top = window->scaledY + window->scaledHeight - screenY;
    screenY = bottomUp ? DeviceHeight() - top : top;
}

void GUIImage::MoveToScreen(float sx, float sy, GUIWindow* /*window*/) {
    if (scaleX == 0 || scaleY == 0) return;
    x += (sx - screenX) / scaleX;
    y += (sy - screenY) / scaleY;
    screenX = sx;
    screenY = sy;
}

void GUIImage::ChangeWindow(GUIWindow* oldWindow, GUIWindow* newWindow) {
    if (oldWindow == newWindow || !oldWindow || !newWindow) return;
    x += oldWindow->x - newWindow->x;
    y += (newWindow->y + newWindow->height) - (oldWindow->y + oldWindow->height);
    screenX = x * scaleX + newWindow->scaledX;
    screenY = DeviceHeight() - (newWindow->scaledY + newWindow->scaledHeight - y * scaleY);
}

Texture* GUIImage::GetTexture(float* uv) const {
    if (uv)
        for (int i = 0; i < 8; ++i) uv[i] = texCoords[i];
    return texture && texture->handle ? texture : nullptr;
}

void GUIImage::CopyParts(const GUIImage& other) {
    if (&other == this) return;
    for (GUIImagePart* part : parts) delete part;
    parts.Clear();
    currentPart = nullptr;
    for (const GUIImagePart* source : other.parts) {
        auto* copy = new GUIImagePart;
        copy->file = source->file;
        copy->screenWidth = source->screenWidth;
        copy->screenHeight = source->screenHeight;
        copy->x0 = source->x0;
        copy->y0 = source->y0;
        copy->x1 = source->x1;
        copy->y1 = source->y1;
        // The transposed flag and the corners are a new part's: only the file, the screen size and
        // the coordinates are copied.
        parts.Append(copy);
        if (source == other.currentPart) currentPart = copy;
    }
}

void GUIImage::CopyFrom(const GUIImage& other) {
    if (&other == this) return;
    name = other.name;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    screenX = other.screenX;
    screenY = other.screenY;
    screenWidth = other.screenWidth;
    screenHeight = other.screenHeight;
    moveX = other.moveX;
    moveY = other.moveY;
    screenMoveX = other.screenMoveX;
    screenMoveY = other.screenMoveY;
    textureManager.ReleaseTexture(texture);
    texture = other.texture;
    if (texture) ++texture->refCount;
    for (int i = 0; i < 8; ++i) texCoords[i] = other.texCoords[i];
    CopyParts(other);
    filter = other.filter;
    alpha = other.alpha;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
    widthFactor = other.widthFactor;
    heightFactor = other.heightFactor;
    targetAlpha = other.targetAlpha;
    fadeStep = other.fadeStep;
    alphaFraction = other.alphaFraction;
    noFilter = other.noFilter;
    forceFilter = other.forceFilter;
    rotateSpeed = other.rotateSpeed;
    angle = other.angle;
}

std::unique_ptr<GUIImage> GUIImage::Clone() const {
    auto copy = std::make_unique<GUIImage>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIMarginImage::SetScreenSize(int32_t screenW, int32_t screenH, GUIWindow* window) {
    GUIImage::SetScreenSize(screenW, screenH, window);
    const float scale = (align == kTop || align == kBottom) ? scaleY : scaleX;
    screenMarginEdge = marginEdge * scale;
    screenMargin = margin * scale;
}

std::unique_ptr<GUIImage> GUIMarginImage::Clone() const {
    auto copy = std::make_unique<GUIMarginImage>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIMarginImage::CopyFrom(const GUIImage& other) {
    GUIImage::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIMarginImage*>(&other)) {
        align = source->align;
        marginEdge = source->marginEdge;
        margin = source->margin;
        screenMarginEdge = source->screenMarginEdge;
        screenMargin = source->screenMargin;
    }
}
