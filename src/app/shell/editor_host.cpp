#include "app/shell/editor_host.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/shell/device_surfaces.h"
#include "app/shell/main_window.h"
#include "app/textures/tga_file_writer.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/images/pixel_convert.h"
#include "platform/message_box.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"

EditorHost editorHost;

namespace {

bool FullScreen() { return renderDevice && renderDevice->modeIndex >= 0; }

// Runs a dialog inside the bracket with the current folder kept.
bool RunFileDialog() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    editorHost.BeginModal();
    const bool confirmed = false;  // no dialog toolkit: the user never gets to confirm
    editorHost.EndModal();
    if (!error) std::filesystem::current_path(folder, error);
    return confirmed;
}

}  // namespace

void EditorHost::Init() {
    directDraw = GetDirectDraw();
    front = GetDeviceSurface('F');
    back = GetDeviceSurface('B');
}

int EditorHost::BeginModal() {
    ++modalCount;
    UpdateCursorAndClipper();
    return modalCount;
}

void EditorHost::EndModal() {
    --modalCount;
    UpdateCursorAndClipper();
}

bool EditorHost::IsActive() const { return FullScreen() && modalCount > 0; }

void EditorHost::Present() {}

void EditorHost::UpdateCursorAndClipper() {
    if (FullScreen()) {
        if (modalCount <= 0 && cursorShown) {
            SDL_ShowCursor(SDL_DISABLE);
            cursorShown = false;
        } else if (modalCount > 0 && !cursorShown) {
            SDL_ShowCursor(SDL_ENABLE);
            cursorShown = true;
        }
    }
    keyboard.Reset();
    mouse.Reset();
}

bool (*fileDialogOverride)(EditorFileDialog& dialog, bool save) = nullptr;

bool EditorOpenFileDialog(EditorFileDialog& dialog) {
    return fileDialogOverride ? fileDialogOverride(dialog, false) : RunFileDialog();
}
bool EditorSaveFileDialog(EditorFileDialog& dialog) {
    return fileDialogOverride ? fileDialogOverride(dialog, true) : RunFileDialog();
}

int EditorMessageBox(const char* text, const char* caption, unsigned flags) {
    editorHost.BeginModal();
    const int result = ShowMessageBox(nullptr, text, caption, flags);
    editorHost.EndModal();
    return result;
}

PixelFormat SurfacePixelFormat(const DDPixelFormat& format) {
    static const PixelFormat kBlockFormats[] = {pixelFormatDXT1, pixelFormatDXT2, pixelFormatDXT3, pixelFormatDXT4,
                                                pixelFormatDXT5};
    for (int i = 0; i < 5; ++i) {
        const uint32_t code = 'D' | 'X' << 8 | 'T' << 16 | static_cast<uint32_t>('1' + i) << 24;
        if (format.fourCC == code) return kBlockFormats[i];
    }
    switch (format.rgbBitCount) {
    case 32:
        return format.alphaBitMask ? pixelFormatA8R8G8B8 : pixelFormatX8R8G8B8;
    case 24:
        return pixelFormatR8G8B8;
    case 16:
        if (format.gBitMask == 0x3E0) return format.alphaBitMask ? pixelFormatA1R5G5B5 : pixelFormatX1R5G5B5;
        if (format.alphaBitMask == 0xF000) return pixelFormatA4R4G4B4;
        return pixelFormatR5G6B5;
    default:
        return pixelFormatA8R8G8B8;
    }
}

bool LockSurfaceImage(DirectDrawSurface7* surface, ImageDesc& out, bool writeOnly) {
    if (!surface || !renderDevice) return false;
    const int flags = writeOnly ? 0x20 : 0;  // DDLOCK_WRITEONLY
    bool locked = false;
    switch (surface->GetRole()) {
    case DirectDrawSurface7::Role::Front:
    case DirectDrawSurface7::Role::Back:
        locked = renderDevice->LockBackBuffer(out, flags);
        break;
    case DirectDrawSurface7::Role::Texture:
        locked = surface->TextureHandle() != 0 && renderDevice->LockTexture(surface->TextureHandle(), out, flags);
        break;
    default:
        break;
    }
    if (locked && (!out.levels[0].data || out.width <= 0 || out.height <= 0)) {
        UnlockSurface(surface);
        return false;
    }
    return locked;
}

void UnlockSurface(DirectDrawSurface7* surface) {
    if (!surface || !renderDevice) return;
    if (surface->GetRole() == DirectDrawSurface7::Role::Texture) renderDevice->UnlockTexture(surface->TextureHandle());
    else renderDevice->UnlockBackBuffer();
}

bool SaveResizedImage(DirectDrawSurface7* surface, const char* fileName, float width, float height) {
    // The image is made at that size: refuse sizes no image can have rather than converting them.
    constexpr float kMaxSide = static_cast<float>(kImageMaxSide);
    if (!surface || !(width >= 1.0f && width <= kMaxSide) || !(height >= 1.0f && height <= kMaxSide)) return false;
    ImageDesc locked;
    if (!LockSurfaceImage(surface, locked, false)) return false;
    ImageDesc image;
    void* block = ImageCreate(image, locked.format, static_cast<int>(width), static_cast<int>(height), 1, true);
    const bool converted = block && StretchBlit(image, locked, nullptr);
    UnlockSurface(surface);
    const bool written = converted && WriteTgaFile(fileName, image);
    std::free(block);
    return written;
}
