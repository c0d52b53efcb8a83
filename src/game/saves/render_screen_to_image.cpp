/*
 * Draws the world with the GUI manager's capture flag swapped in, then locks the back buffer and
 * stretches its contents into a newly allocated image. The caller owns the result and gives it
 * back through FreeImageWithPixels.
 */
#include "game/saves/render_screen_to_image.h"

#include <cstdlib>

#include "app/shell/frame_loop.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/pixel_convert.h"
#include "gui/manager/gui_manager.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"

ImageDesc* RenderScreenToImage(int width, int height, const PixelFormat* format, bool captureFlag) {
    if (!renderDevice || width <= 0 || height <= 0) return nullptr;
    const bool savedFlag = guiManager.savingRender;
    guiManager.savingRender = captureFlag;
    {
        // A save or the menu asks for the picture in the middle of its work: the script's Render
        // frees nothing here.
        HeldScriptCall held;
        RenderWorld();
    }
    guiManager.savingRender = savedFlag;

    ImageDesc back;
    if (!renderDevice->LockBackBuffer(back, 0)) return nullptr;
    auto* image = new ImageDesc;
    const PixelFormat& wanted = format ? *format : back.format;
    PixelConverter storage;
    const PixelConverter* converter = MakePixelConverter(wanted, back.format, back.palette, storage);
    const bool made = ImageCreate(*image, wanted, width, height, 1, true) != nullptr;
    const bool converted = made && converter && StretchBlit(*image, back, converter);
    // Unlocked before the result is checked, so a failed conversion does not leave the back buffer
    // locked.
    renderDevice->UnlockBackBuffer();
    if (!converted) {
        FreeImageWithPixels(image);
        return nullptr;
    }
    return image;
}

void FreeImageWithPixels(ImageDesc* image) {
    if (!image) return;
    // With a palette the one block starts there, so freeing that address releases the pixels too.
    std::free(image->palette ? static_cast<void*>(image->palette) : static_cast<void*>(image->levels[0].data));
    delete image;
}
