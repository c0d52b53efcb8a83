/*
 * Draws text at a scale by letting the world matrix enlarge it and dividing the position by the
 * same factors beforehand. Both draw functions keep one order: ScaledPosition, the font's draw
 * call, then RestoreWorld, so that later drawing is not scaled.
 */
#include "app/draw/text_draw.h"

#include <memory>

#include "app/draw/font.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/vector.h"
#include "platform/render/render_device.h"

namespace {

// Sets the scale as world matrix and gives the position in the font's own pixels.
Vec3 ScaledPosition(const Font& font, float x, float y, float z, float scaleX, float scaleY) {
    float fx = font.ScaleX(scaleX);
    float fy = font.ScaleY(scaleY);
    if (renderDevice) {
        const Mat34 scale = {{{fx, 0, 0, 0, fy, 0, 0, 0, 1}}, {0, 0, 0}};
        renderDevice->SetWorldMatrix(scale);
    }
    // The matrix multiplies the position again: x = 100 with fx = 2 is passed on as 50 and lands
    // at 100.
    return Vec3{x / fx, y / fy, z};
}

void RestoreWorld() {
    if (renderDevice) renderDevice->SetWorldMatrix(identityMatrix);
}

}  // namespace

void DrawTextLine(Font* font, float x, float y, float z, float scaleX, float scaleY, float spacing,
                  uint32_t colour, const char* text) {
    if (!font || !text) return;
    Vec3 position = ScaledPosition(*font, x, y, z, scaleX, scaleY);
    // Passed as an argument of "%s", so a percent sign in the text is not read as a conversion.
    font->DrawText(position, spacing, colour, "%s", text);
    RestoreWorld();
}

void DrawWideText(Font* font, float x, float y, float z, float scaleX, float scaleY, float spacing,
                  uint32_t colour, const char16_t* text) {
    if (!font || !text) return;
    Vec3 position = ScaledPosition(*font, x, y, z, scaleX, scaleY);
    font->DrawWideText(position, spacing, colour, text);
    RestoreWorld();
}

Font* CreateFontFromImages(const char* images, const char* secondImages) {
    auto font = std::make_unique<Font>();
    font->Load(images, secondImages);
    return font.release();
}
