#pragma once
// Behaviour scripts: the 66 commands' names and codes, the editor's declarations of their
// parameters, one command with its three arguments, and a list of commands with its cursor, its
// owner event's flags and its text and saved forms.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/containers/weak_ref.h"
#include "foundation/math/vector.h"

class BehaviourEvent;
class BehaviourManager;
class ChunkWriter;
class FlagSet;
class ParconCursor;
struct Chunk;

// The command codes (the low 16 bits of a command's flags word); the names the text form uses
// are the same words in capitals.
enum BehaviourCommandCodes : int {
    kCmdAnim = 1,
    kCmdAnimFreeze = 2,
    kCmdAttackPoint = 3,
    kCmdAttackPointBlank = 4,
    kCmdAttackObject = 5,
    kCmdWalkToPoint = 6,
    kCmdWalkToObject = 7,
    kCmdRotToPoint = 8,
    kCmdRotToObject = 9,
    kCmdWalkMode = 10,
    kCmdWalkAnim = 11,
    kCmdWalkStartAnim = 12,
    kCmdWalkSpeed = 13,
    kCmdWalkEnable = 14,
    kCmdBackEnable = 15,
    kCmdAiOn = 16,
    kCmdImmortal = 17,
    kCmdEvent = 18,
    kCmdJumpToLabel = 19,
    kCmdLabel = 20,
    kCmdWait = 21,
    kCmdSetFlag = 22,
    kCmdWaitForFlag = 23,
    kCmdSetCharacter = 24,
    kCmdSetEnemy = 25,
    kCmdSetCommander = 26,
    kCmdClearCommander = 27,
    kCmdDefence = 28,
    kCmdSensitive = 29,
    kCmdStay = 30,
    kCmdClearStay = 31,
    kCmdIdle = 32,
    kCmdSetIdleAnim = 33,
    kCmdSetHp = 34,
    kCmdDamage = 35,
    kCmdSetPos = 36,
    kCmdSetShiftY = 37,
    kCmdSetScale = 38,
    kCmdDie = 39,
    kCmdRemove = 40,
    kCmdVisible = 41,
    kCmdPlaySound = 42,
    kCmdShowDialog = 43,
    kCmdShowHeadDialog = 44,
    kCmdShowName = 45,
    kCmdShowInterjection = 46,
    kCmdWaitForHeadDialog = 47,
    kCmdWaitForDialog = 48,
    kCmdPlayCamAnim = 49,
    kCmdLookAtObject = 50,
    kCmdShakeCam = 51,
    kCmdWaitForCamAnim = 52,
    kCmdClearCamAnimFlags = 53,
    kCmdSetUserCam = 54,
    kCmdVillageAnims = 55,
    kCmdWeapon = 56,
    kCmdAddWeapon = 57,
    kCmdRemoveActiveWeapon = 58,
    kCmdMotion = 59,
    kCmdUpdateAlways = 60,
    kCmdBlockBegin = 61,
    kCmdBlockEnd = 62,
    kCmdRandomBegin = 63,
    kCmdRandomEnd = 64,
    kCmdFx = 65,
    kCmdStopEventCall = 66,
};

// The name of a code 1 .. 66, or null.
const char* BehaviourCommandName(int code);
// The code of a name (exact, case-sensitive); 0 for an unknown name or none.
int BehaviourCommandCode(const char* name);

class BehaviourCommand {
public:
    static constexpr uint32_t kCodeMask = 0xFFFFu;
    static constexpr uint32_t kPointIdBit = 1u << 16;  // each shifted by the argument index
    static constexpr uint32_t kStringBit = 1u << 19;
    static constexpr uint32_t kVectorBit = 1u << 22;
    static constexpr uint32_t kOwnedMask = 0xFE07FFFFu;  // clears the owned-string and owned-Vec3 bits

    BehaviourCommand() = default;
    explicit BehaviourCommand(int code) : flags(static_cast<uint32_t>(code) & kCodeMask) {}

    // A copy with its own strings and points.
    BehaviourCommand Clone() const { return *this; }

    int Code() const { return static_cast<int>(flags & kCodeMask); }
    // The raw word of argument index (0 .. 2): 0 for an owned string or point.
    int32_t Arg(int index) const;
    void SetArg(int index, int32_t value);
    // The word's bit pattern as a float.
    float FloatArg(int index) const;
    // The text of argument index, or null.
    const char* StringArg(int index) const;
    // The string argument when it names something; empty and missing texts name nothing.
    const char* NameArg(int index) const;
    void SetStringArg(int index, const char* text);
    // The point of argument index, or null.
    const Vec3* VectorArg(int index) const;
    // Replaces a point given as an object id by its position.
    void SetPointVector(int index, const Vec3& point);
    // The object id of a point argument not yet resolved; 0 otherwise.
    int32_t PointId(int index) const;

    // The text form: "[NAME 0 [a] [b] [c]]" on one line after indent tabs, each argument written
    // as its declared type asks (numbers as hexadecimal words, floats as their bits).
    void WriteText(FILE* file, int indent) const;
    // The cursor stands at the command's list name item.
    void ReadText(ParconCursor& cursor);
    // The saved form inside a "comm" list: "data" (flags and words), then "str0".."str2" and
    // "vec0".."vec2" for the owned arguments.
    void Save(ChunkWriter& writer) const;
    void Load(Chunk* list);

    std::string name;  // as read from the text form, written again for a name without a code
    uint32_t flags = 0;
    int32_t args[3] = {0, 0, 0};
    std::string strings[3];
    Vec3 vectors[3] = {};
};

class BehaviourCommandList {
public:
    // A new list with copies of the commands, the loop count, list id and flags (at its start, no
    // owner).
    BehaviourCommandList* Clone() const;
    void ResetPosition();
    // Back to the safe point after an interruption; nothing without one.
    void RestoreSafePoint();
    // Walks (6, 7) mark a resume point when the list asks for it and no block is open; 61 opens a
    // block resumed from its first command, 62 closes it.
    void MarkBlock(int code);
    // The first command at or after from whose whole flags word equals code; -1 when none.
    int FindCode(int from, int code) const;
    // The LABEL command carrying label; -1 when none.
    int FindLabel(int32_t label) const;
    // A jump-to-label command: with its chance (third argument, percent), goes to the label named by
    // the first and clears a pending jump. False when the chance fails or no such label exists.
    bool JumpToLabel(const BehaviourCommand& command);
    // The owner event's flags, made when it has none yet (dialogue lines and camera paths raise
    // their flags there); null without an owner.
    FlagSet* OwnerFlags();
    // The owner event's flag (0 when it has none of that name); expected without an owner.
    int GetFlag(const char* flagName, int expected) const;
    // Sets the owner event's flag; nothing without an owner.
    void SetFlag(const char* flagName, int value);

    // The text form: "listId loops step flags" on one line, then each command's line.
    void WriteText(FILE* file, int indent) const;
    void ReadText(ParconCursor& cursor);
    // The saved form: "idlp", "step", "safe", "par", one "comm" list per command, "flag" (the
    // owner event's id). Reading links the owner event through the manager when one is given.
    void Save(ChunkWriter& writer) const;
    void Load(Chunk* list, BehaviourManager* manager);

    int16_t step = 0;
    int16_t safePoint = -1;
    int16_t pendingJump = 0;
    int16_t loopCount = 1;
    int32_t listId = 0;
    std::vector<BehaviourCommand> commands;
    // The event that gave the list; it may go first (its location unloaded while the list's actor
    // went on), and then the list runs as one without an owner.
    WeakRef<BehaviourEvent> ownerEvent;
    uint8_t waiting = 0;
    uint8_t flags = 0;
    uint8_t blockKind = 0;
};

// Parameter types of the commands: how an argument is shown in the editor and written in the text
// form.
enum BehaviourParamType : int {
    kBehaviourParamNone = 0,
    kBehaviourParamAnim = 1,      // the first argument's string, an animation name
    kBehaviourParamMoveAnim = 2,  // the same, naming a walk or idle set
    kBehaviourParamWeaponCode = 3,
    kBehaviourParamCharacter = 4,  // a side mask, written by its names
    kBehaviourParamFile = 5,
    kBehaviourParamSetFlag = 7,
    kBehaviourParamWaitFlag = 8,
    kBehaviourParamPoint = 9,  // an object id in the text form, a point once resolved
    kBehaviourParamInt = 10,
    kBehaviourParamFloat = 11,
    kBehaviourParamBool = 12,
    kBehaviourParamDialog = 13,
    kBehaviourParamCamera = 14,
};

// The editor's declaration of one parameter. Default and range are integers for ints, float bit
// patterns for floats; a bool's default low byte is its first check state. No range: both 0.
struct BehaviourParamDecl {
    int type = kBehaviourParamNone;
    std::string caption;
    std::string filter;
    int32_t defaultValue = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
};

// Clears the three declarations and fills them for a code 1 .. 66; false for any other code. Without
// captions only the types (what the stored forms need); with them also captions, defaults, ranges
// and filters for the editor. JUMP_TO_LABEL's second parameter is a bool only without captions: the
// editor does not show it.
class Location;

// The camera commands both interpreters run alike (an actor's list and the global slots).
// WAIT_FOR_CAM_ANIM: true while the named path's start or stop flag still holds the list back.
bool CameraAnimationPending(const BehaviourCommandList& list, const char* path);
// CLEAR_CAM_ANIM_FLAGS: both flags of the path back to 0.
void ClearCameraAnimationFlags(BehaviourCommandList& list, const char* path);
// SET_USER_CAM: the camera turns to the yaw of the path's first key.
void SetUserCameraFromPath(Location* location, const char* name);

bool DeclareBehaviourCommandParams(int code, BehaviourParamDecl* declarations, bool withCaptions);
