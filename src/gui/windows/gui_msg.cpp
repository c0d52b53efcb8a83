/*
 * Builds a message box in three stages: a definition is loaded into a template, the template is
 * cloned, and the clone gets its text and buttons. Widgets belong to the window's own widget list;
 * memo, buttonTmp and the buttons array only point into it, so clearing or copying must reset or
 * look up those pointers again. Buttons can be added only once a template button exists, and
 * LayoutButtons comes after the last of them, since the row is centred from their count.
 */
#include "gui/windows/gui_msg.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/formats/parcon.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "screens/widgets/gui_button_ex.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the message box's definition.
constexpr auto kGuiMsgKeys = MakeKeyTable("GUI GUIMsg", "gui/*",
    "memo",
    "buttonTmp",
    "buttonSpace",
    "buttonSpace3");
const KeyTableRegistration kGuiMsgKeysRegistered(kGuiMsgKeys);

}  // namespace

std::unique_ptr<GUIWindow> MakeGuiMsg() { return std::make_unique<GUIMsg>(); }

void GUIMsg::Clear() {
    GUIWindow::Clear();
    memo = nullptr;
    buttonTmp = nullptr;
    buttons.Clear();
}

bool GUIMsg::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    // A definition that breaks off while loading leaves its widget to be freed here, not in the list.
    if (std::strcmp(key, kGuiMsgKeys("memo")) == 0) {
        auto made = std::make_unique<GUIMemo>();
        LoadWidget(made.get(), c);
        memo = made.release();
    } else if (std::strcmp(key, kGuiMsgKeys("buttonTmp")) == 0) {
        auto made = std::make_unique<GUIButtonEx>();
        LoadWidget(made.get(), c);
        // The template stays in the widget list like any other widget, so hiding it is what keeps
        // it off the screen.
        made->SetVisible(false);
        buttonTmp = made.release();
    } else if (std::strcmp(key, kGuiMsgKeys("buttonSpace")) == 0) {
        buttonSpace = c.NextInt(true, 0);
        // Only a gap that is still 0 is filled in, so an earlier "buttonSpace3 30" survives a
        // later "buttonSpace 10", while without it both gaps become 10.
        if (buttonSpace3 == 0) buttonSpace3 = buttonSpace;
    } else if (std::strcmp(key, kGuiMsgKeys("buttonSpace3")) == 0) {
        buttonSpace3 = c.NextInt(true, 0);
    } else {
        return GUIWindow::LoadKeyword(c);
    }
    return true;
}

std::unique_ptr<GUIWindow> GUIMsg::Clone() const {
    auto copy = std::make_unique<GUIMsg>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIMsg::CopyFrom(const GUIWindow& source) {
    if (&source == this) return;
    GUIWindow::CopyFrom(source);
    buttons.Clear();
    if (const auto* msg = dynamic_cast<const GUIMsg*>(&source)) {
        buttonSpace = msg->buttonSpace;
        buttonSpace3 = msg->buttonSpace3;
    }
    // Looked up among this box's own widgets: the source's pointers lead to widgets that the
    // source owns.
    buttonTmp = dynamic_cast<GUIButtonEx*>(FindWidget("buttonTmp", kGuiButtonExKind));
    memo = dynamic_cast<GUIMemo*>(FindWidget("memo", kGuiMemoKind));
}

void GUIMsg::SetText(const char* text) {
    if (memo && text) memo->SetText(text, 0, true);
}

GUIButtonEx* GUIMsg::AddButton(const char* caption, GUIClickFunction onClick, GUICloseObject onClickData) {
    if (!buttonTmp) return nullptr;
    std::unique_ptr<GUIObject> clone = buttonTmp->Clone();
    auto* button = dynamic_cast<GUIButtonEx*>(clone.get());
    if (!button) return nullptr;
    // The cast succeeded, so ownership passes from clone to the widget list through AddWidget
    // below; on the return above, clone still frees the copy.
    clone.release();
    button->SetVisible(true);
    button->SetText(caption);
    button->SetClickAction(onClick, std::move(onClickData));
    buttons.Append(button);
    AddWidget(button);
    return button;
}

int32_t GUIMsg::LayoutButtons() {
    const int32_t n = buttons.count;
    if (n > 0 && buttonTmp) {
        const int32_t gap = n == 3 ? buttonSpace3 : buttonSpace;
        // In doubles: a definition's spacing may be any int, and the row must not overflow.
        const double w = std::trunc(static_cast<double>(buttonTmp->width));
        const double step = static_cast<double>(gap) + w;
        // The free width is halved to give the left margin. With a width of 400, three buttons of
        // 100 and a gap of 20, (400 - 300 - 40) / 2 = 30, so the buttons start at 30, 150 and 270
        // and the last ends 30 short of the right edge. A row wider than the box gives a negative
        // start and sticks out equally on both sides.
        double x = std::trunc((static_cast<double>(width) - n * w - static_cast<double>(gap) * (n - 1)) / 2.0);
        const double y = std::trunc(static_cast<double>(buttonTmp->y));
        for (GUIButtonEx* button : buttons) {
            button->SetPosition(static_cast<float>(x), static_cast<float>(y));
            x += step;
        }
    }
    // A box without a manager of its own takes the screen size from the global one. This runs even
    // when there are no buttons.
    const GUIManager& owner = manager ? *manager : guiManager;
    SetScreenSize(owner.screenWidth, owner.screenHeight, true);
    return n;
}
