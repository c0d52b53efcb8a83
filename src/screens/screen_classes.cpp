// The factory rows of the game's own widgets, windows and screens.
#include "screens/screen_classes.h"

#include <memory>

#include "gui/gui_widget_factory.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_list.h"
#include "screens/widgets/gui_scrollable.h"

namespace {

template <class Widget>
std::unique_ptr<GUIObject> MakeWidget(const char* /*subKind*/) {
    return std::make_unique<Widget>();
}

}  // namespace

// The item cell's "DYNAMIC" row stays the GUI's own: places make cells without the factory too.
void RegisterGameScreenClasses() {
    SetGuiObjectMaker("BUTTON_EX", MakeWidget<GUIButtonEx>);
    SetGuiObjectMaker("BUTTON_SOUND", MakeWidget<GUIButtonSound>);
    SetGuiObjectMaker("SCROLL_BAR", MakeWidget<GUIScrollBar>);
    SetGuiObjectMaker("SCROLL_BAR_ELEMENT", MakeWidget<GUIScrollBarElement>);
    SetGuiObjectMaker("LIST", MakeWidget<GUIList>);
    SetGuiObjectMaker("LIST_TAG", MakeWidget<GUIListTag>);
}
