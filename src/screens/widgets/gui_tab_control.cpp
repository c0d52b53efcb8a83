// Tabs: the tab buttons and the control that keeps one of them active.
#include "screens/widgets/gui_tab_control.h"

#include <cstring>

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a tab control and its tabs.
constexpr auto kTabControlKeys = MakeKeyTable("GUI TAB_CONTROL", "gui/*",
    "fontColorSelect",
    "fontColorInactive",
    "tab",
    "activeTab",
    "canChangeIfMoving");
const KeyTableRegistration kTabControlKeysRegistered(kTabControlKeys);

}  // namespace

// --- Tab button ---

GUITabButton::~GUITabButton() {
    // Both destructors cut the link between tab and control, so either object can be destroyed
    // first without leaving the other a dangling pointer.
    if (tabControl) tabControl->tabs.RemoveAll(this);
}

bool GUITabButton::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (key && std::strcmp(key, kTabControlKeys("fontColorSelect")) == 0) {
        fontColorSelect = ReadGuiColour(c);
    } else if (key && std::strcmp(key, kTabControlKeys("fontColorInactive")) == 0) {
        fontColorInactive = ReadGuiColour(c);
    } else {
        return GUIButton::LoadKeyword(c);
    }
    return true;
}

void GUITabButton::OnLoaded() {
    GUIObject::OnLoaded();
    // Zero doubles as "not set", so a definition whose colour packs to 0 gets the label's font
    // colour too.
    if (fontColorSelect == 0) fontColorSelect = text.fontColour;
    if (fontColorInactive == 0) fontColorInactive = text.fontColour;
}

std::unique_ptr<GUIObject> GUITabButton::Clone() const {
    auto copy = std::make_unique<GUITabButton>();
    copy->CopyFrom(*this);
    return copy;
}

// The link to the control and the active flag are not copied. The source's control may sit in
// another window, so LinkParent finds the copy's own control by name.
void GUITabButton::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIButton::CopyFrom(source);
    const auto* tab = (source.kindBits & kGuiTabButtonKind) ? dynamic_cast<const GUITabButton*>(&source) : nullptr;
    if (!tab) return;
    fontColorSelect = tab->fontColorSelect;
    fontColorInactive = tab->fontColorInactive;
}

void GUITabButton::LinkParent(const GUIObject& source) {
    GUIButton::LinkParent(source);
    const auto* tab = (source.kindBits & kGuiTabButtonKind) ? dynamic_cast<const GUITabButton*>(&source) : nullptr;
    if (!tab || !tab->tabControl || !ownerWindow) return;
    auto* control = dynamic_cast<GUITabControl*>(ownerWindow->FindWidget(tab->tabControl->name.c_str(), kGuiTabControlKind));
    // Adopt ignores a tab that is already listed, so it does no harm when the control's own
    // LinkParent has linked this tab before.
    if (control) control->Adopt(this);
}

void GUITabButton::OnDown() {
    GUIButton::OnDown();
    // The result is ignored: when the control refuses, the press has still run the button's step
    // and the active tab stays.
    if (tabControl) tabControl->SelectTab(this);
}

void GUITabButton::SetActive(bool value) {
    active = value;
    SetChildrenShown(value);
    SetImageAlpha(value ? "active" : "inactive", 255, 0.0f, true);
}

// Hover is tested first, so an active tab under the mouse also takes the hover look, but only
// while a press would be accepted. With both scales at 1, a hovered caption moves to (x - 1, y +
// 1) while its shadow stays at (x + 2, y - 2), which makes it look raised. An inactive caption
// gets no shadow. Captions pass through "%s", so a percent sign in one is drawn as it is.
void GUITabButton::DrawText(float dx, float dy) {
    if (!text.text || !guiFont) return;
    ApplyGuiFilter(text.filter);
    const float x = text.x + dx, y = text.y - dy;
    const char* caption = text.text->c_str();
    const auto shadow = [&] {
        if (text.shadow)
            DrawTextF(guiFont, x + 2 * scaleX, y - 2 * scaleY, text.z, text.size, text.size, text.spacing,
                      GUIText::kShadowColour, "%s", caption);
    };
    if (over && tabControl && tabControl->AcceptsSelection()) {
        shadow();
        DrawTextF(guiFont, x - scaleX, y + scaleY, text.z, text.size, text.size, text.spacing, fontColorSelect, "%s",
                  caption);
    } else if (active) {
        shadow();
        DrawTextF(guiFont, x, y, text.z, text.size, text.size, text.spacing, text.fontColour, "%s", caption);
    } else {
        DrawTextF(guiFont, x, y, text.z, text.size, text.size, text.spacing, fontColorInactive, "%s", caption);
    }
}

// --- Tab control ---

GUITabControl::~GUITabControl() {
    for (GUITabButton* tab : tabs)
        if (tab->tabControl == this) tab->tabControl = nullptr;
}

bool GUITabControl::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (key && std::strcmp(key, kTabControlKeys("tab")) == 0) {
        if (!ownerWindow) return true;
        if (auto* tab = dynamic_cast<GUITabButton*>(ownerWindow->CreateWidget(c, "TAB_BUTTON"))) Adopt(tab);
    } else if (key && std::strcmp(key, kTabControlKeys("activeTab")) == 0) {
        // Only stored here, so the key may stand before the tabs it counts; OnLoaded applies it.
        activeTab = c.NextInt(true, 0);
    } else if (key && std::strcmp(key, kTabControlKeys("canChangeIfMoving")) == 0) {
        canChangeIfMoving = c.NextInt(true, 0) != 0;
    } else {
        return GUIObject::LoadKeyword(c);
    }
    return true;
}

void GUITabControl::OnLoaded() {
    GUIObject::OnLoaded();
    UpdateTabs();
}

std::unique_ptr<GUIObject> GUITabControl::Clone() const {
    auto copy = std::make_unique<GUITabControl>();
    copy->CopyFrom(*this);
    return copy;
}

// The tab list is left out because its pointers lead to the source's buttons; LinkParent rebuilds
// it.
void GUITabControl::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIObject::CopyFrom(source);
    const auto* control =
        (source.kindBits & kGuiTabControlKind) ? dynamic_cast<const GUITabControl*>(&source) : nullptr;
    if (!control) return;
    activeTab = control->activeTab;
    canChangeIfMoving = control->canChangeIfMoving;
}

void GUITabControl::LinkParent(const GUIObject& source) {
    GUIObject::LinkParent(source);
    const auto* control =
        (source.kindBits & kGuiTabControlKind) ? dynamic_cast<const GUITabControl*>(&source) : nullptr;
    if (!control || !ownerWindow) return;
    // Old links are cleared first, so a tab that is not found again below does not keep naming a
    // control that no longer lists it.
    for (GUITabButton* tab : tabs) tab->tabControl = nullptr;
    tabs.Clear();
    // Tabs are adopted in the source's order, because activeTab is a position in this list. A name
    // missing from the window closes the gap: of A, B, C without B, C becomes index 1.
    for (const GUITabButton* tab : control->tabs) {
        auto* found = dynamic_cast<GUITabButton*>(ownerWindow->FindWidget(tab->name.c_str(), kGuiTabButtonKind));
        if (found) Adopt(found);
    }
}

void GUITabControl::Adopt(GUITabButton* tab) {
    // Leaving the old control comes before the pointer is overwritten, since that pointer is the
    // only way to reach the old list.
    if (tab->tabControl && tab->tabControl != this) tab->tabControl->tabs.RemoveAll(tab);
    tab->tabControl = this;
    if (!tabs.Contains(tab)) tabs.Append(tab);
}

bool GUITabControl::AcceptsSelection() const {
    if (canChangeIfMoving) return true;
    // Without a window or a manager nothing can be dragged, so the change is allowed.
    const GUIManager* manager = ownerWindow ? ownerWindow->manager : nullptr;
    return !manager || !manager->GetDraggedWidget();
}

int32_t GUITabControl::SelectTab(GUITabButton* button) {
    if (!AcceptsSelection()) return -1;
    for (int32_t i = 0; i < tabs.count; ++i) {
        if (tabs[i] != button) continue;
        SetActiveTab(i);
        return i;
    }
    return -1;
}

void GUITabControl::SetActiveTab(int32_t index) {
    activeTab = index;
    UpdateTabs();
}

void GUITabControl::UpdateTabs() {
    // Tabs whose state did not change are set again as well, which reapplies their picture and the
    // visibility of their children.
    for (int32_t i = 0; i < tabs.count; ++i) tabs[i]->SetActive(i == activeTab);
}
