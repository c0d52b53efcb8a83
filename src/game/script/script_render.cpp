// Render states, blending and colours for scripts: SetRenderState, SetBlending, SetAmbientLight,
// SetVertexColor, RGBA and RGBAToTab.

#include "app/draw/draw_colours.h"
#include "app/draw/render_state_string.h"
#include "foundation/math/vector.h"
#include "game/script/script_drawing.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"

namespace {

// A colour channel from a script value: numbers (and numeric strings) clamped to 0 .. 1, anything
// else 0.
uint32_t ChannelAt(lua_State* L, int index) {
    return lua_isnumber(L, index) ? ColourChannel(lua_tonumber(L, index)) : 0;
}

// The key is pushed before the lookup, so table must be a positive stack index; a negative one
// would point at the wrong slot. A missing field arrives as nil and ChannelAt turns it into 0.
uint32_t ChannelField(lua_State* L, int table, const char* name) {
    lua_pushstring(L, name);
    lua_gettable(L, table);
    uint32_t value = ChannelAt(L, -1);
    lua_pop(L, 1);
    return value;
}

// Each channel must already lie in 0 .. 255, since nothing is masked and a larger value would
// spill into its neighbour. Opaque red is PackColour(255, 255, 0, 0) = 0xFFFF0000.
uint32_t PackColour(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

int SetRenderState(lua_State* L) {
    if (!lua_isstring(L, 1)) ScriptArgError(L, "SetRenderState", 1);
    if (SetRenderStateString(lua_tostring(L, 1)) != StateStringError::None)
        ScriptArgError(L, "SetRenderState", 1, "syntax");
    return 0;
}

int SetBlending(lua_State* L) {
    if (!lua_isstring(L, 1)) ScriptArgError(L, "SetBlending", 1);
    // The two factor cases rely on ScriptArgError not returning: otherwise a bad source factor
    // would fall through into the next case, and the function would end without a value.
    switch (SetBlendString(lua_tostring(L, 1))) {
        case StateStringError::None: return 0;
        case StateStringError::SourceFactor: ScriptArgError(L, "SetBlending", 1, "sfactor");
        case StateStringError::DestinationFactor: ScriptArgError(L, "SetBlending", 1, "dfactor");
        case StateStringError::Syntax: break;
    }
    ScriptArgError(L, "SetBlending", 1, "syntax");
}

int SetAmbientLight(lua_State* L) {
    int count = lua_gettop(L);
    uint32_t channels[3];
    // All three numbers are checked before ambientColour is written, so a bad argument leaves the
    // old colour in place.
    for (int i = 0; i < 3; ++i) channels[i] = ColourChannel(ScriptCheckNumber(L, "SetAmbientLight", i + 1, count));
    ambientColour = PackColour(0xFF, channels[0], channels[1], channels[2]);
    if (renderDevice) renderDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, ambientColour);
    return 0;
}

int SetVertexColor(lua_State* L) {
    int count = lua_gettop(L);
    uint32_t channels[4];
    for (int i = 0; i < 4; ++i) channels[i] = ColourChannel(ScriptCheckNumber(L, "SetVertexColor", i + 1, count));
    // Scripts give r, g, b, a while PackColour takes alpha first, hence channels[3] in front.
    // Alpha is checked like the others, so it cannot be left out as in RGBA.
    vertexColour = PackColour(channels[3], channels[0], channels[1], channels[2]);
    return 0;
}

// RGBA (r, g, b [, a]) or RGBA ({x = r, y = g, z = b} [, a]); alpha 1 when not given.
int RGBA(lua_State* L) {
    uint32_t r, g, b;
    int alphaIndex;
    if (lua_istable(L, 1)) {
        r = ChannelField(L, 1, "x");
        g = ChannelField(L, 1, "y");
        b = ChannelField(L, 1, "z");
        alphaIndex = 2;
    } else {
        r = ChannelAt(L, 1);
        g = ChannelAt(L, 2);
        b = ChannelAt(L, 3);
        alphaIndex = 4;
    }
    // Only a missing or nil alpha counts as opaque. Any other non-number goes through ChannelAt
    // and gives 0, so RGBA(1, 1, 1, {}) has alpha 0.
    uint32_t a = lua_isnoneornil(L, alphaIndex) ? 0xFF : ChannelAt(L, alphaIndex);
    PushColour(L, PackColour(a, r, g, b));
    return 1;
}

int RGBAToTab(lua_State* L) {
    uint32_t colour = CheckScriptColour(L, 1, "RGBAToTab");
    lua_newtable(L);
    const char* names[] = {"r", "g", "b", "a"};
    // The bit positions PackColour uses, in the order of names: 0xFF800000 gives r = 128 / 255,
    // about 0.502, g and b 0, and a 1.
    const int shifts[] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i) {
        lua_pushstring(L, names[i]);
        lua_pushnumber(L, static_cast<double>((colour >> shifts[i]) & 0xFF) / 255.0);
        lua_settable(L, -3);
    }
    return 1;
}

}  // namespace

Vec3 CheckScriptVectorTable(lua_State* L, int index, const char* function) {
    double v[3];
    if (!lua_istable(L, index) || !ReadScriptVector(L, v, index, lua_gettop(L))) ScriptArgError(L, function, index);
    return Vec3FromScriptVector(v);
}

uint32_t CheckScriptColour(lua_State* L, int index, const char* function) {
    if (!IsColour(L, index)) ScriptArgError(L, function, index);
    return ToColour(L, index);
}

void ReadScriptFloatsFromZero(lua_State* L, int index, float* out, int count) {
    for (int i = 0; i < count; ++i) {
        // Elements are read from index 0, not Lua's usual 1, and without metamethods: count 3
        // reads t[0], t[1] and t[2]. Missing or non-numeric ones become 0, and out needs room for
        // count floats.
        lua_rawgeti(L, index, i);
        out[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}

void RegisterRenderStateScriptFunctions(lua_State* L) {
    REGISTER_SCRIPT_FUNCTION(L, "SetRenderState", SetRenderState);
    REGISTER_SCRIPT_FUNCTION(L, "SetBlending", SetBlending);
    REGISTER_SCRIPT_FUNCTION(L, "SetAmbientLight", SetAmbientLight);
    REGISTER_SCRIPT_FUNCTION(L, "SetVertexColor", SetVertexColor);
    REGISTER_SCRIPT_FUNCTION(L, "RGBA", RGBA);
    REGISTER_SCRIPT_FUNCTION(L, "RGBAToTab", RGBAToTab);
}

void RegisterDrawingScriptFunctions(lua_State* L) {
    RegisterRenderStateScriptFunctions(L);
    RegisterSpriteScriptFunctions(L);
    RegisterDrawScriptFunctions(L);
    RegisterTextScriptFunctions(L);
}
