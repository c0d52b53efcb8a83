// The drop-down button and its list.
#include "screens/widgets/gui_button_drop_down.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "screens/windows/gui_screen.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a drop-down button.
constexpr auto kDropDownKeys = MakeKeyTable("GUI BUTTON_DROP_DOWN", "gui/*",
    "list",
    "items",
    "localItems",
    "maxVis",
    "action");
const KeyTableRegistration kDropDownKeysRegistered(kDropDownKeys);

}  // namespace

// --- The list ---

bool GUIDropDownList::Fill(const std::vector<std::string>& texts, int32_t index) {
    // Checked before clearing, so a list without a row template keeps the rows it has.
    if (!buttonTmp) return false;
    ClearItems();
    for (const std::string& text : texts) AddTextLine(text.c_str());
    GUIList::Select(index);
    return true;
}

void GUIDropDownList::AddTextLine(const char* text) {
    if (!buttonTmp || !ownerWindow) return;
    auto* row = new GUIButton;
    row->CopyFrom(*buttonTmp);
    row->SetScreenSize(ownerWindow->screenWidth, ownerWindow->screenHeight, ownerWindow->referenceWidth,
                       ownerWindow->referenceHeight);
    AddItem(row);
    row->SetText(text);
}

void GUIDropDownList::Open() {
    state = kOpen;
    if (layoutDirty) Layout();
    // The button's Select changes only its own index and caption, not the list, so the highlight
    // is taken from the owner on each opening.
    if (owner) SetSelected(owner->selected);
    if (ownerWindow) ownerWindow->AddOverlayWidget(this);
}

void GUIDropDownList::Close() {
    state = kClosed;
    if (ownerWindow) ownerWindow->RemoveOverlayWidget(this);
}

void GUIDropDownList::OnItemActivated(int32_t index) {
    GUIList::OnItemActivated(index);
    if (owner) owner->OnItemChosen(index);
    Close();
}

void GUIDropDownList::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIList::HandleInput(mouseAllowed, keyboardAllowed);
    // Activating an entry in the base step closes the list; this test then ends the step before
    // the same press is examined again.
    if (state != kOpen) return;
    if (guiManager.edgeBits & (GUIManager::kLeftPressed | GUIManager::kRightPressed)) {
        // A press on the owner is left to its OnDown, which closes an open list. Closing here too
        // would let OnDown find the list closed and open it again.
        if (!HitTest() && !(owner && owner->HitTest())) Close();
    } else if (keyboardAllowed && keyboard.WasPressed(KeyEscape)) {
        Close();
    }
}

// --- The button ---

GUIButtonDropDown::~GUIButtonDropDown() = default;

bool GUIButtonDropDown::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return GUIButtonEx::LoadKeyword(c);
    if (std::strcmp(key, kDropDownKeys("list")) == 0) {
        // Without a window nothing could own the list; the key still counts as handled.
        if (!ownerWindow) return true;
        // Owned here until it is read: a definition the reader refuses frees it.
        auto loaded = std::make_unique<GUIDropDownList>();
        loaded->ownerWindow = ownerWindow;
        try {
            loaded->Load(c);
        } catch (...) {
            // The window may have taken note of the list during loading, so it must drop the
            // address before unwinding frees the object.
            ownerWindow->ForgetWidget(loaded.get());
            throw;
        }
        GUIDropDownList* made = loaded.release();
        ownerWindow->AddWidget(made);
        made->SetPosition(x, y);
        made->SetVisible(false);
        made->owner = this;
        list = made;
    } else if (std::strcmp(key, kDropDownKeys("items")) == 0) {
        while (c.IsNextString()) items.emplace_back(c.NextString(true, ""));
        // Both text keys append, and each resets the choice to the first: two "items" followed by
        // one found "localItems" text give three choices with the first as caption.
        Select(0);
    } else if (std::strcmp(key, kDropDownKeys("localItems")) == 0) {
        while (c.IsNextString())
            if (const char* text = localStrings.Get(c.NextString(true, ""), true)) items.emplace_back(text);
        Select(0);
    } else if (std::strcmp(key, kDropDownKeys("maxVis")) == 0) {
        maxVis = c.NextInt(true, kDefaultMaxVisible);
    } else if (std::strcmp(key, kDropDownKeys("action")) == 0) {
        // Read before the window test, so the value is taken from the cursor either way.
        const char* screenName = c.NextString(true, "");
        if (ownerWindow && ownerWindow->screens) action = ownerWindow->screens->Find(screenName, 0);
    } else {
        return GUIButtonEx::LoadKeyword(c);
    }
    return true;
}

void GUIButtonDropDown::FitImages(int32_t referenceWidth, int32_t referenceHeight) {
    // Calls the GUIObject step directly, passing over any version the button classes in between
    // may have.
    GUIObject::FitImages(referenceWidth, referenceHeight);
}

void GUIButtonDropDown::Select(int32_t index) {
    // With three items, index 2 picks the last and 3 becomes -1. A negative index is stored as
    // given.
    if (index >= static_cast<int32_t>(items.size())) index = -1;
    selected = index;
    if (index >= 0) SetText(items[static_cast<size_t>(index)].c_str());
}

void GUIButtonDropDown::SetItems(const std::vector<std::string>& texts, int32_t index) {
    // The texts must be replaced first, since Select checks the index against them.
    items = texts;
    Select(index);
    PreparePopup();
}

bool GUIButtonDropDown::PreparePopup() {
    // Fill succeeds only with a buttonTmp, which the height calculation below dereferences.
    if (!list || !list->Fill(items, selected)) return false;
    list->state = GUIDropDownList::kClosed;
    const int32_t count = static_cast<int32_t>(items.size());
    // With maxVis 8, twelve items show 8 rows with the arrows active; five items show 5 without
    // them, and the top and bottom pieces take the arrows' places.
    const int32_t shown = maxVis < count ? maxVis : count;
    list->arrowsActive = shown < count;
    list->headWidget = list->arrowsActive && list->arrowUp ? static_cast<GUIObject*>(list->arrowUp.get()) : list->top.get();
    list->footWidget =
        list->arrowsActive && list->arrowDown ? static_cast<GUIObject*>(list->arrowDown.get()) : list->bottom.get();
    // The 0.1 tips values just under a half upward: three rows of 18.15 make 54.45, which becomes
    // 55 rather than 54.
    float listHeight = std::round(static_cast<float>(shown) * list->buttonTmp->height + 0.1f);
    if (list->headWidget) listHeight += list->headWidget->height;
    if (list->footWidget) listHeight += list->footWidget->height;
    list->width = width;
    list->height = listHeight;
    // The list's y is its bottom edge: it hangs below the button, its top row on the button's bottom row.
    list->SetPosition(x, y + listHeight - 1.0f);
    if (GUIWindow* window = ownerWindow)
        list->SetScreenSize(window->screenWidth, window->screenHeight, window->referenceWidth, window->referenceHeight);
    // Makes the next Open lay out the new rows at the new size.
    list->layoutDirty = true;
    return true;
}

// The argument is ignored, so a call for hiding reads the setting too. FillItems goes first so
// that ReadSetting has choices to select from.
void GUIButtonDropDown::OnWindowShown(bool /*shown*/) {
    if (!filled) {
        FillItems();
        filled = true;
    }
    ReadSetting();
}

void GUIButtonDropDown::OnDown() {
    GUIButtonEx::OnDown();
    if (!list) return;
    switch (list->state) {
    case GUIDropDownList::kClosed: list->Open(); break;
    case GUIDropDownList::kOpen: list->Close(); break;
    // A list never prepared is filled and placed on the first press; if that fails its state stays
    // as it was and the next press tries again.
    default:
        if (PreparePopup()) list->Open();
        break;
    }
}
