// Message and input boxes: modal clones of the "msg" and "input" templates that go when closed.
#include <utility>

#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_msg.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/gui_edit_wnd.h"

namespace {

const char* Caption(const char* key) { return localStrings.Get(key, false); }

}  // namespace

// Returns null when no "msg" clone can be made, so callers must check the result. A clone that is
// not a GUIMsg is still shown, but gets neither text nor buttons.
GUIWindow* GUIManager::MessageBox(const char* text, uint32_t flags, const char* name, GUIClickFunction onAffirm,
                                  GUICloseObject onAffirmData) {
    GUIWindow* clone = CloneWindow("msg", name, nullptr);
    if (!clone) return nullptr;
    auto* box = dynamic_cast<GUIMsg*>(clone);
    if (box) {
        box->SetText(text);
        // One caption is chosen per side, so a box has at most two buttons: OK wins over Yes, and
        // No wins over Cancel. With Yes, No and Cancel all set, the box shows Yes and No.
        const char* affirm = (flags & kBoxOk) ? "keyCaption.ok" : (flags & kBoxYes) ? "keyCaption.yes" : nullptr;
        const char* negative = (flags & kBoxNo)       ? "keyCaption.no"
                               : (flags & kBoxCancel) ? "keyCaption.cancel"
                                                      : nullptr;
        if (affirm) {
            if (GUIButtonEx* button = box->AddButton(Caption(affirm), onAffirm, std::move(onAffirmData))) {
                button->shortcut.AddKey(KeyEnter);
                button->closer = true;
            }
        }
        if (negative) {
            // The refusing button has no handler and no data: closing the box is all it does, so
            // the caller gets no call through it.
            if (GUIButtonEx* button = box->AddButton(Caption(negative), nullptr, UnownedCloseObject())) {
                button->shortcut.AddKey(KeyEscape);
                button->closer = true;
            }
        }
        box->LayoutButtons();
    }
    // Data that reached no button (no affirmative flag, no template button) is deleted here, unrun.
    onAffirmData.reset();
    clone->destroyFlags = 1;
    clone->lockUpdate = true;
    ShowWindow(clone, true, 1, true);
    return clone;
}

GUIWindow* GUIManager::InputBox(const char* prompt, const char* text, GUIEditDoneFunction onDone,
                                GUICloseObject onDoneData, float width) {
    GUIWindow* clone = CloneWindow("input", nullptr, nullptr);
    if (!clone) return nullptr;
    // The data is moved out only when the clone is a GUIEditWnd. Otherwise it stays in the
    // parameter and ends with this call, while the window is shown without its prompt.
    if (auto* box = dynamic_cast<GUIEditWnd*>(clone)) box->Setup(prompt, text, onDone, std::move(onDoneData), width);
    clone->destroyFlags = 1;
    ShowWindow(clone, true, 1, true);
    return clone;
}
