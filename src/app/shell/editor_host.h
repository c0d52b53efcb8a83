#pragma once
// The editor host: the bracket around the dialogs the designers' tools open over the running game.
// While a dialog is open in full screen the system cursor shows and input is reset on the way in and
// out. Dialog boxes here are windows of their own above the game's window, so the game keeps
// presenting normally; there is no native file dialog, and file dialogs report "cancelled".

#include <string>

class DirectDraw7;
class DirectDrawSurface7;
struct DDPixelFormat;
struct ImageDesc;
struct PixelFormat;

class EditorHost {
public:
    // Takes the device's surfaces at start-up, after the display mode is set.
    void Init();
    // Opens a bracket; returns the new count.
    int BeginModal();
    void EndModal();
    // False in a window; in full screen, whether a dialog is open.
    bool IsActive() const;
    // Called by the frame render every frame; the game does not present while IsActive is true.
    void Present();
    void UpdateCursorAndClipper();

    DirectDraw7* directDraw = nullptr;
    DirectDrawSurface7* front = nullptr;
    DirectDrawSurface7* back = nullptr;
    int modalCount = 0;
};

extern EditorHost editorHost;

// What a tool asks of a file dialog, and the file chosen.
struct EditorFileDialog {
    std::string title;
    std::string filter;
    std::string fileName;
};

// The open and save dialogs; the current folder is kept. No dialog toolkit is available, so both
// report that the user cancelled (false).
bool EditorOpenFileDialog(EditorFileDialog& dialog);
bool EditorSaveFileDialog(EditorFileDialog& dialog);
// Tests replace both dialogs; the double receives the request (save: the save dialog) and answers it.
extern bool (*fileDialogOverride)(EditorFileDialog& dialog, bool save);
// A message box inside the bracket; the button pressed.
int EditorMessageBox(const char* text, const char* caption, unsigned flags);

// The image format of a surface's pixel format: the block-compressed kinds by their FourCC code,
// direct colour by bit count and masks.
PixelFormat SurfacePixelFormat(const DDPixelFormat& format);
// Locks the whole front, back or texture surface and describes it; false (nothing left locked) when
// it cannot be locked or has no pixels.
bool LockSurfaceImage(DirectDrawSurface7* surface, ImageDesc& out, bool writeOnly);
void UnlockSurface(DirectDrawSurface7* surface);
// Writes the surface shrunk or stretched to width x height (same pixel format) as a TGA file; false
// without a surface or when it cannot be read or written.
bool SaveResizedImage(DirectDrawSurface7* surface, const char* fileName, float width, float height);
