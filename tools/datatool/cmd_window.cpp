// datatool window PATH [--screen WxH]: a window definition loaded into a plain window and scaled to a
// screen of W x H pixels (default 1024x768, on the Null render backend of that size), as JSON on one
// line:
//   {"name":N,"rect":[x,y,w,h],"points":[[x,y],...],"widgets":[{"name":N,"kind":K,"rect":[l,t,r,b]},...]}
// rect is the scaled position (bottom-left corner, y upwards) and size; points the hit polygon on the
// screen (pixels, y downwards); widgets those of the normal list, then of the dynamic list, in list
// order, each with its kind bits in decimal and its integer hit rectangle. N is null for no name.
// Exit 2 with a message when the file does not load; 64 for a malformed --screen.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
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

int WindowCommand(DatatoolContext& context) {
    std::string path;
    int width = 1024, height = 768;
    const bool usable = ParsePathAndScreen(context.args, path, width, height);
    if (!usable || path.empty()) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] window PATH [--screen WxH]\n"
                       "  WxH: the screen in pixels, each side 1 .. "
                    << kMaxScreenSide << " (default 1024x768)\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    NullRenderScope render(width, height);
    std::string json;
    try {
        RegisterGameScreenClasses();
        GUIWindow window;
        if (!window.LoadFile(path.c_str())) {
            context.err << "datatool window: cannot open \"" << path << "\"\n";
            return kNotAWindow;
        }
        window.SetScreenSize(width, height, true);
        json = WindowJson(window);
    } catch (const Exception& e) {
        context.err << "datatool window: \"" << path << "\": " << e.text << "\n";
        return kNotAWindow;
    }
    context.out << json << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("window", "PATH [--screen WxH]", WindowCommand);
