/*
 * Gives scripts their vector arithmetic, point mappings and screen and camera queries. The vector
 * functions build a VectorCall first, which notes the argument count and pushes the field names;
 * it must come before other pushes, because the count is the stack top at that moment. Arguments
 * are read into V3 values, computed on and returned as a new table, a number or nil, while
 * VectorUnify changes the table it was given. The mappings narrow to float for the view functions,
 * and queries that need the render device give zeros without one.
 */
#include "game/script/script_vector.h"

#include <cmath>
#include <limits>

#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "app/textures/load_pending_textures.h"
#include "app/view/view_mapping.h"
#include "foundation/draw/basic_draw.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Double precision, like the script's own numbers, so arithmetic loses nothing until ToVec3
// narrows a value for the engine.
struct V3 {
    double x = 0, y = 0, z = 0;
};

// The field names pushed once per call above the arguments: every field read and write of the call
// reuses them instead of looking the names up again (the arithmetic runs in tight script loops).
// Slots above count hold the names, so an argument past count is read only after checking count.
struct VectorCall {
    // The count is taken before the pushes below, so with two arguments the names sit in slots 3,
    // 4 and 5.
    explicit VectorCall(lua_State* state) : L(state), count(lua_gettop(state)) {
        lua_pushliteral(L, "x");
        lua_pushliteral(L, "y");
        lua_pushliteral(L, "z");
    }

    // A component as the vector reads take it: a number or a numeric string; a value that converts
    // to 0 without being a number fails.
    bool Component(int table, int axis, double& out) {
        // The pushed key moves the stack top, so table must be a positive index; a negative one
        // would now point at another slot. lua_gettable replaces the key with the value.
        lua_pushvalue(L, count + 1 + axis);
        lua_gettable(L, table);
        out = lua_tonumber(L, -1);
        // The type is looked at only when the value is 0: the string "0" passes, while nil also
        // converts to 0 and fails.
        const bool ok = out != 0 || lua_isnumber(L, -1);
        lua_pop(L, 1);
        return ok;
    }

    // A vector argument: a table with "x", "y", "z", or (unless tableOnly) three numbers from index
    // on, which must all have been passed.
    V3 Vector(int index, const char* function, bool tableOnly = false) {
        V3 v;
        bool ok;
        // With too few arguments this slot may hold one of the pushed names. That is a string and
        // not a table, so it falls through to the count test.
        if (lua_istable(L, index)) {
            ok = Component(index, 0, v.x) && Component(index, 1, v.y) && Component(index, 2, v.z);
        } else if (tableOnly || count < index + 2) {
            // A vector of numbers at index 2 takes slots 2 to 4, so fewer than four arguments fail
            // instead of reading the field names as components.
            ok = false;
        } else {
            v.x = lua_tonumber(L, index);
            v.y = lua_tonumber(L, index + 1);
            v.z = lua_tonumber(L, index + 2);
            ok = (v.x != 0 || lua_isnumber(L, index)) && (v.y != 0 || lua_isnumber(L, index + 1)) &&
                 (v.z != 0 || lua_isnumber(L, index + 2));
        }
        // The error names the index where the vector starts, even if a later component was at
        // fault.
        if (!ok) ScriptArgError(L, function, index);
        return v;
    }
    V3 Table(int index, const char* function) { return Vector(index, function, true); }

    // Stores "x", "y", "z" into the table at index.
    void SetFields(int table, const V3& v) {
        const double values[] = {v.x, v.y, v.z};
        for (int axis = 0; axis < 3; ++axis) {
            // Key and value are both popped by lua_settable, so the stack is level after each
            // axis. As in Component, table must be a positive index.
            lua_pushvalue(L, count + 1 + axis);
            lua_pushnumber(L, values[axis]);
            lua_settable(L, table);
        }
    }
    // A new vector table as the one result.
    int Push(const V3& v) {
        lua_createtable(L, 0, 3);  // room for the three fields from the start
        // The new table is on top, so the stack top is its positive index, as SetFields needs.
        SetFields(lua_gettop(L), v);
        return 1;
    }

    lua_State* L;
    int count;  // arguments passed
};

double Length(const V3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vec3 ToVec3(const V3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

int ScriptVector(lua_State* L) {
    VectorCall c(L);
    return c.Push(c.Vector(1, "Vector"));
}

int ScriptVectorAdd(lua_State* L) {
    VectorCall c(L);
    // The first operand must be a table, while the second may also be three numbers, as in
    // VectorAdd(v, 1, 2, 3). This rule holds for the other functions here that call Table and then
    // Vector.
    const V3 a = c.Table(1, "VectorAdd");
    const V3 b = c.Vector(2, "VectorAdd");
    return c.Push({a.x + b.x, a.y + b.y, a.z + b.z});
}

int ScriptVectorSub(lua_State* L) {
    VectorCall c(L);
    const V3 a = c.Table(1, "VectorSub");
    const V3 b = c.Vector(2, "VectorSub");
    return c.Push({a.x - b.x, a.y - b.y, a.z - b.z});
}

int ScriptVectorScale(lua_State* L) {
    VectorCall c(L);
    const V3 a = c.Table(1, "VectorScale");
    // The noted count is passed and not the stack top, which by now includes the three field
    // names.
    const double s = ScriptCheckNumber(L, "VectorScale", 2, c.count);
    return c.Push({a.x * s, a.y * s, a.z * s});
}

int ScriptVectorMid(lua_State* L) {
    VectorCall c(L);
    const V3 a = c.Table(1, "VectorMid");
    const V3 b = c.Table(2, "VectorMid");
    // A third argument that is missing or not a number keeps the midpoint. The factor is not
    // clamped, so 2 gives a point as far beyond b as b is from a.
    float t = 0.5f;
    if (c.count >= 3 && lua_isnumber(L, 3)) t = static_cast<float>(lua_tonumber(L, 3));
    // Interpolates in single precision, unlike the functions around it: from 10 to 20 with a
    // factor of 0.25 gives 12.5.
    const Vec3 fa = ToVec3(a), fb = ToVec3(b);
    return c.Push({fa.x + (fb.x - fa.x) * t, fa.y + (fb.y - fa.y) * t, fa.z + (fb.z - fa.z) * t});
}

int ScriptDotProduct(lua_State* L) {
    VectorCall c(L);
    const V3 a = c.Table(1, "DotProduct");
    const V3 b = c.Vector(2, "DotProduct");
    lua_pushnumber(L, a.x * b.x + a.y * b.y + a.z * b.z);
    return 1;
}

int ScriptCrossProduct(lua_State* L) {
    VectorCall c(L);
    const V3 a = c.Table(1, "CrossProduct");
    const V3 b = c.Vector(2, "CrossProduct");
    // The order of the operands sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping
    // them gives (0,0,-1).
    return c.Push({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
}

int ScriptVectorLength(lua_State* L) {
    VectorCall c(L);
    lua_pushnumber(L, Length(c.Vector(1, "VectorLength")));
    return 1;
}

int ScriptVectorNormalize(lua_State* L) {
    VectorCall c(L);
    const V3 v = c.Vector(1, "VectorNormalize");
    const double length = Length(v);
    // A zero vector has no direction, so the script gets nil instead of the result of a division
    // by zero. Otherwise (3,0,4) has length 5 and gives (0.6,0,0.8).
    if (length == 0) {
        lua_pushnil(L);
        return 1;
    }
    return c.Push({v.x / length, v.y / length, v.z / length});
}

int ScriptVectorUnify(lua_State* L) {
    VectorCall c(L);
    const V3 v = c.Table(1, "VectorUnify");
    const double length = Length(v);
    if (length == 0) {
        lua_pushnil(L);
        return 1;
    }
    // Writes into the caller's own table and returns that same table, so other references to it
    // see the change. This is why the argument cannot be three loose numbers. A zero vector is
    // left unchanged and gives nil.
    c.SetFields(1, {v.x / length, v.y / length, v.z / length});
    lua_pushvalue(L, 1);
    return 1;
}

int ScriptVectorNegate(lua_State* L) {
    VectorCall c(L);
    const V3 v = c.Vector(1, "VectorNegate");
    return c.Push({-v.x, -v.y, -v.z});
}

int ScriptVectorEquals(lua_State* L) {
    VectorCall c(L);
    const int count = c.count;
    const V3 a = c.Table(1, "VectorEquals");
    const V3 b = c.Vector(2, "VectorEquals");
    // The tolerance follows the second vector, whichever form it took.
    const int toleranceIndex = lua_istable(L, 2) ? 3 : 5;
    double tolerance = 0;
    // A missing tolerance stays 0 and asks for exact equality.
    if (count >= toleranceIndex) tolerance = ScriptCheckNumber(L, "VectorEquals", toleranceIndex, count);
    // Compared axis by axis and not by distance: differences of 0.5 on all three axes pass a
    // tolerance of 0.5, although the points are about 0.87 apart. The limit is inclusive; NaN or a
    // negative tolerance gives nil.
    const bool equal = std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
                       std::fabs(a.z - b.z) <= tolerance;
    if (equal) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Rotation of argument 1 by argument 2 degrees about an axis through the optional centre at 3.
template <int Axis>
int Rotate(lua_State* L, const char* function) {
    VectorCall call(L);
    const int count = call.count;
    const V3 v = call.Table(1, function);
    const double angle = ScriptCheckNumber(L, function, 2, count) * kPi / 180.0;
    V3 centre;
    // The centre may be a table or three numbers from index 3. Going by the count means that an
    // explicit nil is an argument error; leaving it out rotates about the origin.
    if (count > 2) centre = call.Vector(3, function);
    const double c = std::cos(angle), s = std::sin(angle);
    // Moves the centre to the origin, rotates there and moves back in the result: (2,0,0) turned
    // 90 degrees by VectorRotZ about (1,0,0) becomes (1,0,0), then (0,1,0), and ends at (1,1,0),
    // up to rounding.
    const double x = v.x - centre.x, y = v.y - centre.y, z = v.z - centre.z;
    // Starts as a copy, so the coordinate along the rotation axis passes through unchanged. The
    // branches read x, y and z, not r, so the first assignment does not disturb the second.
    V3 r{x, y, z};
    if (Axis == 0) {
        r.y = y * c - z * s;
        r.z = y * s + z * c;
    } else if (Axis == 1) {
        // The signs differ from the other two axes so that the turn keeps the same handedness: 90
        // degrees take (0,0,1) to (1,0,0).
        r.x = x * c + z * s;
        r.z = -x * s + z * c;
    } else {
        r.x = x * c - y * s;
        r.y = x * s + y * c;
    }
    return call.Push({r.x + centre.x, r.y + centre.y, r.z + centre.z});
}

int ScriptVectorRotX(lua_State* L) { return Rotate<0>(L, "VectorRotX"); }
int ScriptVectorRotY(lua_State* L) { return Rotate<1>(L, "VectorRotY"); }
int ScriptVectorRotZ(lua_State* L) { return Rotate<2>(L, "VectorRotZ"); }

int ScriptDistance(lua_State* L) {
    VectorCall c(L);
    const V3 a = c.Table(1, "Distance");
    const V3 b = c.Vector(2, "Distance");
    lua_pushnumber(L, Length({a.x - b.x, a.y - b.y, a.z - b.z}));
    return 1;
}

int ScriptGetFPS(lua_State* L) {
    lua_pushnumber(L, fpsCounter.fps);
    return 1;
}

int ScriptScreenWidth(lua_State* L) {
    // Without a render device the script gets 0, so it should test for that before dividing by the
    // size.
    lua_pushnumber(L, renderDevice ? renderDevice->width : 0);
    return 1;
}

int ScriptScreenHeight(lua_State* L) {
    lua_pushnumber(L, renderDevice ? renderDevice->height : 0);
    return 1;
}

int ScriptBitDepth(lua_State* L) {
    lua_pushnumber(L, renderDevice ? renderDevice->bitsPerPixel : 0);
    return 1;
}

int ScriptReloadAllTextures(lua_State*) {
    LoadPendingTextures();
    return 0;
}

// A mapping of one vector argument to a new vector.
template <Vec3* (*Map)(Vec3*, const Vec3&)>
int MapPoint(lua_State* L, const char* function) {
    VectorCall c(L);
    // Accepts a table or three numbers. The mapping is a template argument, so the wrappers below
    // share this code while calling their function directly.
    const Vec3 in = ToVec3(c.Vector(1, function));
    Vec3 out = {0.0f, 0.0f, 0.0f};
    // The returned pointer is not used; the result is read from out, which starts at zero.
    Map(&out, in);
    return c.Push({out.x, out.y, out.z});
}

int ScriptMapWorldToScreen(lua_State* L) { return MapPoint<WorldToScreenPoint>(L, "MapWorldToScreen"); }
int ScriptMapScreenToWorld(lua_State* L) { return MapPoint<ScreenToWorldPoint>(L, "MapScreenToWorld"); }
int ScriptMapBkgToWorld(lua_State* L) { return MapPoint<BkgToWorldPoint>(L, "MapBkgToWorld"); }
int ScriptMapWorldToBkg(lua_State* L) { return MapPoint<WorldToBkgPoint>(L, "MapWorldToBkg"); }

int TruncatePickCoordinate(double value) {
    // Converting NaN or an out-of-range double to int is undefined in C++, so NaN becomes 0 and
    // large values stop at the limits: 3e9 gives 2147483647. Values in range lose their fraction
    // towards zero, so -3.7 gives -3.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

int ScriptPick(lua_State* L) {
    const int count = lua_gettop(L);
    // The pixel coordinates become whole numbers, while the height keeps its fraction as a float.
    const int x = TruncatePickCoordinate(ScriptCheckNumber(L, "Pick", 1, count));
    const int y = TruncatePickCoordinate(ScriptCheckNumber(L, "Pick", 2, count));
    const float height = static_cast<float>(ScriptCheckNumber(L, "Pick", 3, count));
    Vec3 out = {0.0f, 0.0f, 0.0f};
    ScreenToGroundPoint(&out, x, y, height);
    PushVec3(L, out);
    return 1;
}

int ScriptGetCamPos(lua_State* L) {
    Vec3 eye = {0.0f, 0.0f, 0.0f};
    if (renderDevice) {
        // The world matrix is set before the inverse is updated, and the position is read after
        // that. The identity matrix stays on the device when the function returns, replacing a
        // scale left by earlier drawing.
        renderDevice->SetWorldMatrix(identityMatrix);
        renderDevice->UpdateInverseViewProjection();
        eye = renderDevice->inverseViewProjection.pos;
    }
    PushVec3(L, eye);
    return 1;
}

}  // namespace

// Binds the script names to the functions above, which are private to this source; a new function
// becomes visible to scripts only once it is added here.
void RegisterVectorScriptFunctions(lua_State* L) {
    REGISTER_SCRIPT_FUNCTION(L, "Vector", ScriptVector);
    REGISTER_SCRIPT_FUNCTION(L, "VectorAdd", ScriptVectorAdd);
    REGISTER_SCRIPT_FUNCTION(L, "VectorSub", ScriptVectorSub);
    REGISTER_SCRIPT_FUNCTION(L, "VectorScale", ScriptVectorScale);
    REGISTER_SCRIPT_FUNCTION(L, "VectorMid", ScriptVectorMid);
    REGISTER_SCRIPT_FUNCTION(L, "DotProduct", ScriptDotProduct);
    REGISTER_SCRIPT_FUNCTION(L, "CrossProduct", ScriptCrossProduct);
    REGISTER_SCRIPT_FUNCTION(L, "VectorLength", ScriptVectorLength);
    REGISTER_SCRIPT_FUNCTION(L, "VectorNormalize", ScriptVectorNormalize);
    REGISTER_SCRIPT_FUNCTION(L, "VectorUnify", ScriptVectorUnify);
    REGISTER_SCRIPT_FUNCTION(L, "VectorNegate", ScriptVectorNegate);
    REGISTER_SCRIPT_FUNCTION(L, "VectorEquals", ScriptVectorEquals);
    REGISTER_SCRIPT_FUNCTION(L, "VectorRotX", ScriptVectorRotX);
    REGISTER_SCRIPT_FUNCTION(L, "VectorRotY", ScriptVectorRotY);
    REGISTER_SCRIPT_FUNCTION(L, "VectorRotZ", ScriptVectorRotZ);
    REGISTER_SCRIPT_FUNCTION(L, "Distance", ScriptDistance);
    REGISTER_SCRIPT_FUNCTION(L, "GetFPS", ScriptGetFPS);
    REGISTER_SCRIPT_FUNCTION(L, "ScreenWidth", ScriptScreenWidth);
    REGISTER_SCRIPT_FUNCTION(L, "ScreenHeight", ScriptScreenHeight);
    REGISTER_SCRIPT_FUNCTION(L, "BitDepth", ScriptBitDepth);
    REGISTER_SCRIPT_FUNCTION(L, "ReloadAllTextures", ScriptReloadAllTextures);
    REGISTER_SCRIPT_FUNCTION(L, "MapWorldToScreen", ScriptMapWorldToScreen);
    REGISTER_SCRIPT_FUNCTION(L, "MapScreenToWorld", ScriptMapScreenToWorld);
    REGISTER_SCRIPT_FUNCTION(L, "MapBkgToWorld", ScriptMapBkgToWorld);
    REGISTER_SCRIPT_FUNCTION(L, "MapWorldToBkg", ScriptMapWorldToBkg);
    REGISTER_SCRIPT_FUNCTION(L, "Pick", ScriptPick);
    REGISTER_SCRIPT_FUNCTION(L, "GetCamPos", ScriptGetCamPos);
}
