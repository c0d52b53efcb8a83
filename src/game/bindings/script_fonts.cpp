#include "game/bindings/script_fonts.h"

#include <algorithm>
#include <vector>

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/file_stream.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_paths.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_script_callback.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "world/location/location_path_rules.h"

namespace {

// Registry slots that keep fonts alive for the GUI: each font once, until the state closes.
std::vector<Font*> heldFonts;
std::vector<int> heldRefs;
// The small font's own slot, dropped when the small font is replaced.
int smallFontRef = LUA_NOREF;
bool smallFontOwned = false;  // CreateCFontSmall made it: ours to delete

void HoldFont(lua_State* L, int index, Font* font) {
    if (std::find(heldFonts.begin(), heldFonts.end(), font) != heldFonts.end()) return;
    heldRefs.push_back(Anchor(L, index));
    heldFonts.push_back(font);
}

// The small font goes: deleted when it is ours, else its anchor is dropped.
void DropSmallFont(lua_State* L) {
    if (smallFontOwned) delete guiSmallFont;
    if (smallFontRef != LUA_NOREF) Unanchor(L, smallFontRef);
    smallFontRef = LUA_NOREF;
    smallFontOwned = false;
    guiSmallFont = nullptr;
}

void AppendQuoted(std::string& out, const std::string& entry) {
    out += '"';
    for (char c : entry) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

void AppendList(std::string& out, const std::vector<std::string>& list, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        AppendQuoted(out, list[i]);
    }
}

}  // namespace

std::string FontRecordText(const Font& font) {
    const size_t count = std::min(font.fileLists.size(), font.charLists.size());
    if (count == 0) return {};
    std::string text = "CreateFont({";
    AppendList(text, font.fileLists, count);
    text += "}, {";
    AppendList(text, font.charLists, count);
    text += "})";
    return text;
}

void ReleaseScriptFonts() {
    if (smallFontOwned) {
        delete guiSmallFont;
        guiSmallFont = nullptr;
    }
    smallFontOwned = false;
    smallFontRef = LUA_NOREF;
    heldFonts.clear();
    heldRefs.clear();
}

void ForgetScriptFont(Font* font) {
    if (guiFont == font) guiFont = nullptr;
    if (guiSmallFont == font && !smallFontOwned) guiSmallFont = nullptr;
}

// AssignCFont (font): the GUI font.
int ScriptAssignCFont(lua_State* L) {
    Font* font = ArgFont(L, "AssignCFont", 1);
    HoldFont(L, 1, font);
    guiFont = font;
    return ScriptNoResults();
}

// AssignCFontSmall (font): the small GUI font.
int ScriptAssignCFontSmall(lua_State* L) {
    Font* font = ArgFont(L, "AssignCFontSmall", 1);
    const int ref = Anchor(L, 1);
    DropSmallFont(L);
    smallFontRef = ref;
    guiSmallFont = font;
    return ScriptNoResults();
}

// CreateCFontSmall (image list, second list): the old small font goes before the lists are read, so
// a bad argument leaves none.
int ScriptCreateCFontSmall(lua_State* L) {
    DropSmallFont(L);
    const char* images = ArgString(L, "CreateCFontSmall", 1);
    const char* second = ArgString(L, "CreateCFontSmall", 2);
    guiSmallFont = CreateFontFromImages(images, second);
    smallFontOwned = true;
    return ScriptNoResults();
}

// GUIActMemoSetFont (font, [scale = 1], [spacing = 0], [colour]): needs an active memo.
int ScriptGUIActMemoSetFont(lua_State* L) {
    if (!activeMemo) return ScriptNoResults();
    Font* font = ArgFont(L, "GUIActMemoSetFont", 1);
    uint32_t colour = 0xFFFFFFFFu;
    OptColour(L, 4, colour);
    HoldFont(L, 1, font);
    activeMemo->SetFont(font, static_cast<float>(OptNumber(L, 2, 1.0)), static_cast<float>(OptNumber(L, 3, 0.0)),
                        colour);
    return ScriptNoResults();
}

// ReloadFontTextures (font).
int ScriptReloadFontTextures(lua_State* L) {
    ArgFont(L, "ReloadFontTextures", 1)->Reload();
    return ScriptNoResults();
}

// PrintFontToFile (font, file): the record alone, written whole or not at all, and only where the
// scripts may write.
int ScriptPrintFontToFile(lua_State* L) {
    const Font* font = OptFont(L, 1);
    const char* path = OptString(L, 2);
    if (!font || !path) return ScriptNoResults();
    std::string host;
    if (!ScriptMayWrite("PrintFontToFile", path) || !ResolvePath(path, host)) return ScriptNoResults();
    const std::string text = FontRecordText(*font);
    ReplaceFile(host, [&](Stream& out) {
        out.Write(text.data(), static_cast<int32_t>(text.size()));
        return out.status == Stream::kUsable;
    });
    return ScriptNoResults();
}
