#include "gui/widgets/gui_big_text.h"

#include <cstring>
#include <memory>

#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_memo.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a window's big and small text.
constexpr auto kGuiBigTextKeys = MakeKeyTable("GUI big text", "gui/*",
    "bigText",
    "smallText");
const KeyTableRegistration kGuiBigTextKeysRegistered(kGuiBigTextKeys);

}  // namespace

bool GUIBigText::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    const bool big = key && std::strcmp(key, kGuiBigTextKeys("bigText")) == 0;
    if (!big && !(key && std::strcmp(key, kGuiBigTextKeys("smallText")) == 0)) return GUIWindow::LoadKeyword(c);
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
