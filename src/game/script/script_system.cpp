/*
 * Binds the system side of the game to Lua: a message box, the quit request, frame timer resets,
 * keyboard and mouse queries, and timed sections. Key and button names are first turned into codes
 * and masks, and an unknown name raises a script error before the shared keyboard or mouse object
 * is asked. Quitting only sets quitState; the calling script carries on. Section timing keeps its
 * state in the script table _profile, where ProfEnter stores a start time under the section name
 * and ProfLeave adds the elapsed time to that section's total, so the two belong in pairs.
 */
#include "game/script/script_system.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "app/shell/frame_loop.h"
#include "foundation/system/clock.h"
#include "foundation/logging/exception.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/text/utf8_text.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"
#include "platform/message_box.h"
#include "platform/render/render_device.h"

namespace {

constexpr size_t kMaxMsgBoxText = 2047;
// Keeps the box above every other window, as a script stop in the middle of the game needs.
constexpr unsigned kSystemModal = 0x1000;

// Numbers the engine stores as integers are truncated towards zero; out-of-range values are held at
// the ends of the range instead of being undefined.
int TruncateToInt(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// MsgBox (...): every value through the global tostring, joined.
int ScriptMsgBox(lua_State* L) {
    // A box would stop a full-screen game behind the display mode with no way to answer it.
    if (renderDevice && renderDevice->modeIndex >= 0) return 0;
    // Taken before tostring is pushed, so the loop covers the arguments alone.
    const int count = lua_gettop(L);
    std::string text;
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count && text.size() < kMaxMsgBoxText; ++i) {
        // The call consumes this copy of tostring and its argument, leaving the original on top
        // for the next round.
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* converted = lua_tolstring(L, -1, &length);
        // Scripts can replace the global tostring, so its result is checked; a number passes too,
        // as Lua converts it to text.
        if (!converted) throw ScriptError("`tostring' must return a string to `MsgBox'");
        text.append(converted, length);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // The loop stops only after a value has reached the limit, so the last one may overshoot: 2000
    // bytes plus 100 are cut back to 2047.
    if (text.size() > kMaxMsgBoxText) text.resize(kMaxMsgBoxText);
    const int button = ShowMessage(renderDevice ? renderDevice->hwnd : nullptr, text.c_str(), "LUA Message",
                                   MB_OKCANCEL | kSystemModal);
    if (button == IDCANCEL) quitState = 1;
    // The time and the input spent in front of the box belong to no frame.
    keyboard.Reset();
    mouse.Reset();
    ResetFrameTimer();
    lua_pushnumber(L, button);
    return 1;
}

int ScriptResetTimer(lua_State*) {
    keyboard.Reset();
    mouse.Reset();
    ResetFrameTimer();
    return 0;
}

int ScriptExit(lua_State*) {
    quitState = 1;
    return 0;
}

int CheckKeyArgument(lua_State* L, const char* function) {
    if (lua_gettop(L) < 1 || !lua_isstring(L, 1)) ScriptArgError(L, function, 1);
    const int code = ScriptKeyCode(lua_tostring(L, 1));
    if (code == KeyNone) ScriptArgError(L, function, 1, "invalid key name");
    return code;
}

int ScriptKbdIs(lua_State* L) { return ScriptPushTruth(L, keyboard.IsDown(CheckKeyArgument(L, "KbdIs"))); }

int ScriptKbdStruck(lua_State* L) { return ScriptPushTruth(L, keyboard.WasPressed(CheckKeyArgument(L, "KbdStruck"))); }

int ScriptKbdGetStruck(lua_State* L) {
    bool highest = true;
    if (lua_isnumber(L, 1)) highest = lua_tonumber(L, 1) != 0;
    const int code = keyboard.FirstPressed(highest);
    if (code == 0) return 0;
    lua_pushstring(L, KeyName(code));
    return 1;
}

int ScriptKbdReset(lua_State*) {
    keyboard.Reset();
    return 0;
}

int ScriptKbdUseMB(lua_State* L) {
    if (lua_isnumber(L, 1)) keyboard.multiByteInput = lua_tonumber(L, 1) != 0 ? 1 : 0;
    return ScriptPushTruth(L, keyboard.multiByteInput != 0);
}

uint32_t CheckButtonArgument(lua_State* L, const char* function) {
    if (lua_gettop(L) < 1 || !lua_isstring(L, 1)) ScriptArgError(L, function, 1);
    const int mask = MouseButtonMask(lua_tostring(L, 1));
    // The test is for negative values because 0 is a valid mask, that of anybutton.
    if (mask < 0) ScriptArgError(L, function, 1, "invalid button name");
    return static_cast<uint32_t>(mask);
}

int ScriptMouseIs(lua_State* L) { return ScriptPushTruth(L, mouse.IsDown(CheckButtonArgument(L, "MouseIs"))); }

int ScriptMouseStruck(lua_State* L) {
    return ScriptPushTruth(L, mouse.WasPressed(CheckButtonArgument(L, "MouseStruck")));
}

int ScriptMouseDblClk(lua_State* L) {
    return ScriptPushTruth(L, mouse.WasDoubleClicked(CheckButtonArgument(L, "MouseDblClk")));
}

int ScriptMouseGetXY(lua_State* L) {
    lua_pushnumber(L, mouse.x);
    lua_pushnumber(L, mouse.y);
    return 2;
}

int ScriptMouseSetXY(lua_State* L) {
    const int count = lua_gettop(L);
    const int x = TruncateToInt(ScriptCheckNumber(L, "MouseSetXY", 1, count));
    const int y = TruncateToInt(ScriptCheckNumber(L, "MouseSetXY", 2, count));
    mouse.SetCursorPos(x, y, renderDevice ? static_cast<SDL_Window*>(renderDevice->hwnd) : nullptr);
    return 0;
}

int ScriptMouseReset(lua_State*) {
    mouse.Reset();
    return 0;
}

// The section name of argument 1 as a string key on the stack.
void PushSectionName(lua_State* L, const char* function) {
    if (lua_gettop(L) < 1 || !lua_isstring(L, 1)) ScriptArgError(L, function, 1);
    size_t length = 0;
    // A numeric name is converted to text in place, so ProfEnter(1) and ProfEnter("1") share one
    // section; as raw table keys, 1 and "1" would differ. The length keeps names with embedded
    // zeros whole.
    const char* name = lua_tolstring(L, 1, &length);
    lua_pushlstring(L, name, length);
}

// Pushes _profile; false (nothing pushed) when a script replaced it with something that is no table.
bool PushProfileTable(lua_State* L) {
    lua_getglobal(L, "_profile");
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// Reads without metamethods, and a missing field counts as 0. The key is pushed before the lookup,
// so table must be a positive index; RawSetNumber has the same rule.
double RawNumberField(lua_State* L, int table, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, table);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

void RawSetNumber(lua_State* L, int table, const char* name, double value) {
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    lua_rawset(L, table);
}

int ScriptProfEnter(lua_State* L) {
    PushSectionName(L, "ProfEnter");
    const int key = lua_gettop(L);
    if (!PushProfileTable(L)) return 0;
    const int profile = lua_gettop(L);
    lua_pushvalue(L, key);
    lua_rawget(L, profile);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        RawSetNumber(L, lua_gettop(L), "count", 0);
        RawSetNumber(L, lua_gettop(L), "ttime", 0);
        // lua_rawset pops the key and the second reference, leaving the new section table on top
        // just as the lookup does for an existing one.
        lua_pushvalue(L, key);
        lua_pushvalue(L, -2);
        lua_rawset(L, profile);
    }
    if (!lua_istable(L, -1)) return 0;  // a value the script stored under that name itself
    // The clock is read last, so creating the section is not timed. A section holds one start
    // time: entering it again before leaving replaces the earlier one.
    RawSetNumber(L, lua_gettop(L), "_time", GetTimeSeconds());
    return 0;
}

int ScriptProfLeave(lua_State* L) {
    PushSectionName(L, "ProfLeave");
    const int key = lua_gettop(L);
    // Read before the table lookups, so their cost stays out of the section's time.
    const double now = GetTimeSeconds();
    if (!PushProfileTable(L)) return 0;
    const int profile = lua_gettop(L);
    // Written to _profile itself, not to the section, and so records the latest ProfLeave even
    // when the section is unknown.
    RawSetNumber(L, profile, "_time", now);
    lua_pushvalue(L, key);
    lua_rawget(L, profile);
    // A section that was never entered is not created here.
    if (!lua_istable(L, -1)) return 0;
    const int section = lua_gettop(L);
    RawSetNumber(L, section, "count", RawNumberField(L, section, "count") + 1);
    // With ttime 0.5, entered at 10.0 and left at 10.2, the total becomes 0.7. _time stays in the
    // section until the next ProfEnter.
    RawSetNumber(L, section, "ttime", RawNumberField(L, section, "ttime") + (now - RawNumberField(L, section, "_time")));
    return 0;
}

}  // namespace

int ScriptKeyCode(const char* name) {
    const int code = KeyCode(name);
    // The table's answer wins; only an unknown name of exactly one character goes on. The empty
    // name must be turned away here, because strchr would match it with the terminator of
    // kPunctuation.
    if (code != KeyNone || !name || !name[0] || name[1]) return code;
    // Punctuation the key-name table names only by words.
    static const char kPunctuation[] = " ',-./;=[\\]`";
    // The character is its own code: "-" gives 45 and "=" gives 61.
    if (std::strchr(kPunctuation, name[0])) return static_cast<unsigned char>(name[0]);
    return KeyNone;
}

int MouseButtonMask(const char* name) {
    static const struct {
        const char* name;
        int mask;
    } kButtons[] = {{"anybutton", 0}, {"lbutton", 1}, {"rbutton", 2}, {"mbutton", 4}, {"wheelup", 8}, {"wheeldown", 16}};
    if (!name) return -1;
    for (const auto& button : kButtons) {
        if (std::strcmp(button.name, name) == 0) return button.mask;
    }
    return -1;
}

void RegisterSystemScriptFunctions(lua_State* L) {
    REGISTER_SCRIPT_FUNCTION(L, "MsgBox", ScriptMsgBox);
    REGISTER_SCRIPT_FUNCTION(L, "ResetTimer", ScriptResetTimer);
    REGISTER_SCRIPT_FUNCTION(L, "Exit", ScriptExit);
    REGISTER_SCRIPT_FUNCTION(L, "KbdIs", ScriptKbdIs);
    REGISTER_SCRIPT_FUNCTION(L, "KbdStruck", ScriptKbdStruck);
    REGISTER_SCRIPT_FUNCTION(L, "KbdGetStruck", ScriptKbdGetStruck);
    REGISTER_SCRIPT_FUNCTION(L, "KbdReset", ScriptKbdReset);
    REGISTER_SCRIPT_FUNCTION(L, "KbdUseMB", ScriptKbdUseMB);
    REGISTER_SCRIPT_FUNCTION(L, "MouseIs", ScriptMouseIs);
    REGISTER_SCRIPT_FUNCTION(L, "MouseStruck", ScriptMouseStruck);
    REGISTER_SCRIPT_FUNCTION(L, "MouseDblClk", ScriptMouseDblClk);
    REGISTER_SCRIPT_FUNCTION(L, "MouseGetXY", ScriptMouseGetXY);
    REGISTER_SCRIPT_FUNCTION(L, "MouseSetXY", ScriptMouseSetXY);
    REGISTER_SCRIPT_FUNCTION(L, "MouseReset", ScriptMouseReset);
    REGISTER_SCRIPT_FUNCTION(L, "ProfEnter", ScriptProfEnter);
    REGISTER_SCRIPT_FUNCTION(L, "ProfLeave", ScriptProfLeave);
}
