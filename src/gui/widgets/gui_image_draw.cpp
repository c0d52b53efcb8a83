// Drawing of a picture: one quad in bottom-up screen pixels, turned when the picture rotates.
#include <algorithm>
#include <cstdint>

#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/math/float_to_byte.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_math.h"
#include "platform/render/render_device.h"

namespace {

// A full turn of the sweep within this much fills the rectangle.
constexpr float kSweepTolerance = 0.00001f;

// Limits a 64-bit sum to the int range, so the cast in DrawSweep cannot wrap round to a value of
// the opposite sign.
int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// The opacity comes from alpha times the factor and the RGB from colour, whose own top byte is
// masked out. With alpha 200, factor 0.5 and colour 0xFF336699 the result is 0x64336699.
uint32_t GUIImage::QuadColour(float alphaFactor) const {
    return static_cast<uint32_t>(FloatToByte(static_cast<float>(alpha) * alphaFactor)) << 24 |
           (colour & 0x00FFFFFFu);
}

void GUIImage::DrawQuadAt(float left, float bottom, float quadWidth, float quadHeight, uint32_t quadColour,
                          const float* uv) const {
    // The corner is already in screen pixels, so a world matrix left over from earlier drawing
    // would shift the quad.
    renderDevice->SetWorldMatrix(identityMatrix);
    const Vec3 corner{left, bottom, 0.0f};
    // A picture that has stopped turning but keeps an angle still needs the rotated path, hence
    // both tests.
    if (rotateSpeed != 0 || angle != 0) {
        DrawRotatedRect(corner, 0.0f, 0.0f, quadWidth, quadHeight, angle, quadColour, uv);
    } else {
        DrawQuad(corner, quadWidth, quadHeight, quadColour, uv);
    }
}

void GUIImage::Draw(float dx, float dy, float alphaFactor) {
    if (alpha == 0 || !texture || !texture->handle || !renderDevice) return;
    ApplyGuiFilter(filter);
    renderDevice->SetTexture(0, texture->handle);
    const auto screenH = static_cast<float>(renderDevice->height);
    // screenY runs down from the top of the screen to the picture's lower edge, so it is
    // subtracted from the height. dy also moves the picture down, while screenMoveY moves it up:
    // height 1080, screenY 300 and dy 10 give a bottom of 770.
    DrawQuadAt(RoundHalfAway(dx + screenX + screenMoveX), RoundHalfAway(screenH - screenY - dy + screenMoveY),
               screenWidth, screenHeight, QuadColour(alphaFactor), texCoords);
}

void GUIImage::DrawCentered(float cx, float cy, float alphaFactor) {
    if (alpha == 0 || !texture || !texture->handle || !renderDevice) return;
    renderDevice->SetTexture(0, texture->handle);
    const auto screenH = static_cast<float>(renderDevice->height);
    // Half the size is taken off after the flip to bottom-up, which gives the lower left corner. A
    // centre of 300 on a 1080 screen with height 50 gives 1080 - 300 - 25 = 755.
    DrawQuadAt(RoundHalfAway(cx - screenWidth * 0.5f), RoundHalfAway(screenH - cy - screenHeight * 0.5f),
               screenWidth, screenHeight, QuadColour(alphaFactor), texCoords);
}

void GUIImage::DrawAt(float atX, float atY, int32_t atWidth, int32_t atHeight, float alphaFactor, bool bound,
                      uint32_t quadColour) {
    if (alpha == 0 || !renderDevice) return;
    // With bound set, the caller has already set the texture, so the picture's own may be missing.
    if (!bound) {
        if (!texture || !texture->handle) return;
        renderDevice->SetTexture(0, texture->handle);
    }
    const auto screenH = static_cast<float>(renderDevice->height);
    // A quadColour of 0 selects the picture's own colour and makes alphaFactor count; any other
    // value is used as it is.
    DrawQuadAt(RoundHalfAway(atX), RoundHalfAway(screenH - atY), static_cast<float>(atWidth),
               static_cast<float>(atHeight), quadColour ? quadColour : QuadColour(alphaFactor), texCoords);
}

void GUIImage::DrawWithTexture(const Texture* other, uint32_t quadColour, const float* uv) {
    if (!renderDevice) return;
    // Only position, size and rotation come from this picture; its alpha and texture are not
    // consulted. A null texture sets handle 0.
    renderDevice->SetTexture(0, other ? other->handle : 0);
    const auto screenH = static_cast<float>(renderDevice->height);
    DrawQuadAt(RoundHalfAway(screenX + screenMoveX), RoundHalfAway(screenH - screenY + screenMoveY), screenWidth,
               screenHeight, quadColour, uv);
}

void GUIImage::DrawSweep(float sweepAngle, uint32_t quadColour) {
    if (!texture || !texture->handle || !renderDevice) return;
    ApplyGuiFilter(filter);
    renderDevice->SetTexture(0, texture->handle);
    renderDevice->SetWorldMatrix(identityMatrix);
    // The halves are rounded first and doubled later, so the size is even and the centre falls on
    // a whole pixel: width 100.6 gives half 50 and size 100.
    const int64_t halfW = RoundToInt(screenWidth * 0.5f);
    const int64_t halfH = RoundToInt(screenHeight * 0.5f);
    const int64_t left = RoundToInt(screenX);
    const int64_t bottom = RoundToInt(static_cast<float>(renderDevice->height) - screenY);
    DrawSweepRect(ClampToInt(halfW + left), ClampToInt(halfH + bottom), ClampToInt(2 * halfW), ClampToInt(2 * halfH),
                  sweepAngle, quadColour, texCoords, kSweepTolerance);
}
