#include "models/mesh/material_flags.h"

#include <array>

namespace {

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
    if (option == "twosided") {
        flags |= kMaterialTwoSided;
        return MaterialOption::Applied;
    }
    if (option == "sort") {
        flags |= kMaterialSort;
        return MaterialOption::Applied;
    }
    if (option != "blendFunc") return MaterialOption::NotAnOption;
    const int from = ParseBlendFactor(source);
    const int to = ParseBlendFactor(destination);
    if (from == kUnknownBlendFactor || to == kUnknownBlendFactor) return MaterialOption::BadBlendFactor;
    if (from == kBlendOne && to == kBlendZero) return MaterialOption::Applied;
    flags =
        (flags & ~0x00FF0000u) | kMaterialBlended | static_cast<uint32_t>(from) << 20 | static_cast<uint32_t>(to) << 16;
    return MaterialOption::Applied;
}
