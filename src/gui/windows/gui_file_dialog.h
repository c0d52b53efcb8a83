#pragma once
// The open and save file dialog of the designers' tools: a modal window of the program's own GUI, as
// the platform has no native one. It lists the entries of one folder that match the chosen filter
// (folders first), with a box for the file's name, a button that steps through the filters, and OK
// and Cancel. Selecting a row puts its name into the box; OK or Enter (or a double click on a row)
// takes the box: a folder is entered, a file chosen. An open dialog takes only a file that exists; a
// save dialog takes a file in a folder that exists and asks before it replaces one (a second OK
// replaces it). A save dialog given an extension judges the name with that extension, as the file
// will be written; it refuses a name that would make a hidden file (one the list never shows) and a
// symbolic link, which a write would not go through. Cancel or Escape closes the dialog unanswered.
//
// The name box scrolls when the name is longer than the box. It takes only characters a file name
// can hold and its font can show; any other typed character is left out and named in the message.
//
// Browsing stays inside the roots it is given (the data roots and the user's folder): above a root
// the list shows the roots themselves, and a typed name that leads elsewhere is refused.
//
// The window is named "fileDialog" (kWindowName). Its widgets, by name: "title"; "folder" (the
// folder shown, empty above the roots); "files" (the list: "../" first, folders as "name/", then
// the files); "name" (the name box, which always has the keyboard); "filter" (the filter's
// description; a click steps to the next); "message" (why the box was not taken); "ok"; "cancel".

#include <functional>
#include <string>
#include <vector>

#include "gui/windows/gui_window.h"

class GUIButtonEx;
class GUIEdit;
class GUILabel;
class GUIList;

class GUIFileDialog : public GUIWindow {
public:
    static constexpr const char* kWindowName = "fileDialog";

    enum class Mode { Open, Save };
    // Runs once, when the dialog closes (or is deleted unclosed: unanswered); path is the chosen
    // file, absolute, when confirmed.
    using Finish = std::function<void(bool confirmed, const std::string& path)>;

    // filter: pairs of a description and its patterns, all parts separated by "|", a pair's patterns
    // by ";" ("Brushes (*.brush)|*.brush|All files|*.*"); filterIndex picks the pair shown first.
    // roots: absolute host folders the dialog may show; folder: where it opens (outside the roots:
    // the list of roots).
    GUIFileDialog(Mode mode, const std::string& title, const std::string& filter, int filterIndex,
                  std::vector<std::string> roots, const std::string& folder);
    ~GUIFileDialog() override;

    // Enter, Escape and the buttons' and rows' requests act after the widgets had their input, so
    // no widget is deleted under its own step.
    bool HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // A plain panel behind the widgets, boxes behind the list, the name box and the buttons, and a
    // bar behind the selected row.
    void Render() override;
    // Hidden: the finish function runs.
    void OnVisibilityChanged(bool notify) override;
    void OnButtonClick(GUIButton* button) override;
    void OnListSelectionChanged(GUIList* list) override;

    // Shows a folder's entries; one outside the roots (or "") shows the roots.
    void ShowFolder(const std::string& folder);
    // What OK does with the name box.
    void Accept();
    // Hides the dialog, with the path when confirmed.
    void Close(bool confirmed, const std::string& path = std::string());
    // Whether the absolute, normalised path lies inside one of the roots, links followed.
    bool InsideRoots(const std::string& path) const;

    // Whether the owner has gone since the dialog opened: the dialog then closes at its next pass,
    // and the finish function is let go without a call (its answer was for the owner).
    bool OwnerGone() const { return owned && !owner; }

    Finish finish;
    WeakRef<const Referable> owner;  // whom the answer is for
    bool owned = false;              // an owner was given
    Mode mode = Mode::Open;
    // A save dialog's extension (without the dot): a chosen file name takes it (SetExtension) before
    // the dialog judges the name. Empty: names are taken as typed.
    std::string extension;
    std::vector<std::string> roots;      // absolute, normalised, without a trailing "/"
    std::vector<std::string> realRoots;  // the same with their links followed
    std::string folder;              // the folder shown; empty: the roots
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;  // description, patterns
    size_t filterIndex = 0;
    std::string replacing;  // a save dialog's file that the next OK replaces; empty: none

    GUILabel* titleLabel = nullptr;
    GUILabel* folderLabel = nullptr;
    GUIList* files = nullptr;
    GUIEdit* nameBox = nullptr;  // a NameBox
    GUIButtonEx* filterButton = nullptr;
    GUILabel* message = nullptr;
    GUIButtonEx* okButton = nullptr;
    GUIButtonEx* cancelButton = nullptr;

private:
    // The name box: it scrolls, and takes a character only when a file name can hold it and the
    // font can show it (gui_file_dialog.cpp).
    class NameBox;

    // A row of the list: what it leads to.
    struct Entry {
        enum Kind { Up, Root, Folder, File } kind = File;
        std::string name;  // as on disk (UTF-8); a root's whole path
    };

    template <class Widget>
    Widget* MakeWidget(const char* definition);
    void ShowFilter();
    void SetMessage(const std::string& text);
    // Names in the message a typed character the box left out; nothing when it left none out.
    void ReportRefusedCharacter();
    // The name box's text as UTF-8, without surrounding blanks.
    std::string TypedName() const;
    void SetTypedName(const std::string& utf8);
    // The absolute, normalised path the text names from the folder shown; empty when it names none.
    std::string PathOf(const std::string& text) const;

    enum class Request { None, Accept, Cancel, NextFilter };
    Request request = Request::None;
    std::vector<Entry> entries;
    bool shown = false;
    bool finished = false;
};
