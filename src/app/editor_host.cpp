/*
 * Brackets modal dialogs with a counter, so that they can nest. In full screen the cursor appears
 * when the first dialog opens and goes when the last one closes. The file dialogs and the message
 * box share this path, and each BeginModal needs its EndModal or the count stays off.
 */
#include "app/editor_host.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

#include "foundation/keyboard.h"
#include "foundation/mouse.h"
#include "platform/message_box.h"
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
    // The folder is put back only if it could be read above. The error_code overload does not
    // throw, so a failure here leaves the result as it was.
    if (!error) std::filesystem::current_path(folder, error);
    return confirmed;
}

}  // namespace

void EditorHost::Init() {}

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
    if (FullScreen() && SDL_WasInit(SDL_INIT_VIDEO)) {
        // The flag limits the calls to one show and one hide for a whole nest of dialogs, and the
        // cursor is hidden only if it was shown here.
        if (modalCount > 0 && !cursorShownForDialog) {
            SDL_ShowCursor(SDL_ENABLE);
            cursorShownForDialog = true;
        } else if (modalCount <= 0 && cursorShownForDialog) {
            SDL_ShowCursor(SDL_DISABLE);
            cursorShownForDialog = false;
        }
    }
    // The resets run in windowed mode too, at both ends of the bracket.
    keyboard.Reset();
    mouse.Reset();
}

bool EditorOpenFileDialog(EditorFileDialog&) { return RunFileDialog(); }
bool EditorSaveFileDialog(EditorFileDialog&) { return RunFileDialog(); }

int EditorMessageBox(const char* text, const char* caption, unsigned flags) {
    editorHost.BeginModal();
    const int result = ShowMessageBox(nullptr, text, caption, flags);
    editorHost.EndModal();
    return result;
}
