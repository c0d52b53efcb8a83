#include "app/shell/editor_host.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "app/shell/device_surfaces.h"
#include "app/shell/frame_loop.h"
#include "app/shell/main_window.h"
#include "app/shell/startup.h"
#include "app/textures/tga_file_writer.h"
#include "foundation/images/image_desc.h"
#include "foundation/logging/debug_log.h"
#include "foundation/images/image_files.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/text/utf8_text.h"
#include "foundation/images/pixel_convert.h"
#include "foundation/files/pak_file_system.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_file_dialog.h"
#include "platform/message_box.h"
#include "platform/path_resolver.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "platform/user_folder.h"

EditorHost editorHost;

namespace {

namespace fs = std::filesystem;

bool FullScreen() { return renderDevice && renderDevice->modeIndex >= 0; }

// Full screen hides the system cursor when the mode is set, which cursorShown does not record: the
// bracket asks the window system what shows.
bool SystemCursorShown() {
    return cursorShown && (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE);
}

// One dialog's stay in the bracket, with the program's current folder kept: entered when the
// dialog opens, left when it closes or is deleted unclosed.
class DialogBracket {
public:
    DialogBracket() : folder(fs::current_path(error)) { editorHost.BeginModal(); }
    ~DialogBracket() {
        editorHost.EndModal();
        std::error_code ignored;
        if (!error) fs::current_path(folder, ignored);
    }
    DialogBracket(const DialogBracket&) = delete;
    DialogBracket& operator=(const DialogBracket&) = delete;

private:
    std::error_code error;
    fs::path folder;
};

std::string AbsoluteFolder(const std::string& folder) {
    std::error_code error;
    const fs::path path = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), error);
    return error ? std::string() : path.lexically_normal().string();
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

// Where files that editors read may come from: the data roots and the user's folder; where they
// write: the first data root and the user's folder.
std::vector<std::string> DialogRoots(bool save) {
    std::vector<std::string> roots = {AbsoluteFolder(DataRoot())};
    if (!save && !fileSystem.cdPath.empty()) roots.push_back(AbsoluteFolder(fileSystem.cdPath));
    if (EnsureUserDataFolder()) roots.push_back(AbsoluteFolder(UserDataFolder()));
    return roots;
}

// The request's folder when it exists, else the last confirmed dialog's, else the data root.
std::string StartFolder(const EditorFileDialog& dialog) {
    std::string resolved;
    if (!dialog.initialFolder.empty() && ResolvePath(dialog.initialFolder, resolved) && IsFolder(resolved))
        return AbsoluteFolder(resolved);
    if (IsFolder(editorHost.dialogFolder)) return editorHost.dialogFolder;
    return AbsoluteFolder(DataRoot());
}

void RunFileDialog(const EditorFileDialog& request, bool save, EditorFileDialogDone done) {
    if (fileDialogOverride) {
        EditorFileDialog answered = request;
        const bool confirmed = fileDialogOverride(answered, save);
        if (done) done(confirmed, answered);
        return;
    }
    auto bracket = std::make_shared<DialogBracket>();
    auto* window = new GUIFileDialog(save ? GUIFileDialog::Mode::Save : GUIFileDialog::Mode::Open, request.title,
                                     request.filter, request.filterIndex, DialogRoots(save), StartFolder(request));
    window->owner = request.owner;
    window->owned = request.owner != nullptr;
    if (save) window->extension = request.extension;
    window->finish = [window, bracket, request, done](bool confirmed, const std::string& path) mutable {
        if (confirmed) editorHost.dialogFolder = window->folder;
        // The bracket is left and the folder restored before the tool hears the answer.
        bracket.reset();
        EditorFileDialog answered = std::move(request);
        if (confirmed) answered.fileName = path;
        if (done) done(confirmed, answered);
    };
    guiManager.AddWindow(window, false);
    if (guiManager.ShowWindow(window, true, 1, true)) return;
    // A window that would not show still answers (unanswered), and goes.
    guiManager.RemoveWindow(window);
    window->Close(false);
    delete window;
}

}  // namespace

void EditorHost::Init() {
    dialogFolder.clear();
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

void EditorHost::Present() {
    // The dialogs are part of the frame: while one is open in full screen the frame loop does not
    // present, and the finished frame is shown here instead.
    if (IsActive()) PresentFrame(!vsyncSwitch);
}

void EditorHost::UpdateCursorAndClipper() {
    if (FullScreen()) {
        if (modalCount <= 0 && cursorShown) {
            SDL_ShowCursor(SDL_DISABLE);
            cursorShown = false;
        } else if (modalCount > 0 && !SystemCursorShown()) {
            SDL_ShowCursor(SDL_ENABLE);
            cursorShown = true;
        }
    }
    keyboard.Reset();
    mouse.Reset();
}

bool (*fileDialogOverride)(EditorFileDialog& dialog, bool save) = nullptr;

void EditorOpenFileDialog(const EditorFileDialog& dialog, EditorFileDialogDone done) {
    RunFileDialog(dialog, false, std::move(done));
}
void EditorSaveFileDialog(const EditorFileDialog& dialog, EditorFileDialogDone done) {
    RunFileDialog(dialog, true, std::move(done));
}

int EditorMessageBox(const char* text, const char* caption, unsigned flags) {
    // A failure stays in the log after the box is gone, on one line.
    if ((flags & 0xF0) == MB_ICONERROR && text) {
        std::string line = caption ? std::string(caption) + ": " : std::string();
        for (const char* c = text; *c; ++c)
            if (*c != '\n') line += *c;
            else if (!line.empty() && line.back() != ' ') line += ' ';
        debugLog->Printf("%s\n", line.c_str());
    }
    editorHost.BeginModal();
    // In the text mode in force, as the game's texts are.
    const int result = ShowMessage(mainWindow, text, caption, flags);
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
    if (!locked) return false;
    // The image is described by the surface's own pixel format; one of another size than the bytes
    // the lock gives is refused rather than read past them.
    DDSurfaceDesc2 desc;
    const PixelFormat format = surface->GetSurfaceDesc(&desc) == D3D_OK ? SurfacePixelFormat(desc.pixelFormat) : out.format;
    if (!out.levels[0].data || out.width <= 0 || out.height <= 0 || format.bitsPerPixel != out.format.bitsPerPixel) {
        UnlockSurface(surface);
        return false;
    }
    out.format = format;
    return true;
}

void UnlockSurface(DirectDrawSurface7* surface) {
    if (!surface || !renderDevice) return;
    if (surface->GetRole() == DirectDrawSurface7::Role::Texture) renderDevice->UnlockTexture(surface->TextureHandle());
    else renderDevice->UnlockBackBuffer();
}

bool SaveResizedImage(DirectDrawSurface7* surface, const char* fileName, float width, float height) {
    if (!surface) return false;
    ImageDesc locked;
    if (!LockSurfaceImage(surface, locked, false)) return false;
    // The image is made at that size: sizes no image can have are refused rather than converted.
    constexpr float kMaxSide = static_cast<float>(kImageMaxSide);
    const bool sized = width >= 1.0f && width <= kMaxSide && height >= 1.0f && height <= kMaxSide;
    ImageDesc image;
    void* block =
        sized ? ImageCreate(image, locked.format, static_cast<int>(width), static_cast<int>(height), 1, true) : nullptr;
    const bool converted = block && StretchBlit(image, locked, nullptr);
    UnlockSurface(surface);
    const bool written = ReplaceOrRemovePicture(fileName, converted ? &image : nullptr);
    std::free(block);
    return written;
}
