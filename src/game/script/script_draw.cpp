// Immediate drawing for scripts: HUDBegin, HUDEnd, DrawLine, DrawMarker, DrawTriangle,
// DrawRectangle, DrawBillboard and DrawCross. They draw with the texture current on stage 0, but
// DrawLine and DrawMarker clear it first.

#include <cmath>

#include "app/draw/billboard_draw.h"
#include "app/draw/immediate_draw.h"
#include "game/script/script_drawing.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"

namespace {

// Scripts pass positions in world coordinates, so a world matrix left over from an earlier draw
// would shift or turn them.
void UseIdentityWorld() {
    if (renderDevice) renderDevice->SetWorldMatrix(identityMatrix);
}

void ClearTexture() {
    if (renderDevice) renderDevice->SetTexture(0, 0);
}

// The optional table of count texture coordinates at index: null when the argument is no table.
const float* OptionalCoordinates(lua_State* L, int index, float* room, int count) {
    if (!lua_istable(L, index)) return nullptr;
    ReadScriptFloatsFromZero(L, index, room, count);
    // The result points into the caller's array, which must therefore live until the draw call and
    // hold at least count floats.
    return room;
}

int HUDBegin(lua_State* L) {
    // A size that is absent or not a number is passed on as 0 and raises no error.
    float width = lua_isnumber(L, 1) ? static_cast<float>(lua_tonumber(L, 1)) : 0.0f;
    float height = lua_isnumber(L, 2) ? static_cast<float>(lua_tonumber(L, 2)) : 0.0f;
    Begin2D(width, height);
    return 0;
}

int HUDEnd(lua_State*) {
    End2D();
    return 0;
}

int DrawLine(lua_State* L) {
    // All arguments are read before the device is touched, so a bad one ends the call with world
    // matrix and texture as they were.
    Vec3 a = CheckScriptVectorTable(L, 1, "DrawLine");
    Vec3 b = CheckScriptVectorTable(L, 2, "DrawLine");
    uint32_t colour = CheckScriptColour(L, 3, "DrawLine");
    UseIdentityWorld();
    ClearTexture();
    DrawLine3D(a, b, colour);
    return 0;
}

int DrawMarker(lua_State* L) {
    Vec3 p = CheckScriptVectorTable(L, 1, "DrawMarker");
    uint32_t colour = CheckScriptColour(L, 2, "DrawMarker");
    float size = ScriptCheckFloat(L, "DrawMarker", 3);
    UseIdentityWorld();
    ClearTexture();
    DrawMarker3D(p, colour, size);
    return 0;
}

// The colours of a table come from its keys 0, 1 and 2.
int DrawTriangle(lua_State* L) {
    Vec3 p[3];
    for (int i = 0; i < 3; ++i) p[i] = CheckScriptVectorTable(L, i + 1, "DrawTriangle");
    // Argument 4 is either a table with one colour per corner or a single colour for the whole
    // triangle.
    bool perVertex = lua_istable(L, 4);
    if (!perVertex && !IsColour(L, 4)) ScriptArgError(L, "DrawTriangle", 4);
    // One u, v pair for each of the three corners.
    float room[6];
    const float* uv = nullptr;
    // Stricter than DrawRectangle and DrawBillboard, which take anything but a table as no
    // coordinates. Here even an explicit nil as fifth argument is an error; it has to be left out.
    if (lua_gettop(L) > 4) {
        if (!lua_istable(L, 5)) ScriptArgError(L, "DrawTriangle", 5);
        uv = OptionalCoordinates(L, 5, room, 6);
    }
    UseIdentityWorld();
    if (perVertex) {
        uint32_t colours[3];
        for (int i = 0; i < 3; ++i) {
            lua_rawgeti(L, 4, i);
            // A missing or unusable entry becomes colour 0 instead of an error, so a table filled
            // from key 1 gives its first corner 0 and shifts the others by one.
            colours[i] = IsColour(L, -1) ? ToColour(L, -1) : 0;
            lua_pop(L, 1);
        }
        DrawTriangle3DColours(p[0], p[1], p[2], colours, uv);
    } else {
        DrawTriangle3D(p[0], p[1], p[2], ToColour(L, 4), uv);
    }
    return 0;
}

int DrawRectangle(lua_State* L) {
    Vec3 position = CheckScriptVectorTable(L, 1, "DrawRectangle");
    float width = ScriptCheckFloat(L, "DrawRectangle", 2);
    float height = ScriptCheckFloat(L, "DrawRectangle", 3);
    uint32_t colour = CheckScriptColour(L, 4, "DrawRectangle");
    // Four corners with a u, v pair each. The array is declared in the function's own scope
    // because uv points into it during DrawQuad.
    float room[8];
    const float* uv = OptionalCoordinates(L, 5, room, 8);
    UseIdentityWorld();
    DrawQuad(position, width, height, colour, uv);
    return 0;
}

int DrawBillboard(lua_State* L) {
    Vec3 position = CheckScriptVectorTable(L, 1, "DrawBillboard");
    float width = ScriptCheckFloat(L, "DrawBillboard", 2);
    float height = ScriptCheckFloat(L, "DrawBillboard", 3);
    double angle = ScriptCheckNumber(L, "DrawBillboard", 4, lua_gettop(L));
    uint32_t colour = CheckScriptColour(L, 5, "DrawBillboard");
    float room[8];
    const float* uv = OptionalCoordinates(L, 6, room, 8);
    // The angle is in radians, as std::sin expects: 1.5708 gives a sine near 1 and a cosine near
    // 0, a quarter turn. An angle of 0 skips the calls and uses exactly 0 and 1.
    float sine = angle != 0 ? static_cast<float>(std::sin(angle)) : 0.0f;
    float cosine = angle != 0 ? static_cast<float>(std::cos(angle)) : 1.0f;
    DrawRolledBillboard(position, width, height, sine, cosine, colour, uv);
    return 0;
}

int DrawCross(lua_State* L) {
    Vec3 a = CheckScriptVectorTable(L, 1, "DrawCross");
    Vec3 b = CheckScriptVectorTable(L, 2, "DrawCross");
    Vec3 up = CheckScriptVectorTable(L, 3, "DrawCross");
    uint32_t colour = CheckScriptColour(L, 4, "DrawCross");
    // The width comes last, after the colour, as the size does in DrawMarker; DrawRectangle and
    // DrawBillboard take their sizes before the colour.
    float width = ScriptCheckFloat(L, "DrawCross", 5);
    DrawBeam(a, b, up, colour, width);
    return 0;
}

}  // namespace

void RegisterDrawScriptFunctions(lua_State* L) {
    REGISTER_SCRIPT_FUNCTION(L, "HUDBegin", HUDBegin);
    REGISTER_SCRIPT_FUNCTION(L, "HUDEnd", HUDEnd);
    REGISTER_SCRIPT_FUNCTION(L, "DrawLine", DrawLine);
    REGISTER_SCRIPT_FUNCTION(L, "DrawMarker", DrawMarker);
    REGISTER_SCRIPT_FUNCTION(L, "DrawTriangle", DrawTriangle);
    REGISTER_SCRIPT_FUNCTION(L, "DrawRectangle", DrawRectangle);
    REGISTER_SCRIPT_FUNCTION(L, "DrawBillboard", DrawBillboard);
    REGISTER_SCRIPT_FUNCTION(L, "DrawCross", DrawCross);
}
