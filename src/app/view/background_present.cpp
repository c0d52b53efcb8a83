// The background's pictures copied straight into the back and depth buffers before the scene is
// drawn: a script's replacement bitmap, or the whole bitmaps of a background in whole-bitmap mode.

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "app/textures/bitmap.h"
#include "app/view/background.h"
#include "app/view/background_bitmap.h"
#include "app/view/view_mapping.h"
#include "platform/render/render_device.h"

namespace {

struct Shown {
    const Background* background;
    int64_t x, y;  // screen position of its top-left corner
};

// The backgrounds the screen shows and where: the placements in order, or the background itself.
std::vector<Shown> ShownBackgrounds() {
    const int64_t left = bkgViewport.x0, top = bkgViewport.y0;
    std::vector<Shown> shown;
    if (background.placements.empty()) {
        shown.push_back({&background, -left, -top});
    } else {
        for (const BackgroundPlacement& p : background.placements)
            if (p.background) shown.push_back({p.background, p.x - left, p.y - top});
    }
    return shown;
}

int ScreenPlace(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The image onto the locked buffer at (x, y), clipped; first converted when it is in another format.
void CopyOnto(ImageDesc& buffer, const ImageDesc& image, int64_t x, int64_t y) {
    if (image.format == buffer.format) {
        BlitBitmap(buffer, image, ScreenPlace(x), ScreenPlace(y));
        return;
    }
    std::unique_ptr<Bitmap> converted = ConvertBitmap(image, buffer.format);
    if (converted) BlitBitmap(buffer, converted->desc, ScreenPlace(x), ScreenPlace(y));
}

}  // namespace

void PresentBackgroundBitmaps(RenderDevice& device) {
    ImageDesc locked;
    if (backgroundBitmap) {
        if (!device.LockBackBuffer(locked, 0)) return;
        CopyOnto(locked, backgroundBitmap->desc, backgroundBitmapX, backgroundBitmapY);
        device.UnlockBackBuffer();
        return;
    }
    if (!old2dMode) return;
    const std::vector<Shown> shown = ShownBackgrounds();
    bool pictures = false, depths = false;
    for (const Shown& s : shown) {
        pictures = pictures || s.background->bitmap;
        depths = depths || s.background->HasDepthValuesImage();
    }
    if (pictures && device.LockBackBuffer(locked, 0)) {
        for (const Shown& s : shown)
            if (s.background->bitmap) CopyOnto(locked, s.background->bitmap->desc, s.x, s.y);
        device.UnlockBackBuffer();
    }
    // Depth values go in as they were read back: only an image of the buffer's own pixel size.
    if (depths && device.LockDepthBuffer(locked, 0)) {
        for (const Shown& s : shown)
            if (s.background->HasDepthValuesImage())
                BlitBitmap(locked, s.background->depthBitmap->desc, ScreenPlace(s.x), ScreenPlace(s.y));
        device.UnlockDepthBuffer();
    }
}
