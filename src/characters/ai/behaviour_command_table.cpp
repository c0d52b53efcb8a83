// The command vocabulary: each command's name and the declarations of its three parameters.

#include <bit>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "characters/ai/behaviour_command.h"
#include "foundation/formats/key_table.h"

namespace {

// One parameter as the table writes it; default and range in the parameter's own unit (converted to
// words when declared).
struct ParamRow {
    // Defaults to no parameter, so a row written with {} for its parameters, such as ANIM_FREEZE,
    // declares three absent ones.
    int type = kBehaviourParamNone;
    const char* caption = nullptr;
    double defaultValue = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    // Set for file parameters through File(); it stays null elsewhere and is handed out as an
    // empty string.
    const char* filter = nullptr;
};

// A row carries no code of its own: its position gives it. The row at index 0 is code 1, and code
// 0 is left to mean an unknown command.
struct CommandRow {
    const char* name;
    ParamRow params[3];
};

// Held as double because a double stores both int limits exactly. As a float, INT_MAX would round
// up to 2147483648 and no longer fit when Word casts it back.
constexpr double kIntLow = INT_MIN;
constexpr double kIntHigh = INT_MAX;

constexpr ParamRow None() { return {}; }
// Leaves the default and both limits at 0, so the row states no range of its own.
constexpr ParamRow Plain(int type, const char* caption) { return {type, caption, 0.0, 0.0, 0.0, nullptr}; }
constexpr ParamRow Ranged(int type, const char* caption, double def, double low, double high) {
    return {type, caption, def, low, high, nullptr};
}
// A bool that starts ticked: the default 1.0 becomes the word 1. A bool made with Plain starts at
// 0.
constexpr ParamRow On(const char* caption) { return {kBehaviourParamBool, caption, 1.0, 0.0, 0.0, nullptr}; }
constexpr ParamRow File(const char* caption, const char* filter) {
    return {kBehaviourParamFile, caption, 0.0, 0.0, 0.0, filter};
}
// Gives ids the whole int range, so negative ids can be declared too; the default is 0.
constexpr ParamRow Id(const char* caption) { return Ranged(kBehaviourParamInt, caption, 0.0, kIntLow, kIntHigh); }

constexpr const char* kAllFiles = "All files (*.*)|*.*";
constexpr const char* kSpeedFactor = "Speed factor (0 = default;  -1 = NOW)";

// Commands that share another's parameters.
constexpr ParamRow kAtPoint[3] = {Plain(kBehaviourParamPoint, "Point"), Plain(kBehaviourParamFloat, kSpeedFactor),
                                  None()};
// Shared by WALK_TO_POINT and SET_POS. The interpreter reads the point alone for SET_POS, and all
// three values for the walk.
constexpr ParamRow kToPoint[3] = {Plain(kBehaviourParamPoint, "Point"), Plain(kBehaviourParamFloat, "Tolerance"),
                                  Plain(kBehaviourParamBool, "Walk fast out of screen")};
// The bool picks which name the interpreter replaces: the run animation when set, the walk
// animation when clear.
constexpr ParamRow kMoveAnim[3] = {Plain(kBehaviourParamMoveAnim, "Anim name"), Plain(kBehaviourParamBool, "Run mode"),
                                   None()};

// The order of the rows is a contract: lookups turn index i into code i + 1 and back, and the
// interpreter switches on those codes. A row put in the middle shifts the code of each row after
// it, so the command constants must move with it. The names are the words matched in event files,
// so renaming one makes existing files read it as unknown. Captions may change without touching
// stored commands.
constexpr CommandRow kCommands[] = {
    {"ANIM",
     {Plain(kBehaviourParamAnim, "Anim name"), Ranged(kBehaviourParamInt, "Loop min [1 - 99; LOOP = -1]", 1, -1, 99),
      Ranged(kBehaviourParamInt, "Loop max [1 - 99]", 1, 1, 99)}},
    {"ANIM_FREEZE", {}},
    {"ATTACK_POINT", {kAtPoint[0], kAtPoint[1], kAtPoint[2]}},
    {"ATTACK_POINT_BLANK", {kAtPoint[0], kAtPoint[1], kAtPoint[2]}},
    {"ATTACK_OBJECT", {Plain(kBehaviourParamInt, "Object ID"), On("Blank attak"), None()}},
    {"WALK_TO_POINT", {kToPoint[0], kToPoint[1], kToPoint[2]}},
    {"WALK_TO_OBJECT",
     {Plain(kBehaviourParamInt, "Object ID (HERO = -1)"), Ranged(kBehaviourParamFloat, "Tolerance", 0, 0, 500),
      Plain(kBehaviourParamBool, "Walk fast out of screen")}},
    {"ROT_TO_POINT", {kAtPoint[0], kAtPoint[1], kAtPoint[2]}},
    {"ROT_TO_OBJECT",
     {Plain(kBehaviourParamInt, "Object ID (HERO = -1)"), Plain(kBehaviourParamFloat, kSpeedFactor), None()}},
    {"WALK_MODE", {Plain(kBehaviourParamBool, "Run"), None(), None()}},
    {"WALK_ANIM", {kMoveAnim[0], kMoveAnim[1], kMoveAnim[2]}},
    {"WALK_START_ANIM", {kMoveAnim[0], kMoveAnim[1], kMoveAnim[2]}},
    {"WALK_SPEED", {Ranged(kBehaviourParamInt, "Speed", 60, 0, 500), None(), None()}},
    {"WALK_ENABLE", {On("Enable"), None(), None()}},
    {"BACK_ENABLE", {On("Enable"), None(), None()}},
    {"AI_ON", {Plain(kBehaviourParamBool, "Ai ON"), Plain(kBehaviourParamBool, "Off - Mortal"), None()}},
    {"IMMORTAL", {Plain(kBehaviourParamBool, "Immortal"), None(), None()}},
    {"EVENT", {Id("Event id"), None(), None()}},
    // The second parameter is a bool the editor does not show (no caption): see below.
    {"JUMP_TO_LABEL",
     {Id("Label id"), None(), Ranged(kBehaviourParamInt, "Probability [0-100]", 100, 0, 100)}},
    {"LABEL", {Id("Label id"), None(), None()}},
    {"WAIT",
     {None(), Ranged(kBehaviourParamFloat, "Time min [s]", 1.0, 0, 10000),
      Ranged(kBehaviourParamFloat, "Time max [s]", 1.0, 0, 10000)}},
    {"SET_FLAG", {Plain(kBehaviourParamSetFlag, "Flag"), On("Value"), None()}},
    {"WAIT_FOR_FLAG",
     {Plain(kBehaviourParamWaitFlag, "Flag"), On("Value"), Plain(kBehaviourParamBool, "Inverse after")}},
    {"SET_CHARACTER", {Plain(kBehaviourParamCharacter, "Character"), None(), None()}},
    {"SET_ENEMY", {Plain(kBehaviourParamCharacter, "Character"), None(), None()}},
    {"SET_COMMANDER",
     {Plain(kBehaviourParamCharacter, "Character"), Ranged(kBehaviourParamFloat, "Distance", 180, 0, 300),
      Plain(kBehaviourParamBool, "Constant helper")}},
    {"CLEAR_COMMANDER", {}},
    {"DEFENCE", {Ranged(kBehaviourParamFloat, "Normal attack range (0 = DEFENCE OFF)", 0, 0, 999), None(), None()}},
    {"SENSITIVE", {Ranged(kBehaviourParamFloat, "Sensitive [0-1]", 0.5, 0, 1), None(), None()}},
    {"STAY",
     {Ranged(kBehaviourParamInt, "Probability [0-100]", 100, 0, 100),
      Ranged(kBehaviourParamFloat, "Distance", 150, 0, 1000), None()}},
    {"CLEAR_STAY", {}},
    {"IDLE", {}},
    {"SET_IDLE_ANIM", {Plain(kBehaviourParamMoveAnim, "Anim name"), None(), None()}},
    {"SET_HP", {Ranged(kBehaviourParamInt, "HP", 50, 0, 9999), None(), None()}},
    {"DAMAGE", {Ranged(kBehaviourParamInt, "Damage [%]", 10, 1, 100), None(), None()}},
    {"SET_POS", {kToPoint[0], kToPoint[1], kToPoint[2]}},
    {"SET_SHIFT_Y",
     {Plain(kBehaviourParamFloat, "Shift Y"), Ranged(kBehaviourParamFloat, "Time", 1.0, 0, 100), None()}},
    {"SET_SCALE", {Ranged(kBehaviourParamFloat, "Scale", 50, 0.01, 10000), None(), None()}},
    {"DIE", {}},
    {"REMOVE", {}},
    {"VISIBLE", {On("Visible"), File("Fx file name", kAllFiles), Plain(kBehaviourParamFloat, "Fx life time")}},
    {"PLAY_SOUND",
     {File("Sound file name", "Wave files (*.wav)|*.wav"), Ranged(kBehaviourParamInt, "Priority", 0, -10, 20),
      Ranged(kBehaviourParamInt, "Reach", 500, 10, 2500)}},
    {"SHOW_DIALOG", {Plain(kBehaviourParamDialog, "Dialog name"), None(), None()}},
    {"SHOW_HEAD_DIALOG", {Plain(kBehaviourParamDialog, "Dialog name"), None(), None()}},
    {"SHOW_NAME", {Plain(kBehaviourParamBool, "Show name"), None(), None()}},
    {"SHOW_INTERJECTION", {Plain(kBehaviourParamBool, "Show interjection"), None(), None()}},
    {"WAIT_FOR_HEAD_DIALOG", {Plain(kBehaviourParamDialog, "Dialog name"), None(), None()}},
    {"WAIT_FOR_DIALOG", {Plain(kBehaviourParamDialog, "Dialog name"), None(), None()}},
    {"PLAY_CAM_ANIM", {Plain(kBehaviourParamCamera, "Camera name"), None(), None()}},
    {"LOOK_AT_OBJECT",
     {Plain(kBehaviourParamInt, "Object ID"), Plain(kBehaviourParamCamera, "Camera name"),
      Ranged(kBehaviourParamInt, "Distance [%]", 50, 0, 100)}},
    {"SHAKE_CAM",
     {Ranged(kBehaviourParamFloat, "Force", 25, 1, 200), Ranged(kBehaviourParamFloat, "Time", 0.4, 0.1, 100),
      Ranged(kBehaviourParamFloat, "Speed", 30, 1, 500)}},
    {"WAIT_FOR_CAM_ANIM", {Plain(kBehaviourParamCamera, "Camera name"), None(), None()}},
    {"CLEAR_CAM_ANIM_FLAGS", {Plain(kBehaviourParamCamera, "Camera name"), None(), None()}},
    {"SET_USER_CAM", {Plain(kBehaviourParamCamera, "Camera name"), None(), None()}},
    {"VILLAGE_ANIMS", {Plain(kBehaviourParamBool, "Village anims"), None(), None()}},
    {"WEAPON", {Plain(kBehaviourParamWeaponCode, "Weaopn code"), None(), None()}},
    {"ADD_WEAPON", {File("Weapon file", "Weapon files (*.weapon)|*.weapon"), None(), None()}},
    {"REMOVE_ACTIVE_WEAPON", {}},
    {"MOTION", {Plain(kBehaviourParamInt, "Motion [%]"), None(), None()}},
    {"UPDATE_ALWAYS", {Plain(kBehaviourParamBool, "Always update (out of screen)"), None(), None()}},
    {"BLOCK_BEGIN", {}},
    {"BLOCK_END", {}},
    {"RANDOM_BEGIN", {}},
    {"RANDOM_END", {}},
    {"FX",
     {File("Fx file name", kAllFiles), Plain(kBehaviourParamFloat, "Life time (0 = default)"),
      Plain(kBehaviourParamPoint, "Point (0 = Owner pos)")}},
    {"STOP_EVENT_CALL", {Id("Event id"), None(), None()}},
};
constexpr int kCommandCount = static_cast<int>(sizeof(kCommands) / sizeof(kCommands[0]));
// The commands a behaviour in a location's events names.
const KeyTableRegistration kCommandsRegistered("behaviour command", "*.events", [] {
    // The views point at string literals, which live as long as the program, so they stay valid
    // after this vector is gone. The table is constexpr and therefore ready before this runs
    // during static initialisation.
    std::vector<std::string_view> words;
    for (const CommandRow& row : kCommands) words.push_back(row.name);
    return words;
}());
// Compares the number of rows with the last code, so a forgotten row stops the build. Two rows in
// swapped places would still pass, so their order has to be kept by hand.
static_assert(kCommandCount == kCmdStopEventCall, "a row for every command code");

// Turns a table value into the 32-bit word a parameter is stored as. A float keeps its bit
// pattern, so 1.0 becomes 0x3F800000; other types are cut to a whole number, so 99.0 becomes 99.
int32_t Word(int type, double value) {
    if (type == kBehaviourParamFloat) return std::bit_cast<int32_t>(static_cast<float>(value));
    return static_cast<int32_t>(value);
}

}  // namespace

// Returns null for 0, negative codes and codes past the table. The text writer relies on that null
// to recognise an unknown command and write its own name in quotes.
const char* BehaviourCommandName(int code) {
    return code >= 1 && code <= kCommandCount ? kCommands[code - 1].name : nullptr;
}

// The reverse of BehaviourCommandName: a linear search that compares case, so "anim" does not
// match "ANIM". Null and unknown names both give 0, which the text reader stores as the code of an
// unknown command.
int BehaviourCommandCode(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kCommandCount; ++i)
        if (std::strcmp(kCommands[i].name, name) == 0) return i + 1;
    return 0;
}

// The caller must supply room for three declarations. They are reset before the code is checked,
// so an unknown code returns false with three clean defaults; the text reader and writer ignore
// the result and depend on this. Without captions only the types are filled in.
bool DeclareBehaviourCommandParams(int code, BehaviourParamDecl* declarations, bool withCaptions) {
    for (int i = 0; i < 3; ++i) declarations[i] = BehaviourParamDecl{};
    if (code < 1 || code > kCommandCount) return false;
    for (int i = 0; i < 3; ++i) {
        const ParamRow& row = kCommands[code - 1].params[i];
        BehaviourParamDecl& out = declarations[i];
        out.type = row.type;
        // The type is already set here, so callers that want types alone still get it. An absent
        // parameter keeps the defaults of a fresh declaration.
        if (!withCaptions || row.type == kBehaviourParamNone) continue;
        // Null texts become empty strings, so a declared parameter can be printed without a null
        // check.
        out.caption = row.caption ? row.caption : "";
        out.filter = row.filter ? row.filter : "";
        // The default and limits must use the same encoding as the stored argument. For the float
        // "Scale", 50 is the bit pattern of 50.0f; for the int "HP", it is the integer 50.
        out.defaultValue = Word(row.type, row.defaultValue);
        out.minimum = Word(row.type, row.minimum);
        out.maximum = Word(row.type, row.maximum);
    }
    // The label jump's second argument is stored as a bool but has no place in the editor.
    if (code == kCmdJumpToLabel && !withCaptions) declarations[1].type = kBehaviourParamBool;
    return true;
}
