#include "gui/widgets/gui_big_text.h"

#include <cstring>
#include <memory>

#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_memo.h"

bool GUIBigText::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    const bool big = key && std::strcmp(key, "bigText") == 0;
    if (!big && !(key && std::strcmp(key, "smallText") == 0)) return GUIWindow::LoadKeyword(c);
    auto memo = std::make_unique<GUIMemo>();
    GUIMemo* made = memo.get();
    try {
        LoadWidget(made, c);
    } catch (...) {
        // The half-read memo goes; the window must not keep it as its default.
        if (defaultWidget == made) defaultWidget = nullptr;
        throw;
    }
    (big ? bigText : smallText) = memo.release();
    return true;
}

void GUIBigText::ClearTexts() {
    if (bigText) bigText->ClearText();
    if (smallText) smallText->ClearText();
}
