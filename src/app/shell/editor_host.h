#pragma once
// The editor host: the bracket around the dialogs the designers' tools open over the running game.
// While a dialog is open in full screen the system cursor shows and input is reset on the way in and
// out. The file dialogs are windows of the program's own GUI (there is no native one), drawn into
// the game's frames: the game keeps running and drawing behind them, and in full screen the host
// shows each frame in the frame loop's place.

#include <functional>
#include <string>

#include "foundation/containers/weak_ref.h"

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
    // Called by the frame render every frame; the frame loop does not present while IsActive is
    // true, so the host shows the frame, dialogs and all.
    void Present();
    void UpdateCursorAndClipper();

    DirectDraw7* directDraw = nullptr;
    DirectDrawSurface7* front = nullptr;
    DirectDrawSurface7* back = nullptr;
    int modalCount = 0;
    // The folder the last confirmed file dialog ended in: where the next one opens by default.
    std::string dialogFolder;
};

extern EditorHost editorHost;

// What a tool asks of a file dialog, and the file chosen.
struct EditorFileDialog {
    std::string title;
    // Pairs of a description and its patterns, every part separated by "|", a pair's patterns by
    // ";": "Brushes (*.brush)|*.brush|All files|*.*".
    std::string filter;
    int filterIndex = 0;        // the pair shown first, from 0
    std::string initialFolder;  // a game path; empty or missing: where the last confirmed dialog was
    // The extension (without the dot) a save dialog gives the chosen name before it judges it, so
    // that it asks about the very file the tool writes; empty: the name as typed.
    std::string extension;
    // On OK: the chosen file, an absolute path inside a data root or the user's folder (for a save,
    // the first data root or the user's folder), with the extension when one was asked for.
    std::string fileName;
    // Whom the answer is for. Once it has gone (a location freed while its dialog is open), the
    // dialog closes unanswered at its next pass, and done does not run.
    WeakRef<const Referable> owner;
};

// Runs once when the dialog closes, after the bracket was left and the current folder restored:
// confirmed tells whether the person took a file (then in dialog.fileName).
using EditorFileDialogDone = std::function<void(bool confirmed, const EditorFileDialog& dialog)>;

// The open and save dialogs: modal windows of the GUI ("fileDialog", gui/windows/gui_file_dialog.h)
// inside the editor's bracket, browsing the data roots and the user's folder (a save dialog the first
// data root and the user's folder, where writes may go). They return at once;
// the frame loop goes on and brings the person's input to the dialog, and done runs when it closes.
// The program's current folder is the same afterwards.
void EditorOpenFileDialog(const EditorFileDialog& dialog, EditorFileDialogDone done);
void EditorSaveFileDialog(const EditorFileDialog& dialog, EditorFileDialogDone done);
// Tests replace both dialogs: the double receives the request (save: the save dialog), fills the
// file name and answers; done then runs at once.
extern bool (*fileDialogOverride)(EditorFileDialog& dialog, bool save);
// A message box inside the bracket, its texts in the text mode in force (OwnText gives the program's
// own so); the button pressed. An error box's text goes to the log too.
int EditorMessageBox(const char* text, const char* caption, unsigned flags);

// The image format of a surface's pixel format: the block-compressed kinds by their FourCC code,
// direct colour by bit count and masks.
PixelFormat SurfacePixelFormat(const DDPixelFormat& format);
// Locks the whole front, back or texture surface and describes it; false (nothing left locked) when
// it cannot be locked or has no pixels.
bool LockSurfaceImage(DirectDrawSurface7* surface, ImageDesc& out, bool writeOnly);
void UnlockSurface(DirectDrawSurface7* surface);
// Writes the surface shrunk or stretched to width x height (same pixel format) as a TGA file; false
// without a surface or when it cannot be read or written. Once the surface was read, a picture that
// cannot be made at that size or written removes the old file.
bool SaveResizedImage(DirectDrawSurface7* surface, const char* fileName, float width, float height);
