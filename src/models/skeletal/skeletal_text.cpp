/*
 * Turns the items of a parsed text file into floats, bounded names and bone records, and a chain
 * of such records into poses relative to each parent. A number passes through up to three stages:
 * its decimal prefix is measured, a short one is converted with a single float operation, and the
 * rest go to std::from_chars, with ParconAtof for values out of range. ReadBoneList classifies
 * each word and takes the values behind it from the same cursor. ApplyBoneChainRule works on the
 * records filled that way, so it runs afterwards. The caller owns the records, and a reading
 * changes only fields whose keywords appear.
 */
#include "models/skeletal/skeletal_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "foundation/formats/parcon.h"
#include "foundation/formats/key_table.h"

namespace {

// The words of a bone in a skeleton or animation text file.
constexpr auto kBoneTextWords = MakeKeyTable("skeleton text bone", "*.raw",
    "origin",
    "len",
    "end",
    "time",
    "QUATERNION",
    "QUATERNIONabsmatrix",
    "QUATERNION-PRISM");
const KeyTableRegistration kBoneTextWordsRegistered(kBoneTextWords);

}  // namespace

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest decimal number at the start of text; 0 when there is none.
size_t DecimalPrefix(const char* text) {
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-') ++i;
    size_t digits = 0;
    while (IsDigit(text[i])) ++i, ++digits;
    if (text[i] == '.') {
        ++i;
        while (IsDigit(text[i])) ++i, ++digits;
    }
    // A sign or a point alone is no number: "-." gives 0, while "5." and ".5" both give 2.
    if (digits == 0) return 0;
    if (text[i] == 'e' || text[i] == 'E') {
        // The exponent counts only with a digit behind it: "12e" gives 2 and leaves the letter
        // out, "12e+5x" gives 5.
        size_t e = i + 1;
        if (text[e] == '+' || text[e] == '-') ++e;
        if (IsDigit(text[e])) {
            while (IsDigit(text[e])) ++e;
            i = e;
        }
    }
    return i;
}

// The decimal number of text[0 .. length) (as DecimalPrefix takes it) into *value when its digits
// and its power of ten are both exact floats: then one multiplication or division rounds once, as
// a full conversion does, and gives the same float. False for any other number.
bool ShortDecimal(const char* text, size_t length, float* value) {
    // The table ends at 1e10 because 5 to the 10th, 9765625, still fits a float's 24-bit
    // significand and 5 to the 11th does not; a larger power would already be rounded.
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr uint32_t kExactDigits = 1u << 24;  // every whole number up to here is a float
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '+' || text[0] == '-') ++i;
    uint32_t digits = 0;
    int exponent = 0;
    bool point = false;
    for (; i < length; ++i) {
        const char c = text[i];
        if (c == '.') {
            point = true;
            continue;
        }
        if (!IsDigit(c)) break;
        // Tested before the digit is added: the bound is 1677720, and 1677720 * 10 + 9 = 16777209
        // stays within 2 to the 24th. Leading zeros cost nothing, but trailing ones count as
        // digits.
        if (digits > (kExactDigits - 9) / 10) return false;
        digits = digits * 10 + static_cast<uint32_t>(c - '0');
        if (point) --exponent;
    }
    if (i < length) {
        // An exponent: 'e' or 'E', a sign, digits.
        ++i;
        const bool down = text[i] == '-';
        if (text[i] == '+' || text[i] == '-') ++i;
        int written = 0;
        for (; i < length; ++i) {
            // Stopping once the value is above 100 keeps it at 1009 or less, so a long row of
            // exponent digits cannot overflow.
            if (written > 100) return false;
            written = written * 10 + (text[i] - '0');
        }
        exponent += down ? -written : written;
    }
    // The written exponent and the digits after the point are already combined: "1.5e3" has digits
    // 15 and exponent -1 + 3 = 2, giving 15 * 100 = 1500.
    if (exponent < -10 || exponent > 10) return false;
    float result = static_cast<float>(digits);
    // A negative exponent divides, since 0.1 and its powers are not exact floats: "12.5" is 125 /
    // 10.
    result = exponent < 0 ? result / kPowers[-exponent] : result * kPowers[exponent];
    *value = negative ? -result : result;
    return true;
}

}  // namespace

float NextDecimal(ParconCursor& cursor) {
    return ParseDecimal(cursor.NextString(true, nullptr));
}

float ParseDecimal(const char* text) {
    if (!text) return 0;
    // Only the decimal form: the C library would also take "inf", "nan" and hexadecimal numbers,
    // which no writer of these files produces.
    const size_t length = DecimalPrefix(text);
    if (length == 0) return 0;
    float value = 0;
    if (ShortDecimal(text, length, &value)) return value;
    // std::from_chars takes a leading minus but rejects a plus, so the plus is stepped over; the
    // end is still measured from text.
    const char* first = text[0] == '+' ? text + 1 : text;
    const std::from_chars_result result = std::from_chars(first, text + length, value);
    if (result.ec == std::errc()) return value;
    // Out of range: saturated or flushed to zero as the C library does it.
    return ParconAtof(std::string(text, length).c_str());
}

const char* NextNameWord(ParconCursor& cursor, size_t maxLength, const char* what, std::string* reason) {
    const char* text = cursor.NextString(true, nullptr);
    if (!text) {
        *reason = std::string(what) + " is followed by a list instead of a name";
        return nullptr;
    }
    // The terminator is not counted, so a limit of 127 admits exactly what a 128-byte buffer
    // holds.
    if (std::strlen(text) > maxLength) {
        *reason = std::string(what) + " " + std::string(text).substr(0, 32) + "... is longer than " +
                  std::to_string(maxLength) + " characters";
        return nullptr;
    }
    return text;
}

namespace {

enum class BoneKeyword { None, Origin, Length, Rotation, AbsRotation, PrismRotation, End, Time };

// The first letter picks the few words worth comparing, and an empty word falls to the default.
// The whole word must match, so "QUATERNION" is not taken for its longer relatives.
BoneKeyword ClassifyBoneWord(const char* word) {
    switch (word[0]) {
        case 'o': return std::strcmp(word, kBoneTextWords("origin")) == 0 ? BoneKeyword::Origin : BoneKeyword::None;
        case 'l': return std::strcmp(word, kBoneTextWords("len")) == 0 ? BoneKeyword::Length : BoneKeyword::None;
        case 'e': return std::strcmp(word, kBoneTextWords("end")) == 0 ? BoneKeyword::End : BoneKeyword::None;
        case 't': return std::strcmp(word, kBoneTextWords("time")) == 0 ? BoneKeyword::Time : BoneKeyword::None;
        case 'Q':
            if (std::strcmp(word, kBoneTextWords("QUATERNION")) == 0) return BoneKeyword::Rotation;
            if (std::strcmp(word, kBoneTextWords("QUATERNIONabsmatrix")) == 0) return BoneKeyword::AbsRotation;
            if (std::strcmp(word, kBoneTextWords("QUATERNION-PRISM")) == 0) return BoneKeyword::PrismRotation;
            return BoneKeyword::None;
        default: return BoneKeyword::None;
    }
}

// Separate statements fix the order in which items leave the cursor: x, y, z, then w.
void ReadQuaternion(ParconCursor& c, CalQuaternion& q) {
    q.x = NextDecimal(c);
    q.y = NextDecimal(c);
    q.z = NextDecimal(c);
    q.w = NextDecimal(c);
}

}  // namespace

// The bones array must hold kMaxChainBones records. Values go to the bone still open, and a
// repeated keyword overwrites the earlier value. Keywords after the last "end" still change the
// next record, though *closed does not count it.
bool ReadBoneList(ParconList* list, BoneWorkRecord* bones, int* closed, float* time, std::string* reason) {
    ParconCursor c(list);
    int index = 0;
    while (c.Next()) {
        const char* word = c.CurrentText();
        if (!word) continue;
        const BoneKeyword keyword = ClassifyBoneWord(word);
        if (keyword == BoneKeyword::None) continue;
        // Handled before the bone limit because it belongs to no bone, so a "time" after the
        // sixteenth "end" is still accepted. Without a time pointer, its value is passed over as
        // an unknown word in the next round.
        if (keyword == BoneKeyword::Time) {
            if (time) *time = NextDecimal(c);
            continue;
        }
        // After sixteen "end" words index is 16, and a further bone keyword is refused before
        // bones[16] is touched.
        if (index >= kMaxChainBones) {
            *closed = index;
            *reason = std::string("a ") + (list->Name() ? list->Name() : "bone") + " list gives more than " +
                      std::to_string(kMaxChainBones) + " bones";
            return false;
        }
        BoneWorkRecord& bone = bones[index];
        switch (keyword) {
            case BoneKeyword::End: ++index; break;
            case BoneKeyword::Length: bone.length = NextDecimal(c); break;
            case BoneKeyword::Origin:
                bone.origin.x = NextDecimal(c);
                bone.origin.y = NextDecimal(c);
                bone.origin.z = NextDecimal(c);
                break;
            case BoneKeyword::Rotation: ReadQuaternion(c, bone.rotation); break;
            case BoneKeyword::AbsRotation: ReadQuaternion(c, bone.absRotation); break;
            case BoneKeyword::PrismRotation: ReadQuaternion(c, bone.prismRotation); break;
            default: break;
        }
    }
    *closed = index;
    return true;
}

void ApplyBoneChainRule(const BoneWorkRecord* bones, int count, BonePose* poses) {
    for (int k = 0; k < count; ++k) {
        BonePose& pose = poses[k];
        if (k == 0) {
            // Starting from the identity replaces whatever the caller's pose held before the two
            // rotations are multiplied in.
            pose.rotation = CalQuaternion(0, 0, 0, 1);
            pose.rotation *= bones[0].absRotation;
            pose.rotation *= bones[0].rotation;
            pose.translation = bones[0].origin;
        } else {
            pose.rotation = bones[k].rotation;
            // The offset comes from the previous record: if bone 0 has length 4, bone 1 sits at
            // (4, 0, 0) in bone 0's space. The last bone's own length moves nothing here.
            pose.translation = CalVector(bones[k - 1].length, 0, 0);
        }
        // For the first bone this conjugates the finished product, not its two factors separately.
        pose.rotation.conjugate();
    }
}

void SetTextFileError(std::string* error, const std::string& path, const ParconList* list, const std::string& reason) {
    if (!error) return;
    const char* file = list && list->sourceFile ? list->sourceFile : path.c_str();
    *error = std::string(file) + ": " + reason;
}
