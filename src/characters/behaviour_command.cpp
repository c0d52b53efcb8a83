/*
 * Implements script commands and the lists that step through them, with a readable text form and a
 * tagged chunk form for both. A command's flags word holds its code in the low 16 bits and, above
 * that, bits telling whether each argument lives in args, strings or vectors. The setters keep
 * bits and storage in agreement, and the getters and savers trust the bits. A list adds a cursor
 * with a safe point that MarkBlock sets and RestoreSafePoint returns to, and reaches script flags
 * through its owner event.
 */
#include "characters/behaviour_command.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "foundation/chunk.h"
#include "foundation/chunk_reader.h"
#include "foundation/chunk_writer.h"
#include "foundation/parcon.h"

namespace {

// A name's position is its code less one: ANIM at index 0 is code 1. New names must go in at the
// place their code demands.
constexpr const char* kCommandNames[] = {
    "ANIM",           "ANIM_FREEZE",    "ATTACK_POINT",      "ATTACK_POINT_BLANK",   "ATTACK_OBJECT",
    "WALK_TO_POINT",  "WALK_TO_OBJECT", "ROT_TO_POINT",      "ROT_TO_OBJECT",        "WALK_MODE",
    "WALK_ANIM",      "WALK_START_ANIM", "WALK_SPEED",       "WALK_ENABLE",          "BACK_ENABLE",
    "AI_ON",          "IMMORTAL",       "EVENT",             "JUMP_TO_LABEL",        "LABEL",
    "WAIT",           "SET_FLAG",       "WAIT_FOR_FLAG",     "SET_CHARACTER",        "SET_ENEMY",
    "SET_COMMANDER",  "CLEAR_COMMANDER", "DEFENCE",          "SENSITIVE",            "STAY",
    "CLEAR_STAY",     "IDLE",           "SET_IDLE_ANIM",     "SET_HP",               "DAMAGE",
    "SET_POS",        "SET_SHIFT_Y",    "SET_SCALE",         "DIE",                  "REMOVE",
    "VISIBLE",        "PLAY_SOUND",     "SHOW_DIALOG",       "SHOW_HEAD_DIALOG",     "SHOW_NAME",
    "SHOW_INTERJECTION", "WAIT_FOR_HEAD_DIALOG", "WAIT_FOR_DIALOG", "PLAY_CAM_ANIM", "LOOK_AT_OBJECT",
    "SHAKE_CAM",      "WAIT_FOR_CAM_ANIM", "CLEAR_CAM_ANIM_FLAGS", "SET_USER_CAM",     "VILLAGE_ANIMS",
    "WEAPON",         "ADD_WEAPON",     "REMOVE_ACTIVE_WEAPON", "MOTION",            "UPDATE_ALWAYS",
    "BLOCK_BEGIN",    "BLOCK_END",      "RANDOM_BEGIN",      "RANDOM_END",           "FX",
    "STOP_EVENT_CALL",
};
constexpr int kCommandCount = static_cast<int>(sizeof(kCommandNames) / sizeof(kCommandNames[0]));
// This compares the count only; two swapped names would still compile and exchange their meanings.
static_assert(kCommandCount == kCmdStopEventCall, "a name for every command code");

bool CommandArgIndexValid(int index) { return index >= 0 && index < 3; }

const char* const kCommandStringTags[3] = {"str0", "str1", "str2"};
const char* const kCommandVectorTags[3] = {"vec0", "vec1", "vec2"};

}  // namespace

const char* BehaviourCommandName(int code) {
    return code >= 1 && code <= kCommandCount ? kCommandNames[code - 1] : nullptr;
}

int BehaviourCommandCode(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kCommandCount; ++i)
        if (std::strcmp(kCommandNames[i], name) == 0) return i + 1;
    return 0;
}

int32_t BehaviourCommand::Arg(int index) const {
    if (!CommandArgIndexValid(index)) return 0;
    // Base 16 matches the %x that WriteText uses for plain words, so text "10" reads as 16. Text
    // that does not start with a hexadecimal number gives 0.
    if (flags & (kStringBit << index))
        return static_cast<int32_t>(std::strtoul(strings[index].c_str(), nullptr, 16));
    return args[index];
}

void BehaviourCommand::SetArg(int index, int32_t value) {
    if (!CommandArgIndexValid(index)) return;
    // Both type bits of the argument go together: for index 1 these are bits 20 and 23. A string
    // bit left set would make Arg parse the cleared text instead of returning the new word.
    flags &= ~((kStringBit | kVectorBit) << index);
    strings[index].clear();
    args[index] = value;
}

// Works for text arguments too: "3f800000" is parsed to 0x3F800000, the bit pattern of 1.0.
float BehaviourCommand::FloatArg(int index) const { return std::bit_cast<float>(Arg(index)); }

const char* BehaviourCommand::StringArg(int index) const {
    return CommandArgIndexValid(index) && (flags & (kStringBit << index)) ? strings[index].c_str() : nullptr;
}

void BehaviourCommand::SetStringArg(int index, const char* text) {
    if (!CommandArgIndexValid(index)) return;
    flags = (flags & ~(kVectorBit << index)) | (kStringBit << index);
    // Null is stored as empty text, and the argument still counts as a text argument because its
    // bit is set.
    strings[index] = text ? text : "";
    args[index] = 0;
}

const Vec3* BehaviourCommand::VectorArg(int index) const {
    // The pointer leads into this command, so it goes stale when the list's command vector grows
    // or the command is destroyed.
    return CommandArgIndexValid(index) && (flags & (kVectorBit << index)) ? &vectors[index] : nullptr;
}

void BehaviourCommand::SetPointVector(int index, const Vec3& point) {
    if (!CommandArgIndexValid(index)) return;
    // The point-id bit goes with the id the point replaces.
    flags = (flags & ~((kStringBit | (1u << 16)) << index)) | (kVectorBit << index);
    strings[index].clear();
    vectors[index] = point;
    args[index] = 0;
}

void BehaviourCommand::WriteText(FILE* file, int indent) const {
    // The name as read wins over the code's name, so a word without a code survives reading and
    // writing.
    const char* written = !name.empty() ? name.c_str() : BehaviourCommandName(Code());
    std::fprintf(file, "%s[%s %d", std::string(static_cast<size_t>(indent), '\t').c_str(), written ? written : "",
                 0);
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if ((flags & ((kStringBit | kVectorBit) << i)) || args[i] != 0) count = i + 1;
    for (int i = 0; i < count; ++i) {
        if (const char* text = StringArg(i))
            std::fprintf(file, " [\"%s\"]", ParconEscapeQuoted(text).c_str());
        else
            std::fprintf(file, " [%x]", static_cast<unsigned>(args[i]));
    }
    std::fputs("]\n", file);
}

void BehaviourCommand::ReadText(ParconCursor& cursor) {
    name = cursor.NextString(false, "");
    // An unknown name gives code 0, and the assignment also clears all type bits of an earlier
    // use.
    flags = static_cast<uint32_t>(BehaviourCommandCode(name.c_str()));
    // The number after the name is read only to move past it; WriteText always puts 0 there.
    cursor.NextInt(false, 0);
    int index = 0;
    while (cursor.Next() && index < 3) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        ParconCursor inner(list);
        // Even a bare hexadecimal word is kept as text, and Arg converts it on demand. Entries
        // that are not lists use up no argument index.
        SetStringArg(index++, inner.NextString(false, ""));
    }
}

void BehaviourCommand::Save(ChunkWriter& writer) const {
    int32_t words[3];
    // Text and vector arguments save a 0 word here, as their content follows under its own tag.
    for (int i = 0; i < 3; ++i) words[i] = (flags & ((kStringBit | kVectorBit) << i)) ? 0 : args[i];
    writer.AddInts(4, "data", flags, words[0], words[1], words[2]);
    for (int i = 0; i < 3; ++i) {
        if (const char* text = StringArg(i)) writer.AddString(kCommandStringTags[i], text);
        if (const Vec3* point = VectorArg(i)) writer.AddFloats(3, kCommandVectorTags[i], point->x, point->y, point->z);
    }
}

void BehaviourCommand::Load(Chunk* list) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        if (tag == MakeTag("data")) {
            // The mask clears bits 19 to 24, so no argument claims a text or point that has not
            // been loaded. The setters below turn each bit on again when its child arrives, which
            // is why "data" must come before the "str" and "vec" children.
            flags = static_cast<uint32_t>(reader.GetInt(0, true)) & kOwnedMask;
            for (int i = 0; i < 3; ++i) args[i] = reader.GetInt(0, true);
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            if (tag == MakeTag(kCommandStringTags[i])) {
                SetStringArg(i, reader.GetString("", false));
            } else if (tag == MakeTag(kCommandVectorTags[i])) {
                const float* v = reader.GetVec3(false);
                SetPointVector(i, Vec3{v[0], v[1], v[2]});
            }
        }
    }
}

BehaviourCommandList* BehaviourCommandList::Clone() const {
    // The caller owns the copy. It has no owner event, so GetFlag returns the expected value and
    // SetFlag does nothing until one is assigned.
    auto* copy = new BehaviourCommandList;
    copy->commands = commands;
    copy->loopCount = loopCount;
    copy->listId = listId;
    copy->flags = flags;
    return copy;
}

void BehaviourCommandList::ResetPosition() {
    step = 0;
    safePoint = -1;
    pendingJump = 0;
    blockKind = 0;
}

void BehaviourCommandList::RestoreSafePoint() {
    if (safePoint < 0) return;
    // The safe point itself stays, so a second interruption can return to the same step.
    step = safePoint;
    pendingJump = 0;
}

void BehaviourCommandList::MarkBlock(int code) {
    // Inside a block walks leave the safe point alone, so an interruption restarts the whole block
    // instead of its latest walk.
    if ((code == 6 || code == 7) && (flags & 1) && blockKind != 61) {
        safePoint = step;
        blockKind = static_cast<uint8_t>(code);
    } else if (code == 61) {
        blockKind = 61;
        // With the block opening at step 4 of 10 commands the safe point is 5. If the opening is
        // the last command, the point stays on it and so within the list.
        safePoint = step + 1 < static_cast<int>(commands.size()) ? static_cast<int16_t>(step + 1) : step;
        pendingJump = 0;
    } else if (code == 62) {
        safePoint = -1;
        blockKind = 0;
    }
}

int BehaviourCommandList::FindCode(int from, int code) const {
    // The whole word is compared, type bits included. A plain code 62 matches, but code 20 with
    // text in argument 0 has the word 524308 and is not found as 20.
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(commands.size()); ++i)
        if (commands[static_cast<size_t>(i)].flags == static_cast<uint32_t>(code)) return i;
    return -1;
}

int BehaviourCommandList::GetFlag(const char* flagName, int expected) const {
    // Returning the expected value lets a comparison against it succeed when there is no event to
    // ask.
    if (!ownerEvent) return expected;
    return ownerEvent->flags ? ownerEvent->flags->Lookup(flagName, nullptr) : 0;
}

void BehaviourCommandList::SetFlag(const char* flagName, int value) {
    if (!ownerEvent || !flagName) return;
    // The flag set is created on the first write; until then GetFlag reports 0 for every name of
    // this event.
    if (!ownerEvent->flags) {
        ownerEvent->flags = new FlagSet;
        ownerEvent->flags->owner = ownerEvent;
    }
    ownerEvent->flags->GetOrAdd(flagName, value, nullptr);
}

void BehaviourCommandList::WriteText(FILE* file, int indent) const {
    std::fprintf(file, "%d %d %d %d\n", listId, loopCount, step, flags);
    for (const BehaviourCommand& command : commands) command.WriteText(file, indent);
}

void BehaviourCommandList::ReadText(ParconCursor& cursor) {
    listId = cursor.NextInt(false, 0);
    loopCount = static_cast<int16_t>(cursor.NextInt(false, 1));
    step = static_cast<int16_t>(cursor.NextInt(false, 0));
    // The fourth number is optional: when a command list follows directly, flags keeps its value
    // and the list is left for the loop below.
    if (cursor.IsNextString()) flags = static_cast<uint8_t>(cursor.NextInt(false, 0));
    while (cursor.NextList()) {
        ParconCursor inner(cursor.CurrentList());
        // Commands are appended, so reading into a list that already has some keeps those in
        // front.
        commands.emplace_back().ReadText(inner);
    }
}

void BehaviourCommandList::Save(ChunkWriter& writer) const {
    writer.AddShorts(2, "idlp", listId, loopCount);
    writer.AddShorts(2, "step", step, pendingJump);
    if (safePoint != 0) writer.AddShorts(2, "safe", safePoint, blockKind);
    // Left out when both are 0, which is what a new list holds anyway.
    if (flags != 0 || waiting != 0) writer.AddChars(2, "par", flags, waiting);
    for (const BehaviourCommand& command : commands) {
        writer.BeginList("comm", 0);
        command.Save(writer);
        writer.EndList(false);
    }
    // A pointer cannot be saved, so the event's id stands for it; an event with id 0 is not
    // recorded.
    if (ownerEvent && ownerEvent->id != 0) writer.AddInt("flag", ownerEvent->id);
}

void BehaviourCommandList::Load(Chunk* list, BehaviourManager* manager) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        if (tag == MakeTag("step")) {
            step = static_cast<int16_t>(reader.GetInt(0, true));
            pendingJump = static_cast<int16_t>(reader.GetInt(0, true));
        } else if (tag == MakeTag("idlp")) {
            listId = static_cast<int16_t>(reader.GetInt(0, true));
            loopCount = static_cast<int16_t>(reader.GetInt(1, true));
        } else if (tag == MakeTag("comm") && reader.Current()->type == 'L') {
            commands.emplace_back().Load(reader.Current());
        } else if (tag == MakeTag("par")) {
            flags = static_cast<uint8_t>(reader.GetInt(0, true));
            waiting = reader.GetInt(0, true) != 0 ? 1 : 0;
        } else if (tag == MakeTag("safe")) {
            // A missing value falls back to -1, meaning no safe point, because 0 would be a valid
            // step.
            safePoint = static_cast<int16_t>(reader.GetInt(-1, true));
            blockKind = static_cast<uint8_t>(reader.GetInt(0, true));
        } else if (tag == MakeTag("flag") && manager) {
            // The id is looked up at once, so the manager must already hold the event when the
            // list is loaded.
            ownerEvent = manager->FindAnyEvent(reader.GetInt(0, false));
        }
    }
}

bool DeclareBehaviourCommandParams(int, ActionParam*, bool) { return false; }
