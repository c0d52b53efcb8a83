/*
 * Stores what Setup is given for the input box, turning a null prompt or text into an empty
 * string, since a std::string cannot take null.
 */
#include "screens/gui_edit_wnd_placeholder.h"

#include <utility>

std::unique_ptr<GUIWindow> GUIEditWnd::Clone() const {
    auto copy = std::make_unique<GUIEditWnd>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIEditWnd::Setup(const char* prompt_, const char* text_, GUIEditDoneFunction callback_, GUICloseObject object,
                       float maxWidth_) {
    prompt = prompt_ ? prompt_ : "";
    text = text_ ? text_ : "";
    if (maxWidth_ != 0) maxWidth = maxWidth_;
    callback = callback_;
    callbackObject = std::move(object);
}
