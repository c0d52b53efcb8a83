#pragma once
// Stand-in for behaviour-script command lists until the characters subsystem lands: the commands'
// names and codes, their arguments, the list's cursor, its owner event's flags and its saved form;
// the text form keeps every argument as the text it was read as.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/vector.h"

class ActionParam;
class BehaviourEvent;
class BehaviourManager;
class ChunkWriter;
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
    static constexpr uint32_t kStringBit = 1u << 19;  // shifted by the argument index
    static constexpr uint32_t kVectorBit = 1u << 22;
    static constexpr uint32_t kOwnedMask = 0xFE07FFFFu;  // clears the owned-string and owned-Vec3 bits

    BehaviourCommand() = default;
    explicit BehaviourCommand(int code) : flags(static_cast<uint32_t>(code) & kCodeMask) {}

    int Code() const { return static_cast<int>(flags & kCodeMask); }
    // The raw word of argument index (0 .. 2); a text argument is read as the text form's
    // hexadecimal word.
    int32_t Arg(int index) const;
    void SetArg(int index, int32_t value);
    // The word's bit pattern as a float.
    float FloatArg(int index) const;
    // The text of argument index, or null.
    const char* StringArg(int index) const;
    void SetStringArg(int index, const char* text);
    // The point of argument index, or null.
    const Vec3* VectorArg(int index) const;
    void SetPointVector(int index, const Vec3& point);

    void WriteText(FILE* file, int indent) const;
    void ReadText(ParconCursor& cursor);
    // The saved form inside a "comm" list: "data" (flags and words), then "str0".."str2" and
    // "vec0".."vec2" for the owned arguments.
    void Save(ChunkWriter& writer) const;
    void Load(Chunk* list);

    std::string name;  // as read from the text form (kept for a name without a code)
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
    // The owner event's flag (0 when it has none of that name); expected without an owner.
    int GetFlag(const char* flagName, int expected) const;
    // Sets the owner event's flag; nothing without an owner.
    void SetFlag(const char* flagName, int value);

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
    BehaviourEvent* ownerEvent = nullptr;  // not owned
    uint8_t waiting = 0;
    uint8_t flags = 0;
    uint8_t blockKind = 0;
};

// Fills the three argument declarations of a command; false for a code it does not know (every code
// here).
bool DeclareBehaviourCommandParams(int code, ActionParam* declarations, bool withCaptions);
