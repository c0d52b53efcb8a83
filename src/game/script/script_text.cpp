// Fonts and text for scripts: CreateFont, DrawText, GetTextWidth, GetFontHeight, GetFontOffset and
// FontFilterPrefer.

#include <memory>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "foundation/draw/basic_draw.h"
#include "game/script/script_drawing.h"
#include "game/script/script_host.h"
#include "game/bindings/script_fonts.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"

namespace {

Font* CheckFont(lua_State* L, int index, const char* function) {
    return static_cast<Font*>(CheckScriptObject(L, index, fontTag, function));
}

// A name list argument: a string is a list of one, a table gives its strings 1 .. n.
std::vector<std::string> NameList(lua_State* L, int index) {
    std::vector<std::string> names;
    // The exact type is tested, so a bare number is refused as a list, although numbers inside a
    // table are accepted and converted.
    if (lua_type(L, index) == LUA_TSTRING) {
        names.emplace_back(lua_tostring(L, index));
        return names;
    }
    if (!lua_istable(L, index)) ScriptArgError(L, "CreateFont", index);
    int count = Getn40(L, index);
    for (int i = 1; i <= count; ++i) {
        // The conversion below works on the pushed copy and leaves the script's table unchanged. A
        // nil or other value without a string form raises an argument error for the whole list.
        lua_rawgeti(L, index, i);
        const char* name = lua_tostring(L, -1);
        if (!name) ScriptArgError(L, "CreateFont", index);
        // Copied before the pop, since the pointer belongs to Lua and is good only while the value
        // is on the stack.
        names.emplace_back(name);
        lua_pop(L, 1);
    }
    return names;
}

// The values from index on converted by tostring and joined, cut to the formatted text's limit.
std::string JoinedText(lua_State* L, int first) {
    int count = lua_gettop(L);
    std::string text;
    if (first > count) return text;
    // A lone string is its own text.
    if (count == first && lua_type(L, first) == LUA_TSTRING) {
        // This path does not call the global tostring, and it keeps the common case to a single
        // copy.
        size_t length = 0;
        const char* piece = lua_tolstring(L, first, &length);
        return std::string(piece, length < kMaxFormattedText ? length : kMaxFormattedText);
    }
    lua_getglobal(L, "tostring");
    // Stops converting once the limit is reached; the last piece may overshoot it and is cut after
    // the loop. Pieces are joined without separators, so 1, "a", 2 gives "1a2".
    for (int i = first; i <= count && text.size() < kMaxFormattedText; ++i) {
        // lua_call consumes the function it runs, so a copy is pushed and the original stays on
        // top for the next value.
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* piece = lua_tolstring(L, -1, &length);
        // A tostring replaced by a script may return something that is not text; such a value adds
        // nothing.
        if (piece) text.append(piece, length);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (text.size() > kMaxFormattedText) text.resize(kMaxFormattedText);
    return text;
}

int CreateFont(lua_State* L) {
    std::vector<std::string> images = NameList(L, 1);
    std::vector<std::string> second = NameList(L, 2);
    // The names are used in pairs and the shorter list decides: three images with two second names
    // load two pairs. With no pair at all the function returns nothing and makes no font.
    size_t pairs = images.size() < second.size() ? images.size() : second.size();
    if (pairs == 0) return 0;
    // An existing font as the third argument is loaded into and returned, instead of a new one
    // being made.
    Font* font = static_cast<Font*>(ToScriptObject(L, 3, fontTag));
    // Owns a new font until its box exists, so an exception on the way frees it. It stays empty
    // for an existing font, whose box already owns it.
    std::unique_ptr<Font> created;
    if (!font) {
        created = std::make_unique<Font>();
        font = created.get();
    }
    // Numeric strings count as numbers; anything else reads as 0. On an existing font, omitted
    // values therefore reset the spacing and design size to 0.
    auto optional = [L](int index) { return lua_isnumber(L, index) ? lua_tonumber(L, index) : 0.0; };
    double offset = optional(4), designWidth = optional(5), designHeight = optional(6);
    for (size_t i = 0; i < pairs; ++i) font->Load(images[i].c_str(), second[i].c_str());
    font->spacing = static_cast<float>(offset);
    font->designWidth = static_cast<int32_t>(designWidth);
    font->designHeight = static_cast<int32_t>(designHeight);
    PushScriptObject(L, font, fontTag);
    created.release();  // the box owns it now
    return 1;
}

// DrawText (font, position, colour, values...) or (font, position, scale x, scale y, [spacing,]
// colour, values...).
int DrawText(lua_State* L) {
    int count = lua_gettop(L);
    // The third argument decides the form: a colour means unscaled, anything else is taken as the
    // horizontal scale.
    bool scaled = !IsColour(L, 3);
    double scaleX = 1, scaleY = 1, spacing = 0;
    int colourIndex = 3;
    if (scaled) {
        scaleX = ScriptCheckNumber(L, "DrawText", 3, count);
        scaleY = ScriptCheckNumber(L, "DrawText", 4, count);
        // Spacing is optional: a colour in fifth place means there is none. Otherwise the fifth
        // argument is the spacing, read as 0 if it is not a number, and the colour must be sixth.
        if (IsColour(L, 5)) {
            colourIndex = 5;
        } else {
            spacing = lua_tonumber(L, 5);
            colourIndex = 6;
            if (!IsColour(L, 6)) ScriptArgError(L, "DrawText", 6);
        }
    }
    // Built before the font and position are checked, so a call with empty text returns without
    // looking at them.
    std::string text = JoinedText(L, colourIndex + 1);
    if (text.empty()) return 0;
    Font* font = CheckFont(L, 1, "DrawText");
    Vec3 position = CheckScriptVectorTable(L, 2, "DrawText");
    uint32_t colour = ToColour(L, colourIndex);
    RenderDevice* device = renderDevice;
    if (!scaled) {
        // Clears the scale that an earlier scaled call left on the device.
        if (device) device->SetWorldMatrix(identityMatrix);
    } else {
        // The scale stays on the device: callers draw several lines at one scale.
        float fx = font->ScaleX(static_cast<float>(scaleX));
        float fy = font->ScaleY(static_cast<float>(scaleY));
        // The matrix scales the position along with the glyphs, so it is divided out first: with a
        // factor of 2, x 200 is passed as 100 and lands on 200 again.
        position.x /= fx;
        position.y /= fy;
        if (device) device->SetWorldMatrix(Mat34{{{fx, 0, 0, 0, fy, 0, 0, 0, 1}}, {0, 0, 0}});
    }
    // Passed through "%s" so that percent signs in the script's text are drawn and not read as
    // formats.
    font->DrawText(position, static_cast<float>(spacing), colour, "%s", text.c_str());
    return 0;
}

int GetTextWidth(lua_State* L) {
    Font* font = CheckFont(L, 1, "GetTextWidth");
    double scale = ScriptCheckNumber(L, "GetTextWidth", 2, lua_gettop(L));
    std::string text = JoinedText(L, 3);
    // Empty text has width 0 without asking the font.
    lua_pushnumber(L, text.empty() ? 0.0 : font->GetTextWidth(static_cast<float>(scale), "%s", text.c_str()));
    return 1;
}

int GetFontHeight(lua_State* L) {
    lua_pushnumber(L, CheckFont(L, 1, "GetFontHeight")->GetHeight());
    return 1;
}

int GetFontOffset(lua_State* L) {
    lua_pushnumber(L, CheckFont(L, 1, "GetFontOffset")->spacing);
    return 1;
}

int FontFilterPrefer(lua_State* L) {
    Font* font = CheckFont(L, 1, "FontFilterPrefer");
    int count = lua_gettop(L);
    double scaleX = ScriptCheckNumber(L, "FontFilterPrefer", 2, count);
    double scaleY = ScriptCheckNumber(L, "FontFilterPrefer", 3, count);
    // Returns no value when the font is not scaled, which a script reads as nil and so as false.
    if (!font->IsScaled(static_cast<float>(scaleX), static_cast<float>(scaleY))) return 0;
    lua_pushnumber(L, 1);
    return 1;
}

void FreeFont(void* object) {
    // Runs before the delete, while the pointer is still valid.
    ForgetScriptFont(static_cast<Font*>(object));
    delete static_cast<Font*>(object);
}

}  // namespace

void RegisterTextScriptFunctions(lua_State* L) {
    REGISTER_SCRIPT_FUNCTION(L, "CreateFont", CreateFont);
    // CreateFont hands ownership to the script object, so this release function is what deletes
    // the font in the end.
    SetScriptTagRelease(fontTag, FreeFont);
    REGISTER_SCRIPT_FUNCTION(L, "DrawText", DrawText);
    REGISTER_SCRIPT_FUNCTION(L, "GetTextWidth", GetTextWidth);
    REGISTER_SCRIPT_FUNCTION(L, "GetFontHeight", GetFontHeight);
    REGISTER_SCRIPT_FUNCTION(L, "GetFontOffset", GetFontOffset);
    REGISTER_SCRIPT_FUNCTION(L, "FontFilterPrefer", FontFilterPrefer);
}
