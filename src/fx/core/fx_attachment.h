#pragma once
// How a definition file (a character, an item, a missile, a spell) names an effect that belongs to
// it: the effect file, up to two bones of the object's skeletal model (resolved at once when the
// definition is read with a model, otherwise kept as names and resolved when the effect is
// spawned), a count, an extra rotation, a name and state flags. One definition serves every object
// made from it and holds one use of its effect's library entry.
//
// Syntax of one definition, a nested list whose own name is ignored:
//   [ (name torch) (state REMOVE_ON_DIE) data\fx\flame.glow hand_r ]
//   nested lists first ("name", "state"), then the effect file, then optionally one of:
//     40                    count: with no bone, the height above the object's origin
//     hand_r                the first bone; then optionally a count or a second bone's name
//     [hand_r Y 0.5]        the first bone and a rotation (fx_rotation.h)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/math/matrix.h"

class CalBone;
class ChunkWriter;
class ParconCursor;
class SkeletalModelInstance;
struct Chunk;
struct EffectLibraryEntry;

// FxAttachment::stateFlags.
enum : uint8_t {
    kFxRemoveOnDie = 1,  // the owner removes the attachment when it dies
    kFxDontSave = 2,     // the owner does not save it
};

// "REMOVE_ON_DIE" 1, "DONT_SAVE" 2, any other word 0 (letter case counts).
uint8_t FxStateFromName(const char* word);

class FxAttachment;
using FxAttachmentList = std::vector<std::unique_ptr<FxAttachment>>;

class FxAttachment {
public:
    // Bone names kept from a definition read without a model.
    struct BoneNames {
        std::optional<std::string> first, second;
    };

    FxAttachment();
    // Gives the library entry's use back.
    ~FxAttachment();
    FxAttachment(const FxAttachment&) = delete;
    FxAttachment& operator=(const FxAttachment&) = delete;

    // A definition for every following item of the list that is a list and reads (Parse), with
    // extraState ORed into its state flags; other items and definitions that fail are dropped.
    static void ParseList(ParconCursor& list, FxAttachmentList& out, SkeletalModelInstance* model, uint8_t extraState);
    // One definition from the cursor on its list; false when it names no file, the file does not
    // load, or (with a model) a named bone is missing.
    bool Parse(ParconCursor& definition, SkeletalModelInstance* model);
    // Takes the effect file's entry (giving back an earlier one, with its bones and count), the
    // count and the bones; false when the file does not load or a named bone is missing.
    bool Set(const char* effectFile, SkeletalModelInstance* model, const char* firstBone, const char* secondBone,
             int32_t newCount);
    // Nothing without a first name. With a model the bones are found by name (with one name and a
    // count above 0, the second bone lies count places after the first); without one the names are
    // kept. False when a named bone is missing on the model.
    bool SetBones(SkeletalModelInstance* model, const char* firstName, const char* secondName);
    // The bones to spawn on: the definition's own when it keeps no names; otherwise found on the
    // model (false without one), a missing name giving the default. With one name and a count of 1
    // or more: the first bone (no default) and the one count places after it; with one name and no
    // count the second bone is left as the caller set it.
    bool ResolveBones(SkeletalModelInstance* model, CalBone** first, CalBone** second, CalBone* defaultFirst,
                      CalBone* defaultSecond) const;
    // Turns resolved bones back into their names, for a model about to go: its bones go with it.
    void KeepBoneNames();
    // The same entry (one more use), count, state, name and rotation; bones found again by name on
    // the model, or kept names copied when there is none.
    std::unique_ptr<FxAttachment> Clone(SkeletalModelInstance* model) const;
    static void CopyList(FxAttachmentList& out, const FxAttachmentList& source, SkeletalModelInstance* model);

    // "file", then "bon1", "bon2", "par", "stat", "rot", "name" when set, into the current list;
    // nothing without an entry.
    void WriteSave(ChunkWriter& writer) const;
    // A definition from a saved list whose first child is "file"; none when that is missing, lies
    // outside the data folders or no longer loads. Bones are found on the model when one is given.
    static std::unique_ptr<FxAttachment> ReadSave(Chunk* list, SkeletalModelInstance* model);
    // A list tagged tag with one "fxT" list per definition; nothing for an empty list.
    static void WriteList(ChunkWriter& writer, const FxAttachmentList& list, const char* tag);
    // Appends every definition of a saved list that reads back.
    static void ReadList(Chunk* list, FxAttachmentList& out, SkeletalModelInstance* model);

    // Byte-wise order of names, for lists whose definitions are all named.
    static int CompareByName(const FxAttachment* a, const FxAttachment* b);
    static int CompareNameKey(const char* name, const FxAttachment* definition);

    EffectLibraryEntry* libraryEntry = nullptr;  // one use held
    CalBone* bone1 = nullptr;                    // resolved on a model
    CalBone* bone2 = nullptr;
    int32_t count = 0;                           // "par"
    std::string name;                            // empty: none
    uint8_t stateFlags = 0;                      // kFxRemoveOnDie, kFxDontSave, and the reader's bits
    std::optional<BoneNames> boneNames;          // kept without a model
    uint8_t rotationFlags = 0;                   // bit 0 orient like the bone; bit 1 apply rotation on top
    Mat3 rotation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

private:
    void ReleaseEntry();
};

// The "rot" save chunk of attachments: the flags byte, then the nine floats of the rotation row by
// row when bit 1 is set.
void WriteFxRotation(ChunkWriter& writer, uint8_t flags, const Mat3& rotation);
// The matrix is taken only from a whole 37-byte chunk; a shorter one gives the flags alone.
void ReadFxRotation(Chunk* chunk, uint8_t* flags, Mat3* rotation);

// A list of names shared, with a use count, by an object and its copies.
class SharedNameList {
public:
    // A new list with one use.
    static SharedNameList* Create(std::vector<std::string> names);
    // The same list with one more use; none stays none.
    static SharedNameList* AddRef(SharedNameList* list);
    // Gives one use back; the last one frees the list.
    static void Release(SharedNameList* list);

    std::vector<std::string> names;
    int32_t uses = 1;

private:
    explicit SharedNameList(std::vector<std::string> list) : names(std::move(list)) {}
};
