/*
 * Stores script commands and the list that runs through them. Each of a command's three arguments
 * is a raw word, an owned string or an owned point, and bits in the flags word, shifted by the
 * argument index, tell which. The list keeps a cursor, a safe point to resume from after an
 * interruption, and a link to its owner event, whose flags it reads and sets. Saving writes the
 * command words before the owned values, and loading depends on that order.
 */
#include "characters/ai/behaviour_command.h"

#include <bit>

#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/random.h"

namespace {

bool CommandArgIndexValid(int index) { return index >= 0 && index < 3; }

const char* const kCommandStringTags[3] = {"str0", "str1", "str2"};
const char* const kCommandVectorTags[3] = {"vec0", "vec1", "vec2"};

}  // namespace

// An index outside 0 to 2 reads as 0, which looks the same as a stored 0.
int32_t BehaviourCommand::Arg(int index) const { return CommandArgIndexValid(index) ? args[index] : 0; }

int32_t BehaviourCommand::PointId(int index) const {
    return CommandArgIndexValid(index) && (flags & (kPointIdBit << index)) ? args[index] : 0;
}

// Dropping the string and point bits makes the word the live value again. The point-id bit stays,
// so on a point argument the new value is read as an object id.
void BehaviourCommand::SetArg(int index, int32_t value) {
    if (!CommandArgIndexValid(index)) return;
    flags &= ~((kStringBit | kVectorBit) << index);
    strings[index].clear();
    args[index] = value;
}

// Reinterprets the bits and converts nothing: the word 0x3F800000 gives 1.0, while an integer 1
// gives a tiny fraction.
float BehaviourCommand::FloatArg(int index) const { return std::bit_cast<float>(Arg(index)); }

// The pointer leads into the command's own string, so it must not be kept past a change to that
// argument or the command's end.
const char* BehaviourCommand::StringArg(int index) const {
    return CommandArgIndexValid(index) && (flags & (kStringBit << index)) ? strings[index].c_str() : nullptr;
}

const char* BehaviourCommand::NameArg(int index) const {
    const char* text = StringArg(index);
    return text && *text ? text : nullptr;
}

// Null text is stored as an empty string with its bit set: StringArg then returns an empty text,
// and NameArg returns null.
void BehaviourCommand::SetStringArg(int index, const char* text) {
    if (!CommandArgIndexValid(index)) return;
    flags = (flags & ~(kVectorBit << index)) | (kStringBit << index);
    strings[index] = text ? text : "";
    args[index] = 0;
}

const Vec3* BehaviourCommand::VectorArg(int index) const {
    return CommandArgIndexValid(index) && (flags & (kVectorBit << index)) ? &vectors[index] : nullptr;
}

void BehaviourCommand::SetPointVector(int index, const Vec3& point) {
    if (!CommandArgIndexValid(index)) return;
    // The point-id bit goes with the id the point replaces.
    flags = (flags & ~((kStringBit | kPointIdBit) << index)) | (kVectorBit << index);
    strings[index].clear();
    vectors[index] = point;
    args[index] = 0;
}

void BehaviourCommand::Save(ChunkWriter& writer) const {
    int32_t words[3];
    // Owned arguments go out as 0 here, since their values follow in elements of their own.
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
            // The owned bits are cleared on reading and set again by the string and vector
            // elements that follow. Were "data" read after them, it would wipe those bits and the
            // owned values would no longer be found.
            flags = static_cast<uint32_t>(reader.GetInt(0, true)) & kOwnedMask;
            for (int i = 0; i < 3; ++i) args[i] = reader.GetInt(0, true);
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            if (tag == MakeTag(kCommandStringTags[i])) {
                SetStringArg(i, reader.GetString("", false));
            } else if (tag == MakeTag(kCommandVectorTags[i])) {
                // A short element gives 0 for the values it lacks.
                const float x = reader.GetFloat(0.0f, true), y = reader.GetFloat(0.0f, true);
                SetPointVector(i, Vec3{x, y, reader.GetFloat(0.0f, true)});
            }
        }
    }
}

// The caller owns the new list.
BehaviourCommandList* BehaviourCommandList::Clone() const {
    auto* copy = new BehaviourCommandList;
    copy->commands = commands;
    copy->loopCount = loopCount;
    copy->listId = listId;
    copy->flags = flags;
    return copy;
}

// Only the cursor state is reset; loopCount, waiting and the owner link stay as they are.
void BehaviourCommandList::ResetPosition() {
    step = 0;
    safePoint = -1;
    pendingJump = 0;
    blockKind = 0;
}

// The safe point itself is kept, so a second interruption returns to the same step.
void BehaviourCommandList::RestoreSafePoint() {
    if (safePoint < 0) return;
    step = safePoint;
    pendingJump = 0;
}

// Works from the current step, so it must be called while the cursor still stands on the command
// whose code is passed.
void BehaviourCommandList::MarkBlock(int code) {
    // Inside an open block walks leave the safe point alone; otherwise an interruption would
    // resume in the middle of the block and not at its start.
    if ((code == 6 || code == 7) && (flags & 1) && blockKind != 61) {
        safePoint = step;
        blockKind = static_cast<uint8_t>(code);
    } else if (code == 61) {
        blockKind = 61;
        // In a list of 10 commands, a block opened at step 4 resumes at 5. One opened at step 9
        // has no command after it and resumes at 9 itself.
        safePoint = step + 1 < static_cast<int>(commands.size()) ? static_cast<int16_t>(step + 1) : step;
        pendingJump = 0;
    } else if (code == 62) {
        safePoint = -1;
        blockKind = 0;
    }
}

// Since the whole flags word is compared, a command that carries a string, point or point-id bit
// does not match its bare code. A negative start searches from 0.
int BehaviourCommandList::FindCode(int from, int code) const {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(commands.size()); ++i)
        if (commands[static_cast<size_t>(i)].flags == static_cast<uint32_t>(code)) return i;
    return -1;
}

// When several commands carry the same label, the first one wins.
int BehaviourCommandList::FindLabel(int32_t label) const {
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i].flags == static_cast<uint32_t>(kCmdLabel) && commands[i].Arg(0) == label)
            return static_cast<int>(i);
    return -1;
}

bool BehaviourCommandList::JumpToLabel(const BehaviourCommand& command) {
    // A chance of 30 lets the rolls 1 to 30 through; 100 jumps whenever the label exists and 0
    // does not jump.
    if (RandomInt(1, 100) > command.Arg(2)) return false;
    const int label = FindLabel(command.Arg(0));
    if (label < 0) return false;
    step = static_cast<int16_t>(label);
    pendingJump = 0;
    return true;
}

// Makes the set on first use and points it back to its event, so later calls share the same one.
FlagSet* BehaviourCommandList::OwnerFlags() {
    BehaviourEvent* event = ownerEvent.Get();
    if (!event) return nullptr;
    if (!event->flags) {
        event->flags = new FlagSet;
        event->flags->owner = event;
    }
    return event->flags;
}

// Reading creates no set: an event without one answers 0, whatever value is expected.
int BehaviourCommandList::GetFlag(const char* flagName, int expected) const {
    const BehaviourEvent* event = ownerEvent.Get();
    if (!event) return expected;
    return event->flags ? event->flags->Lookup(flagName, nullptr) : 0;
}

void BehaviourCommandList::SetFlag(const char* flagName, int value) {
    if (!flagName) return;
    if (FlagSet* set = OwnerFlags()) set->GetOrAdd(flagName, value, nullptr);
}

void BehaviourCommandList::Save(ChunkWriter& writer) const {
    writer.AddShorts(2, "idlp", listId, loopCount);
    writer.AddShorts(2, "step", step, pendingJump);
    // Kept whenever it differs from a new list's: a walk at the first command resumes at 0.
    if (safePoint != -1 || blockKind != 0) writer.AddShorts(2, "safe", safePoint, blockKind);
    // Left out when both are 0, which is what a new list starts with.
    if (flags != 0 || waiting != 0) writer.AddChars(2, "par", flags, waiting);
    for (const BehaviourCommand& command : commands) {
        writer.BeginList("comm", 0);
        command.Save(writer);
        writer.EndList();
    }
    // An event with id 0 is not written, and the loaded list then has no owner.
    if (const BehaviourEvent* event = ownerEvent.Get(); event && event->id != 0) writer.AddInt("flag", event->id);
}

// Commands are appended to those already present, so loading belongs on a new list.
void BehaviourCommandList::Load(Chunk* list, BehaviourManager* manager) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        if (tag == MakeTag("step")) {
            step = static_cast<int16_t>(reader.GetInt(0, true));
            pendingJump = static_cast<int16_t>(reader.GetInt(0, true));
        } else if (tag == MakeTag("idlp")) {
            listId = static_cast<int16_t>(reader.GetInt(0, true));
            // A missing loop count reads as 1, the same as in a new list.
            loopCount = static_cast<int16_t>(reader.GetInt(1, true));
        } else if (tag == MakeTag("comm") && reader.Current()->type == 'L') {
            commands.emplace_back().Load(reader.Current());
        } else if (tag == MakeTag("par")) {
            flags = static_cast<uint8_t>(reader.GetInt(0, true));
            waiting = reader.GetInt(0, true) != 0 ? 1 : 0;
        } else if (tag == MakeTag("safe")) {
            // The fallback is -1 and not 0, because 0 is a real step to resume from.
            safePoint = static_cast<int16_t>(reader.GetInt(-1, true));
            blockKind = static_cast<uint8_t>(reader.GetInt(0, true));
        } else if (tag == MakeTag("flag") && manager) {
            ownerEvent = manager->FindAnyEvent(reader.GetInt(0, false));
        }
    }
}
