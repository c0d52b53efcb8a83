/*
 * Picks the texture made for a screen size and scales the picture to that screen. AddPart keeps
 * the parts ordered by width plus height, and SetScreenSize depends on that order for its binary
 * search. The unscaled position and size are never overwritten, so repeated size changes do not
 * add up rounding errors.
 */
#include "gui/gui_image.h"

#include <cmath>

#include "app/texture_manager.h"
#include "foundation/binary_search.h"
#include "foundation/pak_stream.h"

namespace {

int CompareSum(int32_t key, const GUIImagePart* part) {
    int32_t sum = part->screenWidth + part->screenHeight;
    return key < sum ? -1 : (key > sum ? 1 : 0);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
float RoundNearest(float v) { return std::trunc(v >= 0 ? v + 0.5f : v - 0.5f); }

}  // namespace

GUIImage::~GUIImage() {
    textureManager.ReleaseTexture(texture);
    for (GUIImagePart* part : parts) delete part;
}

void GUIImage::AddPart(GUIImagePart* part) {
    int32_t index = 0;
    BinarySearch(parts.data, parts.count, part->screenWidth + part->screenHeight, CompareSum, &index);
    // An equal sum goes before the existing part.
    while (index > 0 && CompareSum(part->screenWidth + part->screenHeight, parts[index - 1]) == 0) --index;
    parts.Insert(index, &part);
}

void GUIImage::SetAlpha(int32_t target, float fadeTime) {
    targetAlpha = static_cast<uint8_t>(target & 0xFF);
    if (fadeTime <= 0.0f) alpha = targetAlpha;
}

void GUIImage::SetScreenSize(int32_t screenW, int32_t screenH, GUIWindow* /*window*/) {
    if (parts.count == 0) return;
    int32_t index = 0;
    // Without an exact match the index is that of the next larger sum. With parts of 800 x 600
    // (1400) and 1024 x 768 (1792), a sum of 1600 takes the second; 2304 runs past the end and
    // takes the last.
    if (!BinarySearch(parts.data, parts.count, screenW + screenH, CompareSum, &index) && index >= parts.count)
        index = parts.count - 1;
    GUIImagePart* part = parts[index];
    if (part != currentPart) {
        currentPart = part;
        textureManager.ReleaseTexture(texture);
        texture = nullptr;
        if (!part->file.empty()) {
            texture = textureManager.GetTexture(0, part->file.c_str());
            PakStream stream;
            textureManager.LoadPending(stream, "");
        }
    }
    // A part 800 wide on a screen 1600 wide gives 2, so an x of 10 lands at 20. A part size of 0
    // leaves that axis unscaled.
    scaleX = part->screenWidth ? static_cast<float>(screenW) / static_cast<float>(part->screenWidth) : 1.0f;
    scaleY = part->screenHeight ? static_cast<float>(screenH) / static_cast<float>(part->screenHeight) : 1.0f;
    screenWidth = RoundNearest(width * scaleX * widthFactor);
    screenHeight = RoundNearest(height * scaleY * heightFactor);
    screenX = RoundNearest(x * scaleX);
    screenY = RoundNearest(y * scaleY);
}
