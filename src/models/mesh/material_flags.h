#pragma once
// The drawing word of a textured model material: one- or two-sided, opaque or blended with two
// blend factors (Direct3D 7 numbers), and whether the material asked for sorted faces. It is the
// render-state key that BindTexture applies, so its bits are the key's bits.

#include <cstdint>
#include <string_view>

#include "foundation/draw/texture_ref.h"

using MaterialFlags = uint32_t;

constexpr MaterialFlags kMaterialTwoSided = kStateKeyTwoSided;
constexpr MaterialFlags kMaterialSort = 0x40000000u;
constexpr MaterialFlags kMaterialBlended = kStateKeyBlend;
// Source "one", destination "zero", not blended, not sorted, one-sided.
constexpr MaterialFlags kMaterialFlagsDefault = 0x00210000u;

// ParseBlendFactor's answer for a name outside the table.
constexpr int kUnknownBlendFactor = 0x7FFFFFFF;

// "zero" 1 .. "src_alpha_saturate" 11, compared without regard to letter case; any other name gives
// kUnknownBlendFactor.
int ParseBlendFactor(std::string_view name);

enum class MaterialOption {
    Applied,         // the word was an option and flags now carry it
    NotAnOption,     // any other word: flags unchanged
    BadBlendFactor,  // "blendFunc" with a name outside the table: flags unchanged
};

// Applies one option word to flags: "twosided", "sort", or "blendFunc" with its source and
// destination factor names (ignored for the other words). Words are compared exactly. A blendFunc
// of "one" "zero" leaves the material opaque; any other pair sets the blended bit and replaces both
// factors. An unknown factor name changes nothing, so it can never spill into the other bits.
MaterialOption ApplyMaterialOption(MaterialFlags& flags, std::string_view option, std::string_view source = {},
                                   std::string_view destination = {});
