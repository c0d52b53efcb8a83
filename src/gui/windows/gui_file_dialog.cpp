#include "gui/windows/gui_file_dialog.h"

#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "foundation/draw/basic_draw.h"
#include "foundation/files/file_names.h"
#include "foundation/files/file_set.h"
#include "foundation/formats/parcon.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/text/localisation.h"
#include "foundation/text/utf8_text.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_label.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "platform/sdl_input.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_edit.h"
#include "screens/widgets/gui_list.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPanelColour = 0xE0202830u;
constexpr uint32_t kBoxColour = 0xFF10141Au;
constexpr uint32_t kButtonColour = 0xFF3A4656u;
constexpr uint32_t kSelectedColour = 0xFF34506Eu;

// The layout on the GUI's 1024 x 768 screen: the window in the middle, the widgets in its own units
// (x from its left edge, the widget's bottom edge y from its top edge).
constexpr int kWidth = 640, kHeight = 560;
constexpr const char* kTitle = "(name title) (pos 20 36) (size 600 24) (fontColor 1 0.9 0.6 1)";
constexpr const char* kFolder = "(name folder) (pos 20 62) (size 600 20) (fontColor 0.7 0.75 0.8 1)";
constexpr const char* kFiles =
    "(name files) (pos 20 424) (size 600 352) (labelTmp (size 590 20) (shiftText 6 0) (fontColorOver 1 0.85 0.35 1))";
constexpr const char* kNameCaption = "(name nameCaption) (pos 20 458) (size 110 24)";
constexpr const char* kName = "(name name) (pos 130 458) (size 490 24)";
constexpr const char* kFilterCaption = "(name filterCaption) (pos 20 490) (size 110 24)";
constexpr const char* kFilter = "(name filter) (pos 130 490) (size 490 24) (shiftText 6 0)";
constexpr const char* kMessage = "(name message) (pos 20 518) (size 600 20) (fontColor 1 0.55 0.45 1)";
constexpr const char* kOk = "(name ok) (pos 380 550) (size 110 24) (align center)";
constexpr const char* kCancel = "(name cancel) (pos 510 550) (size 110 24) (align center)";

// A UTF-8 text (a file name, a title) as the labels draw it: UTF-8 once the program's texts are,
// otherwise Windows-1250; a percent sign doubled, as labels go through the checked formatter.
std::string Shown(const std::string& utf8) {
    std::string bytes;
    if (utf8Text) {
        bytes = utf8;
    } else {
        for (const char16_t code : Utf8ToUtf16(utf8.c_str())) {
            const int byte = UnicodeToWindows1250(code);
            bytes += byte > 0 ? static_cast<char>(byte) : '?';
        }
    }
    std::string shown;
    for (const char c : bytes) {
        shown += c;
        if (c == '%') shown += '%';
    }
    return shown;
}

// "*" and "?" against a name, letters compared without regard to case.
bool Matches(const char* pattern, const char* name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name) {
    for (const std::string& pattern : patterns)
        // "*.*" takes every file, a name without a dot too.
        if (pattern == "*.*" || pattern == "*" || Matches(pattern.c_str(), name.c_str())) return true;
    return false;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// An absolute path without "." and ".." and without a trailing separator.
std::string Normal(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool Within(const std::string& path, const std::string& folder) {
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The longest name a folder entry may have, in bytes.
constexpr size_t kMaxNameBytes = NAME_MAX;

// A name of the path that no folder can hold: too long. The file's own name may be held to a
// shorter limit.
std::string OverlongName(const std::string& path, size_t fileNameLimit = kMaxNameBytes) {
    const fs::path whole(path);
    for (const fs::path& part : whole.parent_path())
        if (part.native().size() > kMaxNameBytes) return part.native();
    const std::string name = whole.filename().native();
    return name.size() > fileNameLimit ? name : std::string();
}

bool IsLink(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Characters a file name cannot hold: control characters, and those that the game's Windows-style
// paths cannot hold or take as wildcards.
bool NameCanHold(uint32_t code) {
    if (code < 0x20 || code == 0x7F) return false;
    return code >= 0x80 || std::strchr(":*?\"<>|", static_cast<int>(code)) == nullptr;
}

// A character as a person reads its name in the message: its code, and itself where it can be shown.
std::string CharacterName(uint32_t code) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
    if (code < 0x20 || code == 0x7F) return number;
    std::string shown = "\"";
    AppendUtf8(shown, code);
    return shown + "\" (" + number + ")";
}

}  // namespace

class GUIFileDialog::NameBox : public GUIEdit {
public:
    NameBox() { scrolls = true; }

    bool TakesChar(char16_t code) override {
        if (!NameCanHold(code)) {
            refused = code;
            refusedByFont = false;
            return false;
        }
        if (!GUIEdit::TakesChar(code)) {
            refused = code;
            refusedByFont = true;
            return false;
        }
        return true;
    }

    char16_t refused = 0;  // the last character left out since the dialog looked; 0 none
    bool refusedByFont = false;  // else the name cannot hold it
};

template <class Widget>
Widget* GUIFileDialog::MakeWidget(const char* definition) {
    std::string token;
    size_t position = 0;
    std::unique_ptr<ParconList, void (*)(ParconList*)> list(ParconParseString(false, definition, &position, token),
                                                            ParconFreeNodeList);
    auto widget = std::make_unique<Widget>();
    ParconCursor cursor(list.get());
    LoadWidget(widget.get(), cursor);
    return widget.release();
}

GUIFileDialog::GUIFileDialog(Mode mode_, const std::string& title, const std::string& filter, int firstFilter,
                             std::vector<std::string> roots_, const std::string& startFolder)
    : mode(mode_) {
    SetName(kWindowName);
    referenceWidth = kDefaultReferenceWidth;
    referenceHeight = kDefaultReferenceHeight;
    width = kWidth;
    height = kHeight;
    x = static_cast<float>(kDefaultReferenceWidth - kWidth) / 2;
    y = static_cast<float>(kDefaultReferenceHeight - kHeight) / 2;
    renderLevel = 100;
    // The game behind the dialog holds still: the tools must not act on keys meant for the box.
    lockUpdate = true;
    destroyFlags = 1;
    fontColor = 0xFFE6E6E6u;

    for (const std::string& root : roots_) {
        if (root.empty() || root[0] != '/') continue;
        const std::string normal = Normal(root);
        if (std::find(roots.begin(), roots.end(), normal) != roots.end()) continue;
        roots.push_back(normal);
        std::error_code error;
        const fs::path real = fs::weakly_canonical(normal, error);
        realRoots.push_back(error ? normal : Normal(real));
    }

    const std::vector<std::string> parts = Split(filter, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::vector<std::string> patterns;
        for (const std::string& pattern : Split(parts[i + 1], ';'))
            if (!Trimmed(pattern).empty()) patterns.push_back(Trimmed(pattern));
        filters.emplace_back(parts[i], std::move(patterns));
    }
    if (filters.empty()) filters.emplace_back("*.*", std::vector<std::string>{"*.*"});
    filterIndex = firstFilter > 0 && static_cast<size_t>(firstFilter) < filters.size() ? static_cast<size_t>(firstFilter) : 0;

    titleLabel = MakeWidget<GUILabel>(kTitle);
    folderLabel = MakeWidget<GUILabel>(kFolder);
    files = MakeWidget<GUIList>(kFiles);
    MakeWidget<GUILabel>(kNameCaption)->SetText("File name:");
    nameBox = MakeWidget<NameBox>(kName);
    MakeWidget<GUILabel>(kFilterCaption)->SetText("File type:");
    filterButton = MakeWidget<GUIButtonEx>(kFilter);
    message = MakeWidget<GUILabel>(kMessage);
    okButton = MakeWidget<GUIButtonEx>(kOk);
    cancelButton = MakeWidget<GUIButtonEx>(kCancel);
    const char* ok = localStrings.Get("keyCaption.ok", true);
    const char* cancel = localStrings.Get("keyCaption.cancel", true);
    okButton->SetText(ok ? ok : "OK");
    cancelButton->SetText(cancel ? cancel : "Cancel");
    titleLabel->SetText(Shown(title).c_str());
    defaultWidget = nameBox;
    OnLoaded();
    ShowFilter();
    ShowFolder(startFolder);
}

GUIFileDialog::~GUIFileDialog() {
    // Deleted before it closed (the GUI cleared at shutdown): whoever waits hears nothing, but what
    // the finish function holds (the editor's bracket) is let go here.
    finish = nullptr;
}

bool GUIFileDialog::InsideRoots(const std::string& path) const {
    // Judged with the links followed: a link inside a root must not lead out of the roots.
    std::error_code error;
    const fs::path real = fs::weakly_canonical(path, error);
    if (error) return false;
    const std::string judged = Normal(real);
    return std::any_of(realRoots.begin(), realRoots.end(), [&](const std::string& root) { return Within(judged, root); });
}

void GUIFileDialog::ShowFolder(const std::string& wanted) {
    folder = !wanted.empty() && wanted[0] == '/' ? Normal(wanted) : std::string();
    if (!folder.empty() && (!InsideRoots(folder) || !IsFolder(folder))) folder.clear();
    entries.clear();
    if (folder.empty()) {
        for (const std::string& root : roots)
            if (IsFolder(root)) entries.push_back({Entry::Root, root});
    } else {
        // Up leads to the parent, or from a root to the list of roots.
        entries.push_back({Entry::Up, ".."});
        std::vector<Entry> found;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            std::error_code kindError;
            if (it->is_directory(kindError)) found.push_back({Entry::Folder, name});
            else if (MatchesAny(filters[filterIndex].second, name)) found.push_back({Entry::File, name});
        }
        // Folders first, each group by name as a person reads it; the bytes settle ties.
        std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
            if (a.kind != b.kind) return a.kind == Entry::Folder;
            const int byName = CompareNoCase(a.name, b.name);
            return byName != 0 ? byName < 0 : a.name < b.name;
        });
        entries.insert(entries.end(), found.begin(), found.end());
    }
    if (files) {
        files->ClearItems();
        files->firstVisible = 0;
        for (const Entry& entry : entries) {
            const bool isFolder = entry.kind != Entry::File;
            files->AddText(Shown(entry.name + (isFolder ? "/" : "")).c_str());
        }
    }
    if (folderLabel) folderLabel->SetText(Shown(folder.empty() ? std::string() : folder + "/").c_str());
    replacing.clear();
}

void GUIFileDialog::ShowFilter() {
    if (filterButton) filterButton->SetText(Shown(filters[filterIndex].first).c_str());
}

void GUIFileDialog::SetMessage(const std::string& text) {
    if (message) message->SetText(Shown(text).c_str());
}

void GUIFileDialog::ReportRefusedCharacter() {
    auto* box = static_cast<NameBox*>(nameBox);
    // Typed, but outside what the keyboard's codes hold: it never reached the box.
    if (const uint32_t untyped = keyboard.UntypedChar(); untyped != 0 && box && box->HasFocus()) {
        SetMessage(CharacterName(untyped) + " cannot be typed into a file name here.");
        return;
    }
    if (!box || box->refused == 0) return;
    // The box holds Windows-1250 bytes unless the keyboard types 16-bit characters.
    uint32_t code = box->refused;
    if (!keyboard.multiByteInput) {
        const char byte[2] = {static_cast<char>(box->refused), 0};
        const std::u16string unicode = Utf8ToUtf16(Cp1250ToUtf8(byte).c_str());
        if (!unicode.empty()) code = unicode[0];
    }
    SetMessage(CharacterName(code) + (box->refusedByFont ? " is left out: the dialog's font cannot show it."
                                                          : " is left out: a file name cannot hold it."));
    box->refused = 0;
}

std::string GUIFileDialog::TypedName() const {
    if (!nameBox) return {};
    // The box holds what the keyboard typed: 16-bit characters, or Windows-1250 bytes.
    const std::string bytes = nameBox->GetText();
    return Trimmed(keyboard.multiByteInput ? bytes : Cp1250ToUtf8(bytes.c_str()));
}

void GUIFileDialog::SetTypedName(const std::string& utf8) {
    if (!nameBox) return;
    nameBox->text = Utf8ToUtf16(utf8.c_str(), static_cast<int>(GUIEdit::kMaxText));
    if (!keyboard.multiByteInput) {
        // The box keeps what typing would have put there: Windows-1250 bytes.
        for (char16_t& code : nameBox->text) {
            const int byte = UnicodeToWindows1250(code);
            code = static_cast<char16_t>(byte > 0 ? byte : '?');
        }
    }
    nameBox->MoveCaret(static_cast<int32_t>(nameBox->text.size()));
}

std::string GUIFileDialog::PathOf(const std::string& text) const {
    std::string name = text;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty()) return {};
    if (name[0] == '/') return Normal(name);
    if (folder.empty()) return {};
    return Normal(fs::path(folder) / name);
}

void GUIFileDialog::Accept() {
    const std::string typed = TypedName();
    if (typed.empty()) return;
    // From the list of roots a root is taken by its whole path.
    if (folder.empty() && typed[0] != '/') {
        SetMessage("Choose a folder first.");
        return;
    }
    // ".." from a root leads to the list of roots.
    if (typed == ".." || typed == "../") {
        const bool atRoot = std::find(roots.begin(), roots.end(), folder) != roots.end();
        ShowFolder(atRoot ? std::string() : Normal(fs::path(folder).parent_path()));
        SetTypedName("");
        SetMessage("");
        return;
    }
    std::string path = PathOf(typed);
    // A name longer than any folder holds is said so (an extension may make it so). A saved file is
    // written under a longer temporary name first, which must fit as well.
    auto tooLong = [&](size_t fileNameLimit) {
        const std::string overlong = OverlongName(path, fileNameLimit);
        if (overlong.empty()) return false;
        // Only the file's own name has the shorter limit.
        const bool fileName = overlong.size() <= kMaxNameBytes;
        SetMessage("A name of " + std::to_string(overlong.size()) + " bytes is longer than " +
                   (fileName ? "a saved file's name" : "a file name") + " may be (" +
                   std::to_string(fileName ? fileNameLimit : kMaxNameBytes) + ").");
        return true;
    };
    if (tooLong(kMaxNameBytes)) return;
    if (path.empty() || !InsideRoots(path)) {
        SetMessage("\"" + typed + "\" lies outside the game's and the user's folders.");
        return;
    }
    if (IsFolder(path)) {
        ShowFolder(path);
        SetTypedName("");
        SetMessage("");
        return;
    }
    // A save dialog judges the file that will be written: the name with its extension.
    if (mode == Mode::Save && !extension.empty() && typed.back() != '/') SetExtension(path, extension);
    const bool writesFile = mode == Mode::Save && typed.back() != '/';
    if (tooLong(writesFile ? kMaxNameBytes - TemporaryNameExtraLength() : kMaxNameBytes)) return;
    const std::string name = fs::path(path).filename().string();
    if (mode == Mode::Save && typed.back() != '/') {
        if (!name.empty() && name[0] == '.') {
            SetMessage("\"" + name + "\" would be a hidden file, which this list never shows: name it otherwise.");
            return;
        }
        if (IsLink(path)) {
            SetMessage("\"" + name + "\" is a link: a save never writes through one. Choose another name.");
            return;
        }
        if (IsFolder(path)) {
            SetMessage("\"" + name + "\" is a folder.");
            return;
        }
    }
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (!IsFolder(fs::path(path).parent_path().string()) || typed.back() == '/') {
        SetMessage("The folder of \"" + typed + "\" does not exist.");
    } else if (mode == Mode::Open && !exists) {
        SetMessage("The file \"" + name + "\" does not exist.");
    } else if (mode == Mode::Save && exists && replacing != path) {
        // A file is replaced only when asked twice.
        replacing = path;
        SetMessage("The file \"" + name + "\" exists: OK replaces it.");
    } else {
        Close(true, path);
    }
}

void GUIFileDialog::Close(bool confirmed, const std::string& path) {
    if (finished) return;
    finished = true;
    Finish done = std::move(finish);
    finish = nullptr;
    // The bracket that the finish function holds goes with it; nobody is told.
    if (OwnerGone()) done = nullptr;
    if (visible) guiManager.ShowWindow(this, false, 0, true);
    if (done) done(confirmed, path);
}

bool GUIFileDialog::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    // The owner went while the dialog was open; its destructor left the dialog alone, as hiding a
    // window there would run scripts over an object half destroyed.
    if (OwnerGone()) {
        Close(false);
        return true;
    }
    if (keyboardAllowed) {
        // The dialog's own keys, before the widgets: the box and the list would take Enter too.
        if (keyboard.WasPressed(KeyEscape)) {
            keyboard.Reset();
            Close(false);
            return true;
        }
        if (keyboard.WasPressed(KeyEnter)) {
            keyboard.Reset();
            Accept();
            if (!visible) return true;
        }
    }
    // The name box keeps the keyboard whatever was clicked.
    focusWidget = nameBox;
    request = Request::None;
    const bool taken = GUIWindow::HandleInput(mouseAllowed, keyboardAllowed);
    if (!visible) return taken;
    ReportRefusedCharacter();
    const Request asked = request;
    request = Request::None;
    if (asked == Request::Cancel) {
        Close(false);
    } else if (asked == Request::NextFilter) {
        filterIndex = (filterIndex + 1) % filters.size();
        ShowFilter();
        ShowFolder(folder);
    } else if (asked == Request::Accept) {
        Accept();
    } else if (mouseAllowed && files && mouse.WasDoubleClicked(MouseLeft)) {
        // A double click on a row takes it as OK would.
        const GUIListItem* row = files->GetSelected(nullptr);
        if (row && row->widget && row->widget->HitTest()) Accept();
    }
    return true;
}

void GUIFileDialog::OnButtonClick(GUIButton* button) {
    if (button == okButton) request = Request::Accept;
    else if (button == cancelButton) request = Request::Cancel;
    else if (button == filterButton) request = Request::NextFilter;
}

void GUIFileDialog::OnListSelectionChanged(GUIList* list) {
    int32_t index = -1;
    if (list != files || !files->GetSelected(&index) || static_cast<size_t>(index) >= entries.size()) return;
    const Entry& entry = entries[static_cast<size_t>(index)];
    SetTypedName(entry.kind == Entry::File ? entry.name : entry.name + "/");
    SetMessage("");
    replacing.clear();
}

void GUIFileDialog::OnVisibilityChanged(bool notify) {
    GUIWindow::OnVisibilityChanged(notify);
    if (visible) shown = true;
    // Hidden by anything but its own buttons and keys (the GUI closing every window): unanswered.
    if (!visible && shown) Close(false);
}

void GUIFileDialog::Render() {
    if (RenderDevice* device = renderDevice) {
        device->SetTexture(0, 0);
        DrawQuad(Vec3{scaledX, scaledY, 0.0f}, scaledWidth, scaledHeight, kPanelColour);
        if (files) files->DrawBox(kBoxColour, 0);
        if (nameBox) nameBox->DrawBox(kBoxColour, 0);
        for (GUIButtonEx* button : {filterButton, okButton, cancelButton})
            if (button) button->DrawBox(kButtonColour, 0);
        if (const GUIListItem* row = files ? files->GetSelected(nullptr) : nullptr)
            if (row->widget && row->widget->visible) row->widget->DrawBox(kSelectedColour, 0);
    }
    GUIWindow::Render();
}
