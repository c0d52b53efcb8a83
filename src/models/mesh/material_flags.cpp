/*
 * Turns the option words of a material line into bits of its flags word. ApplyMaterialOption
 * matches the word and, for a blend function, has ParseBlendFactor number both names before it
 * writes anything, so a bad name leaves the flags as they were.
 */
#include "models/mesh/material_flags.h"

#include <array>
#include "foundation/formats/key_table.h"

namespace {

// The options of a material line.
constexpr auto kMaterialOptionWords = MakeKeyTable("material option", "*.mat *.anim",
    "twosided",
    "sort",
    "blendFunc");
const KeyTableRegistration kMaterialOptionWordsRegistered(kMaterialOptionWords);

}  // namespace

namespace {

// The order carries meaning: a name's position plus 1 is the number packed into the flags.
// "src_alpha" at index 4 gives 5.
constexpr std::array<std::string_view, 11> kBlendFactorNames = {
    "zero",
    "one",
    "src_color",
    "one_minus_src_color",
    "src_alpha",
    "one_minus_src_alpha",
    "dst_alpha",
    "one_minus_dst_alpha",
    "dst_color",
    "one_minus_dst_color",
    "src_alpha_saturate",
};

// The blend factors, as the demo's word check reads them: from the names the reader tries.
const KeyTableRegistration kBlendFactorWordsRegistered("material blend factor", "*.mat *.anim",
                                                       std::vector<std::string_view>(kBlendFactorNames.begin(),
                                                                                     kBlendFactorNames.end()));

// Folds only A to Z, so the result does not depend on the process locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// These two must agree with the positions of "one" and "zero" in the table above.
constexpr int kBlendOne = 2;
constexpr int kBlendZero = 1;

}  // namespace

int ParseBlendFactor(std::string_view name) {
    for (size_t i = 0; i < kBlendFactorNames.size(); ++i) {
        if (EqualNoCase(name, kBlendFactorNames[i])) return static_cast<int>(i) + 1;
    }
    return kUnknownBlendFactor;
}

MaterialOption ApplyMaterialOption(MaterialFlags& flags, std::string_view option, std::string_view source,
                                   std::string_view destination) {
    if (option == kMaterialOptionWords("twosided")) {
        flags |= kMaterialTwoSided;
        return MaterialOption::Applied;
    }
    if (option == kMaterialOptionWords("sort")) {
        flags |= kMaterialSort;
        return MaterialOption::Applied;
    }
    if (option != kMaterialOptionWords("blendFunc")) return MaterialOption::NotAnOption;
    const int from = ParseBlendFactor(source);
    const int to = ParseBlendFactor(destination);
    if (from == kUnknownBlendFactor || to == kUnknownBlendFactor) return MaterialOption::BadBlendFactor;
    // Factors 2 and 1 are what kMaterialFlagsDefault already holds, so nothing is written.
    if (from == kBlendOne && to == kBlendZero) return MaterialOption::Applied;
    // Clears both old factors, then puts the source in bits 20 to 23 and the destination in bits
    // 16 to 19; the largest number, 11, fits in four bits. "src_alpha" with "one_minus_src_alpha"
    // gives 5 and 6, or 0x00560000, plus the blended bit.
    flags =
        (flags & ~0x00FF0000u) | kMaterialBlended | static_cast<uint32_t>(from) << 20 | static_cast<uint32_t>(to) << 16;
    return MaterialOption::Applied;
}
