/*
 * Links scrolling widgets to scroll bars and converts a position into the bar's value. The
 * scrollBar key has the owner window make the bar, and AttachScrollBar then files it by type and
 * sets its owner back to this widget.
 */
#include "screens/gui_scrollable_placeholder.h"

#include <algorithm>
#include <cstring>

#include "foundation/parcon.h"
#include "gui/gui_window.h"

// With first 0, last 10 and current 5 the share is 1 - 5/10 = 0.5, so a bar from 0 to 1 gets val
// 0.5; current 15 is cut to 10 and gives 1.
void GUIScrollBar::SetFromRange(float first, float last, float current) {
    // An empty range puts the thumb at its start instead of dividing by zero.
    const float share = last != first ? 1.0f - (last - std::min(current, last)) / (last - first) : 0.0f;
    val = valMin + share * (valMax - valMin);
}

bool GUIScrollable::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key || std::strcmp(key, "scrollBar") != 0) return GUIButton::LoadKeyword(c);
    if (ownerWindow) {
        GUIObject* made = ownerWindow->CreateWidget(c, "SCROLL_BAR");
        if (made && (made->kindBits & kGuiScrollBarKind)) AttachScrollBar(static_cast<GUIScrollBar*>(made));
    }
    // The key counts as read even when no bar was made or attached.
    return true;
}

std::unique_ptr<GUIObject> GUIScrollable::Clone() const {
    auto copy = std::make_unique<GUIScrollable>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIScrollable::CopyFrom(const GUIObject& source) { GUIButton::CopyFrom(source); }

bool GUIScrollable::AttachScrollBar(GUIScrollBar* bar) {
    if (!bar) return false;
    if (bar->type == GUIScrollBar::kVertical) {
        verticalBar = bar;
    } else if (bar->type == GUIScrollBar::kHorizontal) {
        horizontalBar = bar;
    } else {
        return false;
    }
    bar->owner = this;
    return true;
}
