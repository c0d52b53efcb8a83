// The info window: hint lines by localisation key, rebuilt into the memo every frame.
#include "screens/windows/gui_info.h"

#include <algorithm>
#include <memory>

#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_memo.h"
#include "foundation/formats/key_table.h"

namespace {

// The key of the info window.
constexpr auto kInfoKeys = MakeKeyTable("GUI GUIInfo", "gui/*",
    "memo");
const KeyTableRegistration kInfoKeysRegistered(kInfoKeys);

}  // namespace

bool GUIInfo::LoadKeyword(ParconCursor& c) {
    if (IsKey(c.CurrentText(), kInfoKeys("memo"))) {
        // The unique_ptr holds the memo while its definition is read, so a reader that throws
        // frees it and leaves the window's memo pointer as it was.
        auto widget = std::make_unique<GUIMemo>();
        LoadWidget(widget.get(), c);
        memo = widget.release();
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

bool GUIInfo::ShowInfo(const char* key) {
    if (!key) return false;
    const char* tableKey = nullptr;
    const char* text = localStrings.Get(key, true, &tableKey);
    const auto at = std::find_if(lines.begin(), lines.end(), [key](const InfoLine& line) { return line.key == key; });
    if (at != lines.end()) {
        if (!text) {
            lines.erase(at);
            return false;
        }
        // A line already listed keeps its place; just its text pointer is taken afresh from the
        // table.
        at->text = text;
        return true;
    }
    if (!text) return false;
    lines.push_back({tableKey ? tableKey : key, text});
    return true;
}

bool GUIInfo::RemoveInfo(const char* key) {
    if (!key) return false;
    const auto at = std::find_if(lines.begin(), lines.end(), [key](const InfoLine& line) { return line.key == key; });
    if (at == lines.end()) return false;
    lines.erase(at);
    return true;
}

void GUIInfo::Render() {
    // After the last line is removed the memo still holds the text of an earlier frame; returning
    // before the window's Render keeps it off the screen.
    if (!memo || lines.empty()) return;
    memo->ClearText();
    for (size_t i = 0; i < lines.size(); ++i) {
        // The separator goes before each line but the first, so three hints make five AddLines
        // calls, with no blank at either end.
        if (i != 0) memo->AddLines("", 0, true, nullptr, 0.0f);
        memo->AddLines(lines[i].text, 0, true, nullptr, 0.0f);
    }
    GUIWindow::Render();
}
