// datatool window PATH [--screen WxH] [--class CLASS]: a window definition loaded into a window of the
// class the game makes for it and scaled to a screen of W x H pixels (default 1024x768, on the Null
// render backend of that size), as JSON on one line:
//   {"name":N,"rect":[x,y,w,h],"points":[[x,y],...],"widgets":[{"name":N,"kind":K,"rect":[l,t,r,b]},...]}
// rect is the scaled position (bottom-left corner, y upwards) and size; points the hit polygon on the
// screen (pixels, y downwards); widgets those of the normal list, then of the dynamic list, in list
// order, each with its kind bits in decimal and its integer hit rectangle. N is null for no name.
// The class: CLASS when given (a window factory name such as GUIShop or GUIMenu, GUIWindow for a plain
// window, or HeroEquipment for the equipment window an actor's "guiInv" names); otherwise the one the
// file name's extension names, as gui.cfg's lists make it ("a.GUIShop"), else HeroEquipment when a hero
// or actor definition's "guiInv" names the file, else a plain window. The
// window reads the keys of its class and fails on them as in the game.
// Exit 2 with a message when the file does not load; 64 for a malformed --screen or an unknown CLASS.

#include <cctype>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/files/directories.h"
#include "foundation/formats/parcon.h"
#include "foundation/logging/exception.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "gui/windows/gui_window_factory.h"
#include "items/hero_equipment.h"
#include "null_render_scope.h"
#include "screens/screen_classes.h"

namespace {

constexpr int kNotAWindow = 2;

void AppendWidgets(std::string& out, const GUIWidgetList& list) {
    for (const GUIObject* widget : list.widgets) {
        if (out.back() != '[') out += ',';
        out += "{\"name\":" + JsonNameOrNull(widget->name) + ",\"kind\":" + std::to_string(widget->kindBits) +
               ",\"rect\":[" +
               std::to_string(widget->left) + ',' + std::to_string(widget->top) + ',' + std::to_string(widget->right) +
               ',' + std::to_string(widget->bottom) + "]}";
    }
}

std::string WindowJson(const GUIWindow& window) {
    std::string out = "{\"name\":" + JsonNameOrNull(window.name) + ",\"rect\":[";
    const float rect[] = {window.scaledX, window.scaledY, window.scaledWidth, window.scaledHeight};
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0) out += ',';
        AppendJsonFloat(out, rect[i]);
    }
    out += "],\"points\":[";
    for (const GUIPoint& p : window.screenPoints) {
        if (out.back() != '[') out += ',';
        out += '[';
        AppendJsonFloat(out, p.x);
        out += ',';
        AppendJsonFloat(out, p.y);
        out += ']';
    }
    out += "],\"widgets\":[";
    AppendWidgets(out, window.widgets);
    AppendWidgets(out, window.dynamicWidgets);
    return out + "]}";
}

// A game path compared as the file system resolves it: either slash, any letter case.
std::string PathKey(const char* path) {
    std::string key;
    for (const char* p = path; *p; ++p) key += *p == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return key;
}

// Whether a list of the tree, at any depth, is "(guiInv PATH)" naming the window's file.
bool NamesAsEquipment(const ParconList* list, const std::string& key) {
    if (!list) return false;
    if (list->count > 1 && list->items[0].Text() && std::strcmp(list->items[0].Text(), "guiInv") == 0 &&
        list->items[1].Text() && PathKey(list->items[1].Text()) == key)
        return true;
    for (int32_t i = 1; i < list->count; ++i)
        if (NamesAsEquipment(list->items[i].AsList(), key)) return true;
    return false;
}

// The game makes the equipment window an actor's "guiInv" names of its own class, whatever the
// file's extension: a hero or actor definition that names the file says so.
bool IsAnActorsEquipment(const std::string& path) {
    const std::string key = PathKey(path.c_str());
    for (const char* pattern : {"*.hero", "*.actor"}) {
        std::vector<std::string> definitions;
        ListFiles("data", pattern, kFileAttributeArchive, definitions, -1);
        for (const std::string& definition : definitions) {
            Parcon parcon;
            try {
                if (parcon.Load(definition.c_str(), false) && NamesAsEquipment(parcon.root, key)) return true;
            } catch (const Exception&) {
                // A damaged definition names nothing; its own command reports it.
            }
        }
    }
    return false;
}

// A new window of the class; null for a name that is none.
std::unique_ptr<GUIWindow> MakeWindow(const std::string& className, const std::string& path) {
    if (className.empty()) return CreateGuiWindow(WindowClassOfPath(path.c_str()).c_str());
    if (className == "GUIWindow") return std::make_unique<GUIWindow>();
    if (className == "HeroEquipment") return std::make_unique<HeroEquipment>();
    return CreateSpecialGuiWindow(className.c_str());
}

int WindowCommand(DatatoolContext& context) {
    std::vector<std::string> args;
    std::string className;
    bool usable = true;
    for (size_t i = 0; i < context.args.size(); ++i) {
        if (context.args[i] != "--class") {
            args.push_back(context.args[i]);
        } else if (i + 1 < context.args.size() && className.empty()) {
            className = context.args[++i];
        } else {
            usable = false;
        }
    }
    std::string path;
    int width = 1024, height = 768;
    usable = usable && ParsePathAndScreen(args, path, width, height) && !path.empty();
    RegisterGameScreenClasses();
    if (usable && !MakeWindow(className, path)) {
        context.err << "datatool window: \"" << className << "\" names no window class\n";
        usable = false;
    }
    if (!usable) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] window PATH [--screen WxH] [--class CLASS]\n"
                       "  WxH: the screen in pixels, each side 1 .. "
                    << kMaxScreenSide << " (default 1024x768)\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    if (className.empty() && !CreateSpecialGuiWindow(WindowClassOfPath(path.c_str()).c_str()) &&
        IsAnActorsEquipment(path))
        className = "HeroEquipment";
    NullRenderScope render(width, height);
    std::string json;
    try {
        std::unique_ptr<GUIWindow> window = MakeWindow(className, path);
        if (!window->LoadFile(path.c_str())) {
            context.err << "datatool window: cannot open \"" << path << "\"\n";
            return kNotAWindow;
        }
        window->SetScreenSize(width, height, true);
        json = WindowJson(*window);
    } catch (const Exception& e) {
        // The file and line at fault first, as the game puts them; the file when the text does not
        // name it.
        context.err << "datatool window: ";
        if (e.file[0] && e.line > 0) context.err << e.file << ", line " << e.line << ": ";
        else if (!std::strstr(e.text, path.c_str())) context.err << "\"" << path << "\": ";
        context.err << e.text << "\n";
        return kNotAWindow;
    }
    context.out << json << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("window", "PATH [--screen WxH] [--class CLASS]", WindowCommand);
