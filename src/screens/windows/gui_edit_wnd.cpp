/*
 * Asks the player for a text and hands it to a callback when the window closes confirmed. Setup
 * fills in the prompt, the starting text, the callback and its object; hiding the window then
 * triggers OnVisibilityChanged, which reads the edit field and makes the call. Clone and CopyFrom
 * make further boxes from a loaded one but carry over no callback, so a copy needs its own Setup.
 */
#include "screens/windows/gui_edit_wnd.h"

#include <cstring>
#include <string>
#include <utility>

#include "foundation/formats/parcon.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/widgets/gui_label.h"
#include "screens/widgets/gui_edit.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the input box.
constexpr auto kEditWndKeys = MakeKeyTable("GUI GUIEditWnd", "gui/*",
    "label",
    "edit");
const KeyTableRegistration kEditWndKeysRegistered(kEditWndKeys);

}  // namespace

GUIEditWnd::~GUIEditWnd() { GUIEditWnd::Clear(); }

void GUIEditWnd::Clear() {
    GUIWindow::Clear();
    // Both point at widgets of the window, so they must not outlive the base's Clear.
    label = nullptr;
    edit = nullptr;
    onConfirm = nullptr;
    callbackObject = UnownedCloseObject();
}

bool GUIEditWnd::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    // A definition that breaks off while loading leaves its widget to be freed here, not in the list.
    if (std::strcmp(key, kEditWndKeys("label")) == 0) {
        auto made = std::make_unique<GUILabel>();
        LoadWidget(made.get(), c);
        label = made.release();
        // CopyFrom finds the widget by this fixed name, so it replaces whatever name the
        // definition gave.
        label->name = "label";
    } else if (std::strcmp(key, kEditWndKeys("edit")) == 0) {
        auto made = std::make_unique<GUIEdit>();
        LoadWidget(made.get(), c);
        edit = made.release();
        edit->name = "edit";
    } else {
        return GUIWindow::LoadKeyword(c);
    }
    return true;
}

void GUIEditWnd::OnVisibilityChanged(bool notify) {
    GUIWindow::OnVisibilityChanged(notify);
    // Only hiding with a modalResult of 1 counts as confirmed; showing the window or closing it
    // otherwise calls nothing.
    if (visible || modalResult != 1 || !onConfirm) return;
    // The callback gets a pointer into this local copy, valid only during the call. Without an
    // edit widget it gets an empty text, not null.
    const std::string entered = edit ? edit->GetText(kMaxConfirmedText) : std::string();
    onConfirm(entered.c_str(), callbackObject.get());
}

std::unique_ptr<GUIWindow> GUIEditWnd::Clone() const {
    auto copy = std::make_unique<GUIEditWnd>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIEditWnd::CopyFrom(const GUIWindow& source) {
    if (&source == this) return;
    GUIWindow::CopyFrom(source);
    // Looked up among this window's own widgets: copying the source's pointers would tie this box
    // to widgets of another window.
    label = dynamic_cast<GUILabel*>(FindWidget("label", kGuiLabelKind));
    edit = dynamic_cast<GUIEdit*>(FindWidget("edit", kGuiEditKind));
}

void GUIEditWnd::Setup(const char* prompt, const char* text, GUIEditDoneFunction callback, GUICloseObject object,
                       float maxWidth) {
    if (label) label->SetText(prompt);
    if (edit) {
        // A maxWidth of 0 leaves the field's present limit alone, and the limit is in place before
        // the text arrives.
        if (maxWidth != 0) edit->SetMaxWidth(maxWidth);
        edit->SetText(text, maxWidth > 0);
    }
    callbackObject = std::move(object);
    onConfirm = callback;
}
