// The key list, its rows and its key buttons.
#include "screens/widgets/gui_list_keys.h"

#include <cstring>

#include "foundation/logging/missing_lookup.h"
#include "foundation/system/keyboard.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the key list and its rows.
constexpr auto kListKeysKeys = MakeKeyTable("GUI LIST_KEYS", "gui/*",
    "shiftX",
    "scBut",
    "shortcutTmp");
const KeyTableRegistration kListKeysKeysRegistered(kListKeysKeys);

}  // namespace

namespace {

// A widget without a window has no manager, which is the case for a template or a row that is
// still being built. Callers must handle the null result.
GUIManager* ManagerOf(const GUIObject& widget) { return widget.ownerWindow ? widget.ownerWindow->manager : nullptr; }

// Releases the capture only when this button holds it, so a button that is not waiting cannot end
// the wait of another one.
void StopWaiting(GUIShortcutButton* button) {
    GUIManager* manager = ManagerOf(*button);
    if (manager && manager->capturedWidget == button) manager->capturedWidget = nullptr;
}

void FillHighlight(GUIObject& widget, uint32_t colour) {
    // Handle 0 goes to stage 0 first so that the box is drawn in its plain colour and not with
    // whatever texture was bound last.
    if (renderDevice) renderDevice->SetTexture(0, 0);
    widget.DrawBox(colour, 0);
}

}  // namespace

// --- Key button ---

GUIShortcutButton::~GUIShortcutButton() {
    // Rows are rebuilt on every show: a waiting button must not outlive its capture.
    if (guiManager.capturedWidget == this) guiManager.capturedWidget = nullptr;
    // The check above works on the global manager even when the button has no window. This one
    // covers the manager reached through the button's window.
    StopWaiting(this);
}

bool GUIShortcutButton::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (key && std::strcmp(key, kListKeysKeys("shiftX")) == 0) {
        shiftX = static_cast<float>(c.NextInt(true, 0));
        return true;
    }
    return GUIButton::LoadKeyword(c);
}

std::unique_ptr<GUIObject> GUIShortcutButton::Clone() const {
    auto copy = std::make_unique<GUIShortcutButton>();
    copy->CopyFrom(*this);
    return copy;
}

// Takes over only the layout value shiftX. The binding, its key index and the row link stay as
// they are in the copy; GUIShortcutLabel::CopyFrom sets the row and SetBinding the rest.
void GUIShortcutButton::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIButton::CopyFrom(source);
    if (const auto* button = dynamic_cast<const GUIShortcutButton*>(&source)) shiftX = button->shiftX;
}

// A null binding is accepted: the button then shows the caption of code 0 and IsLocked is true for
// it. The index is not checked, so it must be a valid slot of the binding's keys.
void GUIShortcutButton::SetBinding(KeyBinding* value, int8_t index) {
    binding = value;
    keyIndex = index;
    shownKey = binding ? binding->keys[keyIndex] : 0;
    SetText(GetKeyCaption(shownKey));
}

// The button stores no waiting flag of its own. The manager has a single capturedWidget, so at
// most one button per manager waits at a time.
bool GUIShortcutButton::IsWaiting() const {
    const GUIManager* manager = ManagerOf(*this);
    return manager && manager->capturedWidget == this;
}

void GUIShortcutButton::Render() {
    // Keys can change without the button being told, since ClearDuplicates writes straight into
    // the bindings. Comparing with the cached code here brings the caption up to date on the next
    // draw.
    if (binding && binding->keys[keyIndex] != shownKey) {
        shownKey = binding->keys[keyIndex];
        SetText(GetKeyCaption(shownKey));
    }
    const bool waiting = IsWaiting();
    // The box is filled before the label is drawn, so the caption stays on top. The waiting colour
    // wins over the hover colour when both apply.
    if (!IsLocked() && (over || waiting) && !(row && row->BarHeld()))
        FillHighlight(*this, waiting ? kWaitingColour : kHoverColour);
    GUILabel::Render();
}

void GUIShortcutButton::OnDown() {
    GUIButton::OnDown();
    GUIManager* manager = ManagerOf(*this);
    // A press on a second button simply overwrites the capture, which moves the wait from the
    // first button to this one.
    if (manager && !IsLocked()) manager->capturedWidget = this;
}

void GUIShortcutButton::OnRDown() {
    GUIButton::OnRDown();
    // IsLocked is also true for a null binding, so this return guards the pointer used below.
    if (IsLocked()) return;
    binding->SetKeyAt(0, keyIndex);
    StopWaiting(this);
}

void GUIShortcutButton::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIButton::HandleInput(mouseAllowed, keyboardAllowed);
    if (!IsWaiting()) return;
    if (keyboardAllowed && !IsLocked()) {
        // A result of 0 means that no key was struck, and the button goes on waiting.
        if (const int code = keyboard.FirstPressed(true)) {
            // Escape and excluded keys leave the binding unchanged but still end the wait, because
            // StopWaiting below runs for any key struck.
            if (code != KeyEscape && !keyBindings.IsExcluded(code)) {
                // The key has to be stored first: ClearDuplicates takes no code but reads it from
                // this slot of the binding.
                binding->SetKeyAt(code, keyIndex);
                if (GUIListKeys* list = row ? row->List() : nullptr) list->ClearDuplicates(binding, keyIndex);
            }
            StopWaiting(this);
            return;
        }
    }
    // A left or right press outside the button ends the wait without touching the key. A press on
    // the button itself does not count here.
    if (mouseAllowed && !HitTest() && (guiManager.edgeBits & (GUIManager::kLeftPressed | GUIManager::kRightPressed)))
        StopWaiting(this);
}

// --- Row ---

bool GUIShortcutLabel::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key || std::strcmp(key, kListKeysKeys("scBut")) != 0) return GUILabel::LoadKeyword(c);
    const int32_t index = c.NextInt(true, 0);
    if ((index == 0 || index == 1) && ownerWindow) {
        auto button = std::make_unique<GUIShortcutButton>();
        // The window is set before Load so that it is available while the nested definition is
        // read. The row link is set for the same button right after; Clone does not carry it over.
        button->ownerWindow = ownerWindow;
        button->Load(c);
        button->row = this;
        keyButtons[index] = std::move(button);
    }
    return true;
}

// The key buttons are members of the row and not widgets of the window, so the row has to pass on
// each step itself: fitting, input, drawing, screen size and position.
void GUIShortcutLabel::FitImages(int32_t referenceWidth, int32_t referenceHeight) {
    GUILabel::FitImages(referenceWidth, referenceHeight);
    for (auto& button : keyButtons)
        if (button) button->FitImages(referenceWidth, referenceHeight);
}

std::unique_ptr<GUIObject> GUIShortcutLabel::Clone() const {
    auto copy = std::make_unique<GUIShortcutLabel>();
    copy->CopyFrom(*this);
    return copy;
}

// After copying from another row, both slots match the source: a button is cloned where the source
// has one, and a slot that is empty there is emptied here. A source of another class leaves the
// buttons alone.
void GUIShortcutLabel::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUILabel::CopyFrom(source);
    const auto* other = dynamic_cast<const GUIShortcutLabel*>(&source);
    if (!other) return;
    for (int i = 0; i < kButtons; ++i) {
        keyButtons[i].reset();
        if (!other->keyButtons[i]) continue;
        std::unique_ptr<GUIObject> made = other->keyButtons[i]->Clone();
        // Clone returns the base type, but a GUIShortcutButton's Clone makes a GUIShortcutButton,
        // so the static cast holds.
        keyButtons[i].reset(static_cast<GUIShortcutButton*>(made.release()));
        // The back link must name this row. Without it the new button could not reach the list to
        // clear duplicates or see that the scroll bar is held.
        keyButtons[i]->row = this;
    }
}

void GUIShortcutLabel::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIObject::HandleInput(mouseAllowed, keyboardAllowed);
    for (auto& button : keyButtons) {
        if (!button) continue;
        // Handed on in each pass, so the buttons follow the row when its window changes. Their
        // capture goes through their own ownerWindow.
        button->ownerWindow = ownerWindow;
        button->HandleInput(mouseAllowed, keyboardAllowed);
    }
}

void GUIShortcutLabel::Render() {
    // The row stays lit while one of its buttons waits, even when the mouse has moved off it.
    bool lit = over;
    for (auto& button : keyButtons)
        if (button && button->IsWaiting()) lit = true;
    if (lit && !BarHeld()) FillHighlight(*this, GUIShortcutButton::kHoverColour);
    GUILabel::Render();
    for (auto& button : keyButtons)
        if (button) button->Render();
}

void GUIShortcutLabel::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth,
                                     int32_t referenceHeight) {
    GUILabel::SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    for (auto& button : keyButtons)
        if (button) button->SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
}

void GUIShortcutLabel::MoveTo(float newScreenX, float newScreenY) {
    GUILabel::MoveTo(newScreenX, newScreenY);
    // shiftX is in reference units and is scaled here. With the row at 100, shiftX 200 and scaleX
    // 1.5 the button lands at 100 + 300 = 400.
    for (auto& button : keyButtons)
        if (button) button->MoveTo(newScreenX + button->shiftX * scaleX, newScreenY);
}

uint32_t GUIShortcutLabel::GetTextColor() { return over ? text.overColour : 0; }

// The cast yields null for a row in no list as well as for one in a list of another class.
GUIListKeys* GUIShortcutLabel::List() const { return dynamic_cast<GUIListKeys*>(GetParentList()); }

bool GUIShortcutLabel::BarHeld() const {
    const GUIListKeys* list = List();
    return list && list->IsScrollBarHeld();
}

// --- List ---

GUIListKeys::~GUIListKeys() {
    // The template was loaded with the window set, so the window may have kept a pointer to it. It
    // has to be forgotten here, while the member still exists.
    if (shortcutTmp && ownerWindow) ownerWindow->ForgetWidget(shortcutTmp.get());
}

bool GUIListKeys::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key || std::strcmp(key, kListKeysKeys("shortcutTmp")) != 0) return GUIList::LoadKeyword(c);
    // A repeated key replaces the template, so the old one leaves the window before it is
    // destroyed.
    if (shortcutTmp && ownerWindow) ownerWindow->ForgetWidget(shortcutTmp.get());
    shortcutTmp = std::make_unique<GUIShortcutLabel>();
    shortcutTmp->ownerWindow = ownerWindow;
    shortcutTmp->Load(c);
    // A template belongs to no window: only its copies are the window's rows.
    shortcutTmp->ownerWindow = nullptr;
    return true;
}

void GUIListKeys::FitImages(int32_t referenceWidth, int32_t referenceHeight) {
    GUIList::FitImages(referenceWidth, referenceHeight);
    // The template is not an item of the list, so the base call does not cover it.
    if (shortcutTmp) shortcutTmp->FitImages(referenceWidth, referenceHeight);
}

void GUIListKeys::OnWindowShown(bool shown) {
    GUIList::OnWindowShown(shown);
    Fill(keyBindings);
}

void GUIListKeys::Fill(KeyBindingTable& table) {
    // The old rows go before the new bindings are collected. Each row's buttons point at bindings
    // of the table, which must outlive the list's use of them.
    ClearItems();
    bindings.Clear();
    for (KeyBinding* binding : table.bindings) bindings.Append(binding);
    // A second loop over the finished list, so rows and bindings have the same order.
    for (KeyBinding* binding : bindings) AddBindingRow(binding);
    selected = 0;
}

void GUIListKeys::AddBindingRow(KeyBinding* binding) {
    // Without a template or a window no row appears, but Fill has already put the binding into the
    // list, so ClearDuplicates still covers it.
    if (!shortcutTmp || !ownerWindow) return;
    auto* row = new GUIShortcutLabel;
    row->CopyFrom(*shortcutTmp);
    row->ownerWindow = ownerWindow;
    for (int8_t i = 0; i < GUIShortcutLabel::kButtons; ++i) {
        if (!row->keyButtons[i]) continue;
        // The button looks for its manager through its own window, so it needs the pointer in
        // addition to the row.
        row->keyButtons[i]->ownerWindow = ownerWindow;
        row->keyButtons[i]->SetBinding(binding, i);
    }
    row->ownerWindow = nullptr;
    // An action the list shows with no key at all: the configuration binds it nowhere.
    if (binding && binding->name && binding->FirstKey() == 0 && !binding->alternative)
        ReportMissing("key binding", binding->name, ownerWindow->name.empty() ? "the keys list" : ownerWindow->name.c_str());
    // Inserting at Count() appends the row after the existing ones.
    InsertWidgetWithText(Count(), row, GetShortcutCaption(binding));
}

// If the first slot of one action has just received code 30 and another action holds {17, 30},
// that one becomes {17, 0}. The other slot of the same action is cleared as well when it holds 30;
// only the slot just set is spared.
void GUIListKeys::ClearDuplicates(KeyBinding* binding, int32_t index) {
    const uint8_t code = binding->keys[index];
    // An empty slot has no duplicates to remove.
    if (code == 0) return;
    for (int32_t b = bindings.count - 1; b >= 0; --b) {
        KeyBinding* other = bindings[b];
        for (int32_t slot = 0; slot < other->keyCount && slot < KeyBinding::kMaxKeys; ++slot)
            if ((other != binding || slot != index) && other->keys[slot] == code) other->keys[slot] = 0;
    }
}
