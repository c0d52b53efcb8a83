#pragma once
// What the skeleton, mesh and animation text files share: blocks walked item by item with
// case-sensitive keywords, numbers read as their longest leading decimal number, name words of
// bounded length, and the per-bone keywords with the rule that turns a chain of them into bone
// rotations and translations.

#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

#include <cstddef>
#include <string>

class ParconCursor;
struct ParconList;

// Bones one chain (one skeleton object, one animation block) may hold.
constexpr int kMaxChainBones = 16;
// Keywords and name words fit 256-byte buffers in the files' writers.
constexpr size_t kMaxTextWord = 255;

// One bone of a chain as its keywords give it.
struct BoneWorkRecord {
    CalQuaternion rotation;       // "QUATERNION": relative to the parent
    CalQuaternion absRotation;    // "QUATERNIONabsmatrix": the object's, used from the first bone
    CalQuaternion prismRotation;  // "QUATERNION-PRISM": kept, never used
    float length = 0;             // "len"
    CalVector origin;             // "origin": the object's placement, used from the first bone
};

// The next item as its longest leading decimal number (sign, digits, point, exponent); 0 for a word
// without one or for a list. No item left is Parcon's missing-value error.
float NextDecimal(ParconCursor& cursor);
// A text's longest leading decimal number as above; 0 for null.
float ParseDecimal(const char* text);

// The next item as a name word of at most maxLength characters. Null, with a reason naming what was
// read, when it is a list or longer; no item left is Parcon's missing-value error.
const char* NextNameWord(ParconCursor& cursor, size_t maxLength, const char* what, std::string* reason);

// Walks a Bones or Frame list: the per-bone keywords fill bones[index] and "end" closes the bone,
// starting at index 0; other words and lists are passed over, except "time" when time is given.
// *closed receives the number of bones closed. False, with a reason, when a keyword would reach a
// bone past kMaxChainBones.
bool ReadBoneList(ParconList* list, BoneWorkRecord* bones, int* closed, float* time, std::string* reason);

// A bone's rotation and translation relative to its parent.
struct BonePose {
    CalQuaternion rotation;
    CalVector translation;
};

// The bone-chain rule: the first bone takes the object's placement (its absolute rotation times its
// own, conjugated, at its origin); each later bone its own rotation conjugated, placed at the
// parent's length along x. Fills poses[0 .. count); the records stay as read, since a later chain
// of a skeleton file starts from what an earlier one left in them.
void ApplyBoneChainRule(const BoneWorkRecord* bones, int count, BonePose* poses);

// "<file>: <reason>" into *error (when given); the file is the one the list came from, or path.
void SetTextFileError(std::string* error, const std::string& path, const ParconList* list, const std::string& reason);
