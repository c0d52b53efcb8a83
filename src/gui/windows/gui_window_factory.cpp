#include "gui/windows/gui_window_factory.h"

#include <cstring>
#include <typeinfo>

#include "foundation/formats/key_table.h"
#include "gui/windows/gui_msg.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"

namespace {

struct GuiWindowRow {
    const char* className;
    bool special;  // made only by its gui.cfg key, never from a definition's extension
    GuiWindowMaker make;
};

// The classes in the order they are tried.
GuiWindowRow windowRows[] = {
    {"GUITextView", false, nullptr},
    {"GUIDialView", false, nullptr},
    {"GUIQuestView", false, nullptr},
    {"GUIActorView", false, nullptr},
    {"GUISizeable", false, nullptr},
    {"GUIItemComb", false, nullptr},
    {"GUIShop", false, nullptr},
    {"GUIMagic", false, nullptr},
    {"GUISkill", false, nullptr},
    {"GUIChooseHero", false, nullptr},
    {"GUIMsg", false, MakeGuiMsg},
    {"GUISpoil", false, nullptr},
    {"GUIFaces", false, nullptr},
    {"GUIEditWnd", false, nullptr},
    {"GUIInfo", false, nullptr},
    {"GUIMenu", true, nullptr},
    {"GUICutSceneDialog", true, nullptr},
};

// The class words a definition's extension may give, as the demo's word check reads them: from the
// rows the reader tries. The special ones come from the GUI configuration's keys, never from a word.
const KeyTableRegistration kGuiWindowClassesRegistered("GUI window kind", "gui/*", [] {
    std::vector<std::string_view> words;
    for (const GuiWindowRow& row : windowRows)
        if (!row.special) words.push_back(row.className);
    return words;
}());

GuiWindowRow* FindRow(const char* className) {
    if (!className) return nullptr;
    for (GuiWindowRow& row : windowRows)
        if (CompareNoCase(row.className, className) == 0) return &row;
    return nullptr;
}

}  // namespace

std::unique_ptr<GUIWindow> CreateGuiWindow(const char* className) {
    const GuiWindowRow* row = FindRow(className);
    if (row && !row->special && row->make)
        if (std::unique_ptr<GUIWindow> window = row->make()) return window;
    return std::make_unique<GUIWindow>();
}

std::unique_ptr<GUIWindow> CreateSpecialGuiWindow(const char* className) {
    const GuiWindowRow* row = FindRow(className);
    return row && row->make ? row->make() : nullptr;
}

GuiWindowMaker SetGuiWindowMaker(const char* className, GuiWindowMaker maker) {
    GuiWindowRow* row = FindRow(className);
    if (!row) return nullptr;
    const GuiWindowMaker previous = row->make;
    row->make = maker;
    return previous;
}

const char* GuiWindowClassName(const GUIWindow& window) {
    // Rows are few and this serves tools: a sample of each filled row tells the classes apart.
    for (const GuiWindowRow& row : windowRows) {
        if (!row.make) continue;
        const std::unique_ptr<GUIWindow> sample = row.make();
        if (!sample) continue;
        const GUIWindow& made = *sample;
        if (typeid(made) == typeid(window)) return row.className;
    }
    return "GUIWindow";
}

std::string WindowClassOfPath(const char* path) {
    if (!path) return {};
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    const char* dot = std::strchr(name, '.');
    return dot ? std::string(dot + 1) : std::string();
}
