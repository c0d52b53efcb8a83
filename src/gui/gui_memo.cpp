/*
 * Fills and empties a memo's two text lists and supplies the shared font when the memo has none.
 */
#include "gui/gui_memo.h"

#include "app/font.h"
#include "gui/gui_script_callback.h"

GUIMemo::~GUIMemo() {
    if (activeMemo == this) activeMemo = nullptr;
}

bool GUIMemo::EnsureFont() {
    if (!font) font = guiFont;
    return font != nullptr;
}

bool GUIMemo::AddText(const char* text, uint32_t colour, bool /*wrap*/, bool keep, void* /*image*/, float size) {
    // A std::string cannot be built from a null pointer, so null text becomes an empty line.
    if (!text) text = "";
    if (keep) keptTexts.push_back({text, colour, size});
    lines.push_back({text, colour, size});
    return true;
}

void GUIMemo::ClearText() {
    lines.clear();
    keptTexts.clear();
}
