// datatool gui [PATH] [--screen WxH]: the GUI configuration (default data\gui\gui.cfg) read by the GUI
// manager on a screen of W x H pixels (default 1024x768, on the Null render backend of that size), as
// JSON on one line:
//   {"windows":[W,...],"templates":[W,...]}
//   W = {"name":N,"class":C,"level":L,"rect":[x,y,w,h]}
// in registry order (by name, letter case ignored). C is the window factory's class name ("GUIWindow"
// for a plain window), L the render level, rect the scaled position (bottom-left corner, y upwards)
// and size. N is null for no name.
// Exit 2 with a message when PATH cannot be opened or is malformed; 64 for a malformed --screen.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window_factory.h"
#include "null_render_scope.h"
#include "screens/screen_classes.h"

namespace {

constexpr int kNotAConfiguration = 2;

void AppendWindows(std::string& out, const DynArray<GUIWindow*>& list) {
    out += '[';
    for (const GUIWindow* window : list) {
        if (out.back() != '[') out += ',';
        out += "{\"name\":" + JsonNameOrNull(window->name) + ",\"class\":\"" +
               JsonEscape(GuiWindowClassName(*window)) + "\",\"level\":" + std::to_string(window->renderLevel) +
               ",\"rect\":";
        AppendJsonFloats(out, {window->scaledX, window->scaledY, window->scaledWidth, window->scaledHeight});
        out += '}';
    }
    out += ']';
}

int GuiCommand(DatatoolContext& context) {
    std::string path;
    int width = 1024, height = 768;
    const bool usable = ParsePathAndScreen(context.args, path, width, height);
    if (!usable) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] gui [PATH] [--screen WxH]\n"
                       "  PATH: the GUI configuration (default data\\gui\\gui.cfg)\n"
                       "  WxH: the screen in pixels, each side 1 .. "
                    << kMaxScreenSide << " (default 1024x768)\n";
        return kDatatoolUsageError;
    }
    if (path.empty()) path = "data\\gui\\gui.cfg";
    ApplyDataRoots(context);
    NullRenderScope render(width, height);
    // The manager is the program's one; an earlier run in this process must leave nothing behind.
    guiManager.Clear();
    std::string json;
    int code = 0;
    try {
        RegisterGameScreenClasses();
        if (guiManager.Init(path.c_str())) {
            json = "{\"windows\":";
            AppendWindows(json, guiManager.windows);
            json += ",\"templates\":";
            AppendWindows(json, guiManager.templates);
            json += '}';
        } else {
            context.err << "datatool gui: cannot open \"" << path << "\"\n";
            code = kNotAConfiguration;
        }
    } catch (const Exception& e) {
        context.err << "datatool gui: \"" << path << "\": " << e.text << "\n";
        code = kNotAConfiguration;
    }
    guiManager.Clear();
    if (code == 0) context.out << json << "\n";
    return code;
}

}  // namespace

DATATOOL_COMMAND("gui", "[PATH] [--screen WxH]", GuiCommand);
